#include "core/sources/TDataSour.h"

#include <algorithm>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "controls/grid/TKvlStringGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/ParameterSource.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/sources/RadioGroup.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

namespace {

constexpr char kEnter = '\r';
constexpr int kListWidth = 431;
constexpr const char* kRowHeaderItem = " 纵 表 头";
constexpr const char* kTotalRowItem = " 合 计 行";

}  // namespace

TDataSour::TDataSour(QWidget* parent)
    : BlockSourceDialog(parent,
                        {{kSourceBaseTables, "基 层 表"},
                         {kSourceSimpleTables, " 简  表 "},
                         {kSourceEstimationTables, "测 算 表"},
                         {kSourceCode, "代码及其他"},
                         {kSourceAggregationTables, "汇 总 表"},
                         {kSourceSingleTables, " 单  表 "},
                         {kSourceBlocks, "临时文件"}},
                        kListWidth, kRecordBlockExtension, Gb("横纵表头临时文件(*.blk)|*.blk|所有文件(*.*)|*.*"),
                        Gb("打开横纵表头临时文件"), {40, 136, 98, 85, 69}) {
    SetCaption(Gb("参数来源"));
    SetBorderStyle(bsDialog);

    BTXZ = new RadioGroup(this, "BTXZ", "表头选择");
    BTXZ->setGeometry(8, 284, 200, 72);
    BTXZ->SetItems({Gb(" 横 表 头"), Gb(kRowHeaderItem)});
    BTXZ->SetItemIndex(0);
}

int TDataSour::CopyFromSource(int callerKind, int target, bool toGrid, TKvlStringGrid* grid, int itemCount) {
    StartChoice();
    kindCode_ = callerKind;
    if (target == kItemColumns || target == kItemRows || target == kItemTotalRows) {
        BTXZ->setEnabled(true);
        BTXZ->SetItemIndex(target);
    } else {
        BTXZ->setEnabled(false);
    }
    savedHeader_ = BTXZ->ItemIndex();
    ShowModal();
    if (!okFlag_) return 0;

    ParameterChoice choice;
    choice.Kind = kindCode_;
    choice.Header = BTXZ->ItemIndex() == 1 ? 1 : 0;
    choice.Row = ChosenRow();
    if (kindCode_ == kSourceCode && choice.Row >= 4 && choice.Row - 4 < static_cast<int>(codeFields_.size())) {
        choice.CodeField = codeFields_[static_cast<std::size_t>(choice.Row - 4)];
    }
    if (kindCode_ == kSourceBlocks) {
        choice.BlockPath = ChosenBlock(choice.Row);
        if (browsed_) choice.Row = 1;
    }
    const std::optional<ParameterSourceFile> file = SourceFileOf(tasks_, choice);
    if (!file) return 0;
    const std::optional<SourceItems> items = ReadSourceItems(*file);
    if (!items) return 0;

    if (toGrid) {
        if (grid == nullptr) return 0;
        return CopyToGrid(*items, callerKind, target, *grid, itemCount);
    }
    const CopyShape shape{callerKind, target, kindCode_, grid != nullptr ? grid->ColCount() : 0};
    const std::string path = JoinPath(kGridCommandFileName, Context().TempFolder);
    if (!files::WriteFileReplacing(path, GridCommandText(*items, shape, Mode->isChecked()))) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("硬盘错误/硬盘没有空间").c_str());
        return 0;
    }
    return static_cast<int>(items->Records.size());
}

int TDataSour::CopyToGrid(const SourceItems& items, int callerKind, int target, TKvlStringGrid& grid, int itemCount) {
    const int n = static_cast<int>(items.Records.size());
    const int maxRow = grid.MaxRow();
    const auto cut = [maxRow](int rows) { return maxRow > 0 && maxRow < rows ? maxRow : rows; };
    const auto number = [&grid](int row) {
        grid.SetCells(0, row, std::to_string(row));
        grid.SetEditRow(row, true);
    };
    int result;
    int first;  // the row of the first item
    if (Mode->isChecked()) {
        result = cut(n);
        grid.SetRowCount(result + 1);
        grid.SetRow(1);
        for (int row = 1; row < grid.RowCount(); ++row) {
            grid.GetRows(row).Clear();
            number(row);
        }
        first = 1;
    } else {
        const int b = std::max(itemCount, 0);
        // A current row past the row after the list counts as that row, so no gap opens.
        const int s = std::clamp(grid.Row(), 1, b + 1);
        result = cut(b + n);
        grid.SetRowCount(result + 1);
        for (int i = b + n; i >= s + n; --i) {
            if (i > result) continue;
            grid.SetRows(i, grid.GetRows(i - n).Strings());
            grid.GetRows(i - n).Clear();
            number(i - n);
            number(i);
        }
        for (int row = std::min(s + n - 1, result); row >= s; --row) {
            grid.GetRows(row).Clear();
            number(row);
        }
        first = s;
    }
    const CopyShape shape{callerKind, target, kindCode_, grid.ColCount()};
    for (int k = 0; k < n && first + k <= result; ++k) {
        const std::vector<std::string> cells = ItemCells(items, static_cast<std::size_t>(k), shape);
        for (std::size_t c = 0; c < cells.size() && static_cast<int>(c) + 1 < grid.ColCount(); ++c) {
            grid.SetCells(static_cast<int>(c) + 1, first + k, cells[c]);
        }
    }
    return result;
}

void TDataSour::FormShow() {
    SourceDialog::FormShow();
    SelectTabOfKind(kindCode_);
    if (kindCode_ == kSourceSimpleTables) BTXZ->SetItemText(1, Gb(kTotalRowItem));
    if (kindCode_ == kSourceCode) {
        BTXZ->setEnabled(false);
        BTXZ->SetItemIndex(-1);
    }
    FillSourceList();
    XZBB->setFocus();
}

void TDataSour::ShowHeaderChoice() {
    BTXZ->setEnabled(true);
    BTXZ->SetItemIndex(savedHeader_ >= 0 ? savedHeader_ : 0);
}

void TDataSour::BlockReadChanging() {
    switch (kindCode_) {
    case kSourceSimpleTables:
        BTXZ->SetItemText(1, Gb(kRowHeaderItem));
        break;
    case kSourceCode:
        ShowHeaderChoice();
        break;
    case kSourceBlocks:
        LeaveBlockTab();
        BTXZ->show();
        ShowHeaderChoice();
        break;
    default:
        break;
    }
}

void TDataSour::BlockReadChange() {
    switch (kindCode_) {
    case kSourceSimpleTables:
        BTXZ->SetItemText(1, Gb(kTotalRowItem));
        break;
    case kSourceCode:
        BTXZ->setEnabled(false);
        BTXZ->SetItemIndex(-1);
        break;
    case kSourceBlocks:
        EnterBlockTab();
        BTXZ->hide();
        break;
    default:
        break;
    }
    FillSourceList();
}

void TDataSour::FillSourceList() {
    if (kindCode_ == kSourceBlocks) {
        FillBlockList();
        return;
    }
    std::vector<std::vector<std::string>> rows;
    codeFields_.clear();
    if (kindCode_ == kSourceCode) {
        for (std::string& row : CodeSourceRows(tasks_, codeFields_)) rows.push_back({std::move(row)});
    } else {
        for (std::string& row : TableListRows(tasks_, kindCode_)) rows.push_back({std::move(row)});
    }
    FillList(rows);
}

void TDataSour::FormKeyPress(char& key) {
    if (key == kEnter) {
        key = 0;
        OKClick();
        return;
    }
    BlockSourceDialog::FormKeyPress(key);
}

QV_REGISTER_FORM(TDataSour)

}  // namespace qv

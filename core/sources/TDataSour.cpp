/*
 * Lets a person pick a source and copies its items into the caller's grid or into an exchange
 * file. CopyFromSource prepares the header choice and the opening tab, runs the dialog modally,
 * then builds the choice again from the controls with ChosenFile, which OKClick also uses to
 * refuse a choice without items. The tab handlers share kindCode_: BlockReadChanging sees the tab
 * being left, BlockReadChange the new one, and the latter ends by refilling the list.
 */
#include "core/sources/TDataSour.h"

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
#include "core/messages/PageMessages.h"
#include "core/sources/GridItemRows.h"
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

TDataSour::TDataSour(QWidget* parent) : TDataSour(parent, kListWidth) {}

TDataSour::TDataSour(QWidget* parent, int listWidth)
    : BlockSourceDialog(parent,
                        {{kSourceBaseTables, "基 层 表"},
                         {kSourceSimpleTables, " 简  表 "},
                         {kSourceEstimationTables, "测 算 表"},
                         {kSourceCode, "代码及其他"},
                         {kSourceAggregationTables, "汇 总 表"},
                         {kSourceSingleTables, " 单  表 "},
                         {kSourceBlocks, "临时文件"}},
                        listWidth, kRecordBlockExtension, Gb("横纵表头临时文件(*.blk)|*.blk|所有文件(*.*)|*.*"),
                        Gb("打开横纵表头临时文件"), {40, 136, 98, 85, 69}) {
    SetCaption(Gb("参数来源"));
    SetBorderStyle(bsDialog);

    BTXZ = new RadioGroup(this, "BTXZ", "表头选择");
    BTXZ->setGeometry(8, 284, 200, 72);
    BTXZ->SetItems({Gb(" 横 表 头"), Gb(kRowHeaderItem)});
    BTXZ->SetItemIndex(0);
}

int TDataSour::CopyFromSource(int callerKind, int target, bool toGrid, TKvlStringGrid* grid, int itemCount,
                              int startKind) {
    StartChoice();
    // Must be set before ShowModal, because FormShow selects the tab and fills the list from it.
    kindCode_ = startKind != 0 ? startKind : callerKind;
    if (target == kItemColumns || target == kItemRows || target == kItemTotalRows) {
        BTXZ->setEnabled(true);
        // The target's own value serves as the index of the header choice.
        BTXZ->SetItemIndex(target);
    } else {
        BTXZ->setEnabled(false);
    }
    // Kept for ShowHeaderChoice: the code tab clears the selection to -1, and leaving that tab
    // puts this value back.
    savedHeader_ = BTXZ->ItemIndex();
    ShowModal();
    if (!okFlag_) return 0;

    const std::optional<ParameterSourceFile> file = ChosenFile();
    const SourceHolds holds = file ? SourceHoldsItems(*file) : SourceHolds::Nothing;
    if (holds != SourceHolds::Items) {
        // Only a browsed block gets here empty: the list's choices were looked at by 确定.
        if (holds == SourceHolds::Nothing) SayNothingToCopy();
        return 0;
    }
    // Reading can still fail after the check above; neither the grid nor the exchange file is
    // touched until the items are in memory.
    const std::optional<SourceItems> items = ReadSourceItems(*file);
    if (!items) return 0;

    if (toGrid) {
        if (grid == nullptr) return 0;
        return CopyToGrid(*items, callerKind, target, *grid, itemCount);
    }
    // File mode takes only the column count from the grid, so a null grid is allowed and counts as
    // 0 columns.
    const CopyShape shape{callerKind, target, kindCode_, grid != nullptr ? grid->ColCount() : 0};
    const std::string path = JoinPath(kGridCommandFileName, Context().TempFolder);
    if (!files::WriteFileReplacing(path, GridCommandText(*items, shape, Mode->isChecked()))) {
        ShowFileWriteFault(path);
        return 0;
    }
    return static_cast<int>(items->Records.size());
}

std::optional<ParameterSourceFile> TDataSour::ChosenFile() {
    ParameterChoice choice;
    choice.Kind = kindCode_;
    choice.Header = BTXZ->ItemIndex() == 1 ? 1 : 0;
    choice.Row = ChosenRow();
    // The code tab lists its fixed rows first and the entries of codeFields_ after them. With
    // three fixed rows, row 4 gives 4 - 3 - 1 = 0, the first entry; a fixed row gives a negative
    // number and leaves CodeField at its default.
    const int meaning = choice.Row - FixedCodeRows(tasks_) - 1;  // from 0
    if (kindCode_ == kSourceCode && meaning >= 0 && meaning < static_cast<int>(codeFields_.size())) {
        choice.CodeField = codeFields_[static_cast<std::size_t>(meaning)];
    }
    if (kindCode_ == kSourceBlocks) {
        choice.BlockPath = ChosenBlock(choice.Row);
        // A browsed file is not picked by a list row, so the list's current row must not count
        // here.
        if (browsed_) choice.Row = 1;
    }
    return SourceFileOf(tasks_, choice);
}

void TDataSour::SayNothingToCopy() {
    ShowCodedMessage(kMsgNone, kMessageInformation, "%s", Gb("所选来源没有可读入的内容").c_str());
}

void TDataSour::OKClick() {
    const std::optional<ParameterSourceFile> file = ChosenFile();
    const SourceHolds holds = file ? SourceHoldsItems(*file) : SourceHolds::Nothing;
    if (holds != SourceHolds::Items) {
        // A source that did not open is said as such, not as one with nothing in it.
        if (holds == SourceHolds::Nothing) SayNothingToCopy();
        XZBB->setFocus();
        return;
    }
    // The base handler gets the click only when the check found items; any other outcome leaves
    // the dialog open with the list focused.
    BlockSourceDialog::OKClick();
}

int TDataSour::CopyToGrid(const SourceItems& items, int callerKind, int target, TKvlStringGrid& grid, int itemCount) {
    const CopyShape shape{callerKind, target, kindCode_, grid.ColCount()};
    // The callback counts items from 0; ItemCells lays each one out by the shape, whose column
    // count is the grid's.
    return PlaceItemsInGrid(grid, Mode->isChecked(), itemCount, static_cast<int>(items.Records.size()),
                            [&](int k) { return ItemCells(items, static_cast<std::size_t>(k), shape); });
}

// Gives the opening tab the same header settings that BlockReadChange gives the simple-table and
// code tabs, once SelectTabOfKind has brought that tab to the front.
void TDataSour::FormShow() {
    SourceDialog::FormShow();
    SelectTabOfKind(kindCode_);
    if (kindCode_ == kSourceSimpleTables) NameSecondHeaderItem(kTotalRowItem);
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

void TDataSour::NameSecondHeaderItem(const char* utf8) {
    if (tasks_.Program != kAggTaskList) BTXZ->SetItemText(1, Gb(utf8));
}

// Undoes what BlockReadChange did for the tab being left, while kindCode_ still names it. Each
// case there that alters BTXZ has its counterpart here, so a change to one needs the matching
// change to the other.
void TDataSour::BlockReadChanging() {
    switch (kindCode_) {
    case kSourceSimpleTables:
        NameSecondHeaderItem(kRowHeaderItem);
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
        NameSecondHeaderItem(kTotalRowItem);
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
    // CodeSourceRows fills this together with the rows. Both must come from the same call, or
    // ChosenFile would look up the wrong field for a row.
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
        // Enter counts as 确定; the key is cleared and does not reach the base handler, which gets
        // every other key.
        key = 0;
        OKClick();
        return;
    }
    BlockSourceDialog::FormKeyPress(key);
}

QV_REGISTER_FORM(TDataSour)

}  // namespace qv

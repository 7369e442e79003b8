#include "core/defpages/FH_ZBT.h"

#include <algorithm>

#include "core/blocks/BlockFile.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/PageCellText.h"
#include "core/messages/PageMessages.h"
#include "core/formula/FormulaNumbers.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/PageKinds.h"
#include "core/headerlayout/RowBlocks.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kCaptionCol = 1;
constexpr int kNumberCol = 2;
constexpr int kDecimalsCol = 3;
constexpr int kLevCol = 4;

constexpr const char* kLevelFault = "第(%d)行层次错";

std::vector<PageColumn> Columns(int kind, bool floating) {
    std::vector<PageColumn> columns = {
        {Gb("序号"), 40, CellAlign::Center},
        {Gb("行项目文字"), floating ? 406 : 356, CellAlign::Left, HeaderRowItem::kCaptionWidth - 1},
        {Gb(floating ? "层次" : "行号"), floating ? 52 : 48, CellAlign::Center, HeaderRowItem::kNumberWidth - 1},
        {Gb(floating ? "子行数" : "小数位"), floating ? 52 : 48, CellAlign::Center, floating ? 3 : 1, CellCase::Normal,
         floating ? CellChars::Float : CellChars::Number},
    };
    if (!floating) {
        columns.push_back({Gb(kind == 10 ? "精度" : "打印属性"), 58, CellAlign::Center, 1, CellCase::Upper, CellChars::Number});
    }
    return columns;
}

std::vector<FieldDescriptor> Fields() {
    return {MakeField("ZBT", kFieldText, 60), MakeField("NUM", kFieldText, 6), MakeField("DEC", kFieldInt16, 1),
            MakeField("LEV", 13, 1)};
}

int RowLevel(const HeaderRowItem& item) { return formula::LeadingInt(item.Number); }

void SetRowCount(TableParamRecord& record, const std::vector<HeaderRowItem>& items, char typeLetter) {
    record.Rows = static_cast<std::int16_t>(typeLetter == 'F' ? 1 : CountDataRows(items));
}

const HeaderPage<HeaderRowItem>::Storage& RowStorage() {
    static const HeaderPage<HeaderRowItem>::Storage storage{RowHeaderFileName, kHeaderRowItemLength, Fields(), true,
                                                            kBlockRows, SetRowCount};
    return storage;
}

}  // namespace

FH_ZBT::FH_ZBT(int kind) : HeaderPage(kind) {}

int FH_ZBT::Load(int table, const TableParamRecord& record) { return LoadItems(table, record, RowStorage()); }

void FH_ZBT::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    cells.LayOut(Columns(kind_, Floating()), 1, kMaxHeaderItems, pixelsPerInch);
    cells.SetRowCount(Count() + 1);
    for (int i = 0; i < Count(); ++i) {
        HeaderRowItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        StripBangMarks(TypeLetter(), item.Caption, false);
        cells.SetCell(kCaptionCol, row, item.Caption);
        cells.SetCell(kNumberCol, row, item.Number);
        cells.SetCell(kDecimalsCol, row, std::to_string(item.Dec));
        if (!Floating()) cells.SetCell(kLevCol, row, std::to_string(item.Lev));
    }
    RestorePosition();
    cells.SetClip(1, 1);
}

void FH_ZBT::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) return;
    std::vector<HeaderRowItem> items;
    int used = 0;
    const int lastRow = std::min(cells->RowCount() - 1, kMaxHeaderItems);
    for (int row = 1; row <= lastRow; ++row) {
        HeaderRowItem item;
        std::string caption = cells->Cell(kCaptionCol, row);
        if (StripBangMarks(TypeLetter(), caption, false)) cells->SetCell(kCaptionCol, row, caption);
        item.Caption = caption;
        item.Number = NormalisedCell(*cells, kNumberCol, row);
        const int decimals = CellNumber(*cells, kDecimalsCol, row);
        const int lev = Floating() ? 0 : CellNumber(*cells, kLevCol, row);
        item.Dec = ClampInt16(decimals);
        item.Lev = ClampInt8(lev);
        const bool numbered = !item.Number.empty() && item.Number != "0";
        if (!caption.empty() || numbered || decimals != 0 || lev != 0) used = row;
        items.push_back(std::move(item));
    }
    items.resize(static_cast<std::size_t>(used));
    items_ = std::move(items);
    RememberPosition();
}

int FH_ZBT::ValidateItems() {
    if (const int bad = Floating() ? CheckRowLevels() : CheckRowFields()) return bad;
    const char structure = record_.Structure;
    if ((structure == 'B' || structure == 'K') && CountSubBlocks(items_, structure, 1) < 2) {
        return ShowRowFault(structure == 'B' ? "并列表没有并列符(#),请增加" : "(K)类表没有并列符(#)或换页符(@)", 1);
    }
    if (TypeLetter() == 'U') {
        int widest = 1;
        int group = 0;
        for (const HeaderRowItem& item : items_) {
            std::string_view caption = item.Caption;
            if (StartsWith(caption, kPageMark) || StartsWith(caption, kBlockMark)) caption.remove_prefix(1);
            if (StartsWith(caption, kCriterionMark)) group = 0;
            if (!item.IsCaptionRow()) widest = std::max(widest, ++group);
        }
        if (widest <= 1) return ShowRowFault("找不到口径行", 1);
        record_.ValueB = static_cast<std::int16_t>(widest);
    }
    return 0;
}

int FH_ZBT::CheckRowFields() {
    for (int i = 0; i < Count(); ++i) {
        HeaderRowItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        NormaliseBlanks(item.Number, kBlanksRemoveAll);
        for (char& c : item.Number) c = UpperAscii(c);
        const bool numberFault = item.Number.empty();
        if (item.Number == "0") continue;
        bool precisionFault = false;
        if (kind_ == 10) {
            if (item.Lev == 0) item.Lev = 1;
            precisionFault = item.Lev < 0 || item.Lev > 2;
        } else {
            precisionFault = item.Lev < 0 || item.Lev > 3;
        }
        const bool decimalsFault = item.Dec < 0 || item.Dec > 4;
        if (numberFault) return ShowRowFault("第(%d)行行号错", row);
        if (decimalsFault) return ShowRowFault("第(%d)行小数位错", row);
        if (precisionFault) return ShowRowFault("第(%d)行精度错", row);
    }
    return 0;
}

int FH_ZBT::CheckRowLevels() {
    if (items_.empty()) return 0;
    if (RowLevel(items_.front()) != 1) return ShowRowFault(kLevelFault, 1);
    int open = 1;
    for (int i = 0; i < Count(); ++i) {
        const HeaderRowItem& item = items_[static_cast<std::size_t>(i)];
        const int level = RowLevel(item);
        if (level < 1 || level > 20) return ShowRowFault(kLevelFault, i + 1);
        if (item.Dec != 0) {
            int children = 0;
            for (int j = i + 1; j < Count() && RowLevel(items_[static_cast<std::size_t>(j)]) > level; ++j) {
                if (RowLevel(items_[static_cast<std::size_t>(j)]) == level + 1) ++children;
            }
            if (children != item.Dec) return ShowRowFault("第(%d)行子行数错", i + 1);
            open = level + 1;
        } else {
            if (level > open) return ShowRowFault(kLevelFault, i + 1);
            open = level;
        }
    }
    return 0;
}

int FH_ZBT::Save(bool toTempBlock) { return SaveItems(toTempBlock, RowStorage()); }

bool FH_ZBT::RenumberRows() {
    PageCells* cells = Cells();
    if (cells == nullptr) return true;
    const int current = cells->Row();
    const int from = CellNumber(*cells, kNumberCol, current);
    int next = from > 0 ? from + 1 : 1;
    for (int row = current + 1; row < cells->RowCount(); ++row) {
        if (cells->Cell(kNumberCol, row) == "0") continue;
        bool empty = true;
        for (int col = 1; col <= LastCol() && empty; ++col) empty = NormalisedCell(*cells, col, row).empty();
        if (empty) continue;
        cells->SetCell(kNumberCol, row, std::to_string(next++));
    }
    return true;
}

int FH_ZBT::MeasureBlocks(char mark, std::array<int, 10>& out) const {
    out.fill(0);
    const PageCells* cells = Cells();
    if (cells == nullptr) return 0;
    const int lastRow = std::max(LastUsedRow(*cells, LastCol()), std::min(cells->Row(), cells->RowCount() - 1));
    const int current = cells->Row();
    if (mark == kPageMark) {
        std::vector<int> pages(1, 0);
        int at = 0;
        for (int row = 1; row <= lastRow; ++row) {
            if (StartsWith(cells->Cell(kCaptionCol, row), kPageMark) && pages.back() > 0) pages.push_back(0);
            ++pages.back();
            if (row == current) at = static_cast<int>(pages.size()) - 1;
        }
        const auto count = [&](int p) { return p >= 0 && p < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(p)] : 0; };
        out[0] = at + 1;
        out[1] = count(at - 1);
        out[2] = count(at);
        out[3] = count(at + 1);
        return static_cast<int>(pages.size());
    }
    // '#': the parallel blocks of the current page; a page mark after the current row ends it.
    std::vector<int> blocks(1, 0);
    int at = 0;
    int page = 1;
    for (int row = 1; row <= lastRow; ++row) {
        const std::string caption = cells->Cell(kCaptionCol, row);
        if (StartsWith(caption, kPageMark) && row > 1) {
            if (row > current) break;
            int rows = 0;
            for (int n : blocks) rows += n;
            out[4] = rows;
            ++page;
            blocks.assign(1, 0);
        } else if (StartsWith(caption, kBlockMark) && blocks.back() > 0) {
            blocks.push_back(0);
        }
        ++blocks.back();
        if (row == current) at = static_cast<int>(blocks.size()) - 1;
    }
    if (current > lastRow) at = static_cast<int>(blocks.size()) - 1;
    out[0] = at + 1;
    out[1] = at > 0 ? blocks[static_cast<std::size_t>(at - 1)] : 0;
    out[2] = blocks[static_cast<std::size_t>(at)];
    for (int n : blocks) out[5] += n;
    out[7] = page;
    return static_cast<int>(blocks.size());
}

}  // namespace qv

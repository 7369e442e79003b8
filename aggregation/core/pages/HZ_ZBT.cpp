/*
 * Carries row items between a header file, the definition grid and the save, as the column page
 * does for columns. ReadGrid rebuilds items_ from the cells, ValidateItems checks them and strips
 * criterion marks in place, and Save counts rows from the result before it writes. The type letter
 * F changes the meaning of two grid columns and the checks applied, and kind 50 adds a fifth
 * column for printing.
 */
#include "aggregation/core/pages/HZ_ZBT.h"

#include <algorithm>

#include "aggregation/core/pages/AggTableSize.h"
#include "aggregation/core/pages/HZ_HBT.h"
#include "core/blocks/BlockFile.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/HeaderWalks.h"
#include "core/defpages/PageCellText.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/PageKinds.h"
#include "core/headerlayout/RowBlocks.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Positions follow HzRowLayout; the print column exists for kind 50 alone, so each use of it is
// guarded by HasPrintAttribute.
constexpr int kHzRowCaptionCol = 1;
constexpr int kHzRowNumberCol = 2;
constexpr int kHzRowDecimalsCol = 3;
constexpr int kHzRowPrintCol = 4;

// Both layouts add up to 550: kind 40 is 40 + 410 + 50 + 50, and kind 50 is 40 + 356 + 48 + 48 +
// 58, the caption giving up most of the room for the print column.
std::vector<PageColumn> HzRowLayout(int kind, bool floating) {
    const bool single = kind == 50;
    std::vector<PageColumn> columns = {
        {Gb("序号"), 40, CellAlign::Center},
        {Gb("行项目文字"), single ? 356 : 410, CellAlign::Left, HeaderRowItem::kCaptionWidth - 1},
        {Gb(floating ? "层次" : "行号"), single ? 48 : 50, CellAlign::Center, HeaderRowItem::kNumberWidth - 1,
         CellCase::Normal, CellChars::Number},
        {Gb(floating ? "子行数" : "小数位"), single ? 48 : 50, CellAlign::Center, floating ? 3 : 1, CellCase::Normal,
         floating ? CellChars::Float : CellChars::Number},
    };
    if (single) columns.push_back({Gb("打印属性"), 58, CellAlign::Center, 1, CellCase::Upper, CellChars::Number});
    return columns;
}

// Type F always stores one row; the other types store the number of data rows among the items.
void SetHzRowCount(TableParamRecord& record, const std::vector<HeaderRowItem>& items, char typeLetter) {
    record.Rows = static_cast<std::int16_t>(typeLetter == 'F' ? 1 : CountDataRows(items));
}

// Shared by Load and Save, which keeps the format read and the format written the same.
const HeaderPage<HeaderRowItem>::Storage& HzRowStorage() {
    static const HeaderPage<HeaderRowItem>::Storage storage{
        RowHeaderFileName, kHeaderRowItemLength, RowItemFields(), true, kBlockRows, SetHzRowCount, kMaxAggHeaderItems};
    return storage;
}

}  // namespace

HZ_ZBT::HZ_ZBT(int kind) : RowHeaderPage(kind) {}

int HZ_ZBT::Load(int table, const TableParamRecord& record) { return LoadItems(table, record, HzRowStorage()); }

void HZ_ZBT::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    cells.LayOut(HzRowLayout(kind_, Floating()), 1, kMaxAggHeaderItems, pixelsPerInch);
    // One row more than the items, since row 0 carries the headings.
    cells.SetRowCount(Count() + 1);
    for (int i = 0; i < Count(); ++i) {
        const HeaderRowItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        cells.SetCell(kHzRowCaptionCol, row, item.Caption);
        cells.SetCell(kHzRowNumberCol, row, item.Number);
        cells.SetCell(kHzRowDecimalsCol, row, std::to_string(item.Dec));
        if (HasPrintAttribute()) cells.SetCell(kHzRowPrintCol, row, std::to_string(item.Lev));
    }
    RestorePosition();
    cells.SetClip(1, 1);
}

// Keeps inner blank rows and cuts the trailing ones, so an item's index plus one stays its grid
// row.
void HZ_ZBT::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) return;
    std::vector<HeaderRowItem> items;
    int used = 0;
    const int lastRow = std::min(cells->RowCount() - 1, kMaxAggHeaderItems);
    for (int row = 1; row <= lastRow; ++row) {
        HeaderRowItem item;
        item.Caption = cells->Cell(kHzRowCaptionCol, row);
        item.Number = NormalisedCell(*cells, kHzRowNumberCol, row);
        const int decimals = CellNumber(*cells, kHzRowDecimalsCol, row);
        // Without the print column the value is taken as 0, so it can neither be stored nor make a
        // row count as used.
        const int lev = HasPrintAttribute() ? CellNumber(*cells, kHzRowPrintCol, row) : 0;
        item.Dec = ClampInt16(decimals);
        item.Lev = ClampInt8(lev);
        // A number of "0" counts as blank; a row holding nothing else does not extend the header.
        const bool numbered = !item.Number.empty() && item.Number != "0";
        if (!item.Caption.empty() || numbered || decimals != 0 || lev != 0) used = row;
        items.push_back(std::move(item));
    }
    items.resize(static_cast<std::size_t>(used));
    items_ = std::move(items);
    RememberPosition();
}

int HZ_ZBT::ValidateItems() {
    // A floating table is checked for levels and child counts, the others for row numbers and
    // decimals, matching what the grid columns mean for the type.
    const int bad = Floating() ? CheckFloatingRowLevels(items_, "第(%d)行层次错", "第(%d)行子行数错")
                               : CheckRowFields(items_, 3, false);
    if (bad != 0) return bad;
    const char structure = record_.Structure;
    // Two blocks are the least for structures B and K. Unlike the column page, other structures
    // are not tested for surplus marks here.
    if ((structure == 'B' || structure == 'K') && CountSubBlocks(items_, structure, 1) < 2) {
        return ShowRowFault(structure == 'B' ? "并列表没有并列符(#),请增加" : "(K)类表没有并列符(#)或换页符(@)", 1);
    }
    for (HeaderRowItem& item : items_) {
        // The criterion mark may stand first or right after a page or block mark, which must stay:
        // page mark, criterion mark, text becomes page mark, text. The size test covers an empty
        // caption and one that is a lone mark.
        const std::size_t at = StartsWith(item.Caption, kPageMark) || StartsWith(item.Caption, kBlockMark) ? 1 : 0;
        if (item.Caption.size() > at && item.Caption[at] == kCriterionMark) item.Caption.erase(at, 1);
    }
    return 0;
}

int HZ_ZBT::Save(bool toTempBlock) {
    if (!toTempBlock) {
        if (const int bad = Check()) return bad;
        // Counts on a copy, after Check has settled items_, so a refused size changes neither the
        // page's record nor the files.
        TableParamRecord sized = record_;
        SetHzRowCount(sized, items_, TypeLetter());
        if (RefuseOversizedAggTable(kind_, sized) != 0) return 1;
    }
    return SaveItems(toTempBlock, HzRowStorage());
}

}  // namespace qv

/*
 * Moves row header items between a definition grid and items_, and checks them before they are
 * saved. Load and Save hand the work to the base page and describe the file through one shared
 * RowStorage, while ShowInGrid and ReadGrid convert between items and cells. Tables of type F have
 * three editable columns and others four, so the grid methods ask Floating() before they touch the
 * last one. ValidateItems also updates the record, so it is more than a test.
 */
#include "core/defpages/FH_ZBT.h"

#include <algorithm>

#include "core/blocks/BlockFile.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/HeaderWalks.h"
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

// The second and third editable columns keep their place but change meaning: in a floating table
// they hold the level and the number of child rows, otherwise the row number and the decimals.
// Both kinds are stored in the same item fields, Number and Dec.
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

void SetRowCount(TableParamRecord& record, const std::vector<HeaderRowItem>& items, char typeLetter) {
    // A floating table counts as one row however many items its header has.
    record.Rows = static_cast<std::int16_t>(typeLetter == 'F' ? 1 : CountDataRows(items));
}

const HeaderPage<HeaderRowItem>::Storage& RowStorage() {
    // Built once, on the first call, and used by both Load and Save, so that reading and writing
    // agree on the record length and fields.
    static const HeaderPage<HeaderRowItem>::Storage storage{RowHeaderFileName, kHeaderRowItemLength, RowItemFields(), true,
                                                            kBlockRows, SetRowCount};
    return storage;
}

}  // namespace

FH_ZBT::FH_ZBT(int kind) : RowHeaderPage(kind) {}

int FH_ZBT::Load(int table, const TableParamRecord& record) { return LoadItems(table, record, RowStorage()); }

void FH_ZBT::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    cells.LayOut(Columns(kind_, Floating()), 1, kMaxHeaderItems, pixelsPerInch);
    cells.SetRowCount(Count() + 1);
    for (int i = 0; i < Count(); ++i) {
        HeaderRowItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        // `item` is a reference, so the marks are removed from items_ as well as from the cell.
        StripBangMarks(TypeLetter(), item.Caption, false);
        cells.SetCell(kCaptionCol, row, item.Caption);
        cells.SetCell(kNumberCol, row, item.Number);
        cells.SetCell(kDecimalsCol, row, std::to_string(item.Dec));
        if (!Floating()) cells.SetCell(kLevCol, row, std::to_string(item.Lev));
    }
    RestorePosition();
    cells.SetClip(1, 1);
}

// Builds a new list and replaces items_ at the end. Empty rows between filled ones are kept and
// trailing ones dropped: with rows 1 and 3 filled out of ten, the list has three items, the second
// of them empty.
void FH_ZBT::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) return;
    std::vector<HeaderRowItem> items;
    int used = 0;
    const int lastRow = std::min(cells->RowCount() - 1, kMaxHeaderItems);
    for (int row = 1; row <= lastRow; ++row) {
        HeaderRowItem item;
        std::string caption = cells->Cell(kCaptionCol, row);
        // A caption that was changed goes back into the cell, so that the grid shows what is
        // stored.
        if (StripBangMarks(TypeLetter(), caption, false)) cells->SetCell(kCaptionCol, row, caption);
        item.Caption = caption;
        item.Number = NormalisedCell(*cells, kNumberCol, row);
        const int decimals = CellNumber(*cells, kDecimalsCol, row);
        const int lev = Floating() ? 0 : CellNumber(*cells, kLevCol, row);
        // Clamped for the narrower stored fields; the test for a used row below works on the
        // numbers as typed.
        item.Dec = ClampInt16(decimals);
        item.Lev = ClampInt8(lev);
        // A row number of "0" alone does not make a row count as filled.
        const bool numbered = !item.Number.empty() && item.Number != "0";
        if (!caption.empty() || numbered || decimals != 0 || lev != 0) used = row;
        items.push_back(std::move(item));
    }
    items.resize(static_cast<std::size_t>(used));
    items_ = std::move(items);
    RememberPosition();
}

// Returns 0 when the items are in order, otherwise the result of the first fault found. The field
// checks run first, then the rules of the structure and of the type.
int FH_ZBT::ValidateItems() {
    if (const int bad = Floating() ? CheckRowLevels() : CheckRowFields()) return bad;
    const char structure = record_.Structure;
    // At least two sub-blocks are needed, which means at least one separating mark among the rows.
    if ((structure == 'B' || structure == 'K') && CountSubBlocks(items_, structure, 1) < 2) {
        return ShowRowFault(structure == 'B' ? "并列表没有并列符(#),请增加" : "(K)类表没有并列符(#)或换页符(@)", 1);
    }
    if (TypeLetter() == 'U') {
        // Finds the largest group of data rows, a new group beginning at each criterion mark.
        // Groups of 2, 4 and 3 data rows store 4 in ValueB; a largest group of 1 is refused.
        int widest = 1;
        int group = 0;
        for (const HeaderRowItem& item : items_) {
            std::string_view caption = item.Caption;
            // A page or block mark can stand before the criterion mark and would hide it, so one
            // is skipped first.
            if (StartsWith(caption, kPageMark) || StartsWith(caption, kBlockMark)) caption.remove_prefix(1);
            if (StartsWith(caption, kCriterionMark)) group = 0;
            if (!item.IsCaptionRow()) widest = std::max(widest, ++group);
        }
        if (widest <= 1) return ShowRowFault("找不到口径行", 1);
        record_.ValueB = static_cast<std::int16_t>(widest);
    }
    return 0;
}

// The qv:: is needed: inside the class the plain name would find this method instead of the free
// function.
int FH_ZBT::CheckRowFields() { return qv::CheckRowFields(items_, kind_ == 10 ? 2 : 3, kind_ == 10); }

int FH_ZBT::CheckRowLevels() { return CheckFloatingRowLevels(items_, kLevelFault, "第(%d)行子行数错"); }

int FH_ZBT::Save(bool toTempBlock) { return SaveItems(toTempBlock, RowStorage()); }

}  // namespace qv

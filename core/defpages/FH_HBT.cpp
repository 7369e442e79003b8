/*
 * Moves a table's column items between the header file, the item list and the definition grid, and
 * checks them before they are kept. Load fills the list, ShowInGrid writes it out one item a row,
 * and ReadGrid rebuilds it from the cells, so edits reach the list only through ReadGrid.
 * ValidateItems works on the list, not on the cells, and also normalises it as it goes. Load and
 * Save share one storage description, which keeps both on the same record layout.
 */
#include "core/defpages/FH_HBT.h"

#include <algorithm>
#include <cstring>

#include "core/blocks/BlockFile.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/HeaderWalks.h"
#include "core/messages/PageMessages.h"
#include "core/defpages/PageCellText.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/PageKinds.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Grid column indexes, which must follow the order of the list in Columns; index 0 there is the
// row number.
constexpr int kCaptionCol = 1;
constexpr int kLevelCol = 2;
constexpr int kDecimalsCol = 3;
constexpr int kAttribCol = 4;
constexpr int kWidthCol = 5;

constexpr const char* kAttribFault = "第(%d)行属性错";
constexpr const char* kLevelFault = "第(%d)行属性/层次/错";
constexpr const char* kFloatLevelFault = "第(%d)行层次错";

// The fourth column changes with the table type: type C takes a sub-column entry of up to three
// characters, other types a single decimals digit.
std::vector<PageColumn> Columns(bool typeC) {
    return {
        {Gb("序号"), 40, CellAlign::Center},
        {Gb("栏目文字"), 336, CellAlign::Left, HeaderColumnItem::kCaptionWidth - 1, CellCase::Normal, CellChars::Any},
        {Gb("层次"), 40, CellAlign::Center, 1, CellCase::Normal, CellChars::Number},
        {Gb(typeC ? "子栏数" : "小数位"), 52, CellAlign::Center, typeC ? 3 : 1, CellCase::Normal,
         typeC ? CellChars::Float : CellChars::Number},
        {Gb("属性"), 40, CellAlign::Center, 1, CellCase::Upper, CellChars::Alpha},
        {Gb("栏宽"), 40, CellAlign::Center, 2, CellCase::Normal, CellChars::Number},
    };
}

bool IsValueAttrib(char attrib) { return attrib == 'F' || attrib == 'N'; }

// A type C table is always recorded with one column; for other types the count comes from the
// items.
void SetColumnCount(TableParamRecord& record, const std::vector<HeaderColumnItem>& items, char typeLetter) {
    record.Columns = static_cast<std::int16_t>(typeLetter == 'C' ? 1 : CountMaxGroupDataColumns(items));
}

const HeaderPage<HeaderColumnItem>::Storage& ColumnStorage() {
    static const HeaderPage<HeaderColumnItem>::Storage storage{ColumnHeaderFileName, kHeaderColumnItemLength,
                                                               ColumnItemFields(), false, kBlockColumns, SetColumnCount};
    return storage;
}

}  // namespace

FH_HBT::FH_HBT(int kind) : ColumnHeaderPage(kind) {}

int FH_HBT::Load(int table, const TableParamRecord& record) {
    if (LoadItems(table, record, ColumnStorage()) == 0) return 0;
    // Decimals become a plain number and the level keeps only its low byte, so a stored 0x0103
    // gives level 3.
    for (HeaderColumnItem& item : items_) {
        item.Dec = static_cast<std::int16_t>(item.Decimals());
        item.Layer = static_cast<std::int16_t>(item.Layer & 0xFF);
    }
    return Count();
}

// Row 0 is the heading, so item i stands in row i + 1. Captions are stripped in the items
// themselves, not just in the cells. Attribute L is displayed as H, and ReadGrid turns it back.
void FH_HBT::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    cells.LayOut(Columns(TypeLetter() == 'C'), 1, kMaxHeaderItems, pixelsPerInch);
    cells.SetRowCount(Count() + 1);
    for (int i = 0; i < Count(); ++i) {
        HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        StripBangMarks(TypeLetter(), item.Caption, true);
        cells.SetCell(kCaptionCol, row, item.Caption);
        cells.SetCell(kLevelCol, row, std::to_string(ItemLevel(item)));
        cells.SetCell(kDecimalsCol, row, std::to_string(item.Dec));
        cells.SetCell(kAttribCol, row, item.Attrib == 0 ? std::string() : std::string(1, item.Attrib == 'L' ? 'H' : item.Attrib));
        cells.SetCell(kWidthCol, row, std::to_string(item.Width));
    }
    RestorePosition();
    cells.SetClip(0, 1);
}

// Without a bound grid the items stay as they were. Otherwise the list is replaced, reading at
// most kMaxHeaderItems rows below the heading.
void FH_HBT::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) return;
    std::vector<HeaderColumnItem> items;
    int used = 0;
    const int lastRow = std::min(cells->RowCount() - 1, kMaxHeaderItems);
    for (int row = 1; row <= lastRow; ++row) {
        HeaderColumnItem item;
        std::string caption = cells->Cell(kCaptionCol, row);
        // A caption that had marks removed is written back, so the cell and the item agree.
        if (StripBangMarks(TypeLetter(), caption, true)) cells->SetCell(kCaptionCol, row, caption);
        item.Caption = caption;
        const int level = CellNumber(*cells, kLevelCol, row);
        const int decimals = CellNumber(*cells, kDecimalsCol, row);
        const int width = CellNumber(*cells, kWidthCol, row);
        item.Layer = static_cast<std::int16_t>(level & 0xFF);
        item.Dec = ClampInt16(decimals);
        item.Width = ClampInt16(width);
        std::string attrib = cells->Cell(kAttribCol, row);
        NormaliseBlanks(attrib, kBlanksRemoveAll);
        if (!attrib.empty()) {
            char letter = UpperAscii(attrib[0]);
            // Letters are brought to the stored form: W becomes C on page kind 20, and the
            // displayed H becomes L.
            if (kind_ == 20 && letter == 'W') letter = 'C';
            if (letter == 'H') letter = 'L';
            item.Attrib = letter;
        }
        // Remembers the last row with any content. Blank rows after it are cut off, but blank rows
        // between filled ones stay: with rows 1, 2 and 4 filled the list has four items, the third
        // empty.
        if (!caption.empty() || level != 0 || decimals != 0 || item.Attrib != 0 || width != 0) used = row;
        items.push_back(std::move(item));
    }
    items.resize(static_cast<std::size_t>(used));
    items_ = std::move(items);
    RememberPosition();
}

// Returns 0 when all checks pass; the first failing check ends the run. Items may already have
// been changed by then, because CheckItemFields corrects them while checking.
int FH_HBT::ValidateItems() {
    // Page kinds other than 10, 20 and 30 have no letter list. An empty attribute passes here and
    // is refused in CheckItemFields.
    const char* allowed = kind_ == 20 ? "ZCNFLX" : IsBaseOrEstimation() ? "ZWNFLX" : nullptr;
    if (allowed != nullptr) {
        for (int i = 0; i < Count(); ++i) {
            const char attrib = items_[static_cast<std::size_t>(i)].Attrib;
            if (attrib != 0 && std::strchr(allowed, attrib) == nullptr) return ShowRowFault(kAttribFault, i + 1);
        }
    }
    // Must precede the level checks, which then see the corrected attributes and captions.
    if (const int bad = CheckItemFields()) return bad;
    if (TypeLetter() == 'C') {
        if (const int bad = CheckFloatingColumns()) return bad;
    } else {
        if (const int bad = CheckLevelOrder()) return bad;
        const int groups = CountPageColumnGroups(items_, 1);
        const char structure = record_.Structure;
        // Structures B and K need at least two column groups, Y and N allow no more than one. Type
        // C tables skip this test.
        if ((structure == 'B' || structure == 'K') && groups < 2) {
            return ShowRowFault("并列表没有并列符(#)或并列符加错", 1);
        }
        if ((structure == 'Y' || structure == 'N') && groups > 1) return ShowRowFault("非并列表有并列符(#),请去掉", 1);
    }
    // Only page kinds without a letter list can still hold H here, since neither list admits it.
    for (HeaderColumnItem& item : items_) {
        if (item.Attrib == 'H') item.Attrib = 'L';
    }
    // Finds the largest number of F or N columns under one criterion mark, stopping at the first
    // block mark. Groups of 2 and 3 value columns store 3 in ValueB. The search starts at 1, so a
    // table whose groups have at most one value column is refused.
    if (TypeLetter() == 'V') {
        int widest = 1;
        int group = 0;
        for (const HeaderColumnItem& item : items_) {
            if (StartsWith(item.Caption, kBlockMark)) break;
            if (StartsWith(item.Caption, kCriterionMark)) group = 0;
            if (IsValueAttrib(item.Attrib)) widest = std::max(widest, ++group);
        }
        if (widest <= 1) return ShowRowFault("找不到口径行", 1);
        record_.ValueB = static_cast<std::int16_t>(widest);
    }
    return 0;
}

// Corrects what it can and stops at the first row it cannot accept. Except on page kind 20, the
// first item must have attribute W, so an empty list fails there too.
int FH_HBT::CheckItemFields() {
    if (kind_ != 20 && (items_.empty() || items_[0].Attrib != 'W')) return ShowRowFault(kAttribFault, 1);
    for (int i = 0; i < Count(); ++i) {
        HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        // Only F and N columns keep their decimals entry, so clearing it first spares other
        // columns the limit of 6 below.
        if (!IsValueAttrib(item.Attrib)) item.Dec = 0;
        // Odd widths are rounded away from zero to an even number: 7 becomes 8, -3 becomes -4.
        if (item.Width % 2 != 0) item.Width = static_cast<std::int16_t>(item.Width + (item.Width > 0 ? 1 : -1));
        if (item.Caption.empty()) item.Caption = "  ";
        if (item.Attrib == 0) return ShowRowFault(kAttribFault, row);
        // Z columns may have no width; every other attribute needs a positive one.
        if (item.Attrib != 'Z' && item.Width <= 0) return ShowRowFault("第(%d)行栏宽错", row);
        const int level = ItemLevel(item);
        if (level < 1 || level > 9) return ShowRowFault(kLevelFault, row);
        if (item.Dec > 6 && TypeLetter() != 'C') return ShowRowFault("第(%d)行小数位错", row);
        // On kinds 10 and 30 a W directly below another W is turned into L.
        if (IsBaseOrEstimation() && item.Attrib == 'W' && i > 0 && items_[static_cast<std::size_t>(i - 1)].Attrib == 'W') {
            item.Attrib = 'L';
        }
        if (kind_ == 20 && item.Attrib == 'W') item.Attrib = 'C';
    }
    return 0;
}

int FH_HBT::CheckLevelOrder() { return CheckColumnLevelOrder(items_, kLevelFault); }

int FH_HBT::CheckFloatingColumns() { return CheckFloatingColumnLevels(items_, kAttribFault, kFloatLevelFault); }

int FH_HBT::Save(bool toTempBlock) { return SaveItems(toTempBlock, ColumnStorage()); }

// The counts are zeroed even when no grid is bound, so the caller never reads stale values.
int FH_HBT::MeasureBlocks(char mark, std::array<int, 10>& out) const {
    out.fill(0);
    return Cells() == nullptr ? 0 : MeasureColumnBlocks(*Cells(), mark, kind_ != 20, out);
}

// Acts only while the caret is in the attribute column, where the key is also changed to upper
// case. Keys that are not letters pass, so digits and control keys are not stopped here. The lists
// hold H instead of L because H is the form the grid displays.
bool FH_HBT::FilterAttributeKey(char& key) const {
    if (Cells() == nullptr || Cells()->Col() != kAttribCol) return true;
    key = UpperAscii(key);
    if (key < 'A' || key > 'Z') return true;
    if (kind_ == 20) return std::strchr("ZCNFHX", key) != nullptr;
    if (IsBaseOrEstimation()) return std::strchr("ZWNFHX", key) != nullptr;
    return true;
}

}  // namespace qv

/*
 * Moves column items between a header file, the definition grid and the save, and enforces the
 * rules of a column header on the way. Load fills items_, ShowInGrid writes them to the cells, and
 * ReadGrid rebuilds items_ from the cells. ValidateItems both checks and rewrites items_ in place,
 * so what Save stores can differ from what was typed. A normal save therefore counts the columns
 * after Check has run, while the work block skips the checks.
 */
#include "aggregation/core/pages/HZ_HBT.h"

#include <algorithm>
#include <cstring>

#include "aggregation/core/pages/AggTableSize.h"
#include "core/blocks/BlockFile.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/HeaderWalks.h"
#include "core/defpages/PageCellText.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/PageKinds.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// These positions must follow the order of HzColumnLayout, where column 0 is the sequence number.
constexpr int kHzCaptionCol = 1;
constexpr int kHzLevelCol = 2;
constexpr int kHzDecimalsCol = 3;
constexpr int kHzAttribCol = 4;
constexpr int kHzWidthCol = 5;

constexpr const char* kHzAttribFault = "第(%d)行属性错";
constexpr const char* kHzLevelFault = "第(%d)行属性/层次/错";
constexpr const char* kHzFloatLevelFault = "第(%d)行层次错";

// For type C the fourth column takes child counts of up to three characters instead of a one-digit
// number of decimals, so both its heading and its accepted characters change.
std::vector<PageColumn> HzColumnLayout(bool typeC) {
    return {
        {Gb("序号"), 40, CellAlign::Center},
        {Gb("栏目文字"), 336, CellAlign::Left, HeaderColumnItem::kCaptionWidth - 1, CellCase::Normal, CellChars::Any},
        {Gb("层次"), 40, CellAlign::Center, 1, CellCase::Normal, CellChars::Number},
        {Gb(typeC ? "子行数" : "小数位"), 52, CellAlign::Center, typeC ? 3 : 1, CellCase::Normal,
         typeC ? CellChars::Float : CellChars::Number},
        {Gb("属性"), 40, CellAlign::Center, 1, CellCase::Upper, CellChars::Alpha},
        {Gb("栏宽"), 40, CellAlign::Center, 2, CellCase::Normal, CellChars::Number},
    };
}

// Dec survives the checks for these two attributes alone; CheckItemFields zeroes it for the
// others.
bool IsHzValueAttrib(char attrib) { return attrib == 'F' || attrib == 'N'; }

// Type C always stores one column. Otherwise the largest group decides: groups with 1 and 2 data
// columns store 2.
void SetHzColumnCount(TableParamRecord& record, const std::vector<HeaderColumnItem>& items, char typeLetter) {
    record.Columns = static_cast<std::int16_t>(typeLetter == 'C' ? 1 : CountMaxGroupDataColumns(items));
}

// Load and Save share this one descriptor, so a header is read with the same record length, fields
// and item limit it is written with.
const HeaderPage<HeaderColumnItem>::Storage& HzColumnStorage() {
    static const HeaderPage<HeaderColumnItem>::Storage storage{
        ColumnHeaderFileName, kHeaderColumnItemLength, ColumnItemFields(), false, kBlockColumns, SetHzColumnCount,
        kMaxAggHeaderItems};
    return storage;
}

}  // namespace

HZ_HBT::HZ_HBT(int kind) : ColumnHeaderPage(kind) {}

int HZ_HBT::Load(int table, const TableParamRecord& record) {
    if (LoadItems(table, record, HzColumnStorage()) == 0) return 0;
    for (HeaderColumnItem& item : items_) {
        item.Dec = static_cast<std::int16_t>(item.Decimals());
        // Keeps the low byte, the same form ReadGrid gives a level: 0x0102 becomes 2.
        item.Layer = static_cast<std::int16_t>(item.Layer & 0xFF);
    }
    return Count();
}

void HZ_HBT::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    cells.LayOut(HzColumnLayout(TypeLetter() == 'C'), 1, kMaxAggHeaderItems, pixelsPerInch);
    // Row 0 holds the headings, so item i sits in row i + 1 and an empty header still has one row.
    cells.SetRowCount(Count() + 1);
    for (int i = 0; i < Count(); ++i) {
        const HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        cells.SetCell(kHzCaptionCol, row, item.Caption);
        cells.SetCell(kHzLevelCol, row, std::to_string(ItemLevel(item)));
        cells.SetCell(kHzDecimalsCol, row, std::to_string(item.Dec));
        // A row label is stored as L but shown and typed as H; ReadGrid turns it back. A zero
        // attribute must become an empty string, not a string holding one NUL.
        cells.SetCell(kHzAttribCol, row, item.Attrib == 0 ? std::string() : std::string(1, item.Attrib == 'L' ? 'H' : item.Attrib));
        cells.SetCell(kHzWidthCol, row, std::to_string(item.Width));
    }
    RestorePosition();
    cells.SetClip(0, 1);
}

// Blank rows between filled ones are kept so that row numbers in messages match the grid; trailing
// blank rows are cut. With rows 1 and 3 filled out of 10, three items remain.
void HZ_HBT::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) return;
    std::vector<HeaderColumnItem> items;
    int used = 0;
    const int lastRow = std::min(cells->RowCount() - 1, kMaxAggHeaderItems);
    for (int row = 1; row <= lastRow; ++row) {
        HeaderColumnItem item;
        item.Caption = cells->Cell(kHzCaptionCol, row);
        const int level = CellNumber(*cells, kHzLevelCol, row);
        const int decimals = CellNumber(*cells, kHzDecimalsCol, row);
        const int width = CellNumber(*cells, kHzWidthCol, row);
        item.Layer = static_cast<std::int16_t>(level & 0xFF);
        item.Dec = ClampInt16(decimals);
        item.Width = ClampInt16(width);
        const std::string attrib = NormalisedCell(*cells, kHzAttribCol, row);
        if (!attrib.empty()) {
            const char letter = UpperAscii(attrib[0]);
            item.Attrib = letter == 'H' ? 'L' : letter;
        }
        if (!item.Caption.empty() || level != 0 || decimals != 0 || item.Attrib != 0 || width != 0) used = row;
        items.push_back(std::move(item));
    }
    items.resize(static_cast<std::size_t>(used));
    items_ = std::move(items);
    RememberPosition();
}

// The order decides which problem is reported: letters of all rows come first, then the first
// label, single fields, levels and groups. An unknown letter in row 5 is thus reported before a
// missing one in row 2, which CheckItemFields finds later.
int HZ_HBT::ValidateItems() {
    const char* allowed = kind_ == 50 ? "ZWNFLXC" : "ZWNFLX";
    for (int i = 0; i < Count(); ++i) {
        const char attrib = items_[static_cast<std::size_t>(i)].Attrib;
        if (attrib != 0 && std::strchr(allowed, attrib) == nullptr) return ShowRowFault(kHzAttribFault, i + 1);
    }
    // An empty header is refused here for kind 40, as row 1.
    if (kind_ == 40 && (items_.empty() || items_[0].Attrib != 'W')) return ShowRowFault(kHzAttribFault, 1);
    if (const int bad = CheckItemFields()) return bad;
    if (TypeLetter() == 'C') {
        if (const int bad = CheckFloatingColumnLevels(items_, kHzAttribFault, kHzFloatLevelFault)) return bad;
    } else {
        if (const int bad = CheckColumnLevelOrder(items_, kHzLevelFault)) return bad;
        const int groups = CountPageColumnGroups(items_, 1);
        const char structure = record_.Structure;
        // Structures B and K need at least two groups; the others may not have more than one.
        const bool parallel = structure == 'B' || structure == 'K';
        if (parallel && groups < 2) return ShowRowFault("并列表没有并列符(#)或并列符加错,请修改", 1);
        if (!parallel && groups > 1) return ShowRowFault("非并列表有并列符(#),请去掉", 1);
    }
    for (HeaderColumnItem& item : items_) {
        if (item.Attrib == 'H') item.Attrib = 'L';
        if (StartsWith(item.Caption, kCriterionMark)) item.Caption.erase(0, 1);
    }
    return 0;
}

// Normalises each row before judging it, and stops at the first bad one, leaving later rows
// untouched.
int HZ_HBT::CheckItemFields() {
    const bool labelFirst = !items_.empty() && items_[0].Attrib == 'W';
    for (int i = 0; i < Count(); ++i) {
        HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        // Runs before the limit of 6 below, so a number left in a label row is dropped, not
        // refused.
        if (!IsHzValueAttrib(item.Attrib)) item.Dec = 0;
        // Odd widths move away from zero to the next even number: 7 becomes 8, -3 becomes -4.
        if (item.Width % 2 != 0) item.Width = static_cast<std::int16_t>(item.Width + (item.Width > 0 ? 1 : -1));
        if (item.Caption.empty()) item.Caption = "  ";
        if (item.Attrib == 0) return ShowRowFault(kHzAttribFault, row);
        const int level = ItemLevel(item);
        if (level < 1 || level > 9) return ShowRowFault(kHzLevelFault, row);
        // Type C is exempt because Dec holds a child count there.
        if (item.Dec > 6 && TypeLetter() != 'C') return ShowRowFault("第(%d)行小数位错", row);
        if (item.Attrib == 'W' && i > 0 && items_[static_cast<std::size_t>(i - 1)].Attrib == 'W') item.Attrib = 'L';
        // A single table that does not begin with a label may not have one later; an L is
        // tolerated in the first row alone.
        if (kind_ == 50 && !labelFirst && (item.Attrib == 'W' || (item.Attrib == 'L' && i > 0))) {
            return ShowRowFault(kHzAttribFault, row);
        }
    }
    return 0;
}

int HZ_HBT::Save(bool toTempBlock) {
    if (!toTempBlock) {
        // A table whose values no data record could hold is refused before anything is written.
        if (const int bad = Check()) return bad;
        // The size is tried on a copy, so a refusal leaves the page's own record with its old
        // column count.
        TableParamRecord sized = record_;
        SetHzColumnCount(sized, items_, TypeLetter());
        if (RefuseOversizedAggTable(kind_, sized) != 0) return 1;
    }
    return SaveItems(toTempBlock, HzColumnStorage());
}

int HZ_HBT::MeasureBlocks(char mark, std::array<int, 10>& out) const {
    // Cleared first so that a caller without a bound grid gets zeros and not old figures.
    out.fill(0);
    return Cells() == nullptr ? 0 : MeasureColumnBlocks(*Cells(), mark, true, out);
}

bool HZ_HBT::FilterAttributeKey(char& key) const {
    if (Cells() == nullptr || Cells()->Col() != kHzAttribCol) return true;
    // The caller's key is changed even when it is then refused. Non-letters such as backspace
    // pass, while L is refused because a row label is typed as H.
    key = UpperAscii(key);
    if (key < 'A' || key > 'Z') return true;
    return std::strchr(kind_ == 50 ? "ZWNFHXC" : "ZWNFHX", key) != nullptr;
}

}  // namespace qv

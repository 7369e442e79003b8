/*
 * Moves rows, sets and removes block breaks, gives the data columns one width and words the block
 * status of the header grids. Row moves and the row header's breaks work straight on the cells.
 * The column header's breaks, widths and automatic pagination go through the page instead: the
 * grid is read into the items, the items are changed, and ShowInGrid fills the cells again. Breaks
 * and pagination check the levels before they change an item. Data rows run from 1 to RowCount() -
 * 1, and a block begins where a caption starts with kPageMark or kBlockMark.
 */
#include "core/defpages/HeaderPageCommands.h"
#include "core/defpages/RowHeaderPage.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/defpages/ColumnHeaderPage.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpages/PageCellText.h"
#include "core/messages/PageMessages.h"
#include "core/headerlayout/HeaderBreaks.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/HeaderTree.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kCaptionCol = 1;
constexpr int kAttribCol = 4;

bool Marked(const PageCells& cells, int row) {
    const std::string caption = cells.Cell(kCaptionCol, row);
    return StartsWith(caption, kPageMark) || StartsWith(caption, kBlockMark);
}

int LastRow(const PageCells& cells) { return cells.RowCount() - 1; }

// The attribute letter of a row of the horizontal header; 0 outside the data rows.
char Attrib(const PageCells& cells, int row) {
    // Answering 0 outside the data rows lets callers ask for the row above or below without
    // checking the range first.
    if (row < 1 || row > LastRow(cells)) return 0;
    const std::string a = NormalisedCell(cells, kAttribCol, row);
    return a.empty() ? 0 : UpperAscii(a[0]);
}

bool IsLabel(char a) { return a == 'W' || a == 'H'; }

// The current row and the rows that move with it: a 'W' column with the 'H' column under it,
// or either of them with its partner; any other row alone. Nothing outside the data rows.
struct MovingRows {
    int row;
    int first;
    int last;
};

// With 'W' in row 4 and 'H' in row 5, the cursor on either row gives first 4 and last 5, while
// `row` keeps the cursor's own row so that it can follow the move.
std::optional<MovingRows> MovingBlock(const PageCells& cells, bool columnHeader) {
    const int r = cells.Row();
    if (r < 1 || r > LastRow(cells)) return std::nullopt;
    MovingRows rows{r, r, r};
    if (!columnHeader) return rows;
    if (Attrib(cells, r) == 'W' && r < LastRow(cells) && Attrib(cells, r + 1) == 'H') {
        rows.last = r + 1;
    } else if (Attrib(cells, r) == 'H' && r > 1 && Attrib(cells, r - 1) == 'W') {
        rows.first = r - 1;
    }
    return rows;
}

// Rows first..last move up one row: the row above goes below them.
void ShiftUp(PageCells& cells, int first, int last) {
    // For rows 4 to 5, row 3 is saved, 4 goes to 3, 5 to 4, and the saved text to 5. The caller
    // must make sure that first is above 1. Column 0 stays in place.
    const int cols = cells.ColCount();
    for (int col = 1; col < cols; ++col) {
        const std::string above = cells.Cell(col, first - 1);
        for (int row = first; row <= last; ++row) cells.SetCell(col, row - 1, cells.Cell(col, row));
        cells.SetCell(col, last, above);
    }
}

void ShiftDown(PageCells& cells, int first, int last) {
    const int cols = cells.ColCount();
    for (int col = 1; col < cols; ++col) {
        const std::string below = cells.Cell(col, last + 1);
        // Goes from the last row upwards, so that each row is copied before the one above it
        // overwrites it.
        for (int row = last; row >= first; --row) cells.SetCell(col, row + 1, cells.Cell(col, row));
        cells.SetCell(col, first, below);
    }
}

// A single row that stands between a 'W' column and its 'H' column.
bool BetweenPair(const PageCells& cells, int row) { return Attrib(cells, row - 1) == 'W' && Attrib(cells, row + 1) == 'H'; }

void ShowFault(const char* utf8) { ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb(utf8).c_str()); }

// The grid read back and its levels checked; false after "第%d行层次错" with the grid there.
bool ReadCheckedLevels(ColumnHeaderPage& page) {
    page.ReadGrid();
    const int bad = CheckHeaderLevels(page.Items());
    if (bad == 0) return true;
    ShowRowFault("第%d行层次错", bad);
    PageCells& cells = *page.Cells();
    // The cursor goes to the faulty row, kept within the data rows; a grid with no data rows still
    // gets row 1.
    cells.SetRow(std::clamp(bad, 1, std::max(1, LastRow(cells))));
    return false;
}

}  // namespace

// Structures 'Y' and 'N' are divided into pages, any other into blocks set side by side.
char HeaderBlockMark(char structure) { return structure == 'Y' || structure == 'N' ? kPageMark : kBlockMark; }

HeaderRowMove MoveHeaderRowUp(PageCells& cells, bool columnHeader) {
    HeaderRowMove move;
    const std::optional<MovingRows> block = MovingBlock(cells, columnHeader);
    if (!block || block->first <= 1) return move;
    const auto [r, first, last] = *block;
    const bool pair = last > first;
    if (columnHeader) {
        const char above = Attrib(cells, first - 1);
        // A pair does not pass another label. A single row in row 2 or 3 does not pass one either,
        // which keeps a 'W' in row 1, or a 'W' and 'H' in rows 1 and 2, at the head of the grid.
        if (pair && IsLabel(above)) return move;
        if (!pair && first <= 3 && IsLabel(above)) return move;
    }
    // Worked out before the shift, because marks travel with their captions and the row numbers
    // mean other rows afterwards. A moved pair counts as a change even without a mark.
    move.BlocksChanged = pair || Marked(cells, first) || Marked(cells, first - 1);
    ShiftUp(cells, first, last);
    int row = r - 1;
    // One step may land the row inside a pair, so it takes a second. With 'W' in 4, 'H' in 5 and
    // the cursor on 6, the first shift puts the row in 5 between them, the second in 4, and the
    // pair ends in 5 and 6.
    if (columnHeader && !pair && BetweenPair(cells, row)) {
        move.BlocksChanged = move.BlocksChanged || Marked(cells, row - 1);
        ShiftUp(cells, row, row);
        --row;
    }
    cells.SetRow(row);
    move.Moved = true;
    return move;
}

HeaderRowMove MoveHeaderRowDown(PageCells& cells, bool columnHeader) {
    HeaderRowMove move;
    const std::optional<MovingRows> block = MovingBlock(cells, columnHeader);
    if (!block || block->last >= LastRow(cells)) return move;
    const auto [r, first, last] = *block;
    const bool pair = last > first;
    if (columnHeader && pair && IsLabel(Attrib(cells, last + 1))) return move;
    move.BlocksChanged = pair || Marked(cells, first) || Marked(cells, last + 1);
    ShiftDown(cells, first, last);
    int row = r + 1;
    // The same second step downwards: from row 3 over a pair in 4 and 5, the row stops in 4 at
    // first and ends in 5, with the pair in 3 and 4.
    if (columnHeader && !pair && row < LastRow(cells) && BetweenPair(cells, row)) {
        move.BlocksChanged = move.BlocksChanged || Marked(cells, row + 1);
        ShiftDown(cells, row, row);
        ++row;
    }
    cells.SetRow(row);
    move.Moved = true;
    return move;
}

int PreviousBlockRow(const PageCells& cells) {
    const int r = cells.Row();
    if (r <= 1) return 0;
    // A cursor below the grid is brought back first, so the search then starts at the last data
    // row. Row 1 begins a block without needing a mark, hence the 1 when no mark is found.
    for (int row = std::min(r, cells.RowCount()) - 1; row > 1; --row) {
        if (Marked(cells, row)) return row;
    }
    return 1;
}

int NextBlockRow(const PageCells& cells) {
    for (int row = std::max(cells.Row(), 0) + 1; row <= LastRow(cells); ++row) {
        if (Marked(cells, row)) return row;
    }
    return 0;
}

bool AddHeaderBreak(ColumnHeaderPage& page, char mark, int pixelsPerInch) {
    PageCells* cells = page.Cells();
    if (cells == nullptr) return false;
    const int r = cells->Row();
    if (r <= 2 || r > LastRow(*cells) || Marked(*cells, r)) return false;
    // The mark chooses the wording of the messages; the break itself is made from the record's
    // Structure.
    const bool pages = mark == kPageMark;
    if (Attrib(*cells, 1) != 'W') {
        ShowFault(pages ? "第一行不是(W)栏,不能分页" : "第一行不是(W)栏,不能并列");
        return false;
    }
    if (Attrib(*cells, r) == 'H') {
        ShowFault(pages ? "该行为(H)栏,此处不能分页" : "该行为(H)栏,此处不能并列");
        return false;
    }
    if (!ReadCheckedLevels(page)) return false;
    if (r > page.Count()) return false;  // below the last item: nothing to divide
    // Count and caption are copied before InsertHeaderBreak changes the items, as the comparison
    // at the end needs the old values.
    const int before = page.Count();
    const std::string caption = page.Items()[static_cast<std::size_t>(r - 1)].Caption;
    InsertHeaderBreak(page.Record().Structure, page.Items(), r, page.MaxItems());
    page.ShowInGrid(pixelsPerInch, *cells);
    // A label is only marked; anything else gains copies unless the limit refused them.
    return page.Count() != before || page.Items()[static_cast<std::size_t>(r - 1)].Caption != caption;
}

bool MarkHeaderBreak(PageCells& cells, char mark) {
    const int r = cells.Row();
    if (r <= 2 || r > LastRow(cells) || Marked(cells, r)) return false;
    // Changes just the cell; the page's items learn of the mark when the grid is next read.
    cells.SetCell(kCaptionCol, r, MarkedCaption(mark, cells.Cell(kCaptionCol, r)));
    return true;
}

bool UnmarkHeaderBreak(PageCells& cells) {
    const int r = cells.Row();
    if (r < 1 || r > LastRow(cells) || !Marked(cells, r)) return false;
    // Marked() has made sure that the caption starts with a mark, so dropping one character leaves
    // the caption as typed.
    cells.SetCell(kCaptionCol, r, cells.Cell(kCaptionCol, r).substr(1));
    return true;
}

bool AddHeaderBreak(RowHeaderPage& page, char mark) { return page.Cells() != nullptr && MarkHeaderBreak(*page.Cells(), mark); }

bool RemoveHeaderBreak(ColumnHeaderPage& page, int pixelsPerInch) {
    PageCells* cells = page.Cells();
    if (cells == nullptr) return false;
    const int r = cells->Row();
    if (r < 1 || r > LastRow(*cells) || !Marked(*cells, r)) return false;
    if (!ReadCheckedLevels(page)) return false;
    if (r > page.Count()) return false;
    RemoveHeaderBreak(page.Items(), r);
    page.ShowInGrid(pixelsPerInch, *cells);
    return true;
}

bool RemoveHeaderBreak(RowHeaderPage& page) { return page.Cells() != nullptr && UnmarkHeaderBreak(*page.Cells()); }

void SetDataColumnWidths(ColumnHeaderPage& page, int width, int pixelsPerInch) {
    if (page.Cells() == nullptr) return;
    page.ReadGrid();
    for (HeaderColumnItem& item : page.Items()) {
        // Columns with other attributes, such as the 'W' and 'H' labels, keep their widths.
        if (item.Attrib == 'F' || item.Attrib == 'N') item.Width = ClampInt16(width);
    }
    page.ShowInGrid(pixelsPerInch, *page.Cells());
}

bool AutoPaginateHeader(ColumnHeaderPage& page, int perPage, int pixelsPerInch) {
    if (page.Cells() == nullptr || !ReadCheckedLevels(page)) return false;
    const int count = AutoPaginateHeader(page.Items(), perPage, page.MaxItems());
    // Drawn again even when the count is 0, so the grid shows the items as they were read back.
    page.ShowInGrid(pixelsPerInch, *page.Cells());
    return count > 0;
}

// The slots of `m` depend on the kind of header: m[4] and m[5] are page widths for a column header
// but rows per page for a row header with blocks side by side, which takes its current page from
// m[7]. The caller must therefore pass the `mark` that `m` was measured with.
std::array<std::string, 3> BlockStatusTexts(bool columnHeader, char mark, int blocks, const std::array<int, 10>& m) {
    const auto format = [](const char* utf8, auto... values) {
        char text[256];
        std::snprintf(text, sizeof text, Gb(utf8).c_str(), values...);
        return std::string(text);
    };
    if (columnHeader && mark == kPageMark) {
        return {format(" 总页数: %d", blocks), format(" 当前页: %d", m[0]),
                format(" (上页栏数: %d   本页栏数: %d)  (上页页宽: %d   本页页宽: %d)", m[1], m[2], m[4], m[5])};
    }
    if (columnHeader) {
        return {format(" 总并列数: %d", blocks), format(" 当前并列: %d", m[0]),
                format(" (上并列栏数: %d   本并列栏数: %d)  (本页页宽: %d)", m[1], m[2], m[5])};
    }
    if (mark == kPageMark) {
        return {format(" 总页数: %d", blocks), format(" 当前页: %d", m[0]), format(" (上页行数: %d   本页行数: %d)", m[1], m[2])};
    }
    return {format(" 本页并列数: %d", blocks), format(" 当前并列: %d", m[0]),
            format(" (上并列行数:%d 本并列行数:%d)( 当前页: %d 上页行数:%d 本页行数:%d)", m[1], m[2], m[7], m[4], m[5])};
}

}  // namespace qv

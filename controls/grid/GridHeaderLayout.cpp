/*
 * Turns the packed header texts into rectangles in two stages. ReadHeaderSegment picks one level
 * out of a column's text, resolves its merge mark and splits it into lines; LayoutHeader walks the
 * fixed rows and columns and stacks those segments downwards. The stacking state is a per-column
 * slot holding the next free y and the next level, and a merged cell advances the slots of the
 * columns it covers. Columns therefore have to be visited from left to right.
 */
#include "controls/grid/GridHeaderLayout.h"

#include <algorithm>

namespace qv {
namespace {

// The text from segment `level` on, or nullopt when the text has fewer segments.
std::optional<std::string> FromLevel(std::string text, int level) {
    text += kHeaderLevelBreak;
    std::size_t pos = 0;
    for (int dropped = 0; dropped < level; ++dropped) {
        const std::size_t end = text.find(kHeaderLevelBreak, pos);
        if (end == std::string::npos) return std::nullopt;
        pos = end + 1;
    }
    return text.substr(pos);
}

// The four-digit column number at `pos` of a merge mark, or -1.
int MarkNumber(std::string_view text, std::size_t pos) {
    // There is no length check here: HasMergeMark has to succeed on the text first, as it does in
    // ReadHeaderSegment.
    int value = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool HasMergeMark(std::string_view text) {
    return text.size() >= kHeaderMergeMarkLength && text[0] == kHeaderMergeMark;
}

std::vector<std::string> SplitLines(std::string_view segment) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = segment.find(kHeaderLineBreak, start);
        lines.emplace_back(segment.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

std::optional<HeaderSegment> ReadHeaderSegment(const std::function<std::string(int, int)>& cells, int col, int row,
                                               int level) {
    std::optional<std::string> rest = FromLevel(cells(col, row), level);
    if (!rest) return std::nullopt;
    HeaderSegment segment;
    segment.First = segment.Last = col;
    if (HasMergeMark(*rest)) {
        const int first = MarkNumber(*rest, 2);
        const int last = MarkNumber(*rest, 6);
        // A mark that does not cover its own column is taken as no merge.
        if (first >= 0 && first <= col && col <= last) {
            // A mark with columns 2 and 4, read at column 3, gives First 2 and Last 4, and the
            // text is then fetched again from column 2. If that column has no such level, the cell
            // stays merged but its text is empty.
            segment.First = first;
            segment.Last = last;
            if (first < col) rest = FromLevel(cells(first, row), level).value_or(std::string());
        }
        // Tested again because `rest` may now be the first column's text, which can carry a mark
        // of its own.
        if (HasMergeMark(*rest)) rest->erase(0, kHeaderMergeMarkLength);
    }
    segment.Lines = SplitLines(std::string_view(*rest).substr(0, rest->find(kHeaderLevelBreak)));
    return segment;
}

std::vector<HeaderCell> LayoutHeader(const HeaderGeometry& g, int firstCol, int firstRow, int left, int right,
                                     int top) {
    struct Slot {
        int Top;    // where the column's next cell starts
        int Level;  // and which segment it shows
    };
    std::vector<HeaderCell> result;
    int bandTop = top;
    for (int r = firstRow; r < g.FixedRows; ++r) {
        const int bandBottom = bandTop + g.RowHeight(r);
        std::vector<Slot> slots;
        int x = left;
        for (int col = firstCol, slot = 0; x < right && col < g.ColCount; ++col, ++slot) {
            // A column seen for the first time in this band starts at the band's top with level 0.
            if (slot >= static_cast<int>(slots.size())) slots.resize(slot + 1, Slot{bandTop, 0});
            while (slots[slot].Top < bandBottom) {
                // A copy, not a reference: the resize in the merge loop below may reallocate
                // `slots`.
                const Slot here = slots[slot];
                std::optional<HeaderSegment> segment = ReadHeaderSegment(g.Cells, col, r, here.Level);
                if (!segment) break;
                const int levels = static_cast<int>(segment->Lines.size());
                // With a default row height of 20 and a line width of 1, a two-line segment at Top
                // 0 gets bottom 0 + 2 * 21 - 1 = 41, and the next cell of the column starts at 42.
                const int bottom = here.Top + levels * (g.DefaultRowHeight + g.VertLineWidth) - 1;
                int cellRight = x + g.ColWidth(col);
                // Columns covered by the merge skip this level.
                for (int reached = col, covered = slot; reached < segment->Last && cellRight < right;) {
                    ++reached;
                    ++covered;
                    cellRight += g.ColWidth(reached) + g.HorzLineWidth;
                    if (covered >= static_cast<int>(slots.size())) slots.resize(covered + 1, Slot{bandTop, 0});
                    // The covered column resumes below the merged cell at the next level, so its
                    // own copy of the merged segment is not laid out a second time.
                    slots[covered] = {bottom + g.VertLineWidth, here.Level + 1};
                }
                int widest = 0;
                for (const std::string& line : segment->Lines) widest = std::max(widest, g.TextWidth(line));
                TMyAlign align = myCenter;
                if (widest > cellRight - x + 1) {
                    // Too wide: show the end of a merge cut at the left edge, the start of one
                    // that begins there.
                    if (segment->Last == firstCol) align = myRight;
                    if (segment->First == firstCol) align = myLeft;
                }
                result.push_back({col, r, ui::Rect(x, here.Top, cellRight, bottom), std::move(segment->Lines), align});
                slots[slot] = {bottom + g.VertLineWidth, here.Level + 1};
            }
            x += g.ColWidth(col) + g.HorzLineWidth;
        }
        bandTop = bandBottom + g.VertLineWidth;
    }
    return result;
}

std::vector<int> HeaderLineTops(const ui::TRect& cell, int lineCount, int lineHeight) {
    // The spare height is shared by one more gap than there are lines. A cell from 0 to 40 with
    // two lines of 12 has (41 - 24) / 3 = 5 per gap, so the tops are 6 and 23.
    const int gap = (cell.Bottom - cell.Top + 1 - lineCount * lineHeight) / (lineCount + 1);
    std::vector<int> tops;
    for (int i = 0; i < lineCount; ++i) tops.push_back(cell.Top + 1 + gap + i * (gap + lineHeight));
    return tops;
}

}  // namespace qv

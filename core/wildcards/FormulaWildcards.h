#pragma once
// Wildcard formulas: a '*' at the start of a cell reference's row place ("(*") or column place
// (",*") stands for every row or column of the table, or for the numbers of an index list
// written between '{' and '}'. A modifier after the '*' shifts or scales the index:
// "(*+1" is i + 1, "(**2" i * 2, "(*/2" i / 2 (0 for a divisor not above 0), "(**2-1" (i * 2) - 1.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Wildcard classes.
inline constexpr int kNoWildcard = 0;
inline constexpr int kRowWildcards = 1;
inline constexpr int kColumnWildcards = 2;
inline constexpr int kCellWildcards = 3;     // some reference has both
inline constexpr int kParallelWildcards = 4;  // rows and columns, never in one reference: columns follow rows

// Wildcard dimensions.
inline constexpr int kWildcardRows = 1;
inline constexpr int kWildcardColumns = 2;

int ClassifyWildcards(std::string_view formula);

// The indexes one dimension takes for `wildcardClass` over a table of `count` rows (columns):
// 1 to count, or the numbers of the first index list of `formula`, which is then removed from
// it. A dimension that is not expanded takes the single index 0. Returns the number of
// indexes; 0 when the list has no '}', the table has no rows (columns) to expand, or the list
// names more indexes than the table has rows (columns).
int BuildWildcardIndexes(int dimension, int wildcardClass, std::vector<int>& indexes, int count, std::string& formula);

// `source` with the dimension's wildcards replaced by `index` (by the columns' too for the row
// dimension of class 4); unchanged for index 0.
void SubstituteWildcard(std::string_view source, std::string& out, int index, int wildcardClass, int dimension);

// A formula made ready for expansion over a table: its class, the indexes of both dimensions
// and its text with the index lists it used removed.
struct WildcardExpansion {
    int Class = kNoWildcard;
    std::vector<int> Rows;
    std::vector<int> Columns;
    std::string Formula;
};

// Prepares `formula` over a table of `rows` x `columns`: rows first, then columns take their
// indexes (BuildWildcardIndexes). False when either dimension has no index (the formula pages
// report error 19).
bool PrepareWildcards(std::string formula, int rows, int columns, WildcardExpansion& expansion);

// `text` with the row wildcards replaced by `row`, then the column wildcards by `column`, as
// `wildcardClass` expands them: one copy of an expanded formula (or of a text that goes with
// it, such as the cells an audit formula shows).
std::string SubstituteWildcards(std::string_view text, int row, int column, int wildcardClass);

}  // namespace qv


/*
 * Turns a formula with wildcards into copies for single rows and columns. PrepareWildcards
 * classifies the text, then collects the indexes of both dimensions while cutting their lists out
 * of it; SubstituteWildcards writes the copy for one pair of those indexes. The class decides
 * which dimensions expand, so it has to be known first and passed on unchanged. Index 0 runs
 * through all of this as the sign to leave a dimension as it stands.
 */
#include "core/wildcards/FormulaWildcards.h"

#include <cctype>
#include <charconv>

#include "core/text/TextHelpers.h"

namespace qv {
namespace {

constexpr std::string_view kRowPattern = "(*";
constexpr std::string_view kColumnPattern = ",*";
// Numbers past this are taken as it: a modifier of any length stays a finite number.
constexpr long long kLargestNumber = 999999999;

// The cast matters for double-byte text: std::isdigit is undefined for negative values other than
// EOF.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The decimal number at `pos` (0 when none), moving `pos` past its digits.
long long ReadNumber(std::string_view text, std::size_t& pos) {
    long long value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        // Limiting at every digit keeps the product below ten billion, far inside a long long,
        // while the loop still moves past all the digits.
        value = std::min(kLargestNumber, value * 10 + (text[pos] - '0'));
    }
    return value;
}

// The value of wildcard index i under `modifier` (the text after the '*').
long long ModifiedIndex(long long i, std::string_view modifier) {
    std::size_t pos = 1;
    // For i = 3 and "*2-1" the scaling gives 6, the operator after it is '-', and the result is 5.
    // For i = 5 and "/2" it is 2. The result is not limited below, so "-9" can make it negative.
    long long value = i;
    char op = modifier.empty() ? 0 : modifier[0];
    if (op == '*' || op == '/') {
        const long long k = ReadNumber(modifier, pos);
        value = op == '*' ? value * k : (k > 0 ? value / k : 0);
        // One '+' or '-' may follow the scaling; whatever comes after its number is ignored.
        op = pos < modifier.size() ? modifier[pos++] : 0;
    }
    if (op == '+') value += ReadNumber(modifier, pos);
    if (op == '-') value -= ReadNumber(modifier, pos);
    return value;
}

// `text` with each wildcard of `pattern` ("(*" or ",*") and its modifier (up to the next ")" or
// ",") replaced by the modified index. The index written holds digits and a sign only, so no
// pattern begins inside it.
std::string Replace(std::string_view text, std::string_view pattern, long long index) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
        const std::size_t star = at + 1;
        std::size_t end = text.find_first_of("),", star + 1);
        if (end == std::string_view::npos) end = text.size();
        out.append(text, from, star - from);
        // Room for any result: an int index times kLargestNumber has at most 19 digits, plus a
        // sign.
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, ModifiedIndex(index, text.substr(star + 1, end - star - 1))).ptr;
        out.append(digits, written);
        // The search resumes on the ')' or ',' that ended the modifier, because that comma may
        // itself begin the next ",*".
        from = end;
    }
    out.append(text, from);
    return out;
}

}  // namespace

int ClassifyWildcards(std::string_view formula) {
    const bool rows = formula.find(kRowPattern) != std::string_view::npos;
    const bool columns = formula.find(kColumnPattern) != std::string_view::npos;
    if (!rows && !columns) return kNoWildcard;
    if (!columns) return kRowWildcards;
    if (!rows) return kColumnWildcards;
    // "A(*,*)" has both wildcards before one ')' and is class 3. "A(*,1)+B(1,*)" has them in
    // separate references and is class 4.
    for (std::size_t at = formula.find(kRowPattern); at != std::string_view::npos; at = formula.find(kRowPattern, at + 1)) {
        const std::size_t close = formula.find(')', at);
        const std::string_view place = formula.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
        if (place.find(kColumnPattern) != std::string_view::npos) return kCellWildcards;
    }
    return kParallelWildcards;
}

int BuildWildcardIndexes(int dimension, int wildcardClass, std::vector<int>& indexes, int count, std::string& formula) {
    indexes.clear();
    // Class 4 expands rows only: its columns take the row's index, so the column dimension gets
    // the single index 0.
    const bool expanded = dimension == kWildcardRows
                              ? wildcardClass == kRowWildcards || wildcardClass == kCellWildcards ||
                                    wildcardClass == kParallelWildcards
                              : dimension == kWildcardColumns &&
                                    (wildcardClass == kColumnWildcards || wildcardClass == kCellWildcards);
    if (!expanded) {
        indexes.push_back(0);
        return 1;
    }
    if (count <= 0) return 0;
    const std::size_t open = formula.find('{');
    if (open == std::string::npos) {
        for (int i = 1; i <= count; ++i) indexes.push_back(i);
        return count;
    }
    const std::size_t close = formula.find('}', open);
    if (close == std::string::npos) return 0;
    const std::string list = formula.substr(open, close - open);
    // Removing the row list here makes the next '{' the first one when the columns are read. The
    // list is gone from the formula even if it is refused below.
    formula.erase(open, close - open + 1);
    // One more than the table holds: a list that reaches it is refused, never cut.
    indexes.resize(static_cast<std::size_t>(count) + 1);
    const int listed = ParseIndexList(list, indexes);
    // With count 5, "{1~9}" fills all 6 places, so listed is 6 and the list is refused.
    if (listed > count) {
        indexes.clear();
        return 0;
    }
    indexes.resize(static_cast<std::size_t>(listed));
    if (listed == 0) indexes.push_back(0);
    return static_cast<int>(indexes.size());
}

void SubstituteWildcard(std::string_view source, std::string& out, int index, int wildcardClass, int dimension) {
    if (index == 0) {
        out.assign(source);
        return;
    }
    out = Replace(source, dimension == kWildcardRows ? kRowPattern : kColumnPattern, index);
    // In class 4 the same index goes into both places: "A(*,1)+B(1,*)" at index 3 becomes
    // "A(3,1)+B(1,3)".
    if (dimension == kWildcardRows && wildcardClass == kParallelWildcards) out = Replace(out, kColumnPattern, index);
}

bool PrepareWildcards(std::string formula, int rows, int columns, WildcardExpansion& expansion) {
    expansion.Class = ClassifyWildcards(formula);
    // Rows must come first, since both calls cut the first list they find. When the rows fail, the
    // columns are not computed and expansion.Columns keeps its old content, so the expansion is
    // for use only after true.
    const bool ok = BuildWildcardIndexes(kWildcardRows, expansion.Class, expansion.Rows, rows, formula) > 0 &&
                    BuildWildcardIndexes(kWildcardColumns, expansion.Class, expansion.Columns, columns, formula) > 0;
    expansion.Formula = std::move(formula);
    return ok;
}

std::string SubstituteWildcards(std::string_view text, int row, int column, int wildcardClass) {
    std::string byRow;
    SubstituteWildcard(text, byRow, row, wildcardClass, kWildcardRows);
    std::string copy;
    SubstituteWildcard(byRow, copy, column, wildcardClass, kWildcardColumns);
    return copy;
}

}  // namespace qv

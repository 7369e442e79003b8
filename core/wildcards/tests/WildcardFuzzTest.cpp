// Random formula texts through the wildcard and word functions: bounded results, no crash.

#include <random>

#include <gtest/gtest.h>

#include "core/wildcards/FormulaWildcards.h"
#include "core/wildcards/FormulaWords.h"

namespace qv {
namespace {

// Joins 0 to 30 pieces picked at random. Many pieces are broken on purpose: parentheses, braces
// and quotes that need not be matched, operators without operands, a lone high byte, and digit
// strings too long for an int.
std::string RandomFormula(std::mt19937& engine) {
    static const std::vector<std::string> pieces{
        "A(", "B0(", "Z(", "(*", ",*", "(*/0", "(**", "*99999999999999999999", "+", "-7", "/", ")", ",", "{", "}",
        "~", "&", "IF", "THEN", "ELSE", "NOT", "AND", "OR", "ABS", "INT", "\"", " ", "0", "12", "99999999999", ">=",
        "=", "\xB1\xBE", "\xB0", "a", "y("};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string formula;
    const int length = std::uniform_int_distribution<int>(0, 30)(engine);
    for (int i = 0; i < length; ++i) formula += pieces[pick(engine)];
    return formula;
}

TEST(WildcardFuzzTest, RandomTextsExpandAndRenderWithinBounds) {
    // The fixed seed gives the same run of formulas each time, so a failing round can be repeated.
    std::mt19937 engine(131);
    std::vector<TableParamRecord> tables(25);
    for (TableParamRecord& table : tables) table.Columns = 3;
    for (int round = 0; round < 5000; ++round) {
        std::string formula = RandomFormula(engine);
        const int cls = ClassifyWildcards(formula);
        ASSERT_GE(cls, 0);
        ASSERT_LE(cls, 4);
        const int count = std::uniform_int_distribution<int>(0, 40)(engine);
        std::vector<int> indexes;
        const int built = BuildWildcardIndexes(kWildcardRows, cls, indexes, count, formula);
        ASSERT_EQ(built, static_cast<int>(indexes.size()));
        // The bound is at least 1 because a dimension that is not expanded gives the single index
        // 0, even when count is 0.
        ASSERT_LE(built, std::max(count, 1));
        std::string out;
        for (int index : indexes) {
            SubstituteWildcard(formula, out, index, cls, kWildcardRows);
            // Index 0 leaves the wildcard standing, so only a real row index must have replaced
            // each one.
            if (cls == kRowWildcards && index != 0) {
                EXPECT_EQ(out.find("(*"), std::string::npos) << formula;
            }
        }
        std::string words, cells;
        // Rounds alternate between the inter-table page (0) and the page of table 1.
        ASSERT_EQ(RenderFormulaWords(round % 2, formula, words, tables, cells), 1);
        // Ranges list at most a table's worth of cells per reference.
        EXPECT_LT(cells.size(), 32767u * 40u);
    }
}

}  // namespace
}  // namespace qv

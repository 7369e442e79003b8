// Wildcard formulas expanded into one formula per row or column.

#include "core/wildcards/FormulaWildcards.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Every formula the page makes of `formula` on a table of `rows` × `columns`; empty when the
// indexes cannot be built (error 19).
std::vector<std::string> Expand(std::string formula, int rows, int columns) {
    const int cls = ClassifyWildcards(formula);
    std::vector<int> rowIndexes, columnIndexes;
    if (BuildWildcardIndexes(kWildcardRows, cls, rowIndexes, rows, formula) == 0) return {};
    if (BuildWildcardIndexes(kWildcardColumns, cls, columnIndexes, columns, formula) == 0) return {};
    std::vector<std::string> formulas;
    std::string work, out;
    for (int row : rowIndexes) {
        SubstituteWildcard(formula, work, row, cls, kWildcardRows);
        for (int column : columnIndexes) {
            SubstituteWildcard(work, out, column, cls, kWildcardColumns);
            formulas.push_back(out);
        }
    }
    return formulas;
}

TEST(FormulaWildcardsTest, Classes) {
    struct Case {
        std::string_view formula;
        int cls;
    };
    const Case cases[] = {
        {"A(1,2)>=A(3,4)", kNoWildcard},
        {"A(*,2)>=A(*,3)+A(*)", kRowWildcards},
        {"A(1,*)>=A(2,*+1)", kColumnWildcards},
        {"A(*,*)>=B(*,*)", kCellWildcards},
        {"A(*,1)>=A(1,*)", kParallelWildcards},
        {"A(*+1,2)>=A(3,*)+A(*/2,*)", kCellWildcards},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyWildcards(c.formula), c.cls) << c.formula;
}

TEST(FormulaWildcardsTest, ModifiersShiftAndScaleTheIndex) {
    struct Case {
        std::string_view source;
        int index, dimension;
        std::string_view out;
    };
    const Case cases[] = {
        {"A(*+1,2)", 4, kWildcardRows, "A(5,2)"},
        {"A(**2)", 4, kWildcardRows, "A(8)"},
        {"A(*/2,1)", 5, kWildcardRows, "A(2,1)"},
        {"A(*/0,1)", 5, kWildcardRows, "A(0,1)"},
        {"A(**2-1)+A(*/2+3)", 5, kWildcardRows, "A(9)+A(5)"},
        {"A(*-7,*)", 3, kWildcardRows, "A(-4,*)"},
        {"A(1,*x)", 3, kWildcardColumns, "A(1,3)"},
        {"A(*,1)", 0, kWildcardRows, "A(*,1)"},
        {"A(*", 6, kWildcardRows, "A(6"},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        SubstituteWildcard(c.source, out, c.index, kCellWildcards, c.dimension);
        EXPECT_EQ(out, c.out) << c.source;
    }
}

TEST(FormulaWildcardsTest, ExpandingByRowsColumnsAndLists) {
    const std::vector<std::string> rows = Expand("A(*,2)>=A(*,3)", 10, 4);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "A(1,2)>=A(1,3)");
    EXPECT_EQ(rows.back(), "A(10,2)>=A(10,3)");

    EXPECT_EQ(Expand("A(*,2)>=0{1,3~4}", 10, 4),
              (std::vector<std::string>{"A(1,2)>=0", "A(3,2)>=0", "A(4,2)>=0"}));
    // Columns follow the rows in class 4: one formula per row.
    EXPECT_EQ(Expand("A(*,1)=B(1,*)", 2, 5), (std::vector<std::string>{"A(1,1)=B(1,1)", "A(2,1)=B(1,2)"}));
    // Both: rows by the first list, columns by the second.
    EXPECT_EQ(Expand("A(*,*)>0{2}{1~2}", 3, 3), (std::vector<std::string>{"A(2,1)>0", "A(2,2)>0"}));
    // An empty list is one pass with the wildcard left standing.
    EXPECT_EQ(Expand("A(*,1)>0{}", 3, 3), (std::vector<std::string>{"A(*,1)>0"}));
    EXPECT_EQ(Expand("A(1,1)>0", 0, 0), (std::vector<std::string>{"A(1,1)>0"}));
}

TEST(FormulaWildcardsTest, IndexesThatCannotBeBuiltGiveNone) {
    std::vector<int> indexes{7};
    std::string formula = "A(*,1)>0";
    EXPECT_EQ(BuildWildcardIndexes(kWildcardRows, kRowWildcards, indexes, 0, formula), 0);
    EXPECT_TRUE(indexes.empty());
    formula = "A(*,1)>0{1,2";
    EXPECT_EQ(BuildWildcardIndexes(kWildcardRows, kRowWildcards, indexes, 5, formula), 0);
    // More indexes than rows is refused whole, never cut to the rows.
    formula = "A(*,1)>0{1~6}";
    EXPECT_EQ(BuildWildcardIndexes(kWildcardRows, kRowWildcards, indexes, 5, formula), 0);
    EXPECT_TRUE(indexes.empty());
    formula = "A(*,1)>0{1~5}";
    EXPECT_EQ(BuildWildcardIndexes(kWildcardRows, kRowWildcards, indexes, 5, formula), 5);
    EXPECT_EQ(formula, "A(*,1)>0");
    // A dimension that is not expanded takes index 0 and leaves the list for the next one.
    formula = "A(*,1)>0{2}";
    EXPECT_EQ(BuildWildcardIndexes(kWildcardColumns, kRowWildcards, indexes, 0, formula), 1);
    EXPECT_EQ(indexes, std::vector<int>{0});
    EXPECT_EQ(formula, "A(*,1)>0{2}");
}

}  // namespace
}  // namespace qv

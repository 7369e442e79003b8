// Audit conditions rendered in words with the cells they name.

#include "core/wildcards/FormulaWords.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

struct Rendered {
    std::string words;  // UTF-8
    std::string cells;
};

class FormulaWordsTest : public ::testing::Test {
protected:
    FormulaWordsTest() : tables(25) {
        tables[0].Columns = 8;  // A
        tables[1].Columns = 3;  // B
        tables[1].ReportNumber = Gb("企年02表");
        tables[1].Subtitle = Gb("副");
        tables[2].Columns = 1;  // C
        tables[3].Columns = 2;  // D
        tables[3].Subtitle = Gb("副标题");
        tables[3].MainTitle = Gb("主标题");
        tables[4].MainTitle = Gb("主标题");  // E
    }

    Rendered Render(std::string_view formula, int page = 1) {
        Rendered out;
        EXPECT_EQ(RenderFormulaWords(page, Gb(formula), out.words, tables, out.cells), 1);
        out.words = text::ToUtf8(out.words);
        return out;
    }

    std::vector<TableParamRecord> tables;
};

TEST_F(FormulaWordsTest, CellsRowsAndRanges) {
    struct Case {
        std::string_view formula, words, cells;
    };
    const Case cases[] = {
        {"A(3,4)>=A(3,5)&A(3,8)", "3行4栏>=3行5栏至8栏之和", "A(3,4);A(3,5);A(3,6);A(3,7);A(3,8)"},
        {"C(2)=C(2)&C(6)", "2行=2行至6行之和", "C(2);C(3);C(4);C(5);C(6)"},
        {"a(2,3)=a(2,3)&a(5,3)", "2行3栏=3栏2行至5行之和", "A(2,3);A(3,3);A(4,3);A(5,3)"},
        {"A(1)+C(1)>0", "1行1栏+1行>0", "A(1);C(1)"},
        {"A0(2,1)<>A(2,1)", "上月2行1栏<>2行1栏", "A0(2,1);A(2,1)"},
        {"A(1,1)+A(1,1)", "1行1栏+1行1栏", "A(1,1)"},
        {"Z1(1)>0", "Z1(1)>0", ""},
        {"A(,1)+A(1,)+A(x)", "A(,1)+A(1,)+A(X)", ""},
        {"A(1,1)>\"B(2,2)\"", "1行1栏>\"B(2,2)\"", "A(1,1)"},
    };
    for (const Case& c : cases) {
        const Rendered out = Render(c.formula);
        EXPECT_EQ(out.words, c.words) << c.formula;
        EXPECT_EQ(out.cells, c.cells) << c.formula;
    }
}

TEST_F(FormulaWordsTest, ALongListOfCellsStillNamesEachCellOnce) {
    // Sixty rows of C make a list longer than a short one: cells named again before and after
    // it grew so long are not listed twice.
    std::string sixty;
    for (int row = 1; row <= 60; ++row) sixty += (row > 1 ? ";C(" : "C(") + std::to_string(row) + ")";
    const struct {
        std::string_view formula, words;
        std::string cells;
    } cases[] = {
        {"C(1)&C(60)+C(1)+C(60)", "1行至60行之和+1行+60行", sixty},
        {"C(30)+C(1)&C(60)+C(30)+A(2,2)", "30行+1行至60行之和+30行+2行2栏", "C(30);C(1);" +
             [&] {
                 std::string rest;
                 for (int row = 2; row <= 60; ++row) {
                     if (row != 30) rest += "C(" + std::to_string(row) + ");";
                 }
                 return rest;
             }() + "A(2,2)"},
    };
    for (const auto& c : cases) {
        const Rendered out = Render(c.formula);
        EXPECT_EQ(out.words, c.words) << c.formula;
        EXPECT_EQ(out.cells, c.cells) << c.formula;
    }
}

// The copies of a wildcard condition rendered from the first one's pattern: where the pattern
// serves a copy it gives the words and cells a whole rendering gives; where it cannot tell it
// renders nothing and says so.
TEST_F(FormulaWordsTest, CopiesFromAPatternRenderAsAWholeRenderingDoes) {
    const struct {
        std::string_view pattern;
        int page;
        std::string_view copy;
        bool served;
    } cases[] = {
        {"A(1,1)>=0", 1, "A(12,3)>=100", true},
        {"a(1,1)>=0", 1, "A(2,2)>=0", true},
        {"A(1,1)+A(1,2)>A(2,1)", 1, "A(1,1)+A(1,1)>A(1,1)", true},   // one cell listed once
        {"A(1,1)+A(1,1)>0", 1, "A(1,2)+A(1,3)>0", true},             // and apart again
        {"A(1)+C(1)>0", 1, "A(7)+C(9)>0", true},                     // default columns
        {"A(1,0)>0", 1, "A(2,0)>0", true},
        {"A(000001,1)>0", 1, "A(123456,1)>0", true},                 // numbers kept below 99999
        {"A0(2,1)<>A(2,1)", 1, "A0(3,1)<>A(3,1)", true},
        {"A0(2,1)<>A(2,1)", 1, "A1(3,1)<>A(3,1)", false},             // a period mark changed
        {"Z1(1)>A(1,1)", 1, "Z1(5)>A(5,1)", true},                    // a code field stays text
        {"Z1(1)>A(1,1)", 1, "Z2(5)>A(5,1)", false},
        {"B(1,1)>D(2,2)", 0, "B(3,1)>D(2,4)", true},                  // the inter-table page's names
        {"IF A(1,1)>0 THEN A(1,2)=1 ELSE ABS(A(1,3))>2", 1, "if A(4,1)>0 then A(4,2)=1 else abs(A(4,3))>2", true},
        {"A(1,1)>=0", 1, "A(1,1)>=-1", false},
        {"A(1,1)>=0", 1, "A(1,1)>=0 ", false},
        {"A(1,1)>=0", 1, "B(1,1)>=0", false},
        {"A(1,1)&A(1,3)>0", 1, "A(2,1)&A(2,3)>0", false},             // ranges are rendered whole
        {"A(1,1)>\"B(2,2)\"", 1, "A(2,1)>\"B(2,2)\"", false},      // and so are quotes
        {"A(1 1,1)>0", 1, "A(1 2,1)>0", false},                       // blanks that join digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + std::string(c.copy));
        FormulaWordsPattern pattern;
        std::string firstWords, firstCells;
        EXPECT_EQ(RenderFormulaWordsPattern(c.page, c.pattern, firstWords, tables, firstCells, pattern), 1);
        std::string words, cells;
        RenderFormulaWords(c.page, c.pattern, words, tables, cells);
        EXPECT_EQ(firstWords, words) << "the pattern's own rendering is the whole one";
        EXPECT_EQ(firstCells, cells);

        RenderFormulaWords(c.page, c.copy, words, tables, cells);
        std::string copyWords = "junk", copyCells = "junk";
        EXPECT_EQ(RenderFormulaWordsCopy(c.copy, pattern, copyWords, copyCells), c.served);
        if (c.served) {
            EXPECT_EQ(text::ToUtf8(copyWords), text::ToUtf8(words));
            EXPECT_EQ(copyCells, cells);
        }
    }
}

TEST_F(FormulaWordsTest, KeywordsBecomeWordsWithNothingOfTheirLettersLeft) {
    EXPECT_EQ(Render("if A(1,1)>0 then not A(2,1)=0 else abs(A(3,1))>int(A(4,1)) or A(5,1)>0 and 1").words,
              "如果1行1栏>0则 NOT 2行1栏=0否则 ABS(3行1栏)> INT(4行1栏) OR 5行1栏>0 AND 1");
    // Quoted text keeps its keywords.
    EXPECT_EQ(Render("A(1,1)>0 OR \"if\"").words, "1行1栏>0 OR \"IF\"");
}

TEST_F(FormulaWordsTest, TheInterTablePageNamesEachTable) {
    struct Case {
        std::string_view formula, words;
    };
    const Case cases[] = {
        {"B(1,1)>0", "企年02表1行1栏>0"},
        {"D(1,1)>E(2)", "副标题1行1栏>主标题2行"},
        {"B(1,1)=B(1,1)&B(1,3)", "企年02表1行1栏=企年02表1行1栏至3栏之和"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c.formula, 0).words, c.words) << c.formula;
}

TEST_F(FormulaWordsTest, MissingTableRecordsCountAsEmpty) {
    std::string words, cells;
    EXPECT_EQ(RenderFormulaWords(0, "Y(2)>B(1)", words, {}, cells), 1);
    EXPECT_EQ(text::ToUtf8(words), "2行>1行");
    EXPECT_EQ(cells, "Y(2);B(1)");
}

}  // namespace
}  // namespace qv

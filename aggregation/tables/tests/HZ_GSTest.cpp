// Aggregation audit formulas in words, with the cells they read.

#include "aggregation/tables/HZ_GS.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/text/Gb2312.h"

namespace qv::sumbrant {
namespace {

class HZ_GSTest : public ::testing::Test {
protected:
    // The column count decides the wording: C has one column, so C(2) reads 2行, while A(5) in the
    // six-column A reads 5行1栏.
    HZ_GSTest() : tables(3) {
        tables[0].Columns = 6;  // A
        tables[1].Columns = 4;  // B
        tables[1].ReportNumber = Gb("汇总02表");
        tables[2].Columns = 1;  // C
    }
    // The formula goes in as GB2312 and the words come back as UTF-8 to match the literals; the
    // expected cells are plain ASCII and need no conversion.
    std::pair<std::string, std::string> Render(std::string_view formula, int page = 1) {
        std::string words, cells;
        HZ_GS::RenderFormulaText(Gb(formula), page, tables, words, cells);
        return {text::ToUtf8(words), cells};
    }
    std::vector<TableParamRecord> tables;
};

TEST_F(HZ_GSTest, WordsAndCellsOfTheFormulas) {
    struct Case {
        std::string_view formula;
        int page;
        std::string_view words, cells;
    };
    // A range lists each cell it spans, and a repeated cell is listed once: A(1,1)+A(1,1)>A0(1,1)
    // gives A(1,1);A0(1,1), since A0 counts as a different cell.
    const Case cases[] = {
        {"A(3,2)=A(1,2)+A(2,2)", 1, "3行2栏=1行2栏+2行2栏", "A(3,2);A(1,2);A(2,2)"},
        {"IF A(1,1)>0 THEN A(2,1)>0", 1, "如果1行1栏>0则2行1栏>0", "A(1,1);A(2,1)"},
        {"A(3,1)&A(3,5)", 1, "3行1栏至5栏之和", "A(3,1);A(3,2);A(3,3);A(3,4);A(3,5)"},
        {"A(1,2)&A(9,2)", 1, "2栏1行至9行之和", "A(1,2);A(2,2);A(3,2);A(4,2);A(5,2);A(6,2);A(7,2);A(8,2);A(9,2)"},
        {"B(2,3)>0", 0, "汇总02表2行3栏>0", "B(2,3)"},
        {"1+2>0 AND 3<4", 1, "1+2>0 AND 3<4", ""},
        {"NOT(A(1,1)>0)", 1, " NOT (1行1栏>0)", "A(1,1)"},
        {"C(2)+A(5)>0", 1, "2行+5行1栏>0", "C(2);A(5)"},
        {"A(1,1)+A(1,1)>A0(1,1)", 1, "1行1栏+1行1栏>上月1行1栏", "A(1,1);A0(1,1)"},
        {"C(1)&C(4)", 1, "1行至4行之和", "C(1);C(2);C(3);C(4)"},
    };
    for (const Case& c : cases) {
        const auto [words, cells] = Render(c.formula, c.page);
        EXPECT_EQ(words, c.words) << c.formula;
        EXPECT_EQ(cells, c.cells) << c.formula;
    }
}

TEST_F(HZ_GSTest, WordsAndCellsAreKeptTo2000BytesOfWholeCharactersAndCells) {
    std::string formula = "IF A(1,1)>0 THEN A(1,1)=A(1,1)&A(1,1)";
    // The 400 terms alone come to 3492 bytes of cells with their separators, well past the limit,
    // so both outputs must be cut.
    for (int row = 1; row <= 400; ++row) formula += "+A(" + std::to_string(row) + ",2)";
    std::string words, cells;
    HZ_GS::RenderFormulaText(formula, 1, tables, words, cells);
    EXPECT_LE(words.size(), HZ_GS::kMostRenderedBytes);
    // A two-byte character that does not fit may leave one byte unused, never more.
    EXPECT_GT(words.size(), HZ_GS::kMostRenderedBytes - 2);
    EXPECT_TRUE(text::IsCharBoundary(words, words.size()));
    EXPECT_LE(cells.size(), HZ_GS::kMostRenderedBytes);
    // The cut falls after a whole cell, leaving neither a partial reference nor a trailing
    // separator.
    EXPECT_EQ(cells.back(), ')');
    EXPECT_EQ(cells.rfind("A(", 0), 0u);
}

TEST_F(HZ_GSTest, RandomTextsRenderWithinTheirLimits) {
    // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
    std::mt19937 random(9103);
    // The last two bytes are drawn separately, so halves of a double-byte character turn up alone.
    const std::string alphabet = "ABCZ0123456789(),&+-*/<>=\" IFTHENLSOTRDUabc\xB0\xA1";
    for (int round = 0; round < 3000; ++round) {
        std::string formula(random() % 300, ' ');
        for (char& c : formula) c = alphabet[random() % alphabet.size()];
        std::string words, cells;
        HZ_GS::RenderFormulaText(formula, static_cast<int>(random() % 3), tables, words, cells);
        EXPECT_LE(words.size(), HZ_GS::kMostRenderedBytes);
        EXPECT_LE(cells.size(), HZ_GS::kMostRenderedBytes);
        // A text may name no cell, and back() on an empty string is undefined.
        if (!cells.empty()) {
            EXPECT_NE(cells.back(), ';');
        }
    }
}

}  // namespace
}  // namespace qv::sumbrant

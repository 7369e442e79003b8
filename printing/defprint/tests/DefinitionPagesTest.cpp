// The definition print laid out on a recording canvas: cutting texts on character boundaries,
// the set-up's one- and two-column rule, the title block, sections continued across columns and
// pages with their caption and heads, formulas and total rows wrapped, a page too small refused.

#include "printing/defprint/DefinitionPages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "printing/pagelayout/tests/RecordingCanvas.h"

namespace orvenda {
namespace {

using qv::Gb;
using Canvas = test::RecordingCanvas;

TEST(SplitTextTest, PiecesEndOnCharacterBoundaries) {
    const std::string han = Gb("公式");  // two double-byte characters
    struct Case {
        std::string text;
        int bytes;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"", 72, {0}},
        {"ABCDEFG", 3, {3, 3, 1}},
        {"ABCDEF", 3, {3, 3}},
        // A character that would straddle the cut starts the next piece.
        {"A" + han + han, 4, {3, 4, 2}},
        {han + han, 4, {4, 4}},
        {"A" + han, 0, {1, 2, 2}},
        // Widths below 2 still move on by a whole character.
        {han, 1, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.bytes));
        const auto pieces = DefinitionPages::SplitText(c.text, c.bytes);
        ASSERT_EQ(pieces.size(), c.sizes.size());
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].size(), c.sizes[i]);
            EXPECT_TRUE(qv::text::IsCharBoundary(c.text, joined.size() + pieces[i].size()));
            joined += pieces[i];
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST(SplitTextTest, SeventyTwoByteCutOfALongChineseFormula) {
    // One ASCII byte ahead of the characters puts a character across byte 72.
    std::string text = "A";
    for (int i = 0; i < 100; ++i) text += Gb("额");
    const auto pieces = DefinitionPages::SplitText(text, 72);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 71u);
    EXPECT_EQ(pieces[1].size(), 72u);
    EXPECT_EQ(pieces[2].size(), 58u);
    for (const auto& p : pieces) EXPECT_TRUE(qv::text::IsCharBoundary(p, p.size()));
}

class DefinitionPagesTest : public ::testing::Test {
protected:
    // Font -12 at 600 ppi: 75 pixels, so the line is 74 high and a character 37 wide.
    void SetUp() override {
        canvas.width = 8000;  // 206 + 1 characters: two columns of 103
        canvas.height = 6800;
        pages.record.MainTitle = Gb("资产负债表");
        pages.record.ReportNumber = Gb("企01表");
        pages.record.MoneyUnit = Gb("元");
    }

    void Lay(bool twoColumns = true) {
        pages.twoColumns = twoColumns;
        pages.PreparePrintJob();
        ASSERT_TRUE(pages.RenderDefinition());
    }

    std::vector<Canvas::Text> Texts(const char* utf8) const { return canvas.Find(Gb(utf8)); }
    int Cell(int x) const { return (x - pages.leftEdge) / pages.charWidth; }
    bool Has(int page, const std::string& gb) const {
        return std::any_of(canvas.texts.begin(), canvas.texts.end(),
                           [&](const Canvas::Text& t) { return t.page == page && Canvas::Trimmed(t.text) == gb; });
    }

    std::vector<qv::HeaderColumnItem> Columns(int n) {
        std::vector<qv::HeaderColumnItem> items(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto& item = items[static_cast<std::size_t>(i)];
            item.Caption = "C" + std::to_string(i + 1);
            item.Layer = 1;
            item.Attrib = 'N';
            item.Width = 10;
            item.Dec = 2;
        }
        return items;
    }

    Canvas canvas;
    DefinitionPages pages{canvas};
};

TEST_F(DefinitionPagesTest, SetUpKeepsTwoColumnsOnlyWhereAColumnHoldsSeventyEight) {
    struct Case {
        int width;
        bool asked, kept;
        int perLine, perColumn;
    };
    const Case cases[] = {
        {8000, true, true, 207, 103},
        // 6142 / 37 = 166 -> 156 -> 157: columns of 78 exactly.
        {6142, true, true, 157, 78},
        {6105, true, false, 155, 155},
        {4800, true, false, 119, 119},
        {8000, false, true, 207, 207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        canvas.width = c.width;
        pages.twoColumns = c.asked;
        EXPECT_EQ(pages.PreparePrintJob(), c.kept);
        EXPECT_EQ(pages.twoColumns, c.asked && c.kept);
        EXPECT_EQ(pages.charsPerLine, c.perLine);
        EXPECT_EQ(pages.charsPerColumn, c.perColumn);
        EXPECT_EQ(pages.lineHeight, 74);
        EXPECT_EQ(pages.charWidth, 37);
        EXPECT_EQ(pages.gap, 38);
        EXPECT_EQ(pages.leftEdge, 5 * 37);
        EXPECT_EQ(pages.topEdge, 4 * 74);
        EXPECT_EQ(canvas.pages, 0) << "the set-up leaves no page behind";
    }
    EXPECT_EQ(canvas.title, Gb("分户系统参数打印模块"));
}

TEST_F(DefinitionPagesTest, TitleBlockHidesTheMeaningSubtitleAndKeepsAUnitWithAColon) {
    struct Case {
        const char* subtitle;
        const char* unit;
        const char* unitLine;
        bool subtitleShown;
    };
    const Case cases[] = {
        {"二〇〇四年", "  某某   公司", " 编制单位: 某某 公司", true},
        {"$!行业代码", "填报单位:某厂", " 填报单位:某厂    ", false},
        {"", "   ", " ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        canvas.Clear();
        pages.record.Subtitle = Gb(c.subtitle);
        pages.record.CompilingUnit = Gb(c.unit);
        pages.sources.audit = nullptr;
        Lay(false);
        if (*c.subtitle != 0) EXPECT_EQ(Has(1, Gb(c.subtitle)), c.subtitleShown);
        // The unit is tidied as typed text is.
        std::string tidy = Gb(c.unit);
        qv::NormaliseBlanks(tidy, qv::kBlanksTidy);
        EXPECT_EQ(pages.record.CompilingUnit, tidy);
        const auto unit = std::find_if(canvas.texts.begin(), canvas.texts.end(),
                                       [&](const Canvas::Text& t) { return t.text == Gb(c.unitLine); });
        ASSERT_NE(unit, canvas.texts.end());
        EXPECT_EQ(unit->x, pages.leftEdge);
        // The money unit and report number stand right, m = len("元") + 6 characters from the end.
        const auto money = Texts("单位: 元");
        ASSERT_EQ(money.size(), 1u);
        EXPECT_EQ(Cell(money[0].x), pages.charsPerLine - 8);
        EXPECT_EQ(money[0].y, unit->y);
    }
    const auto title = Texts("资产负债表");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].fontHeight, static_cast<int>(74 * 1.8));
}

TEST_F(DefinitionPagesTest, AContinuedTableSectionRepeatsCaptionAndHeadsAndNumbersOn) {
    const auto columns = Columns(150);
    pages.sources.columns = columns;
    Lay(true);
    const int perColumn = pages.linesPerColumn - 2;  // items under caption and heads
    ASSERT_GT(perColumn, 10);
    const auto captions = Texts("横表头");
    ASSERT_GE(captions.size(), 3u);
    // Left column, right column, next page; the right column starts 80 cells from the line's end.
    EXPECT_EQ(captions[0].page, 1);
    EXPECT_EQ(Cell(captions[0].x), 1);
    EXPECT_EQ(captions[1].page, 1);
    EXPECT_EQ(Cell(captions[1].x), pages.charsPerLine - 80 + 1);
    EXPECT_EQ(captions[1].y, captions[0].y);
    EXPECT_EQ(captions[2].page, 2);
    EXPECT_EQ(Texts("项    目").size(), captions.size());
    EXPECT_EQ(Texts("小数位").size(), captions.size());
    // The first item of the right column carries its number in the whole list.
    const auto next = Texts(std::to_string(perColumn + 1).c_str());
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(Cell(next[0].x), pages.charsPerLine - 80 + 1);
    EXPECT_EQ(next[0].y, Texts("1")[0].y);
    const auto last = Texts("C150");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(Texts("150").size(), 1u);
}

TEST_F(DefinitionPagesTest, TableRowsPrintTheirFieldsAtTheirCells) {
    std::vector<qv::PrintLayoutItem> unit(2);
    unit[0].Name = Gb("单位名称");
    unit[0].Level = 3;
    unit[0].LevelTenths = 5;
    unit[0].Kind = 'C';
    unit[0].Width = 20;
    unit[0].Content = "$Z2";
    unit[1].Level = 4;
    unit[1].Kind = 0;
    std::vector<qv::CodeMeaningRecord> meanings = {{"03", Gb("国有")}};
    std::vector<qv::HeaderRowItem> rows(1);
    rows[0].Caption = Gb("流动资产");
    rows[0].Number = "7";
    rows[0].Dec = 2;
    rows[0].Lev = 3;
    pages.record.Subtitle = Gb("$!经济类型");
    pages.sources.unitFormat = unit;
    pages.sources.meanings = meanings;
    pages.sources.rows = rows;
    Lay(false);

    auto cellOf = [&](const char* utf8) {
        const auto found = Texts(utf8);
        return found.empty() ? -1 : Cell(found[0].x);
    };
    EXPECT_EQ(cellOf("3.5"), 49);
    EXPECT_EQ(cellOf("4"), 49);
    EXPECT_EQ(cellOf("C"), 55);
    EXPECT_EQ(cellOf("$Z2"), 67);
    EXPECT_EQ(cellOf("代码含义(经济类型)"), 1);
    EXPECT_EQ(cellOf("03"), 7 + 3);
    EXPECT_EQ(cellOf("国有"), 17);
    // " 7" centred in the six cells of 行号.
    EXPECT_EQ(cellOf("7"), 59 + 2);
    EXPECT_EQ(cellOf("流动资产"), 1);
    // The order of the sections is fixed: meanings, unit format, rows.
    EXPECT_LT(Texts("代码含义(经济类型)")[0].y, Texts("单户代码打印格式")[0].y);
    EXPECT_LT(Texts("单户代码打印格式")[0].y, Texts("纵表头")[0].y);
    EXPECT_FALSE(Has(1, Gb("$!经济类型")));
}

TEST_F(DefinitionPagesTest, ASectionWithTwoFreeLinesOrFewerStartsInTheNextColumn) {
    pages.twoColumns = true;
    pages.PreparePrintJob();
    pages.RenderDefinition();
    const int lines = pages.linesPerColumn;
    // Columns that fill the left column up to two lines short, then a formula list.
    struct Case {
        int columns;
        int formulaColumn;
    };
    const Case cases[] = {{lines - 2 - 2, 2}, {lines - 2 - 3, 1}, {lines - 2, 2}};
    const FormulaLines audit = {"A1>0"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        canvas.Clear();
        const auto columns = Columns(c.columns);
        pages.sources.columns = columns;
        pages.sources.audit = &audit;
        Lay(true);
        const auto caption = Texts("审核公式");
        ASSERT_EQ(caption.size(), 1u);
        EXPECT_EQ(caption[0].page, 1);
        EXPECT_EQ(Cell(caption[0].x), c.formulaColumn == 1 ? 1 : pages.charsPerLine - 80 + 1);
        EXPECT_EQ(Texts("横表头").size(), 1u) << "the columns fit the left column";
    }
}

TEST_F(DefinitionPagesTest, FormulasWrapAtTheirWidthAndGoOnWithoutNumber) {
    std::string longFormula = "A";
    for (int i = 0; i < 60; ++i) longFormula += Gb("额");
    const FormulaLines compute = {"B1=1", longFormula};
    pages.sources.compute = &compute;

    Lay(true);
    // Two columns: 72 bytes a line at cell 7; the numbers only on a formula's first line.
    const auto first = std::find_if(canvas.texts.begin(), canvas.texts.end(),
                                    [&](const Canvas::Text& t) { return t.text == longFormula.substr(0, 71); });
    ASSERT_NE(first, canvas.texts.end());
    EXPECT_EQ(Cell(first->x), 7);
    EXPECT_TRUE(Has(1, longFormula.substr(71)));
    EXPECT_EQ(Texts("2").size(), 1u);
    EXPECT_EQ(Texts("2")[0].y, first->y);

    canvas.Clear();
    Lay(false);
    // One column: the whole line less 8 (199 bytes here), so the formula takes one line.
    EXPECT_EQ(pages.charsPerLine - 8, 199);
    EXPECT_TRUE(Has(1, longFormula));
}

TEST_F(DefinitionPagesTest, AFormulaRunningPastTheColumnGoesOnInTheNextColumnOrPage) {
    canvas.height = 2000;
    pages.twoColumns = true;
    pages.PreparePrintJob();
    pages.RenderDefinition();
    const int lines = pages.linesPerColumn;
    ASSERT_GE(lines, 4);
    // One line more than a column holds under its heads in one column (199 bytes a line), which
    // makes more than two columns of 72 bytes a line.
    const FormulaLines audit = {std::string(static_cast<std::size_t>(199 * (lines - 2) + 10), 'Z')};
    pages.sources.audit = &audit;
    for (bool two : {true, false}) {
        SCOPED_TRACE(two);
        canvas.Clear();
        Lay(two);
        const auto captions = Texts("审核公式");
        ASSERT_EQ(captions.size(), two ? 3u : 2u);
        EXPECT_EQ(Texts("1").size(), 1u) << "the number stands on the first line only";
        if (two) {
            EXPECT_EQ(captions[1].page, 1);
            EXPECT_EQ(Cell(captions[1].x), pages.charsPerLine - 80 + 1);
            EXPECT_EQ(captions[2].page, 2);
        } else {
            EXPECT_EQ(captions[1].page, 2);
            EXPECT_TRUE(Has(2, std::string(10, 'Z')));
        }
    }
}

TEST_F(DefinitionPagesTest, AContinuedTotalRowRepeatsItsTextAndFlag) {
    canvas.height = 2000;
    pages.twoColumns = true;
    pages.PreparePrintJob();
    pages.RenderDefinition();
    const int lines = pages.linesPerColumn;
    std::vector<qv::TotalRowItem> totals(2);
    totals[0].Text = Gb("合计一");
    totals[0].Num = 0;
    totals[0].Dec = "X1>0";
    totals[1].Text = Gb("合计二");
    totals[1].Num = 1;
    // 44 bytes a line: more lines than are left in the left column.
    totals[1].Dec = std::string(static_cast<std::size_t>(44 * (lines - 3) + 10), 'Z');
    pages.sources.totals = totals;
    Lay(true);
    EXPECT_EQ(Texts("合计一").size(), 1u);
    const auto second = Texts("合计二");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(Cell(second[1].x), pages.charsPerLine - 80 + 1);
    // The flag reads as the total-row page shows it: 0 is "Y".
    EXPECT_EQ(Texts("Y").size(), 1u);
    EXPECT_EQ(Texts("N").size(), 2u);
    EXPECT_EQ(Cell(Texts("N")[1].x), pages.charsPerLine - 80 + 32);
    EXPECT_TRUE(Has(1, std::string(10, 'Z')));
    EXPECT_EQ(Texts("合计行").size(), 2u);
}

TEST_F(DefinitionPagesTest, APageWhoseColumnsHoldFewerThanThreeLinesIsRefused) {
    const auto columns = Columns(5);
    pages.sources.columns = columns;
    struct Case {
        int height;
        bool laidOut;
    };
    // Title block and frame leave (height - y) / 112 - 6 lines: y is 296 + 133 + 18 - 37 + 74 +
    // 18 + 74 + 18 = 594 with a subtitle-less title and a money unit.
    const Case cases[] = {{594 + 112 * 9, true}, {594 + 112 * 9 - 1, false}, {300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        canvas.height = c.height;
        canvas.Clear();
        pages.twoColumns = false;
        pages.PreparePrintJob();
        EXPECT_EQ(pages.RenderDefinition(), c.laidOut);
        EXPECT_EQ(canvas.pages > 0, c.laidOut);
        if (c.laidOut) EXPECT_EQ(pages.linesPerColumn, 3);
    }
}

TEST_F(DefinitionPagesTest, ItemsFromDamagedFilesPrintWithoutFault) {
    // Items as a damaged block or package may bring them: stray lead bytes, letters outside any
    // list, numbers at their extremes, texts far longer than a page's lines.
    std::vector<qv::HeaderColumnItem> columns(3);
    columns[0].Caption = std::string(40, '\xB0');
    columns[0].Layer = -1;
    columns[0].Dec = -32768;
    columns[0].Attrib = '\xFF';
    columns[0].Width = -32768;
    columns[1].Caption = "A\xB0";
    std::vector<qv::CodeMeaningRecord> meanings = {{std::string(8, '\xD6'), std::string(30, '\xFF')}};
    std::vector<qv::HeaderRowItem> rows(1);
    rows[0].Number = "123456";
    rows[0].Lev = -128;
    std::vector<qv::TotalRowItem> totals(1);
    totals[0].Num = -1;
    totals[0].Dec = std::string(5001, '\xB0');
    FormulaLines formulas = {std::string(20001, '\xB0'), "", std::string(3, '\0')};
    pages.sources.columns = columns;
    pages.sources.meanings = meanings;
    pages.sources.rows = rows;
    pages.sources.totals = totals;
    pages.sources.audit = &formulas;
    pages.sources.scope = &formulas;
    for (bool two : {true, false}) {
        SCOPED_TRACE(two);
        canvas.Clear();
        Lay(two);
        EXPECT_GT(Texts("审核公式").size(), 1u);
        EXPECT_GT(Texts("统计口径").size(), 1u);
        std::size_t printed = 0;
        for (const auto& t : canvas.texts) {
            if (t.text.find_first_not_of('\xB0') == std::string::npos) printed += t.text.size();
        }
        // Every byte of the long texts reaches a page; the two captions of 40 bytes count too.
        EXPECT_EQ(printed, 2 * 20001u + 5001u + 40u);
    }
}

}  // namespace
}  // namespace orvenda

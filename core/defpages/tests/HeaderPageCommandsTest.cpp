// The header pages' commands on windowless cells: row moves that keep a label column and its
// row-number column together, breaks put and taken away, jumps between blocks, one width for
// the data columns, and the four layouts of the status line.

#include "core/defpages/HeaderPageCommands.h"

#include <gmock/gmock.h>

#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpages/tests/HeaderPageFixture.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::Rows;

// The cells and the page are shared: the page keeps working on the cells it was last shown in, so
// the commands that take only a page still change `cells`, and the tests read the outcome there.
class HeaderPageCommandsTest : public test::HeaderPageFixture {
protected:
    // A horizontal header of one row per attribute letter, captioned a, b, c ... (a caption
    // given in `marks` at the same place gets that mark in front).
    FH_HBT& Columns(const std::string& attribs, char structure = 'Y', const std::string& marks = "") {
        // The five values go to columns 1 to 5: caption, level, an empty cell, attribute letter
        // and width. The commands read the attribute from column 4, so the order here matters.
        Rows rows;
        for (std::size_t i = 0; i < attribs.size(); ++i) {
            std::string caption(1, static_cast<char>('a' + i));
            // A space in `marks` leaves the row unmarked, and a string shorter than `attribs`
            // leaves the rest unmarked: "  @" turns row 3 from c into @c.
            if (i < marks.size() && marks[i] != ' ') caption.insert(caption.begin(), marks[i]);
            rows.push_back({caption, "1", "", std::string(1, attribs[i]), "10"});
        }
        // The page of an earlier call is destroyed here, so a reference that call returned must
        // not be used afterwards.
        columns = std::make_unique<FH_HBT>(10);
        columns->Load(1, Defined(structure));
        // Showing lays out the cells and must come before `Type`, which clears the data rows and
        // puts in the test's own.
        columns->ShowInGrid(96, cells);
        Type(cells, rows);
        return *columns;
    }
    // Joins column 1 with single spaces, leaving out heading row 0, so a whole row order compares
    // as one string such as "a @c b d e".
    std::string Captions() const {
        std::string out;
        for (int r = 1; r < cells.RowCount(); ++r) {
            if (!out.empty()) out += ' ';
            out += text::ToUtf8(cells.Cell(1, r));
        }
        return out;
    }
    // One letter per data row without separators, in the same form as the `attribs` given to
    // `Columns`.
    std::string AttribColumn() const {
        std::string out;
        for (int r = 1; r < cells.RowCount(); ++r) out += cells.Cell(4, r);
        return out;
    }

    MemoryCells cells;
    // Declared after `cells`, so it is destroyed before the cells it was shown in.
    std::unique_ptr<FH_HBT> columns;
};

// A row that would land between a W and the H under it goes past both. In FFWHF, moving e up from
// row 5 gives "a b e c d", with e in row 3 above the W.
TEST_F(HeaderPageCommandsTest, RowMovesKeepALabelColumnAndItsRowNumberColumnTogether) {
    struct Case {
        const char* what;
        const char* attribs;
        bool up;
        int row;
        const char* captions;  // after the move
        int rowAfter;
        bool blocksChanged;
    } const cases[] = {
        {"a data column stops below the pair", "WHFFF", true, 3, "a b c d e", 3, false},
        {"a data column passes another", "WHFFF", true, 5, "a b c e d", 4, false},
        {"the pair moves up from its W row", "FWHFF", true, 2, "b c a d e", 1, true},
        {"the pair moves up from its H row", "FWHFF", true, 3, "b c a d e", 2, true},
        {"a row landing inside a pair ends above its W", "FFWHF", true, 5, "a b e c d", 3, false},
        {"the pair does not pass a label", "WHWHF", true, 3, "a b c d e", 3, false},
        {"nothing moves above row 1", "FFFFF", true, 1, "a b c d e", 1, false},
        {"the pair moves down past a data column", "WHFFF", false, 1, "c a b d e", 2, true},
        {"the last row does not move down", "WHFFF", false, 5, "a b c d e", 5, false},
        {"a row landing inside a pair ends below its H", "FWHFF", false, 1, "b c a d e", 3, false},
        {"the pair does not pass a label below", "WHWHF", false, 1, "a b c d e", 1, false},
        {"a W without an H under it moves alone", "FWFFF", true, 2, "b a c d e", 1, false},
    };
    // Each case builds a fresh header, so no move builds on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Columns(c.attribs);
        cells.SetRow(c.row);
        const HeaderRowMove move = c.up ? MoveHeaderRowUp(cells, true) : MoveHeaderRowDown(cells, true);
        EXPECT_EQ(Captions(), c.captions);
        // The captions start in alphabetical order, so any other expected order means that a move
        // took place.
        EXPECT_EQ(move.Moved, std::string(c.captions) != "a b c d e");
        // The current row follows what moved: a pair moved up from its H in row 3 leaves the
        // cursor on the H, now in row 2.
        EXPECT_EQ(cells.Row(), c.rowAfter);
        // In these cases the flag is true where a W and H pair itself moves. A data row that jumps
        // over a pair, or a lone W, leaves it false.
        EXPECT_EQ(move.BlocksChanged, c.blocksChanged);
    }
}

TEST_F(HeaderPageCommandsTest, MovesOnTheVerticalHeaderIgnoreTheFourthColumnAndSeeMarks) {
    Columns("WHFFF", 'Y', "  @");
    // On the horizontal header, row 3 would stop below the pair. With `false` it swaps with row 2
    // and comes between the W and the H.
    cells.SetRow(3);
    const HeaderRowMove up = MoveHeaderRowUp(cells, false);
    EXPECT_EQ(Captions(), "a @c b d e") << "no label rules on the vertical header";
    EXPECT_TRUE(up.BlocksChanged) << "a marked row moved";
    cells.SetRow(4);
    const HeaderRowMove down = MoveHeaderRowDown(cells, false);
    EXPECT_EQ(Captions(), "a @c b e d");
    EXPECT_FALSE(down.BlocksChanged);
    // Column 4 starts as WHFFF. The first move carries the F of c above the H of b, and the second
    // swaps two F rows, which gives WFHFF.
    EXPECT_EQ(AttribColumn(), "WFHFF") << "every column moves with its row";
}

TEST_F(HeaderPageCommandsTest, JumpsGoToTheNearestMarkedRow) {
    // The marks stand in rows 3 and 7, one of each kind, and the jumps stop at both.
    Columns("WFFFFFFF", 'Y', "  @   # ");
    struct Case {
        int from, previous, next;
    } const cases[] = {{5, 3, 7}, {3, 1, 7}, {1, 0, 3}, {7, 3, 0}, {8, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        cells.SetRow(c.from);
        EXPECT_EQ(PreviousBlockRow(cells), c.previous);
        EXPECT_EQ(NextBlockRow(cells), c.next);
    }
}

// A refusal leaves the rows as they were. Splitting the pair at row 2 is refused without a
// message, while the other cases say why, with a different ending for '@' and '#'.
TEST_F(HeaderPageCommandsTest, ABreakIsRefusedWhereItWouldSplitALabelOrFollowsNoLabel) {
    struct Case {
        const char* attribs;
        char mark;
        int row;
        std::vector<std::string> said;
    } const cases[] = {
        {"WHFFF", '#', 2, {}},
        {"FFFFF", '@', 4, {"第一行不是(W)栏,不能分页"}},
        {"FFFFF", '#', 4, {"第一行不是(W)栏,不能并列"}},
        {"WFHFF", '#', 3, {"该行为(H)栏,此处不能并列"}},
        {"WFHFF", '@', 3, {"该行为(H)栏,此处不能分页"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribs);
        // The structure letter is picked to suit the mark: 'Y' goes with '@' and 'B' with '#', as
        // `HeaderBlockMark` pairs them.
        FH_HBT& page = Columns(c.attribs, c.mark == '@' ? 'Y' : 'B');
        cells.SetRow(c.row);
        EXPECT_FALSE(AddHeaderBreak(page, c.mark, 96));
        EXPECT_EQ(Captions(), "a b c d e");
        // `Said` also clears the recorded messages, so each case compares only its own.
        EXPECT_EQ(Said(), c.said);
    }
    FH_HBT& marked = Columns("WHFFF", 'Y', "   @");
    cells.SetRow(4);
    EXPECT_FALSE(AddHeaderBreak(marked, '@', 96)) << "the row is marked already";
}

TEST_F(HeaderPageCommandsTest, ABreakRepeatsTheLabelsAndTakingItAwayRemovesThem) {
    FH_HBT& page = Columns("WHFFF", 'Y');
    cells.SetRow(4);
    ASSERT_TRUE(AddHeaderBreak(page, '@', 96));
    // The labels a and b are copied in front of row 4 and the first copy carries the mark. Five
    // rows become seven, which `Count` must follow.
    EXPECT_EQ(Captions(), "a b c @a b d e");
    EXPECT_EQ(page.Count(), 7);
    EXPECT_THAT(Said(), IsEmpty());
    // Row 4 now holds the marked copy @a. Taking the break away there removes both copied labels,
    // not just the mark.
    cells.SetRow(4);
    ASSERT_TRUE(RemoveHeaderBreak(page, 96));
    EXPECT_EQ(Captions(), "a b c d e");
    cells.SetRow(3);
    EXPECT_FALSE(RemoveHeaderBreak(page, 96)) << "no mark on the row";
}

TEST_F(HeaderPageCommandsTest, ALevelFaultStopsABreakOnTheFaultyRow) {
    FH_HBT& page = Columns("WFFFF", 'Y');
    cells.SetCell(2, 3, "2");  // a level-2 column without a head
    cells.SetRow(4);
    // The levels are checked before the break goes in. The fault is in row 3, so the cursor leaves
    // row 4 for the row the message names.
    EXPECT_FALSE(AddHeaderBreak(page, '@', 96));
    EXPECT_THAT(Said(), ElementsAre("第3行层次错"));
    EXPECT_EQ(cells.Row(), 3);
}

// Here the break is just a mark in front of the row's own text: 丙 becomes #丙 and then 丙 again,
// with no label rows copied, so the calls need no pixels per inch.
TEST_F(HeaderPageCommandsTest, TheVerticalHeaderMarksTheRowText) {
    FH_ZBT rows(10);
    rows.Load(1, Defined('B'));
    rows.ShowInGrid(96, cells);
    Type(cells, {{"甲", "1"}, {"乙", "2"}, {"丙", "3"}});
    cells.SetRow(2);
    EXPECT_FALSE(AddHeaderBreak(rows, '#')) << "rows 1 and 2 take no break";
    cells.SetRow(3);
    ASSERT_TRUE(AddHeaderBreak(rows, '#'));
    EXPECT_EQ(text::ToUtf8(cells.Cell(1, 3)), "#丙");
    EXPECT_FALSE(AddHeaderBreak(rows, '#')) << "marked already";
    ASSERT_TRUE(RemoveHeaderBreak(rows));
    EXPECT_EQ(text::ToUtf8(cells.Cell(1, 3)), "丙");
    EXPECT_FALSE(RemoveHeaderBreak(rows));
}

TEST_F(HeaderPageCommandsTest, OneWidthForTheDataColumnsOnly) {
    FH_HBT& page = Columns("WHFNZ", 'Y');
    // Zero is taken as a real width: the F and N rows go from 10 to 0, while the W and H rows keep
    // their 10.
    SetDataColumnWidths(page, 0, 96);
    EXPECT_EQ(cells.Cell(5, 1), "10");
    EXPECT_EQ(cells.Cell(5, 2), "10");
    EXPECT_EQ(cells.Cell(5, 3), "0");
    EXPECT_EQ(cells.Cell(5, 4), "0");
    EXPECT_EQ(text::ToUtf8(cells.Cell(4, 5)), "Z");
}

TEST_F(HeaderPageCommandsTest, TheStatusLineHasALayoutForEachHeaderAndMark) {
    // The numbers differ so that a text taking the wrong place shows up. Place 0 is the current
    // block, 1 and 2 the counts of the previous and current block, 4 and 5 the second pair, and 7
    // the page number in the last layout; the total of 7 is passed separately.
    const std::array<int, 10> m = {2, 3, 4, 0, 50, 60, 0, 5, 0, 0};
    struct Case {
        bool columns;
        char mark;
        std::array<std::string, 3> texts;
    } const cases[] = {
        {true, '@', {" 总页数: 7", " 当前页: 2", " (上页栏数: 3   本页栏数: 4)  (上页页宽: 50   本页页宽: 60)"}},
        {true, '#', {" 总并列数: 7", " 当前并列: 2", " (上并列栏数: 3   本并列栏数: 4)  (本页页宽: 60)"}},
        {false, '@', {" 总页数: 7", " 当前页: 2", " (上页行数: 3   本页行数: 4)"}},
        {false, '#', {" 本页并列数: 7", " 当前并列: 2", " (上并列行数:3 本并列行数:4)( 当前页: 5 上页行数:50 本页行数:60)"}},
    };
    for (const Case& c : cases) {
        const std::array<std::string, 3> texts = BlockStatusTexts(c.columns, c.mark, 7, m);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(text::ToUtf8(texts[static_cast<std::size_t>(i)]), c.texts[static_cast<std::size_t>(i)]);
    }
    // Two structure letters share each mark, so the mark alone does not tell which structure the
    // table has.
    EXPECT_EQ(HeaderBlockMark('Y'), '@');
    EXPECT_EQ(HeaderBlockMark('N'), '@');
    EXPECT_EQ(HeaderBlockMark('B'), '#');
    EXPECT_EQ(HeaderBlockMark('K'), '#');
}

}  // namespace
}  // namespace qv

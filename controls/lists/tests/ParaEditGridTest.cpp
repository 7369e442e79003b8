// The definition edit grid: marks and range, copy and paste through HXC.@@@ (between grids, of
// the same and other kinds, damaged files), inserting and deleting rows, the owner's veto and
// the pop-up menu.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "core/clipfiles/ParaClipFile.h"
#include "core/messages/PageMessages.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/tests/ListGridHost.h"
#include "platform/text/Gb2312.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Grids exchange rows through this file, so a copy made in one grid of a test is what a paste in
// another grid reads.
constexpr const char* kClip = "C:\\QV3\\TEMP\\HXC.@@@";

// Builds one record as it lies in the exchange file: the text, then NUL bytes up to the fixed
// record size. A text of the record size or more would be cut and left without a closing NUL, so
// callers keep it shorter.
std::string Record(const std::string& text) {
    std::string r = text;
    r.resize(kParaClipRecordSize, '\0');
    return r;
}

// Three text columns after the fixed one and rows "1".."n": cell (c, r) is "r<r>c<c>".
void Fill(ParaEditGrid& g, int dataRows) {
    g.SetColCount(4);
    g.SetRowCount(dataRows + 1);
    g.SetOptions(g.Options() << goEditing);
    for (int r = 1; r <= dataRows; ++r) {
        for (int c = 1; c <= 3; ++c) g.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    // Comes last, so that a later MyModify check sees only what the test itself did and not this
    // filling.
    g.SetMyModify(false);
}

// The first text column of rows 1 .. RowCount - 1.
std::vector<std::string> Items(const ParaEditGrid& g, int col = 1) {
    // Row 0 is the heading and is skipped, so element i of the result is grid row i + 1.
    std::vector<std::string> items;
    for (int r = 1; r < g.RowCount(); ++r) items.push_back(g.GetCells(col, r));
    return items;
}

// Returns grid rows, while GetXzMark counts data rows from 0, hence the r - 1. With data rows 1
// and 3 marked the result is 2, 4, which compares directly with Row and RangeStart.
std::vector<int> MarkedRows(const ParaEditGrid& g) {
    std::vector<int> rows;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (g.GetXzMark(r - 1)) rows.push_back(r);
    }
    return rows;
}

// Each test starts with a focused grid of 10 data rows and an existing folder for the exchange
// file, but no exchange file. The grid copies as kind 1 with column 1 as its main text, and these
// two numbers become the header of the clip.
class ParaEditGridTest : public test::MachineRootTest {
protected:
    ParaEditGridTest() {
        // Without this folder a copy could not create its file, and the tests would get the
        // message that ACopyThatCannotBeWrittenSaysSoAndKeepsTheLastOne expects.
        std::filesystem::create_directories(machine.Host("C:\\QV3\\TEMP\\"));
        host = std::make_unique<test::ListGridHost<ParaEditGrid>>();
        Fill(g(), 10);
        g().ClipKind = 1;
        g().ClipCol = 1;
    }
    ParaEditGrid& g() { return host->grid; }
    // A second grid, as another form (or a later run) would have.
    std::unique_ptr<ParaEditGrid> Other(int kind, int col, int rows = 3) {
        auto other = std::make_unique<ParaEditGrid>();
        Fill(*other, rows);
        other->ClipKind = kind;
        other->ClipCol = col;
        return other;
    }
    // Takes grid rows and sets their marks directly, then copies with the key, so the host grid
    // must have the focus. If a test expects a message from the copy, it must queue the answer
    // before calling this, because the message comes up while the key is handled.
    void CopyRows(std::initializer_list<int> rows) {
        g().XzMarkClear();
        for (int r : rows) g().SetXzMark(r - 1, true);
        host->Key(Qt::Key_C, Qt::ControlModifier);
    }

    test::ScriptedDialogs dialogs;
    std::unique_ptr<test::ListGridHost<ParaEditGrid>> host;
};

// The header is 20 bytes, the kind and the main text column in 10 characters each, and one record
// per marked row follows with its cells joined by "|". Rows 2 and 4 pasted at row 3 become rows 3
// and 4, and the old row 3 moves to row 5. Both grids hold the same texts, so r2c1 and r4c1 appear
// twice.
TEST_F(ParaEditGridTest, CopyWritesTheMarkedRowsAndPasteInsertsThemAboveTheCurrentRow) {
    CopyRows({2, 4});
    EXPECT_EQ(machine.ReadFile(kClip),
              "1         1         " + Record("r2c1|r2c2|r2c3") + Record("r4c1|r4c2|r4c3"));
    auto other = Other(1, 1, 4);
    other->SetRow(3);
    other->PasteClick();
    EXPECT_THAT(Items(*other), ElementsAre("r1c1", "r2c1", "r2c1", "r4c1", "r3c1", "r4c1"));
    EXPECT_THAT(Items(*other, 3), ElementsAre("r1c3", "r2c3", "r2c3", "r4c3", "r3c3", "r4c3"));
    EXPECT_EQ(other->Row(), 3) << "the current row stays where it was";
    EXPECT_TRUE(other->MyModify());
}

// The clip is of kind 1 and the pasting grid of kind 2, so only one field travels: the one the
// header's column number names goes into the pasting grid's own ClipCol, here 2, and the other
// cells stay empty. Column 7 names no field of the three, yet the row is still inserted, with an
// empty text. OnModify is called once for the paste.
TEST_F(ParaEditGridTest, AnotherKindOfListTakesOnlyTheMainText) {
    struct Case {
        int copyCol;  // the copying grid's ClipCol
        const char* pasted;
    };
    for (const Case& c : {Case{1, "r2c1"}, Case{3, "r2c3"}, Case{7, ""}}) {
        SCOPED_TRACE(c.copyCol);
        g().ClipCol = c.copyCol;
        CopyRows({2});
        auto other = Other(2, 2, 2);
        int modified = 0;
        other->OnModify = [&] { ++modified; };
        other->SetRow(1);
        other->PasteClick();
        EXPECT_THAT(Items(*other, 2), ElementsAre(c.pasted, "r1c2", "r2c2"));
        EXPECT_THAT(Items(*other, 1), ElementsAre("", "r1c1", "r2c1"));
        EXPECT_EQ(modified, 1);
    }
}

// A clip shorter than its header or cut inside a record is damaged: named, nothing pasted. Whole
// records paste within the grid's bounds whatever they hold.
TEST_F(ParaEditGridTest, DamagedExchangeFilesPasteOnlyWholeRecordsWithinTheirBounds) {
    const std::string header = "1         1         ";
    // A record filled to its last byte. The "|" at index 3 leaves 3 bytes for the first field, and
    // the second must stop at the record's end, which gives it kParaClipRecordSize - 4 bytes.
    std::string noNul(kParaClipRecordSize, 'x');
    noNul[3] = '|';
    const std::vector<std::string> before1 = {"r1c1", "r2c1", "r3c1"};
    const std::vector<std::string> before2 = {"r1c2", "r2c2", "r3c2"};
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> col1;  // rows 1 .. of the pasting grid (3 rows, row 1 current); empty: as before
        std::vector<std::string> col2;
    };
    // In "short last piece" the whole record before the cut is not pasted either. "header only" is
    // no damage: it adds no row but still counts as a modification. In the last two cases the
    // header is 20 bytes long but its numbers are unusable, so a row goes in with both checked
    // columns empty.
    const Case cases[] = {
        {"empty file", "", {}, {}},
        {"short header", "1  ", {}, {}},
        {"short last piece", header + Record("a|b") + std::string(100, 'z'), {}, {}},
        {"header only", header, before1, before2},
        {"record without its NUL", header + noNul,
         {"xxx", "r1c1", "r2c1", "r3c1"}, {std::string(kParaClipRecordSize - 4, 'x'), "r1c2", "r2c2", "r3c2"}},
        {"more fields than columns", header + Record("a|b|c|d|e"),
         {"a", "r1c1", "r2c1", "r3c1"}, {"b", "r1c2", "r2c2", "r3c2"}},
        {"kind that overflows", "99999999999999999999" + Record("a|b"),
         {"", "r1c1", "r2c1", "r3c1"}, {"", "r1c2", "r2c2", "r3c2"}},
        {"kind that is no number", "abc       zz        " + Record("a|b"),
         {"", "r1c1", "r2c1", "r3c1"}, {"", "r1c2", "r2c2", "r3c2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(kClip, c.bytes);
        auto other = Other(1, 1);
        other->SetRow(1);
        const bool damaged = c.col1.empty();
        // The dialogs object serves all the cases and its messages add up, so the check below
        // compares with the count before this paste.
        const std::size_t said = dialogs.Messages().size();
        // Queued before the paste, because the message is answered while PasteClick is still
        // running, and only for the cases that bring one up.
        if (damaged) dialogs.Answer(ui::mrOk);
        other->PasteClick();
        EXPECT_THAT(Items(*other, 1), ElementsAreArray(damaged ? before1 : c.col1));
        EXPECT_THAT(Items(*other, 2), ElementsAreArray(damaged ? before2 : c.col2));
        EXPECT_EQ(other->MyModify(), !damaged);
        ASSERT_EQ(dialogs.Messages().size(), said + (damaged ? 1 : 0));
        if (damaged) EXPECT_EQ(dialogs.Messages().back().Trimmed(), FileDamagedText(kClip));
    }
}

// Ctrl+V and Shift+Insert are both paste keys. A missing file is an ordinary state and brings up
// no message, unlike a damaged or unreadable one.
TEST_F(ParaEditGridTest, PasteWithoutAnExchangeFileDoesNothing) {
    g().SetRow(2);
    host->Key(Qt::Key_V, Qt::ControlModifier);
    host->Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(g().RowCount(), 11);
    EXPECT_FALSE(g().MyModify());
    EXPECT_TRUE(dialogs.Messages().empty());
}

// An exchange file whose read fails, at whichever read, pastes nothing (not the rows before the
// failure) and is said with its name.
TEST_F(ParaEditGridTest, AnExchangeFileThatDoesNotReadPastesNothing) {
    std::string clip = "1         1         ";
    // Forty records make the file long enough to need more than one read, so that a failure can
    // also come after some rows have already been read. The last check of the test guards this.
    for (int r = 1; r <= 40; ++r) clip += Record("p" + std::to_string(r) + "|x|y");
    machine.WriteFile(kClip, clip);
    const int reads = test::FailEachReadInTurn(
        [&] {
            auto other = Other(1, 1, 3);
            other->PasteClick();
            // The heading, the 3 rows of the grid and the 40 pasted ones.
            EXPECT_EQ(other->RowCount(), 44);
        },
        [&](int) {
            auto other = Other(1, 1, 3);
            dialogs.Answer(ui::mrOk);
            other->PasteClick();
            EXPECT_THAT(Items(*other), ElementsAre("r1c1", "r2c1", "r3c1"));
            EXPECT_FALSE(other->MyModify());
            ASSERT_FALSE(dialogs.Messages().empty());
            EXPECT_EQ(dialogs.Messages().back().Trimmed(), std::string(kClip) + Gb("读文件错!"));
        });
    EXPECT_GT(reads, 1) << "the fixture spans several reads";
}

// Row 1 is good and comes before the bad row 2, so an unchanged file shows that every row is
// checked before the old clip is replaced. In the second case row 2 is "r2c1|", 490 bytes and
// "|r2c3", which is 5 + 490 + 5 = 500, one byte over the limit. The message names the grid row.
TEST_F(ParaEditGridTest, ACopyThatWouldNotPasteBackIsRefusedAndTheLastCopyKept) {
    CopyRows({1});
    const std::string kept = machine.ReadFile(kClip);
    struct Case {
        const char* what;
        std::string cell;
        const char* message;
    };
    const Case cases[] = {
        {"separator in a cell", "a|b", "第2行含有分隔符\"|\",不能复制"},
        {"row over 499 bytes", std::string(490, 'y'), "第2行超过499个字符,不能复制"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g().SetCells(2, 2, c.cell);
        dialogs.Answer(ui::mrOk);
        CopyRows({1, 2});
        EXPECT_EQ(machine.ReadFile(kClip), kept);
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb(c.message));
    }
}

// A byte-by-byte search would find four bytes with two separators here. The copy must not refuse
// the cell and the paste must not split it, so both have to step over a double-byte character as a
// pair. The check of column 2 shows that the following fields did not shift.
TEST_F(ParaEditGridTest, ADoubleByteCharacterEndingInTheSeparatorByteTravelsWhole) {
    const std::string text = "\x81|\x81|";  // two characters whose second byte is '|'
    g().SetCells(1, 1, text);
    CopyRows({1});
    auto other = Other(1, 1, 1);
    other->PasteClick();
    EXPECT_EQ(other->GetCells(1, 1), text);
    EXPECT_EQ(other->GetCells(2, 1), "r1c2");
}

TEST_F(ParaEditGridTest, RowsThatFitExactlyAreCopied) {
    // The 2 is for the separators and the 8 for "r1c2" and "r1c3", so 489 + 10 = 499. Together
    // with the refused row of 500 bytes this fixes the limit from both sides.
    g().SetCells(1, 1, std::string(499 - 2 - 8, 'w'));  // with "|r1c2|r1c3": 499 bytes
    CopyRows({1});
    auto other = Other(1, 1, 1);
    other->PasteClick();
    EXPECT_EQ(other->GetCells(1, 1), std::string(489, 'w'));
    EXPECT_EQ(other->GetCells(3, 1), "r1c3");
}

// MaxRow counts data rows, so 10 filled rows are a full grid. What decides is whether the last row
// is empty: after row 10 is cleared, an insert at row 3 moves r9c1 into row 10 and the number of
// rows stays the same.
TEST_F(ParaEditGridTest, AFullGridRefusesAnInsertInsteadOfPushingTheLastRowOut) {
    g().SetMaxRow(10);
    g().SetRow(3);
    dialogs.Answer(ui::mrOk);
    host->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb("表格已满,不能再插入行"));
    EXPECT_EQ(Items(g()).back(), "r10c1");
    EXPECT_EQ(g().GetCells(1, 3), "r3c1");
    EXPECT_FALSE(g().MyModify());

    // An empty last row is taken up instead.
    g().GetRows(10).Clear();
    host->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_THAT(Items(g()), ElementsAre("r1c1", "r2c1", "", "r3c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1", "r9c1"));
    EXPECT_TRUE(g().MyModify());
}

// There is room for one more row. The first record goes in at row 2 and pushes r3c1 into row 4;
// the second would push it out, so the paste ends there. The rows already pasted stay, and there
// is one message, not one for each record left over.
TEST_F(ParaEditGridTest, APasteStopsAtTheFirstRowThatDoesNotFit) {
    CopyRows({1, 2, 3});
    auto other = Other(1, 1, 3);
    other->SetMaxRow(4);
    other->SetRow(2);
    dialogs.Answer(ui::mrOk);
    other->PasteClick();
    EXPECT_THAT(Items(*other), ElementsAre("r1c1", "r1c1", "r2c1", "r3c1"));
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

// A fixed grid keeps its RowCount and gets empty rows at the bottom, while the other kind shrinks,
// here from 10 data rows to 7. In both the row that moved up into the start of the range becomes
// current and is the only one marked.
TEST_F(ParaEditGridTest, DeletingARangeMovesTheRowsBelowUp) {
    for (const bool fixed : {true, false}) {
        SCOPED_TRACE(fixed);
        // Needed on each pass, since the first one leaves three empty rows behind.
        Fill(g(), 10);
        g().SetFixedGrid(fixed);
        host->Click(0, 3);
        host->Click(0, 5, Qt::ShiftModifier);
        EXPECT_EQ(g().RangeStart(), 3);
        EXPECT_EQ(g().RangeEnd(), 5);
        host->Key(Qt::Key_Delete, Qt::ControlModifier);
        if (fixed) {
            EXPECT_THAT(Items(g()), ElementsAre("r1c1", "r2c1", "r6c1", "r7c1", "r8c1", "r9c1", "r10c1", "", "", ""));
        } else {
            EXPECT_THAT(Items(g()), ElementsAre("r1c1", "r2c1", "r6c1", "r7c1", "r8c1", "r9c1", "r10c1"));
        }
        EXPECT_EQ(g().Row(), 3);
        EXPECT_THAT(MarkedRows(g()), ElementsAre(3));
        EXPECT_TRUE(g().MyModify());
    }
    // The last pass left 7 data rows. Growing back to 10 brings row 10 into being again, and its
    // old text must not show up.
    g().SetRowCount(11);
    EXPECT_EQ(g().GetCells(1, 10), "") << "rows that left the grid come back empty";
}

// The owner is asked once for the whole range, not row by row. At least one data row stays, so
// RowCount ends at 2 and not 1, and that row is emptied and marked.
TEST_F(ParaEditGridTest, SelectAllThenDeleteLeavesOneEmptyMarkedRow) {
    std::vector<std::string> asked;
    g().OnEditClip = [&](TClipValue v, int start, int end, bool&) {
        asked.push_back(std::to_string(v) + ":" + std::to_string(start) + "-" + std::to_string(end));
    };
    g().AllClick();
    EXPECT_EQ(MarkedRows(g()).size(), 10u);
    g().DelClick();
    EXPECT_EQ(g().RowCount(), 2);
    EXPECT_EQ(g().GetCells(1, 1), "");
    EXPECT_THAT(MarkedRows(g()), ElementsAre(1));
    EXPECT_THAT(asked, ElementsAre("6:1-10"));
}

TEST_F(ParaEditGridTest, AnOwnerThatSaysNoKeepsTheGridAndMovesTheRange) {
    // Puts a clip in place, so that the paste below has something to insert and gets as far as
    // asking the owner.
    CopyRows({1});
    host->Click(0, 2);
    host->Click(0, 4, Qt::ShiftModifier);
    // Moves the current row away from the range 2 to 4. The refused commands must then leave the
    // range on row 7 alone.
    g().SetRow(7);
    std::vector<TClipValue> asked;
    g().OnEditClip = [&](TClipValue v, int, int, bool& can) {
        asked.push_back(v);
        can = false;
    };
    g().PasteClick();
    host->Key(Qt::Key_N, Qt::ControlModifier);
    host->Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(g().RowCount(), 11);
    EXPECT_EQ(g().GetCells(1, 7), "r7c1");
    EXPECT_EQ(g().RangeStart(), 7);
    EXPECT_EQ(g().RangeEnd(), 7);
    EXPECT_THAT(asked, ElementsAre(clipPaste, clipInsertRow, clipCopyAbove));
    EXPECT_FALSE(g().MyModify());
}

// Above row 1 there is only the heading, so nothing is copied and nothing counts as modified. On
// row 5 a new row with all the cells of row 4 is inserted, and the old row 5 moves to row 6.
TEST_F(ParaEditGridTest, CtrlFCopiesTheRowAboveExceptOnTheFirstRow) {
    g().SetRow(1);
    host->Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(g().RowCount(), 11);
    EXPECT_FALSE(g().MyModify());
    g().SetRow(5);
    host->Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_THAT(Items(g()),
                ElementsAre("r1c1", "r2c1", "r3c1", "r4c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1", "r9c1", "r10c1"));
    EXPECT_EQ(g().GetCells(3, 5), "r4c3");
}

TEST_F(ParaEditGridTest, WithoutEditingOnlyTheCopyWorksAndTheMenuSaysSo) {
    // With a clip present, the greyed paste item can only come from the missing goEditing.
    CopyRows({1});
    g().SetOptions(g().Options() >> goEditing);
    g().SetRow(2);
    g().PasteClick();
    g().DelClick();
    host->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(g().RowCount(), 11);
    host->RightClick(1, 2);
    QMenu* menu = g().PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "GridPoPupMenu");
    // Looks the item up afresh in the same menu object, so the grid has to keep that menu and
    // renew the states of its items at each right click. An item with another object name would
    // give a null pointer here.
    auto enabled = [&](const char* name) { return menu->findChild<QAction*>(name)->isEnabled(); };
    EXPECT_FALSE(enabled("GridUnDo"));
    EXPECT_FALSE(enabled("GridCut"));
    EXPECT_TRUE(enabled("GridCopy"));
    EXPECT_FALSE(enabled("GridPaste"));
    EXPECT_FALSE(enabled("GridDel"));
    EXPECT_TRUE(enabled("GridAll"));
    menu->close();
    g().SetOptions(g().Options() << goEditing);
    host->RightClick(1, 2);
    EXPECT_TRUE(enabled("GridPaste"));
    menu->findChild<QAction*>("GridPaste")->trigger();
    menu->close();
    EXPECT_EQ(g().GetCells(1, 2), "r1c1");
    EXPECT_EQ(g().RowCount(), 12);
}

// Whether the item is enabled is settled when the menu opens, so it can be read after closing. The
// second grid copies as kind 5, which shows that the file's existence counts and not its kind.
TEST_F(ParaEditGridTest, PasteIsGreyedUntilAnExchangeFileExists) {
    g().SetRow(2);
    host->RightClick(1, 2);
    QMenu* menu = g().PopupMenu();
    menu->close();
    EXPECT_FALSE(menu->findChild<QAction*>("GridPaste")->isEnabled());
    auto other = Other(5, 1);
    other->SetXzMark(0, true);
    other->CopyClick();
    host->RightClick(1, 2);
    menu->close();
    EXPECT_TRUE(menu->findChild<QAction*>("GridPaste")->isEnabled()) << "another grid's copy counts";
}

// The copy has to come before the delete, or the clip would hold the rows that moved up instead of
// rows 2 and 3.
TEST_F(ParaEditGridTest, CutCopiesThenDeletesTheRange) {
    host->Click(0, 2);
    host->Click(0, 3, Qt::ShiftModifier);
    g().CutClick();
    EXPECT_THAT(Items(g()), ElementsAre("r1c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1", "r9c1", "r10c1"));
    auto other = Other(1, 1, 1);
    other->PasteClick();
    EXPECT_THAT(Items(*other), ElementsAre("r2c1", "r3c1", "r1c1"));
}

// Marks and range are separate states. The drag from row 2 to row 6 leaves only row 6 marked, and
// the copy follows the marks, while the range stays on row 2, which the delete takes.
TEST_F(ParaEditGridTest, DraggingMovesTheMarkButNotTheRange) {
    g().SetOptions(g().Options() >> goEditing);
    QTest::mousePress(g().viewport(), Qt::LeftButton, {}, host->CellCentre(1, 2));
    QTest::mouseMove(g().viewport(), host->CellCentre(1, 4));
    QTest::mouseMove(g().viewport(), host->CellCentre(1, 6));
    QTest::mouseRelease(g().viewport(), Qt::LeftButton, {}, host->CellCentre(1, 6));
    EXPECT_THAT(MarkedRows(g()), ElementsAre(6));
    g().CopyClick();
    auto other = Other(1, 1, 1);
    other->PasteClick();
    EXPECT_THAT(Items(*other), ElementsAre("r6c1", "r1c1"));
    // DelClick does nothing without goEditing, so it is put back first.
    g().SetOptions(g().Options() << goEditing);
    g().DelClick();
    EXPECT_EQ(g().GetCells(1, 2), "r3c1") << "the delete takes the row where the button went down";
}

// The range always runs from the clicked row 3 to the current row. Shift+Home therefore turns it
// round to rows 1 to 3 and unmarks 4 to 10. A plain Down then goes from row 1 to row 2, drops the
// other marks and starts a new range there.
TEST_F(ParaEditGridTest, ShiftKeysExtendTheRangeFromTheClickedRow) {
    host->Click(0, 3);
    host->Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(g().Row(), 10);
    EXPECT_THAT(MarkedRows(g()), ElementsAre(3, 4, 5, 6, 7, 8, 9, 10));
    host->Key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_THAT(MarkedRows(g()), ElementsAre(1, 2, 3));
    host->Key(Qt::Key_Down);
    EXPECT_THAT(MarkedRows(g()), ElementsAre(2));
    EXPECT_EQ(g().RangeStart(), 2);
}

// Grid rows and data rows meet here: GridINI(4) marks grid row 4, which is data row 3 for
// SetXzMark. The colour follows the mark, not the current row. A data row outside the list reads
// as unmarked, and GridINI with a row outside it falls back to row 1.
TEST_F(ParaEditGridTest, OwnerCallsMarkAndOpenAndRemoveRows) {
    g().GridINI(4);
    EXPECT_THAT(MarkedRows(g()), ElementsAre(4));
    EXPECT_EQ(g().GetColorRow(4), g().SelectColor());
    g().SetXzMark(3, false);
    EXPECT_NE(g().GetColorRow(4), g().SelectColor());
    EXPECT_FALSE(g().GetXzMark(50));
    g().GridINI(99);
    EXPECT_THAT(MarkedRows(g()), ElementsAre(1));
    g().InsOneRow(2);
    EXPECT_EQ(g().GetCells(1, 2), "");
    EXPECT_EQ(g().RowCount(), 12);
    g().DelOneRow(2);
    g().DelOneRow(10);
    EXPECT_EQ(g().RowCount(), 10);
    EXPECT_EQ(Items(g()).back(), "r9c1");
}

TEST_F(ParaEditGridTest, ACopyThatCannotBeWrittenSaysSoAndKeepsTheLastOne) {
    CopyRows({1});
    const std::string kept = machine.ReadFile(kClip);
    // The folder does not exist, so the file cannot be created. FileName belongs to the grid, and
    // the clip at the usual path must stay as the first copy left it.
    g().FileName = "C:\\QV3\\NOFOLDER\\HXC.@@@";
    dialogs.Answer(ui::mrOk);
    CopyRows({2});
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, Gb("不能建立文件") + " C:\\QV3\\NOFOLDER\\HXC.@@@");
    EXPECT_EQ(machine.ReadFile(kClip), kept);
}

}  // namespace
}  // namespace qv

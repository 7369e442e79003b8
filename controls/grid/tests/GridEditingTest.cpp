// The in-place editor over a grid: the cell's rules on typed and pasted text, key routing
// between editor and grid, and the modified flag.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>

#include "controls/grid/tests/GridTestSupport.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::GridWindow;

// Each test gets its own window with a grid of 6 columns and 10 rows on which editing is allowed;
// tests add further options or cell rules themselves.
class GridEditingTest : public ::testing::Test {
protected:
    GridEditingTest() {
        grid.SetColCount(6);
        grid.SetRowCount(10);
        AddOptions(goEditing);
    }
    // The bits are joined to those already set, so goEditing from the constructor survives a later
    // call.
    void AddOptions(unsigned bits) { grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | bits)); }
    // Opens the editor on a cell with F2.
    void Edit(int col, int row) {
        // F2 acts on the current cell, so the cell has to be chosen before the key is sent.
        grid.SetCol(col);
        grid.SetRow(row);
        w.Key(Qt::Key_F2);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(w.EditorShown());
    }
    void Paste(const QString& text) {
        // The text goes through the real clipboard and Ctrl+V, so the paste takes the same key
        // route as a user's.
        QApplication::clipboard()->setText(text);
        w.Key(Qt::Key_V, Qt::ControlModifier);
    }

    GridWindow w;
    // A reference into w, so w must stay declared above it: members are initialised in the order
    // of their declaration.
    test::ProbeGrid& grid = w.grid;
};

TEST_F(GridEditingTest, MaskKindsFilterTypedAndPastedTextAlike) {
    struct Case {
        TMyEditMask mask;
        QString typed;
        const char* kept;
    };
    // The filter looks at single characters and not at the form of a number: "-12.5,e+3" loses the
    // comma and the e, but keeps the plus sign in the middle.
    const Case cases[] = {
        {myNumber, "1a2", "12"},
        {myFloat, "-12.5,e+3", "-12.5+3"},
        {myCharAlpha, QString::fromUtf8("a1 中b"), "ab"},
        {myNoCare, QString::fromUtf8("a1 中b"), "a1 中b"},
    };
    int row = 1;
    for (const Case& c : cases) {
        grid.SetRowEditMask(row, c.mask);
        Edit(1, row);
        w.Type(c.typed);
        EXPECT_EQ(w.EditorText(), Gb(c.kept)) << "typed " << c.typed.toStdString();
        // With everything selected the paste replaces the typed text; otherwise the cell would
        // hold both and the comparison would fail.
        w.Editor()->selectAll();
        Paste(c.typed);
        EXPECT_EQ(w.EditorText(), Gb(c.kept)) << "pasted " << c.typed.toStdString();
        // The editor is still open here, so this also shows that the text reaches the grid while
        // it is being edited.
        EXPECT_EQ(grid.GetCells(1, row), Gb(c.kept));
        ++row;
    }
}

// A number cell of a grid that asks to be told takes nothing its rules would change: the
// keystroke or the paste is refused whole, the text stays, and the grid hears once what the cell
// would have held. Other cells keep filtering silently.
TEST_F(GridEditingTest, ANumberCellRefusesChangedInputWholeWhenTheGridAsksToBeTold) {
    std::vector<std::string> told;
    grid.OnInputRefused = [&](const std::string& refused) { told.push_back(refused); };
    grid.SetRowEditMask(1, myFloat);
    grid.SetRowEditMask(2, myNumber);
    grid.SetColMaxLen(3, 4);
    struct Case {
        int col, row;
        QString typed, pasted;
        const char* kept;
        std::vector<std::string> heard;
    };
    // Typing is judged key by key. For "1e2" the 1 is taken, the e is refused and reported as
    // "1e", the text the cell would have held, and the 2 then gives "12". A paste is judged as one
    // piece, so nothing of "12\t34" gets in.
    const Case cases[] = {
        {1, 1, "1e2", "", "12", {"1e"}},
        {2, 1, "", "12\t34", "", {"12\t34"}},
        {1, 2, "", "-5", "", {"-5"}},
        {3, 1, "", "123456", "", {"123456"}},  // cut to 4 bytes
        {4, 1, "", "-12.5", "-12.5", {}},
        {1, 3, "a1", "b2", "a1b2", {}},  // no mask: nothing to refuse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + c.pasted.toStdString());
        told.clear();
        Edit(c.col, c.row);
        w.Type(c.typed);
        if (!c.pasted.isEmpty()) {
            QApplication::clipboard()->setText(c.pasted);
            w.Editor()->paste();
            // Delivers whatever the input has posted to the event queue, so that the editor's text
            // and the reports are complete before they are compared.
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(w.EditorText(), c.kept);
        EXPECT_EQ(told, c.heard);
        w.Key(Qt::Key_Return);
    }
}

TEST_F(GridEditingTest, LengthCountsBytesAndNeverCutsAChineseCharacter) {
    grid.SetColMaxLen(1, 4);
    Edit(1, 1);
    w.Type(QString::fromUtf8("中文字"));
    EXPECT_EQ(w.EditorText(), Gb("中文"));
    // An odd limit leaves one byte spare: two characters fill 4 of the 5 bytes and the third does
    // not fit. The x then takes the fifth byte and the y finds no room.
    grid.SetColMaxLen(2, 5);
    Edit(2, 1);
    Paste(QString::fromUtf8("中文字"));
    EXPECT_EQ(w.EditorText(), Gb("中文"));
    w.Type("x");
    EXPECT_EQ(w.EditorText(), Gb("中文x"));
    w.Type("y");
    EXPECT_EQ(w.EditorText(), Gb("中文x"));
}

TEST_F(GridEditingTest, LetterCaseIsAppliedToTypedText) {
    grid.SetColCharCase(1, ecUpperCase);
    Edit(1, 1);
    w.Type(QString::fromUtf8("ab中c"));
    EXPECT_EQ(grid.GetCells(1, 1), Gb("AB中C"));
}

TEST_F(GridEditingTest, AForbiddenCellShowsItsTextReadOnly) {
    grid.SetCells(2, 1, "keep");
    // Column and row edit permissions count only while FixedGrid is set; without it SetEditCol(2,
    // false) would leave the cell editable.
    grid.SetFixedGrid(true);
    grid.SetEditCol(2, false);
    Edit(2, 1);
    EXPECT_TRUE(w.Editor()->ReadOnly());
    EXPECT_EQ(w.EditorText(), "keep");
    w.Type("x");
    Paste("pasted");
    w.Key(Qt::Key_Delete);
    w.Key(Qt::Key_Backspace);
    EXPECT_EQ(w.EditorText(), "keep");
    EXPECT_EQ(grid.GetCells(2, 1), "keep");
    // Input that was turned away must not mark the grid as modified either.
    EXPECT_FALSE(grid.MyModify());
}

TEST_F(GridEditingTest, EnterTogglesBetweenSelectAllAndCaretAtTheEnd) {
    AddOptions(goAlwaysShowEditor);
    grid.SetCells(1, 1, "abc");
    grid.InvalidateEditor();
    ASSERT_TRUE(w.EditorShown());
    // Return looks at the selection. With all of "abc" selected it drops the selection and puts
    // the caret at 3, and with nothing selected it selects everything again, so the starting state
    // has to be set here.
    w.Editor()->selectAll();
    w.Key(Qt::Key_Return);
    EXPECT_FALSE(w.Editor()->hasSelectedText());
    EXPECT_EQ(w.Editor()->cursorPosition(), 3);
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.Editor()->selectedText(), "abc");
    EXPECT_EQ(w.EditorText(), "abc");
}

TEST_F(GridEditingTest, ArrowsLeaveTheCellAtItsEdgesOnlyWithTheEditorAlwaysShown) {
    grid.SetCells(2, 1, "ab");
    Edit(2, 1);
    w.Editor()->setCursorPosition(0);
    w.Key(Qt::Key_Left);
    // The caret is already at the left edge, yet the key stays with the editor because
    // goAlwaysShowEditor is not set.
    EXPECT_EQ(grid.Col(), 2);
    AddOptions(goAlwaysShowEditor);
    grid.InvalidateEditor();
    w.Editor()->setCursorPosition(0);
    w.Key(Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 1);
    grid.SetCol(2);
    // From 1 the first Right takes the caret to 2, the end of "ab"; only the second finds it at
    // the edge and goes on to column 3.
    w.Editor()->setCursorPosition(1);
    w.Key(Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 2) << "the caret moves first";
    w.Key(Qt::Key_Right);
    EXPECT_EQ(grid.Col(), 3);
}

TEST_F(GridEditingTest, TabGoesToTheGridFromTheEditorAltTabDoesNot) {
    AddOptions(goTabs | goAlwaysShowEditor);
    grid.InvalidateEditor();
    ASSERT_TRUE(w.EditorShown());
    w.Key(Qt::Key_Tab);
    EXPECT_EQ(grid.Col(), 2);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so sending Key_Tab with Shift would
    // not be the same event.
    w.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.Col(), 1);
    w.Key(Qt::Key_Tab, Qt::AltModifier);
    EXPECT_EQ(grid.Col(), 1);
}

TEST_F(GridEditingTest, ModifiedFlagRisesOnceUntilTheOwnerClearsIt) {
    int modified = 0;
    grid.OnModify = [&] { ++modified; };
    Edit(1, 1);
    w.Type("abc");
    // Three keystrokes raise the event once, since the flag is already up after the first.
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(grid.MyModify());
    // Clearing the grid's flag has to clear the editor's too, so that the next keystroke counts as
    // a new change.
    grid.SetMyModify(false);
    EXPECT_FALSE(w.Editor()->Modified());
    w.Type("d");
    EXPECT_EQ(modified, 2);
    EXPECT_EQ(grid.GetCells(1, 1), "abcd");
}

TEST_F(GridEditingTest, TheTextIsCommittedWhenTheEditorCloses) {
    Edit(3, 2);
    w.Type("42");
    // Drops the entries made while typing, so the last entry checked below comes from closing the
    // editor.
    grid.log.clear();
    w.Key(Qt::Key_Up);
    EXPECT_FALSE(w.EditorShown());
    EXPECT_EQ(grid.EditorCell(), (TGridCoord{-1, -1}));
    ASSERT_FALSE(grid.log.empty());
    EXPECT_EQ(grid.log.back(), "set 3,2 42");
    EXPECT_EQ(grid.GetCells(3, 2), "42");
}

TEST_F(GridEditingTest, FormattingRectangleCentresOneLineOfTheFont) {
    ui::TFont font = grid.Font();
    // A negative height gives the size of the characters themselves, without the leading, as in
    // Windows fonts.
    font.Height = -12;
    grid.SetFont(font);
    Edit(1, 1);
    ASSERT_EQ(w.Editor()->height(), 24);
    EXPECT_EQ(w.Editor()->FormatRect().Top, 7);
    EXPECT_EQ(w.Editor()->FormatRect().Left, 3);
}

TEST_F(GridEditingTest, APressOnTheEditorSoonAfterOneOnTheGridSelectsAWord) {
    grid.SetCells(1, 1, "hello world");
    int doubleClicks = 0;
    grid.OnDblClick = [&] { ++doubleClicks; };
    // This click opens the editor under the mouse, so the second press of a double click lands on
    // the editor and not on the grid. The two must be joined across both widgets: the word is
    // selected and the grid hears one double click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, w.CellCentre(1, 1));
    ASSERT_TRUE(w.EditorShown());
    QTest::mousePress(w.Editor(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    EXPECT_EQ(w.Editor()->selectedText(), "hello");
    EXPECT_EQ(doubleClicks, 1);
    QTest::mouseRelease(w.Editor(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    // Waits out the double-click interval, or the next click would count as a further one of the
    // same series and not as a plain click that drops the selection.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // The editor's own triple-click timer ends only when its event is handled: on a loaded
    // machine the wait can end before the loop saw it due.
    QCoreApplication::processEvents();
    QTest::mouseClick(w.Editor(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    EXPECT_FALSE(w.Editor()->hasSelectedText());
}

TEST_F(GridEditingTest, TypingAfterAClickThatChoseNoCellChangesNothingUntilACellIsChosen) {
    grid.SetRowCount(3);
    grid.SetCells(2, 2, "100");
    grid.SetCells(3, 2, "7");
    // The closed case comes first. In the second pass the click on cell 2,2 both opens the editor
    // and ends the hold left by the first pass.
    for (const bool editorOpen : {false, true}) {
        SCOPED_TRACE(editorOpen ? "with the editor open" : "with the editor closed");
        if (editorOpen) {
            w.Click(2, 2);  // the current cell: its editor opens
            ASSERT_TRUE(w.EditorShown());
        } else {
            grid.SetCol(2);
            grid.SetRow(2);
        }
        // Below the last row.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 3 * 25 + 40));
        EXPECT_TRUE(grid.TypingHeld());
        w.Type("55");
        w.Key(Qt::Key_F2);
        w.Type("6");
        EXPECT_FALSE(w.EditorShown());
        EXPECT_EQ(grid.GetCells(2, 2), "100");
    }
    // Right goes from column 2 to 3, so the 8 replaces the "7" there; Up then closes the editor
    // and commits it.
    w.Key(Qt::Key_Right);
    EXPECT_FALSE(grid.TypingHeld()) << "the keyboard chose a cell";
    w.Type("8");
    w.Key(Qt::Key_Up);
    EXPECT_EQ(grid.GetCells(3, 2), "8");

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 3 * 25 + 40));
    w.Click(2, 2);
    w.Type("9");
    w.Key(Qt::Key_Up);
    EXPECT_EQ(grid.GetCells(2, 2), "9") << "a click on a cell aims the typing again";
}

}  // namespace
}  // namespace qv

// The meanings page on a real definition grid in a window: the 40-row window filled from the
// list and stored back around scrolls, the count taken from the list alone, the check and its
// sorted refill, the save in code order, the clip operations carried out on a list longer than
// the window, FILEGRID.$$$ inserted and replacing, the 写文件 block, 写TXT and a file larger
// than the page holds.

#include "codelib/definition/CodeMeaningPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "codelib/MeaningList.h"
#include "core/blocks/BlockFile.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using List = std::vector<CodeMeaningRecord>;

// n meanings "01".."nn" with the meanings "Mi", in code order.
List Numbered(int n, const char* format = "%02d") {
    // Codes keep their numeric order as text only while they have equal width, so a list past 99
    // rows needs a wider format. AFullListTakesNoMoreRows passes "%05d" for that reason.
    List list;
    for (int i = 1; i <= n; ++i) list.push_back({FormatText(format, i), FormatText("M%d", i)});
    return list;
}

std::vector<std::string> Codes(const List& list) {
    std::vector<std::string> codes;
    for (const CodeMeaningRecord& r : list) codes.push_back(r.Code);
    return codes;
}

// The fixture joins a real grid to the page through callbacks and keeps the modified flag itself.
// The page asks for that flag through IsModified, so a test can switch it by hand to decide
// whether the page's cells are read back.
class CodeMeaningPageTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        // The task is made current first because the clip file's path below comes from
        // Context().TempFolder.
        test::MakeUnitTaskCurrent();
        messages.AcceptNotices();
        window = std::make_unique<QWidget>();
        window->resize(640, 400);
        // The QWidget parent owns the grid, which is why a raw pointer is kept and nothing here
        // deletes it.
        grid = new ParaEditGrid(window.get());
        grid->setGeometry(0, 0, 630, 380);
        grid->FileName = Context().TempFolder + kParaClipFileName;
        grid->AutoEditNextCell = true;
        grid->SetOptions(grid->Options() << goEditing);
        page = std::make_unique<CodeMeaningPage>(*grid);
        page->IsModified = [this] { return modified; };
        // listChanges counts what the page reports about its list. Edits reported by the grid go
        // through OnModify and set the flag alone, so a test can tell a clip operation from
        // typing.
        page->OnModified = [this] {
            modified = true;
            ++listChanges;
        };
        // The two scroll hooks belong together: the first runs while the cells still show the old
        // rows and stores them, the second fills the rows around the new top. Without the first,
        // typed text would be overwritten by the fill.
        grid->OnTopLeftChangeding = [this] { page->TopLeftChanging(); };
        grid->OnTopLeftChanged = [this] { page->TopLeftChanged(); };
        grid->OnEditClip = [this](TClipValue v, int s, int e, bool& can) { page->EditClip(v, s, e, can); };
        grid->OnAddRow = [this](int row) { page->AddRow(row); };
        grid->OnModify = [this] { modified = true; };
        window->show();
    }

    // The page works on a grid that the window deletes, so the page has to go first.
    void TearDown() override {
        page.reset();
        window.reset();
    }

    // Field k with `digits` enumerable digits, its file holding `list`, loaded and shown.
    void Open(int k, int digits, const List& list) {
        // For an empty list no file is written, and LoadMeanings must then return 0 for the
        // missing file. A failed ASSERT in this helper returns from the helper alone; the calling
        // test runs on.
        if (!list.empty()) {
            ASSERT_EQ(CodeMeaningFile::Write(k, list).Result, CodeMeaningSave::Saved);
        }
        page->SelectField(k, digits);
        ASSERT_EQ(page->LoadMeanings(), static_cast<int>(list.size()));
        page->ShowMeanings();
        // Filling the grid must not count as an edit, so both flags are cleared once the meanings
        // are shown. listChanges is left as it is and adds up over several Open calls in one test.
        grid->SetMyModify(false);
        modified = false;
    }

    // Typed as a person does, the grid growing by a row when the typing walks past its end.
    void Type(int row, std::string_view code, std::string_view meaning) {
        // Row 0 is the heading, so a cell in row 5 needs a RowCount of at least 6.
        if (row >= grid->RowCount()) grid->SetRowCount(row + 1);
        grid->SetCells(1, row, code);
        grid->SetCells(2, row, meaning);
        grid->SetMyModify(true);
        // Set by hand, because StoreMeaningWindow reads the cells back only while IsModified
        // answers true.
        modified = true;
    }

    // Calls the page directly, without the grid's own clip handling. The page must clear `can`
    // even when it refuses the operation or has nothing to do, since true would leave the
    // operation to the grid.
    void Clip(TClipValue value, int s, int e) {
        bool can = true;
        page->EditClip(value, s, e, can);
        EXPECT_FALSE(can);
    }

    void Mark(int first, int last) {
        // Marks left from an earlier selection would otherwise be copied or deleted along with the
        // new ones.
        grid->XzMarkClear();
        grid->SelectRow(first, last);
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        // The texts are converted to UTF-8 so they can be compared with the literals in this
        // source.
        for (const test::ShownMessage& m : messages.Shown()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }
    std::string Last() const {
        const std::vector<std::string> texts = Shown();
        // With no message shown the result is an empty string, so a test fails on its comparison
        // instead of calling back() on an empty vector.
        return texts.empty() ? std::string() : texts.back();
    }

    test::MessageScript messages;
    std::unique_ptr<QWidget> window;
    ParaEditGrid* grid = nullptr;
    std::unique_ptr<CodeMeaningPage> page;
    bool modified = false;
    int listChanges = 0;
};

// With 60 meanings the grid has a heading, 60 rows and one blank row to type in, 62 in all, but
// only rows 1 to 40 are filled at first. Row 41 is therefore empty although the list has a meaning
// for it.
TEST_F(CodeMeaningPageTest, ShowLaysTheGridOutAndFillsOnlyTheWindowFromTheTopRow) {
    Open(3, 2, Numbered(60));
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->RowCount(), 62);  // count + 1 data rows
    EXPECT_EQ(text::ToUtf8(grid->GetCells(1, 0)), "字段编码");
    EXPECT_EQ(grid->ClipKind, kMeaningClipKind);
    EXPECT_EQ(grid->ClipCol, 2);
    EXPECT_EQ(grid->GetCells(0, 40), "40");
    EXPECT_EQ(grid->GetCells(1, 40), "40");
    EXPECT_EQ(grid->GetCells(2, 1), "M1");
    EXPECT_EQ(grid->GetCells(1, 41), "");  // past the window

    // The filled rows are now 30 to 69. The list ends at 60, so row 61 gets its number and stays
    // blank.
    grid->SetTopRow(30);
    EXPECT_EQ(grid->GetCells(1, 55), "55");
    EXPECT_EQ(grid->GetCells(0, 61), "61");
    EXPECT_EQ(grid->GetCells(1, 61), "");

    // The remembered position comes back with the next show, and is 1/1/1 after a load.
    grid->SetRow(45);
    grid->SetCol(2);
    // Read back rather than taken as 30, because moving to row 45 may itself have scrolled the
    // grid.
    const int top = grid->TopRow();
    // Nothing is modified here, so no cells are stored; the call matters for the top row, row and
    // column it remembers. LoadMeanings below sets them back to 1.
    page->StoreMeaningWindow();
    page->ShowMeanings();
    EXPECT_EQ(grid->TopRow(), top);
    EXPECT_EQ(grid->Row(), 45);
    EXPECT_EQ(grid->Col(), 2);
    page->LoadMeanings();
    page->ShowMeanings();
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(CodeMeaningPageTest, TypedCodesAreUpperCasedAndHeldToTheDigitsAndAnAddedRowIsNumbered) {
    Open(3, 2, Numbered(2));
    window->activateWindow();
    // QApplication::focusWidget() returns null until the window is active, and the keys would then
    // miss the cell editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    grid->SetFocus();
    const auto focus = [this] {
        QWidget* w = QApplication::focusWidget();
        return w != nullptr ? w : grid;
    };
    // Each key goes where the focus is: the first opens the cell's editor.
    const auto type = [&](const char* keys) {
        // Focus is looked up again for each key, because the first one opens the editor and the
        // rest have to go there.
        for (const char* c = keys; *c != 0; ++c) QTest::keyClicks(focus(), QString(QChar(*c)));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    grid->FocusCell(1, 3, true);
    // Row 3 is the blank row after the two meanings. The third character does not fit two digits,
    // so "b7x" becomes "B7", and Return moves on to the meaning column.
    type("b7x");
    type("bee");  // past the last cell: a row is added
    EXPECT_TRUE(modified);
    ASSERT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->GetCells(0, 4), "4");
    // The added row 4 is blank and does not count, so the list has 3 meanings in a grid of 5 rows.
    EXPECT_EQ(page->StoreMeaningWindow(), 3);
    EXPECT_EQ(page->List()[2].Code, "B7");
    EXPECT_EQ(page->List()[2].Meaning, "bee");

    // A scroll with the cell editor open keeps what it holds.
    Open(3, 2, Numbered(60));
    grid->SetFocus();
    grid->FocusCell(2, 5, true);
    QTest::keyClicks(focus(), "q");
    ASSERT_EQ(grid->EditorCell().Y, 5);
    // Row 5 lies outside the new rows 41 to 80. What the open editor holds has to reach the list
    // before the scroll, or "q" would be lost.
    grid->SetTopRow(41);
    EXPECT_EQ(page->List()[4].Meaning, "q");
    EXPECT_TRUE(modified);
    grid->SetTopRow(1);
    EXPECT_EQ(grid->GetCells(2, 5), "q");
}

TEST_F(CodeMeaningPageTest, ScrollingStoresTheTypedWindowBeforeAndFillsTheNewOneAfter) {
    Open(3, 2, Numbered(60));
    // Blanks inside a code are dropped when the window is stored: " 9 9" becomes "99".
    Type(5, " 9 9", Gb("改过"));
    grid->SetTopRow(41);
    EXPECT_EQ(page->List()[4].Code, "99");
    EXPECT_EQ(page->List()[4].Meaning, Gb("改过"));
    EXPECT_EQ(grid->GetCells(1, 50), "50");
    // Row 61 is within the filled rows 41 to 80, so the scroll back to the top stores it and the
    // list grows from 60 to 61.
    Type(61, "61", "new");  // the blank row after the list
    grid->SetTopRow(1);
    EXPECT_EQ(page->Count(), 61);
    EXPECT_EQ(grid->GetCells(1, 5), "99");
    grid->SetTopRow(41);
    EXPECT_EQ(grid->GetCells(2, 61), "new");

    // Not the modified page: the window is not read.
    modified = false;
    // Row 42 would be stored as List()[41] if the page read it. With the flag false the scroll
    // discards the cell text, and the list keeps "42".
    grid->SetCells(1, 42, "XX");
    grid->SetTopRow(1);
    EXPECT_EQ(page->List()[41].Code, "42");
}

TEST_F(CodeMeaningPageTest, TheCountComesFromTheListNeverFromCellsOutsideTheWindow) {
    Open(3, 2, Numbered(50));
    // A later window was filled once, so its cells hold text; the grid then gets rows past the list.
    grid->SetTopRow(20);
    // The window is back on rows 1 to 40, while rows 41 to 59 still hold text from the earlier
    // fill. "ZZ" in row 57 is likewise outside the window, so counting filled cells would give 57
    // instead of 50.
    grid->SetTopRow(1);
    grid->SetRowCount(1 + 58);
    grid->SetCells(1, 57, "ZZ");
    modified = true;
    EXPECT_EQ(page->StoreMeaningWindow(), 50);

    // The last meaning cleared in the window: one less.
    grid->SetTopRow(19);
    Type(50, "", "  ");
    EXPECT_EQ(page->StoreMeaningWindow(), 49);
    // A row typed past the list counts; empty rows between stay in the list.
    Type(53, "77", "");
    EXPECT_EQ(page->StoreMeaningWindow(), 53);
    EXPECT_EQ(page->List()[50].Code, "");
}

TEST_F(CodeMeaningPageTest, CheckNamesTheRowAtFaultAndRefillsTheWindowSorted) {
    Open(4, 2, {});
    Type(1, "20", "a");
    Type(2, "1", "b");
    Type(3, "11", "c");
    page->StoreMeaningWindow();
    // The return value is the number of the faulty row, here row 2 with one digit instead of two;
    // 0 means no fault was found.
    EXPECT_EQ(page->CheckMeanings(), 2);
    EXPECT_EQ(Last(), "第(2)行位数错");

    Type(2, "03", "b");
    Type(4, "a1", "d");
    // Cell text set this way skips the editor, so "a1" keeps its lower case. The check still
    // treats it as the same code as "A1".
    Type(5, "A1", "e");
    page->StoreMeaningWindow();
    // Sorting gives 03, 11, 20, a1, A1, so the pair stands in rows 4 and 5. Equal codes keep their
    // typed order, which leaves "e" in row 5.
    EXPECT_EQ(page->CheckMeanings(), 4);  // the first of the two, after sorting
    EXPECT_EQ(Last(), "有重码,请剔除--A1");
    EXPECT_EQ(grid->GetCells(1, 1), "03");  // the window shows the sorted list
    EXPECT_EQ(grid->GetCells(2, 5), "e");

    Type(5, "", "");
    page->StoreMeaningWindow();
    grid->SetRow(5);
    EXPECT_EQ(page->CheckMeanings(), 0);
    // Four meanings remain, giving a heading, four rows and a blank one.
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Row(), 4);  // moved back to the count
    EXPECT_EQ(Codes(page->List()), (std::vector<std::string>{"03", "11", "20", "a1"}));
}

TEST_F(CodeMeaningPageTest, SavedCodesStandInCodeOrderOnDisk) {
    Open(3, 2, {});
    Type(1, "20", Gb("二十"));
    Type(2, "03", "three");
    Type(3, "11", "eleven");
    page->StoreMeaningWindow();
    // No CheckMeanings call comes first, so it is the save itself that has to put the codes in
    // order.
    ASSERT_TRUE(page->SaveMeanings(false));
    const CodeMeaningList disk = CodeMeaningFile::Read(3);
    ASSERT_EQ(disk.State, CodeFileState::Read);
    EXPECT_EQ(Codes(disk.Records), (std::vector<std::string>{"03", "11", "20"}));
    EXPECT_EQ(disk.Records[2].Meaning, Gb("二十"));

    // No field: nothing written.
    page->SelectField(0, 0);
    EXPECT_FALSE(page->SaveMeanings(false));
    EXPECT_FALSE(page->SaveMeanings(true));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CodeMeaningPageTest, InsertionsWorkOnTheListBeyondTheWindow) {
    Open(3, 2, Numbered(60));
    grid->SetTopRow(30);
    grid->SetRow(45);
    // The blank entry takes index 44 and pushes "45" to row 46. The grid's former blank row takes
    // up the extra meaning, so RowCount stays at 62.
    Clip(clipInsertRow, 45, 45);
    ASSERT_EQ(page->Count(), 61);
    EXPECT_EQ(page->List()[44].Code, "");
    EXPECT_EQ(page->List()[45].Code, "45");
    EXPECT_EQ(grid->GetCells(1, 46), "45");
    EXPECT_EQ(grid->RowCount(), 62);
    EXPECT_EQ(listChanges, 1);

    grid->SetRow(50);
    // After the first insertion row 49 holds "48" and row 50 holds "49". The copy of "48" goes
    // into row 50 and "49" moves to row 51.
    Clip(clipCopyAbove, 50, 50);
    EXPECT_EQ(page->Count(), 62);
    EXPECT_EQ(page->List()[49].Code, "48");
    EXPECT_EQ(page->List()[50].Code, "49");
    EXPECT_EQ(grid->RowCount(), 63);  // a row added for the list
    EXPECT_EQ(grid->GetCells(1, 62), "60");

    // Beyond the list a blank insert does nothing; on the first row a copy-above neither.
    grid->SetRowCount(grid->RowCount() + 1);
    grid->SetRow(grid->RowCount() - 1);
    Clip(clipInsertRow, grid->Row(), grid->Row());
    grid->SetTopRow(1);
    grid->SetRow(1);
    Clip(clipCopyAbove, 1, 1);
    EXPECT_EQ(page->Count(), 62);
    // Neither of the last two operations changed the list, so the count is still that of the two
    // insertions.
    EXPECT_EQ(listChanges, 2);
}

TEST_F(CodeMeaningPageTest, CopiedRowsPasteIntoAFieldWithFewerDigitsCutToThem) {
    List wide;
    for (int i = 1; i <= 45; ++i) wide.push_back({FormatText("%04d", i), FormatText("M%d", i)});
    // A comma inside the meaning shows whether copying and pasting would split the text there.
    wide[41].Meaning = Gb("工业,重工");
    Open(3, 4, wide);
    grid->SetTopRow(30);
    Mark(41, 43);
    Clip(clipCopy, 41, 43);
    // Copying leaves the list as it is and must not mark the page as modified.
    EXPECT_EQ(listChanges, 0);

    List narrow = Numbered(50);
    Open(5, 2, narrow);
    grid->SetTopRow(20);
    grid->SetRow(48);
    Clip(clipPaste, 48, 48);
    ASSERT_EQ(page->Count(), 53);
    // "0041", "0042" and "0043" are cut to their first two digits, so all three become "00".
    // Pasting accepts the duplicates; finding them is left to CheckMeanings.
    EXPECT_EQ(page->List()[47].Code, "00");
    EXPECT_EQ(page->List()[48].Meaning, Gb("工业,重工"));  // the comma kept
    // The three pasted rows take 48 to 50, so the old row 48 moves to 51, which is index 50.
    EXPECT_EQ(page->List()[50].Code, "48");
    EXPECT_EQ(grid->GetCells(2, 49), Gb("工业,重工"));
    EXPECT_EQ(grid->RowCount(), 54);
    EXPECT_EQ(listChanges, 1);
}

TEST_F(CodeMeaningPageTest, DeletingMarkedRowsTakesThemFromTheListAndTheGrid) {
    Open(3, 2, Numbered(60));
    grid->SetTopRow(25);
    Mark(30, 34);
    grid->SetRow(30);
    Clip(clipDelete, 30, 34);
    ASSERT_EQ(page->Count(), 55);
    // Five meanings are gone, so the one from row 35 is now in row 30.
    EXPECT_EQ(page->List()[29].Code, "35");
    EXPECT_EQ(grid->RowCount(), 57);
    EXPECT_EQ(grid->Row(), 30);
    // Marks are indexed from 0 at the first data row, so index 29 is grid row 30, the row the
    // cursor stands on.
    EXPECT_TRUE(grid->GetXzMark(29));
    EXPECT_FALSE(grid->GetXzMark(30));
    EXPECT_EQ(grid->GetCells(1, 30), "35");

    // Up to and with the grid's last (blank) row: the list ends before the first marked row.
    grid->SetRow(50);
    // Rows 50 to 55 are meanings and 56 is the blank row, so 49 meanings remain. The last one is
    // "54", as rows from 30 on moved up by five in the first deletion.
    Clip(clipDelete, 50, grid->RowCount() - 1);
    EXPECT_EQ(page->Count(), 49);
    EXPECT_EQ(grid->RowCount(), 50);
    EXPECT_EQ(grid->Row(), 49);
    EXPECT_EQ(page->List().back().Code, "54");

    // Everything.
    Clip(clipDelete, 1, grid->RowCount() - 1);
    EXPECT_EQ(page->Count(), 0);
    // An empty list still leaves the heading and one blank row to type in.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->GetCells(1, 1), "");
    EXPECT_EQ(listChanges, 3);
}

TEST_F(CodeMeaningPageTest, AFullListTakesNoMoreRows) {
    Open(3, 5, Numbered(kMaxCodeMeanings, "%05d"));
    EXPECT_EQ(grid->RowCount(), kMaxCodeMeanings + 1);  // no blank row past the last
    Mark(1, 2);
    // The copy gives the paste below something to insert, so its refusal comes from the full list
    // and not from an empty clip file.
    Clip(clipCopy, 1, 2);
    grid->SetRow(3);
    Clip(clipInsertRow, 3, 3);
    Clip(clipCopyAbove, 3, 3);
    Clip(clipPaste, 3, 3);
    EXPECT_EQ(page->Count(), kMaxCodeMeanings);
    EXPECT_EQ(page->List()[2].Code, "00003");
    EXPECT_EQ(listChanges, 0);
    // The last row cleared is the one meaning less.
    grid->SetTopRow(kMaxCodeMeanings - 10);
    Type(kMaxCodeMeanings, "", "");
    EXPECT_EQ(page->StoreMeaningWindow(), kMaxCodeMeanings - 1);
}

TEST_F(CodeMeaningPageTest, GridCommandFileItemsAreInsertedAtTheRowOrReplaceTheList) {
    const std::string file = Context().TempFolder + "FILEGRID.$$$";
    Open(3, 2, Numbered(45));
    grid->SetTopRow(10);
    grid->SetRow(42);
    // The file gives the number of items, Insert or Replace, then All or One, and after that the
    // items. With All, each item is a code and a meaning parted by a comma.
    machine.WriteFile(file, "2\r\nInsert\r\nAll\r\nX1," + Gb("甲") + "\r\nX2,b\r\n");
    EXPECT_EQ(page->TakeSourceMeanings(), 2);
    EXPECT_EQ(page->Count(), 47);
    EXPECT_EQ(Codes(page->List())[41], "X1");
    // X1 and X2 take rows 42 and 43, so the old "42" moves to row 44, index 43.
    EXPECT_EQ(Codes(page->List())[43], "42");
    EXPECT_EQ(grid->Row(), 42);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(grid->GetXzMark(41));
    EXPECT_EQ(grid->GetCells(2, 42), Gb("甲"));
    EXPECT_EQ(listChanges, 1);

    // With One the item is a single text and goes into the meaning.
    machine.WriteFile(file, "1\r\nReplace\r\nOne\r\n" + Gb("乙") + "\r\n");
    EXPECT_EQ(page->TakeSourceMeanings(), 1);
    EXPECT_EQ(page->Count(), 1);
    EXPECT_EQ(page->List()[0].Meaning, Gb("乙"));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->RowCount(), 3);

    // A file that yields nothing leaves the list alone.
    machine.WriteFile(file, "3\r\nReplace\r\nAll\r\n");
    EXPECT_EQ(page->TakeSourceMeanings(), 0);
    EXPECT_EQ(page->Count(), 1);
}

TEST_F(CodeMeaningPageTest, TheBlockHoldsTheListAsMeaningRecordsWithTheirDescriptors) {
    Open(3, 2, Numbered(3));
    // The argument true makes the save produce the work block in the temp folder, which is read
    // back below.
    ASSERT_TRUE(page->SaveMeanings(true));
    r_open block(kWorkBlockName, Context().TempFolder, kAccessRead);
    ASSERT_TRUE(block.IsOpen());
    EXPECT_EQ(block.RecordLength(), 40);
    EXPECT_EQ(block.RecordCount(), 3);
    EXPECT_EQ(block.GetUserInt(1), 3);
    EXPECT_EQ(block.GetUserInt(2), 10);
    // ASSERT rather than EXPECT, because ReadFields fills an array with room for exactly two
    // descriptors.
    ASSERT_EQ(block.FieldCount(), 2);
    FieldDescriptor fields[2];
    ASSERT_EQ(block.ReadFields(fields), 2);
    EXPECT_EQ(fields[0].NameText(), "CODE");
    EXPECT_EQ(fields[0].Width, 8);
    EXPECT_EQ(fields[1].NameText(), "NAME");
    EXPECT_EQ(fields[1].Width, 30);
    EXPECT_EQ(fields[1].First, 10);
    std::uint8_t record[40];
    // Record numbers start at 1, so record 2 is the meaning "02".
    ASSERT_EQ(block.ReadRecord(2, record), 40);
    EXPECT_EQ(CodeMeaningRecord::Decode(record).Code, "02");
    EXPECT_EQ(CodeMeaningRecord::Decode(record).Meaning, "M2");
}

TEST_F(CodeMeaningPageTest, WriteTxtWaitsForASaveAndThenWritesEveryMeaningWithoutBlanks) {
    const std::string txt = Context().TempFolder + "003.TXT";
    Open(3, 2, {{"01", Gb("工 业")}, {"02", "b c"}});
    // The argument says whether there are unsaved changes. With true the page shows its message
    // and writes no file.
    page->WriteTxt(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"(Z3)的含义文字被修改,请先存盘,在进行转换"}));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(txt)));

    page->WriteTxt(false);
    // Each line is the code, two blanks and the meaning with its inner blanks removed: "b c" is
    // written as "bc".
    EXPECT_EQ(machine.ReadFile(txt), "01  " + Gb("工业") + "\r\n02  bc\r\n");
    EXPECT_EQ(page->List()[0].Meaning, Gb("工 业"));  // the list keeps its blanks
    EXPECT_EQ(messages.Shown().size(), 1U);
}

// A save, a copy or a text whose write fails names the file it did not write.
TEST_F(CodeMeaningPageTest, AWriteThatFailsNamesItsFile) {
    Open(3, 2, {{"01", "a"}, {"02", "b"}});
    messages.AcceptNotices();
    // The operations are kept as functions so that each one runs after the write failure is set
    // up. The expected paths are worked out here, before any failure.
    const struct {
        const char* what;
        std::function<void()> run;
        std::string file;
    } cases[] = {
        {"save", [&] { EXPECT_FALSE(page->SaveMeanings(false)); }, Context().ParaFolder + CodeMeaningFileName(3)},
        {"copy", [&] { Clip(clipCopy, 1, 2); }, grid->FileName},
        {"text", [&] { page->WriteTxt(false); }, Context().TempFolder + "003.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
        c.run();
        // The failure is lifted straight after the operation so that it cannot reach the next
        // case.
        files::FaultInjector::Clear();
        // Comparing the whole list also proves that one failure gives exactly one message.
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{c.file + "写文件错!"});
    }
}

TEST_F(CodeMeaningPageTest, AFileLargerThanThePageIsShownReadOnlyAndNeverSaved) {
    {
        // Written through r_open because Open expects LoadMeanings to return the full size of the
        // list, which cannot hold for a file over the limit. The enclosing block closes the file
        // before the page reads it.
        r_open file(CodeMeaningFileName(3), kModeCreate, kRecordVersion, kTypePlain, kCodeMeaningLength,
                    Context().ParaFolder);
        ASSERT_TRUE(file.IsOpen());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kMaxCodeMeanings + 5) * kCodeMeaningLength, 0);
        for (int i = 0; i < kMaxCodeMeanings + 5; ++i) {
            CodeMeaningRecord{FormatText("%05d", i), "m"}.Encode(bytes.data() + i * kCodeMeaningLength);
        }
        ASSERT_EQ(file.WriteRecords(1, bytes.data(), kMaxCodeMeanings + 5), kMaxCodeMeanings + 5);
    }
    page->SelectField(3, 5);
    EXPECT_EQ(page->LoadMeanings(), kMaxCodeMeanings);
    EXPECT_TRUE(page->TooLarge());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"(Z3)的含义文字超过10000条,只显示前10000条,不能修改"}));
    page->ShowMeanings();
    EXPECT_FALSE(grid->Options().Contains(goEditing));
    EXPECT_EQ(grid->RowCount(), kMaxCodeMeanings + 1);

    // Even with the flag set, the cells of a list that is too large are not stored, so "XXXXX"
    // does not reach it.
    modified = true;
    grid->SetCells(1, 1, "XXXXX");
    page->StoreMeaningWindow();
    EXPECT_EQ(page->List()[0].Code, "00000");
    grid->SetRow(2);
    Clip(clipInsertRow, 2, 2);
    Clip(clipDelete, 2, 2);
    EXPECT_EQ(page->Count(), kMaxCodeMeanings);
    EXPECT_EQ(listChanges, 0);
    EXPECT_FALSE(page->SaveMeanings(false));
    EXPECT_EQ(Last(), "(Z3)的含义文字只能查看,不能存盘");
    r_open file(CodeMeaningFileName(3), Context().ParaFolder, kAccessRead);
    // The page holds just the first 10000 meanings. A save from it would have cut off the five it
    // does not show.
    EXPECT_EQ(file.RecordCount(), kMaxCodeMeanings + 5);
}

TEST_F(CodeMeaningPageTest, AFileThePageCannotReadIsReportedAndLeftAsItWas) {
    const std::string path = Context().ParaFolder + "DMJG.003";
    std::string otherLength;
    {
        // A proper record file, but with records of 30 bytes, which is not the length of a meaning
        // record. It covers the case where the file opens and still cannot be used.
        r_open file(path, kModeCreate, kRecordVersion, kTypePlain, 30, "");
        std::uint8_t record[30] = {'0', '1'};
        file.WriteRecord(1, record);
    }
    otherLength = machine.ReadFile(path);
    for (const std::string& bytes : {std::string("not a record file at all"), otherLength}) {
        SCOPED_TRACE(bytes.size());
        messages.Clear();
        machine.WriteFile(path, bytes);
        page->SelectField(3, 2);
        EXPECT_EQ(page->LoadMeanings(), 0);
        // TooLarge is also true for a file that cannot be read. It bars the save, which would
        // otherwise replace the file's contents with an empty list.
        EXPECT_TRUE(page->TooLarge());
        EXPECT_NE(Last().find("文件已损坏"), std::string::npos);
        EXPECT_FALSE(page->SaveMeanings(false));
        EXPECT_EQ(machine.ReadFile(path), bytes);
    }
    // A missing file is an empty list the page may fill.
    std::filesystem::remove(machine.Host(path));
    EXPECT_EQ(page->LoadMeanings(), 0);
    // Each load decides the state anew, so the bar from the damaged file does not stay on the
    // field.
    EXPECT_FALSE(page->TooLarge());
}

TEST_F(CodeMeaningPageTest, WhileAnotherPageHasTheGridThePageLeavesItsCellsAlone) {
    Open(3, 2, {{"20", "a"}, {"03", "b"}});
    modified = true;
    // Another page lays the grid out for itself.
    grid->ClipKind = 70;
    grid->SetColCount(4);
    grid->SetCells(1, 1, Gb("代码"));
    // The flag is true, yet the other page's text must not be taken for a code, so the count still
    // comes from the two loaded meanings.
    EXPECT_EQ(page->StoreMeaningWindow(), 2);
    EXPECT_EQ(page->CheckMeanings(), 0);
    // The check may put the list in order but must not refill the grid, or it would overwrite the
    // other page's cells.
    EXPECT_EQ(grid->GetCells(1, 1), Gb("代码"));
    EXPECT_EQ(page->List()[0].Code, "03");
}

}  // namespace
}  // namespace qv

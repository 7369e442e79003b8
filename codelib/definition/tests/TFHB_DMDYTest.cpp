// The code definition form driven offscreen with scripted dialogs: the structure saved with the
// base tables' first field numbers, the other pages locked while one is modified, a page left
// saved on closing as it was left, the print-format pages' flows, files beyond a page's room
// shown read-only, a code structure that did not read named and never saved over, the blank
// tables and the definition printed to PDF.

#include <filesystem>
#include <fstream>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include "codelib/CodeAuditFiles.h"
#include "codelib/CodeMeaningFile.h"
#include "codelib/CodeStructureFile.h"
#include "core/layout/PrintLayoutItem.h"
#include "codelib/definition/CodeMeaningPage.h"
#include "codelib/definition/TFHB_DMDY.h"
#include "codelib/tests/CodeLibraryFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/layout/TableParamRecord.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "printing/defprintform/TCSPreForm.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "testing/DamagedFiles.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// Drives the real form with its files on a throwaway machine root. A message box or prompt holds
// the form until it is answered, so answers and dialog handlers are queued before the click or
// close that raises them, in the order the form will ask. After the script, the tests compare the
// list of messages shown and read the saved files back through the library's own readers.
class TFHB_DMDYTest : public qv::test::FormTest {
protected:
    // Only the third field has enumerable digits (2), so it is the one field the meaning page can
    // offer. Tests needing another structure write their own over this before opening the form.
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteCodeStructure({{"代码", 10, 0}, {"名称", 30, 0}, {"类型", 2, 2}});
    }

    // The script is registered under the form's name before Execute, which does not return until
    // the form closes. Each call builds a new form that loads the files afresh, so a test can call
    // it twice to see what the first session left behind.
    void Run(const std::function<void(TFHB_DMDY&)>& script) {
        Drive<TFHB_DMDY>("TFHB_DMDY", script);
        auto form = qv::ui::NewForm<TFHB_DMDY>();
        form->Execute();
    }

    // Goes through the tab bar as a click would, so the form can still refuse the change and go
    // back. Tests that care read CurrentPage afterwards instead of assuming the move happened.
    static void ChooseTab(TFHB_DMDY& f, int tab) {
        Find<qv::TCEOTabControl>(f, "DmPage").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    static std::string PanelText(TFHB_DMDY& f) { return Utf8(qv::ui::FromQString(Find<QLabel>(f, "Panel").text())); }
    static bool Enabled(TFHB_DMDY& f, const char* name) { return qv::test::FindControl(f, name).isEnabled(); }
    static qv::ParaEditGrid& Grid(TFHB_DMDY& f) { return Find<qv::ParaEditGrid>(f, "SzTable"); }
    // A cell changed as typing changes it: the text, then the grid's modify event.
    static void Put(TFHB_DMDY& f, int col, int row, const char* utf8) {
        // Bypasses the cell editor, so a successful Put says nothing about whether typing is
        // allowed there; lock tests look at the grid's options instead. Row 0 is the heading,
        // hence row + 1 rows are needed for `row` to exist.
        qv::ParaEditGrid& grid = Grid(f);
        if (row >= grid.RowCount()) grid.SetRowCount(row + 1);
        grid.SetCells(col, row, Gb(utf8));
        f.SzTableModify();
    }
    // Types `text` into a cell as the person would.
    static void Type(TFHB_DMDY& f, int col, int row, const char* text) {
        // The focus widget is asked for again before Return because the first key may open a cell
        // editor that takes the focus.
        Grid(f).FocusCell(col, row, true);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Starts below the heading row. RowCount includes that heading, so a grid with 151 rows holds
    // 150 items.
    static std::vector<std::string> Column(TFHB_DMDY& f, int col) {
        std::vector<std::string> cells;
        for (int row = 1; row < Grid(f).RowCount(); ++row) cells.push_back(Utf8(Grid(f).GetCells(col, row)));
        return cells;
    }

    std::string Para(std::string_view name) const { return qv::Context().ParaFolder + std::string(name); }
    // Para gives the path as the program knows it; Host turns it into the real path that
    // std::filesystem needs. Mixing the two would look in the wrong place.
    bool Exists(std::string_view name) const { return std::filesystem::exists(machine.Host(Para(name))); }
    // Every message since the test began, in the order shown and across several Run calls, so
    // comparing with ElementsAre also proves that no further message appeared.
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }
    // The limit of 100 lies well above the 40 fields the page holds, so a structure saved too long
    // would show up here instead of being cut.
    static std::vector<qv::CodeStructureRecord> SavedStructure() { return qv::ReadCodeStructure(qv::kAccessRead, 100); }

};

TEST_F(TFHB_DMDYTest, TheStructureShowsTheSavedFieldsAndOffersTheEnumerableOnes) {
    Run([&](TFHB_DMDY& f) {
        EXPECT_EQ(Utf8(f.Caption()), "企业代码定义");
        EXPECT_EQ(f.CurrentPage(), TFHB_DMDY::kStructurePage);
        EXPECT_EQ(f.HelpContext(), 15410);
        EXPECT_EQ(PanelText(f), "允许编辑");
        EXPECT_FALSE(Enabled(f, "Cancle"));
        EXPECT_THAT(Column(f, 1), ElementsAre("代码", "名称", "类型"));
        EXPECT_THAT(Column(f, 2), ElementsAre("10", "30", "2"));
        EXPECT_THAT(Column(f, 3), ElementsAre("0", "0", "2"));
        // Enumerable fields are listed by field number counted from 1, not by grid or combo index:
        // 类型 is the third row, so the list is {3} and it is selected at once.
        EXPECT_THAT(f.EnumerableList(), ElementsAre(3));
        EXPECT_EQ(f.SelectedField(), 3);
        EXPECT_EQ(Utf8(qv::test::Text(f, "Printfile")), "打印参数");
        auto& tabs = Find<qv::TCEOTabControl>(f, "DmPage");
        // Image 1 marks the current tab and image 0 the others; the pair must swap when the page
        // changes, as checked again below.
        EXPECT_EQ(tabs.GetImage(TFHB_DMDY::kStructurePage), 1);
        EXPECT_EQ(tabs.GetImage(TFHB_DMDY::kCodeFormatPage), 0);
        EXPECT_EQ(Grid(f).NextCellEdit, qv::nc_rightdown) << "opening turned it once";
        Click(f, "Arrow");
        EXPECT_EQ(Grid(f).NextCellEdit, qv::nc_downright);
        ChooseTab(f, TFHB_DMDY::kCodeFormatPage);
        EXPECT_EQ(tabs.GetImage(TFHB_DMDY::kStructurePage), 0);
        EXPECT_EQ(tabs.GetImage(TFHB_DMDY::kCodeFormatPage), 1);
        EXPECT_TRUE(Grid(f).isVisible());
        // The field chooser belongs to the meanings, so it stays hidden here although this page
        // shares the same grid.
        EXPECT_FALSE(qv::test::FindControl(f, "Xzzd").isVisible());
        ChooseTab(f, TFHB_DMDY::kFormulaPage);
        EXPECT_FALSE(Grid(f).isVisible());
        EXPECT_FALSE(qv::test::FindControl(f, "Arrow").isVisible());
        EXPECT_TRUE(qv::test::FindControl(f, "GsBox").isVisible());
        EXPECT_TRUE(qv::test::FindControl(f, "StatusBar").isVisible());
        EXPECT_EQ(f.HelpContext(), 15430);
    });
    // Opening and looking through the pages without an edit must ask nothing, not even on closing.
    EXPECT_TRUE(Said().empty());
}


// BT.FHB with tables A (cells from 1) and B (cells from 10), laid out for three code fields.
void WriteDirectory() {
    qv::test::WriteBaseTables({qv::test::BaseTable("甲", 3, 3), qv::test::BaseTable("乙", 2, 2)});
    qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessUpdate);
    ASSERT_TRUE(directory.IsOpen());
    for (int n : {1, 2}) {
        qv::TableParamRecord r;
        EXPECT_EQ(qv::ReadTableParams(directory, n, r), 1);
        // ValueA is the table's first cell number and ValueB its first field number once the code
        // fields are counted in: 1 + 3 = 4 and 10 + 3 = 13. These are the numbers a changed field
        // count must shift.
        r.ValueA = static_cast<std::int16_t>(n == 1 ? 1 : 10);
        r.ValueB = static_cast<std::int16_t>(r.ValueA + 3);
        qv::WriteTableParams(directory, n, r);
    }
    // The directory also keeps the number of code fields its numbers were worked out for. It has
    // to agree with the ValueB numbers above, or the tests would start from an inconsistent
    // directory.
    directory.SetUserInt(qv::kComputedCodeFieldsUserInt, 3);
}

// Reads ValueB of each table in directory order and returns the stored code field count through
// `codeFields`, so one call shows both halves of the renumbering.
std::vector<int> FirstFieldNumbers(int& codeFields) {
    std::vector<int> numbers;
    qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
    codeFields = directory.GetUserInt(qv::kComputedCodeFieldsUserInt);
    for (int n = 1; n <= directory.RecordCount(); ++n) {
        qv::TableParamRecord r;
        EXPECT_EQ(qv::ReadTableParams(directory, n, r), 1);
        numbers.push_back(r.ValueB);
    }
    return numbers;
}

std::vector<std::string> Items(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) items.push_back(Utf8(qv::ui::FromQString(box.itemText(i))));
    return items;
}

TEST_F(TFHB_DMDYTest, NewWidthsAreSavedAsThreeRecordsAndOfferFieldsOneAndThree) {
    WriteDirectory();
    Run([&](TFHB_DMDY& f) {
        // This width is typed with real keys to prove that the keyboard path marks the page
        // modified; the later cells use the shorter Put.
        Type(f, 2, 1, "6");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kStructurePage);
        EXPECT_TRUE(Enabled(f, "Cancle"));
        // Gives the first field two enumerable digits, which makes it eligible for meanings beside
        // the third.
        Put(f, 3, 1, "2");
        Put(f, 2, 2, "20");
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_FALSE(Enabled(f, "Cancle"));
        // The chooser is rebuilt by the save. Its entries carry the field number, so index 1
        // stands for field 3 here; code that takes the index for the field number would pick the
        // wrong one.
        EXPECT_THAT(Items(Find<QComboBox>(f, "Xzzd")), ElementsAre(" 1.代码", " 3.类型"));
        EXPECT_THAT(f.EnumerableList(), ElementsAre(1, 3));
        EXPECT_EQ(f.SelectedField(), 3) << "the field chosen before stays";
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?"));
    qv::r_open file(qv::kCodeStructureFile, qv::Context().ParaFolder, qv::kAccessRead);
    EXPECT_EQ(file.RecordLength(), 56);
    EXPECT_EQ(file.RecordCount(), 3);
    const std::vector<qv::CodeStructureRecord> saved = SavedStructure();
    ASSERT_EQ(saved.size(), 3U);
    EXPECT_EQ(saved[0].Width, 6);
    EXPECT_EQ(saved[0].EnumerableDigits, 2);
    EXPECT_EQ(saved[1].Width, 20);
    EXPECT_EQ(saved[1].EnumerableDigits, 0);
    EXPECT_EQ(saved[2].Width, 2);
    EXPECT_EQ(saved[2].EnumerableDigits, 2);
    int codeFields = 0;
    // Widths changed but there are still three fields, so the first field numbers keep their
    // values of 4 and 13.
    EXPECT_THAT(FirstFieldNumbers(codeFields), ElementsAre(4, 13)) << "the same count: BT.FHB untouched";
    EXPECT_EQ(codeFields, 3);
}

TEST_F(TFHB_DMDYTest, AFourthFieldRenumbersTheBaseTablesAndBlankRowsAtTheEndAreDropped) {
    WriteDirectory();
    Run([&](TFHB_DMDY& f) {
        Put(f, 1, 4, "规模");
        Put(f, 2, 4, "4");
        // Seven rows are the heading, four fields and two empty rows. The empty ones at the end
        // must neither fail the check nor be saved, so four records are expected.
        Grid(f).SetRowCount(7);  // rows left empty below
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_THAT(Said(), ElementsAre("代码结构被修改,存盘吗?"));
    ASSERT_EQ(SavedStructure().size(), 4U);
    EXPECT_EQ(Utf8(SavedStructure()[3].Name), "规模");
    int codeFields = 0;
    // One more code field moves each table's first field by one: 1 + 4 = 5 and 10 + 4 = 14. The
    // stored count must become 4 in the same save, or a later change would start from the wrong
    // number.
    EXPECT_THAT(FirstFieldNumbers(codeFields), ElementsAre(5, 14));
    EXPECT_EQ(codeFields, 4);
}

TEST_F(TFHB_DMDYTest, AFaultyStructureIsRefusedAndTheCheckMovesToItsRow) {
    // Taken before the form opens, to show at the end that neither the refused saves nor the final
    // No touched the file.
    const std::string before = machine.ReadFile(Para("DMJG.QVF"));
    Run([&](TFHB_DMDY& f) {
        Put(f, 2, 2, "41");
        dialogs.Answer(qv::ui::mrOk);
        // Moves away from the faulty row first, so that finding row 2 current afterwards can only
        // be the work of the check.
        Grid(f).SetRow(1);
        Click(f, "Check");
        EXPECT_EQ(Grid(f).Row(), 2);
        Put(f, 2, 2, "30");
        // Three enumerable digits in a field only two wide: the enumerable part cannot be longer
        // than the field itself.
        Put(f, 3, 3, "3");
        // Save asks its question first and checks afterwards, so Yes is used up by the question
        // and OK by the fault message. The close below takes its answers in the same order.
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kStructurePage);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        f.Close();
        EXPECT_TRUE(f.isVisible()) << "a failed check on closing keeps the form";
        Put(f, 3, 3, "2");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Check");
        // The content now passes, yet No must still discard it; the form closes without writing.
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("第(2)行位数错", "确实要存盘吗?", "第(3)行可枚举部分错", "代码结构被修改,存盘吗?",
                                    "第(3)行可枚举部分错", "全部正确!", "代码结构被修改,存盘吗?"));
    EXPECT_EQ(machine.ReadFile(Para("DMJG.QVF")), before);
}

TEST_F(TFHB_DMDYTest, OtherPagesAreLockedWhileTheStructureIsModifiedAndItIsSavedAsLeft) {
    // Gives the locked page a row to show, so that reading the cell below proves a locked page is
    // still loaded and visible.
    ASSERT_TRUE(qv::CodePrintFormatFile().Write({qv::test::LayoutItem("代码", 1, 'C', 10, "Z1")}));
    Run([&](TFHB_DMDY& f) {
        Put(f, 1, 2, "单位名称");
        ChooseTab(f, TFHB_DMDY::kCodeFormatPage);
        // An unsaved change does not stop the move to another page; it only makes the other pages
        // read-only until the change is saved or abandoned.
        ASSERT_EQ(f.CurrentPage(), TFHB_DMDY::kCodeFormatPage);
        EXPECT_EQ(PanelText(f), "代码结构正在修改,不能编辑!");
        EXPECT_FALSE(Grid(f).Options().Contains(qv::goEditing));
        // Abandoning belongs to the modified page, so the button is disabled here even though
        // something is modified.
        EXPECT_FALSE(Enabled(f, "Cancle"));
        EXPECT_EQ(f.HelpContext(), 15440);
        EXPECT_EQ(Utf8(qv::test::Text(f, "Printfile")), "打打印格式");
        EXPECT_EQ(Utf8(Grid(f).GetCells(1, 1)), "代码");
        Click(f, "Getfile");  // no source dialog on a locked page
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "DKBB");
        ChooseTab(f, TFHB_DMDY::kFormulaPage);
        EXPECT_TRUE(Find<qv::KvlRichEdit>(f, "GsBox").isReadOnly());
        EXPECT_EQ(PanelText(f), "代码结构正在修改,不能编辑!");
        ChooseTab(f, TFHB_DMDY::kUnitFormatPage);
        EXPECT_EQ(PanelText(f), "代码结构正在修改,不能编辑!");
        // The help number depends on the page visited before: 15430 comes from the formula page.
        // Opened straight from the structure page, the same page keeps 15410, as the level test
        // below shows.
        EXPECT_EQ(f.HelpContext(), 15430) << "the unit page keeps the help of the page before";
        // The form is closed while the grid shows another page's rows. The save must use the
        // fields taken from the grid when the structure page was left; reading the grid now would
        // store print-format rows as the structure.
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("参数正在修改,不能打印空白表", "代码结构被修改,存盘吗?"));
    ASSERT_EQ(SavedStructure().size(), 3U);
    EXPECT_EQ(Utf8(SavedStructure()[1].Name), "单位名称") << "what the page held when it was left";
}

TEST_F(TFHB_DMDYTest, WithoutFieldsNoOtherPageOpensAndWithoutEnumerableFieldsNoMeanings) {
    // A missing file counts as an empty structure and opens without a message, unlike a file that
    // is there but does not read.
    std::filesystem::remove(machine.Host(Para("DMJG.QVF")));
    Run([&](TFHB_DMDY& f) {
        EXPECT_TRUE(f.EnumerableList().empty());
        EXPECT_EQ(f.SelectedField(), 0);
        ChooseTab(f, TFHB_DMDY::kFormulaPage);
        // The refused tab change puts the form back on the structure page, with its grid still
        // visible.
        EXPECT_EQ(f.CurrentPage(), TFHB_DMDY::kStructurePage);
        EXPECT_TRUE(Grid(f).isVisible());
        // One field with a width and no enumerable digits: enough to open the formula page, not
        // enough for the meaning page.
        Put(f, 1, 1, "代码");
        Put(f, 2, 1, "8");
        ChooseTab(f, TFHB_DMDY::kMeaningPage);
        EXPECT_EQ(f.CurrentPage(), TFHB_DMDY::kStructurePage) << "no enumerable field";
        ChooseTab(f, TFHB_DMDY::kFormulaPage);
        EXPECT_EQ(f.CurrentPage(), TFHB_DMDY::kFormulaPage) << "a field typed, not yet saved";
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("代码结构被修改,存盘吗?"));
    EXPECT_FALSE(Exists("DMJG.QVF"));
}

// A code structure there but not read is named and the form does not open: its page would show
// no fields, and what is typed there would be saved over the file. Read again on abandoning,
// it is named and the page is only looked at.
TEST_F(TFHB_DMDYTest, ACodeStructureThatDidNotReadIsNamedAndNotSavedOver) {
    const std::string whole = machine.ReadFile(Para("DMJG.QVF"));
    // Ten bytes short, so the last 56-byte record is incomplete and the file cannot be read as a
    // whole.
    const std::string cut = whole.substr(0, whole.size() - 10);
    machine.WriteFile(Para("DMJG.QVF"), cut);
    dialogs.Answer(qv::ui::mrOk);
    // Executed directly instead of through Run, because no form is expected to appear for a script
    // to work on. The answer above is for the message raised while opening.
    qv::ui::NewForm<TFHB_DMDY>()->Execute();
    EXPECT_TRUE(dialogs.Forms().empty()) << "the form is not shown";

    machine.WriteFile(Para("DMJG.QVF"), whole);
    Run([&](TFHB_DMDY& f) {
        Put(f, 1, 1, "X");
        // The file is cut while the form is open, so the failure comes from the reload after
        // abandoning. The Yes is for the question, the OK for the message naming the file.
        machine.WriteFile(Para("DMJG.QVF"), cut);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Cancle");
        // With nothing loaded the page must be read-only; if it could be edited, the next save
        // would replace the file with an empty or partial structure.
        EXPECT_TRUE(f.ReadOnlyPage(TFHB_DMDY::kStructurePage));
        EXPECT_TRUE(f.Structure().empty());
        EXPECT_FALSE(f.EditState().AnyModified());
    });
    const std::string named = Para("DMJG.QVF") + "读文件错!";
    EXPECT_THAT(Said(), ElementsAre(named, "数据被修改,是否放弃?", named));
    EXPECT_EQ(machine.ReadFile(Para("DMJG.QVF")), cut);
}

TEST_F(TFHB_DMDYTest, AbandoningReloadsThePage) {
    Run([&](TFHB_DMDY& f) {
        Put(f, 1, 1, "X");
        // Answering No must leave the edit and the modified state alone; only the Yes that follows
        // reads the page again.
        dialogs.Answer(qv::ui::mrNo);
        Click(f, "Cancle");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kStructurePage);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Cancle");
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_FALSE(Enabled(f, "Cancle"));
        EXPECT_EQ(Utf8(Grid(f).GetCells(1, 1)), "代码");
        EXPECT_EQ(Grid(f).Row(), 1);
        EXPECT_EQ(PanelText(f), "允许编辑");
    });
    EXPECT_THAT(Said(), ElementsAre("数据被修改,是否放弃?", "数据被修改,是否放弃?"));
}

TEST_F(TFHB_DMDYTest, ThePrintFormatIsCheckedNormalisedAndSaved) {
    ASSERT_TRUE(qv::CodePrintFormatFile().Write({qv::test::LayoutItem("企业代码表", 0, 'T', 0)}));
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kCodeFormatPage);
        EXPECT_EQ(PanelText(f), "允许编辑");
        EXPECT_THAT(Column(f, 1), ElementsAre("企业代码表"));
        EXPECT_THAT(Column(f, 3), ElementsAre("T"));
        // Column 5, the content, is left empty on purpose. A title row may have none, but a C row
        // must name code data, so the check stops at row 2.
        Put(f, 1, 2, "代码");
        Put(f, 2, 2, "1");
        Put(f, 3, 2, "c");
        Put(f, 4, 2, "9");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kCodeFormatPage);
        dialogs.Answer(qv::ui::mrOk);
        Grid(f).SetRow(1);
        Click(f, "Check");
        EXPECT_EQ(Grid(f).Row(), 2) << "a column must show code data";
        // Lower case and the inner space are normalised on saving: "z 1" becomes "Z1" and the kind
        // "c" becomes 'C'.
        Put(f, 5, 2, "z 1");
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        // Leaving the page and coming back fills the grid from the content the form now holds,
        // which shows the normalised values: the width typed as 9 comes back as 10.
        ChooseTab(f, TFHB_DMDY::kStructurePage);
        ChooseTab(f, TFHB_DMDY::kCodeFormatPage);
        EXPECT_THAT(Column(f, 4), ElementsAre("0", "10")) << "shown as saved";
        EXPECT_THAT(Column(f, 5), ElementsAre("", "Z1"));
    });
    EXPECT_THAT(Said(), ElementsAre("第(2)打印内容错", "确实要存盘吗?"));
    const qv::PrintLayoutList saved = qv::CodePrintFormatFile().Read();
    ASSERT_EQ(saved.Items.size(), 2U);
    EXPECT_EQ(saved.Items[1].Kind, 'C');
    EXPECT_EQ(saved.Items[1].Width, 10);
    EXPECT_EQ(saved.Items[1].Content, "Z1");
}

// A save whose write fails names the file it did not write (never a full disk it cannot know
// of), keeps the old file and leaves the page modified.
TEST_F(TFHB_DMDYTest, ASaveThatDidNotWriteNamesTheFile) {
    ASSERT_TRUE(qv::CodePrintFormatFile().Write({qv::test::LayoutItem("企业代码表", 0, 'T', 0)}));
    const std::string structure = machine.ReadFile(Para(qv::kCodeStructureFile));
    const std::string format = machine.ReadFile(Para(qv::kCodePrintFormatFileName));
    // Saved (Yes) with its first write failing, then abandoned (Yes).
    const auto saveFailing = [&](TFHB_DMDY& f, int page) {
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        // Armed after the answers are queued and cleared straight after the click, so the failure
        // hits the save's own write and no earlier or later file work.
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Write, 1);
        Click(f, "Save");
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(f.EditState().Modified(), page);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Cancle");
    };
    Run([&](TFHB_DMDY& f) {
        Put(f, 2, 1, "6");
        saveFailing(f, TFHB_DMDY::kStructurePage);
        ChooseTab(f, TFHB_DMDY::kCodeFormatPage);
        // Only the first element spells out std::pair; the braces after it are converted to the
        // type deduced from that one.
        for (const auto& [col, text] : {std::pair{1, "代码"}, {2, "1"}, {3, "C"}, {4, "10"}, {5, "Z1"}}) Put(f, col, 2, text);
        saveFailing(f, TFHB_DMDY::kCodeFormatPage);
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", Utf8(Para(qv::kCodeStructureFile)) + "写文件错!", "数据被修改,是否放弃?",
                                    "确实要存盘吗?", Utf8(Para(qv::kCodePrintFormatFileName)) + "写文件错!",
                                    "数据被修改,是否放弃?"));
    // Comparing whole contents shows that the failed write left no half-written file in place of
    // the old one.
    EXPECT_EQ(machine.ReadFile(Para(qv::kCodeStructureFile)), structure);
    EXPECT_EQ(machine.ReadFile(Para(qv::kCodePrintFormatFileName)), format);
}

TEST_F(TFHB_DMDYTest, ALevelTypedAsNPointMIsKeptOnTheUnitSheet) {
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kUnitFormatPage);
        EXPECT_EQ(f.HelpContext(), 15410);
        Put(f, 1, 1, "名称");
        // The level is kept as two numbers, 3 and 5 tenths, and must be shown joined again as
        // "3.5"; storing only the whole part would lose the rest without a message.
        Put(f, 2, 1, "3.5");
        Put(f, 3, 1, "t");
        Put(f, 1, 2, "类型");
        Put(f, 2, 2, "2");
        Put(f, 3, 2, "c");
        // The structure has three fields, so a reference to the fourth is refused and the same row
        // with $z3 passes. The prefix is accepted in lower case and saved as "$Z3".
        Put(f, 5, 2, "$z4");
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kUnitFormatPage);
        Put(f, 5, 2, "$z3");
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        // Forces the grid to be filled again from the saved content, so the column checked is not
        // simply what Put left there.
        ChooseTab(f, TFHB_DMDY::kStructurePage);
        ChooseTab(f, TFHB_DMDY::kUnitFormatPage);
        EXPECT_THAT(Column(f, 2), ElementsAre("3.5", "2"));
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "第(2)行栏目文字错", "确实要存盘吗?"));
    const qv::PrintLayoutList saved = qv::UnitPrintFormatFile().Read();
    ASSERT_EQ(saved.Items.size(), 2U);
    EXPECT_EQ(saved.Items[0].Level, 3);
    EXPECT_EQ(saved.Items[0].LevelTenths, 5);
    EXPECT_EQ(saved.Items[1].Content, "$Z3");
}

TEST_F(TFHB_DMDYTest, FilesBeyondAPagesRoomAreShownReadOnly) {
    // One item more than the 150 this page holds, as the 41 fields below are one more than 40.
    // Both files are written by the test helpers, since the form would not produce them.
    std::vector<qv::PrintLayoutItem> many(151, qv::test::LayoutItem("列", 1, 'C', 4, "Z1"));
    qv::test::WriteItemFile(qv::Context().ParaFolder, "DMJG.PRN", qv::kPrintLayoutItemLength, many);
    std::vector<qv::test::CodeFieldSpec> fields;
    for (int i = 1; i <= 41; ++i) fields.push_back({"字段", 2, 0});
    qv::test::WriteCodeStructure(fields);
    const std::string format = machine.ReadFile(Para("DMJG.PRN"));
    const std::string structure = machine.ReadFile(Para("DMJG.QVF"));
    // Both notices come while the form opens, before the script runs, so their answers have to be
    // queued ahead of Run.
    dialogs.Answer(qv::ui::mrOk);
    dialogs.Answer(qv::ui::mrOk);
    Run([&](TFHB_DMDY& f) {
        EXPECT_TRUE(f.ReadOnlyPage(TFHB_DMDY::kStructurePage));
        // The page shows the first 40 of 41 fields. Saving from that state would drop the last
        // one, which is why such a page is read-only.
        EXPECT_EQ(f.Structure().size(), 40U);
        EXPECT_EQ(PanelText(f), "文件超过本页的容量,只能查看");
        EXPECT_FALSE(Grid(f).Options().Contains(qv::goEditing));
        ChooseTab(f, TFHB_DMDY::kCodeFormatPage);
        EXPECT_EQ(Grid(f).RowCount(), 151);
        EXPECT_EQ(PanelText(f), "文件超过本页的容量,只能查看");
        // Must do nothing on a read-only page: no source dialog is scripted and no message is
        // expected for it.
        Click(f, "Getfile");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
        // Being read-only belongs to each page by itself; a file too large for one page does not
        // lock a page whose own file fits.
        ChooseTab(f, TFHB_DMDY::kUnitFormatPage);
        EXPECT_EQ(PanelText(f), "允许编辑");
    });
    EXPECT_THAT(Said(), ElementsAre("(DMJG.QVF)超过40项,只能查看,不能修改", "(DMJG.PRN)超过150项,只能查看,不能修改",
                                    "文件超过本页的容量,只能查看"));
    EXPECT_EQ(machine.ReadFile(Para("DMJG.PRN")), format);
    EXPECT_EQ(machine.ReadFile(Para("DMJG.QVF")), structure);
}

TEST_F(TFHB_DMDYTest, ADamagedPrintFormatIsReportedAndReplacedByWhatIsTyped) {
    // The bytes make no valid layout item. Unlike a structure that did not read, this only earns a
    // notice: the page opens empty and editable, and the next save replaces the damaged file.
    qv::test::WriteRecordBytes(qv::Context().ParaFolder, "DHDM.PRN", 30, {std::vector<std::uint8_t>(30, 'x')});
    dialogs.Answer(qv::ui::mrOk);
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kUnitFormatPage);
        EXPECT_EQ(PanelText(f), "允许编辑");
        Put(f, 1, 1, "名称");
        Put(f, 2, 1, "1");
        Put(f, 3, 1, "T");
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("(DHDM.PRN)文件已损坏", "单户代码打印格式被修改,存盘吗?"));
    EXPECT_EQ(qv::UnitPrintFormatFile().Read().Items.size(), 1U);
}

TEST_F(TFHB_DMDYTest, TheStructureIsWrittenAsABlock) {
    Run([&](TFHB_DMDY& f) {
        // The prompt takes a bare name; the form adds the BLK extension and puts the block in the
        // temporary folder, where it is read back below.
        dialogs.OnForm("TGET_FILE_NAME", [](TForm& prompt) {
            qv::test::SetText(prompt, "Edit", "H1");
            Click(prompt, "OK");
        });
        Click(f, "WriteFile");
    });
    qv::r_open block("H1.BLK", qv::Context().TempFolder, qv::kAccessRead);
    ASSERT_TRUE(block.IsOpen());
    // The block has the same record length as the structure file itself, and its three records
    // show that all the fields went into it.
    EXPECT_EQ(block.RecordLength(), 56);
    EXPECT_EQ(block.RecordCount(), 3);
    EXPECT_EQ(block.GetUserInt(1), 8);
    EXPECT_EQ(block.GetUserInt(2), 1);
}

TEST_F(TFHB_DMDYTest, TheBlankUnitSheetWaitsForTheStructureOnlyWithoutASheetFormat) {
    Run([&](TFHB_DMDY& f) {
        // No unit format is saved yet, so the blank sheet is built from the code structure and has
        // to wait until that is saved or abandoned. The click is answered with a refusal, not a
        // preview.
        Put(f, 1, 1, "X");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "DKB");
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Cancle");
        bool previewed = false;
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            previewed = true;
            p.Close();
        });
        // The same click after abandoning opens the general preview form, since there is still no
        // unit format.
        Click(f, "DKB");
        EXPECT_TRUE(previewed) << "the basic-information sheet";
    });
    // With a saved unit format the sheet no longer depends on the page being changed, so printing
    // goes ahead in its own form while the structure is still modified.
    ASSERT_TRUE(qv::UnitPrintFormatFile().Write({qv::test::LayoutItem("名称", 1, 'C', 20, "Z2")}));
    Run([&](TFHB_DMDY& f) {
        Put(f, 1, 1, "X");
        bool previewed = false;
        dialogs.OnForm("TDHDM_DY", [&](TForm& p) {
            previewed = true;
            p.Close();
        });
        Click(f, "DKB");
        EXPECT_TRUE(previewed) << "the sheet's format is not the page being changed";
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("参数正在修改,不能打印空单户企业表", "数据被修改,是否放弃?", "代码结构被修改,存盘吗?"));
}

TEST_F(TFHB_DMDYTest, TheDefinitionIsPrintedAsThePagesHoldIt) {
    ASSERT_TRUE(qv::CodePrintFormatFile().Write({qv::test::LayoutItem("企业代码表", 0, 'T', 0),
                                                 qv::test::LayoutItem("户号", 1, 'C', 10, "Z1")}));
    ASSERT_TRUE(qv::CodeAuditFormulaFile::Write({{"Z1<>\"\"", Gb("代码为空"), ""}}));
    const std::filesystem::path pdf = machine.Root() / "definition.pdf";
    // The shared printer is pointed at the PDF before the form opens, so that what the form prints
    // lands in a file whose text can be searched.
    QPrinter& printer = qv::print::SharedPrinter();
    qv::print::PrintIntoFile(printer, pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    Run([&](TFHB_DMDY& f) {
        // Left unsaved on purpose: the PDF must contain the new name while the structure file
        // keeps the old one.
        Put(f, 1, 2, "企业名称");
        dialogs.OnForm("TCSPreForm", [](TForm& p) {
            // Casting to a reference throws if another form answers to this name, so a wrong
            // dialog fails the test instead of being passed over.
            dynamic_cast<TCSPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "Printfile");
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    const std::string all = qv::test::PdfText(pdf);
    // The texts come from all three sources, the structure, the code print format and the audit
    // formulas, so a part left out of the printout is noticed.
    for (const char* text : {"分户代码参数", "企业名称", "类型", "户号", "企业代码表", "Z1<>\"\"", "代码为空"}) {
        EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    }
    EXPECT_EQ(Utf8(SavedStructure()[1].Name), "名称") << "printing saves nothing";
}

// Keeps the order of the file, so comparing with ElementsAre also checks that the codes were saved
// sorted.
std::vector<std::string> MeaningCodes(int field) {
    std::vector<std::string> codes;
    for (const qv::CodeMeaningRecord& r : qv::CodeMeaningFile::Read(field).Records) codes.push_back(r.Code);
    return codes;
}

// Another program saved into the page's file (in place, or whole through its own commit), or
// removed it, between the form's load and its save: the save says so naming the file, writes nothing over what the other program left, and
// the page stays modified, the typed content kept.
TEST_F(TFHB_DMDYTest, WhatAnotherProgramDidToAPagesFileSinceTheLoadIsSaidAndNotWrittenOver) {
    // Each case names a page, the file behind it and an edit that makes it modified. Another page
    // can be covered by adding a row, provided its content passes the check, because a failing
    // check would stop the save before it reaches the file.
    struct Case {
        const char* what;
        int page;
        std::string_view file;
        std::function<void(TFHB_DMDY&)> change;
    } const cases[] = {
        {"结构", TFHB_DMDY::kStructurePage, qv::kCodeStructureFile, [](TFHB_DMDY& f) { Put(f, 2, 1, "6"); }},
        {"代码表格式", TFHB_DMDY::kCodeFormatPage, qv::kCodePrintFormatFileName,
         [](TFHB_DMDY& f) {
             for (const auto& [col, text] : {std::pair{1, "代码"}, {2, "1"}, {3, "C"}, {4, "10"}, {5, "Z1"}}) Put(f, col, 2, text);
         }},
    };
    const std::string marker = "<saved by another program>";
    for (const Case& c : cases) {
        for (const qv::test::ChangeMeanwhile how : qv::test::kChangesMeanwhile) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(how)));
            // Both files are written anew in each round, because the round before left one of them
            // altered or removed by the other program.
            ASSERT_TRUE(qv::CodePrintFormatFile().Write({qv::test::LayoutItem("企业代码表", 0, 'T', 0)}));
            qv::test::WriteCodeStructure({{"代码", 10, 0}, {"名称", 30, 0}, {"类型", 2, 2}});
            const std::string path = Para(c.file);
            // Messages pile up over the rounds, so this index marks where the current round's
            // messages begin.
            const std::size_t from = dialogs.Messages().size();
            std::string left;
            Run([&](TFHB_DMDY& f) {
                if (c.page != TFHB_DMDY::kStructurePage) ChooseTab(f, c.page);
                c.change(f);
                // Happens after the load and the edit but before the save, the only moment at
                // which the form can hold an outdated view of the file.
                ASSERT_EQ(qv::test::ChangeInAnotherProgram(how, path, machine.Host(path), marker), qv::test::WriterSave::Saved);
                // Removal is one of the changes tried, so a missing file gets a marker text.
                // Comparing it later also catches a save that creates the file again.
                left = Exists(c.file) ? machine.ReadFile(path) : "(none)";
                dialogs.Answer(qv::ui::mrYes);
                dialogs.Answer(qv::ui::mrOk);
                Click(f, "Save");
                EXPECT_EQ(f.EditState().Modified(), c.page) << "the typed content stays";
                dialogs.Answer(qv::ui::mrYes);
                // How many notices the reload raises depends on what the other program left, so
                // all of them are accepted here, and the blanket answer is withdrawn before the
                // next round.
                dialogs.AnswerEveryMessage(qv::ui::mrOk);
                Click(f, "Cancle");
                dialogs.AnswerEveryMessage(qv::ui::mrNone);
            });
            EXPECT_EQ(Exists(c.file) ? machine.ReadFile(path) : "(none)", left);
            // (What the abandoned page reads again after it is the other program's to answer for.)
            const std::vector<std::string> all = Said();
            // Guards the iterator arithmetic below, which would run past the end if fewer than two
            // messages had been shown.
            ASSERT_GE(all.size(), from + 2);
            EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                                 all.begin() + static_cast<std::ptrdiff_t>(from + 2)),
                        ElementsAre("确实要存盘吗?", qv::test::RefusedMeanwhileText(how, path)));
        }
    }
}

TEST_F(TFHB_DMDYTest, MeaningsTwentyThreeAndElevenAreSavedSorted) {
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kMeaningPage);
        ASSERT_EQ(f.CurrentPage(), TFHB_DMDY::kMeaningPage);
        EXPECT_EQ(f.HelpContext(), 15420);
        EXPECT_EQ(Utf8(qv::test::Text(f, "Printfile")), "打含义文字");
        EXPECT_TRUE(qv::test::FindControl(f, "Xzzd").isVisible());
        EXPECT_TRUE(qv::test::FindControl(f, "WriteTxt").isVisible());
        // Entered out of order (20, 03, 11), so the order 03, 11, 20 read from the file can only
        // come from sorting during the save.
        Put(f, 1, 1, "20");
        Put(f, 2, 1, "二十");
        Put(f, 1, 2, "03");
        Put(f, 2, 2, "零三");
        Put(f, 1, 3, "11");
        Put(f, 2, 3, "十一");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kMeaningPage);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "WriteTxt");  // refused while modified
        // The form is closed from the structure page, so the meanings must be saved from the list
        // the form keeps and not from the visible grid.
        ChooseTab(f, TFHB_DMDY::kStructurePage);
        EXPECT_EQ(PanelText(f), "含义文字正在修改,不能编辑!");
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("(Z3)的含义文字被修改,请先存盘,在进行转换", "(Z3)的含义文字被修改,存盘吗?"));
    EXPECT_THAT(MeaningCodes(3), ElementsAre("03", "11", "20"));
}

TEST_F(TFHB_DMDYTest, ChoosingAnotherFieldAsksAboutTheChangedMeanings) {
    // Two enumerable fields, 1 and 3, so chooser index 0 is field 1 and index 1 is field 3.
    qv::test::WriteCodeStructure({{"代码", 10, 1}, {"名称", 30, 0}, {"类型", 2, 2}});
    Run([&](TFHB_DMDY& f) {
        auto& chooser = Find<QComboBox>(f, "Xzzd");
        EXPECT_EQ(f.SelectedField(), 1);
        ChooseTab(f, TFHB_DMDY::kMeaningPage);
        Put(f, 1, 1, "AB");  // two characters for a field of one enumerable digit
        // Changing the field checks first and asks afterwards, the reverse of Save. The faulty
        // code therefore uses up one OK and no question is shown.
        dialogs.Answer(qv::ui::mrOk);
        chooser.setCurrentIndex(1);
        EXPECT_EQ(f.SelectedField(), 1) << "a failing check keeps the field";
        EXPECT_EQ(chooser.currentIndex(), 0);
        Put(f, 1, 1, "A");
        Put(f, 2, 1, "甲");
        // Cancel has to put the combo back as well as keep the field, or the chooser would name
        // one field while the grid shows another.
        dialogs.Answer(qv::ui::mrCancel);
        chooser.setCurrentIndex(1);
        EXPECT_EQ(f.SelectedField(), 1);
        // Yes saves the meanings under the field being left, field 1, before field 3 is loaded.
        // Saving after the switch would put them in the wrong file.
        dialogs.Answer(qv::ui::mrYes);
        chooser.setCurrentIndex(1);
        EXPECT_EQ(f.SelectedField(), 3);
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_FALSE(Enabled(f, "Cancle"));
    });
    EXPECT_THAT(Said(), ElementsAre("第(1)行位数错", "确实要存盘吗?", "确实要存盘吗?"));
    EXPECT_THAT(MeaningCodes(1), ElementsAre("A"));
}

TEST_F(TFHB_DMDYTest, AStructureBlockReadBackIsInsertedAndSaved) {
    Run([&](TFHB_DMDY& f) {
        // The first session only writes the block; the second finds it in the temporary folder and
        // reads it back.
        dialogs.OnForm("TGET_FILE_NAME", [](TForm& prompt) {
            qv::test::SetText(prompt, "Edit", "H1");
            Click(prompt, "OK");
        });
        Click(f, "WriteFile");
    });
    Run([&](TFHB_DMDY& f) {
        dialogs.OnForm("TDataSour", [](TForm& source) {
            qv::test::ClickTab(source, 6);
            qv::test::ChooseListRow(source, 1);
            // With Mode unchecked the block's rows are added to those already there, giving 3 + 3
            // = 6 fields.
            qv::test::Check(source, "Mode", false);
            Click(source, "OK");
        });
        Grid(f).SetRow(1);
        Click(f, "Getfile");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kStructurePage);
        EXPECT_TRUE(Enabled(f, "Cancle"));
        EXPECT_EQ(Grid(f).Col(), 1);
        EXPECT_THAT(Column(f, 1), ElementsAre("代码", "名称", "类型", "代码", "名称", "类型"));
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("代码结构被修改,存盘吗?"));
    ASSERT_EQ(SavedStructure().size(), 6U);
    // The last inserted field keeps its enumerable digits, so the block carries the whole record
    // and not just names and widths.
    EXPECT_EQ(SavedStructure()[5].EnumerableDigits, 2);
}

TEST_F(TFHB_DMDYTest, MeaningsTakenFromTheTaskAreCheckedBeforeTheyAreSaved) {
    // These two meanings are later taken into the very field they belong to, which is how the test
    // gets equal codes.
    ASSERT_EQ(qv::CodeMeaningFile::Write(3, {{"01", Gb("工业")}, {"02", Gb("商业")}}).Result, qv::CodeMeaningSave::Saved);
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kMeaningPage);
        std::vector<std::string> listed;
        dialogs.OnForm("TDataSour", [&](TForm& source) {
            for (const std::string& row : qv::test::ListColumn(source)) listed.push_back(Utf8(row));
            // Row 4 is the field's own meanings. Added to the two already loaded they make four,
            // with 01 and 02 each there twice.
            qv::test::ChooseListRow(source, 4);
            qv::test::Check(source, "Mode", false);
            Click(source, "OK");
        });
        Click(f, "Getfile");
        EXPECT_THAT(listed, ElementsAre(" 分户表代码结构", " 代码表打印格式", " 汇总表运行单位", " 代码字段含义---类型"));
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kMeaningPage);
        EXPECT_EQ(f.Meanings().Count(), 4);
        dialogs.Answer(qv::ui::mrYes);
        // The duplicate is found only after the save question is answered Yes, so the OK is for
        // the message naming the code. Nothing is written, and abandoning brings back the two
        // saved meanings.
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kMeaningPage) << "two equal codes";
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Cancle");
        EXPECT_EQ(f.Meanings().Count(), 2);
    });
    ASSERT_EQ(Said().size(), 3U);
    EXPECT_EQ(Said()[0], "确实要存盘吗?");
    EXPECT_NE(Said()[1].find("01"), std::string::npos) << Said()[1];
    EXPECT_THAT(MeaningCodes(3), ElementsAre("01", "02"));
}

// Damaged copies of the structure and both print formats: each loads, is reported or read-only,
// and every page shows without a crash.
TEST_F(TFHB_DMDYTest, DamagedDefinitionFilesLoadAndShow) {
    ASSERT_TRUE(qv::CodePrintFormatFile().Write({qv::test::LayoutItem("企业代码表", 0, 'T', 0),
                                                 qv::test::LayoutItem("代码", 1, 'C', 10, "Z1")}));
    ASSERT_TRUE(qv::UnitPrintFormatFile().Write({qv::test::LayoutItem("名称", 1, 'C', 20, "Z2")}));
    const char* names[] = {"DMJG.QVF", "DMJG.PRN", "DHDM.PRN"};
    std::vector<std::string> valid;
    for (const char* name : names) valid.push_back(machine.ReadFile(Para(name)));
    qv::test::MessageScript messages;
    // Which notices appear depends on where the damage falls, so they are accepted as they come
    // instead of being scripted one by one.
    messages.AcceptNotices();
    // A fixed seed gives the same damage on each run, so a failing round named by the trace can be
    // repeated.
    std::mt19937 random(21);
    for (int round = 0; round < 60; ++round) {
        // Takes the three files in turn, 20 rounds each, with the other two valid.
        const std::size_t k = static_cast<std::size_t>(round % 3);
        const std::string damaged = qv::test::DamagedCopy(valid[k], 96, random);
        SCOPED_TRACE(std::string(names[k]) + " round " + std::to_string(round));
        {
            std::ofstream out(machine.Host(Para(names[k])), std::ios::binary | std::ios::trunc);
            out << damaged;
        }
        auto form = qv::ui::NewForm<TFHB_DMDY>();
        // The form is created but not executed; loading and showing are called directly, without a
        // modal loop or a script. The structure is loaded first, as the field list is built from
        // it.
        form->EnsureCreated();
        EXPECT_LE(form->LoadStructure(), qv::kMaxStructureFields);
        form->ListEnumerableFields();
        EXPECT_LE(form->LoadCodePrintFormat(), 150);
        EXPECT_LE(form->LoadUnitPrintFormat(), 250);
        form->ShowStructure();
        form->ShowCodePrintFormat();
        form->ShowUnitPrintFormat();
        // Restores the good copy, so the next round has one damaged file and not two. The unnamed
        // stream closes at the end of the statement.
        std::ofstream(machine.Host(Para(names[k])), std::ios::binary | std::ios::trunc) << valid[k];
    }
}

TEST_F(TFHB_DMDYTest, AFailingSecondFormulaLeavesTheCompiledRulesAsTheyWere) {
    // An existing compiled file, so that the test can tell keeping the old rules from writing none
    // at all.
    ASSERT_TRUE(qv::CompiledCodeAuditFile::Write({{"old", "Z1<>\"\"", ""}}));
    const std::string compiled = machine.ReadFile(Para("DMJGJG.RLT"));
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kFormulaPage);
        auto& box = Find<qv::KvlRichEdit>(f, "GsBox");
        EXPECT_FALSE(box.isReadOnly());
        EXPECT_FALSE(f.EditState().AnyModified()) << "loading is no edit";
        box.setPlainText("Z1<>\"\"\n2:MSG\nZ9=\"A\"");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kFormulaPage);
        EXPECT_EQ(PanelText(f), "允许编辑");
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kFormulaPage);
        // The working file must be gone after a failed save as well as after a successful one,
        // checked again at the end.
        EXPECT_FALSE(Exists("LSGS"));
        EXPECT_EQ(machine.ReadFile(Para("DMJGJG.RLT")), compiled);
        EXPECT_FALSE(Exists("DMJG.RLT"));
        ChooseTab(f, TFHB_DMDY::kCodeFormatPage);
        EXPECT_EQ(PanelText(f), "审核公式正在修改,不能编辑!");
        ChooseTab(f, TFHB_DMDY::kFormulaPage);
        // Z3 exists, so the same text now passes, and closing replaces the compiled rules and
        // writes the other result file too.
        box.setPlainText("Z1<>\"\"\n2:MSG\nZ3<>\"\"");
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "第(003)行-公式行错", "审核公式被修改,存盘吗?"));
    EXPECT_NE(machine.ReadFile(Para("DMJGJG.RLT")), compiled);
    EXPECT_TRUE(Exists("DMJG.RLT"));
    EXPECT_FALSE(Exists("LSGS"));
}

TEST_F(TFHB_DMDYTest, OnALockedFormulaPageReplaceDoesNothingAndFindStillFinds) {
    ASSERT_TRUE(qv::CodeAuditFormulaFile::Write({{"Z1<>\"\"", "", ""}}));
    auto find = qv::ui::NewForm<qv::TKvlFind>();
    auto replace = qv::ui::NewForm<qv::TKvlReplace>();
    // These pointers only borrow the forms owned by the two locals above. They are reset after
    // Run, since they would otherwise outlive the forms and dangle for later tests.
    qv::KvlFind = find.get();
    qv::KvlReplace = replace.get();
    Run([&](TFHB_DMDY& f) {
        // Modifying the structure is what locks the formula page.
        Put(f, 1, 1, "户号");
        ChooseTab(f, TFHB_DMDY::kFormulaPage);
        auto& box = Find<qv::KvlRichEdit>(f, "GsBox");
        EXPECT_TRUE(box.isReadOnly());
        f.Replace1Click();  // no dialog while locked
        dialogs.OnForm("TKvlFind", [](TForm& r) {
            // The saved formula does not contain Z9, so the "not found" message proves the search
            // really ran over the read-only text.
            qv::test::SetText(r, "KvlFindText", "Z9");
            Click(r, "Next");
        });
        dialogs.Answer(qv::ui::mrOk);
        f.Find1Click();
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    qv::KvlFind = nullptr;
    qv::KvlReplace = nullptr;
    EXPECT_THAT(Said(), ElementsAre("已到达文件尾部,没有找到字符串'Z9'!", "代码结构被修改,存盘吗?"));
}

TEST_F(TFHB_DMDYTest, TheGridsScrollsAndRowCommandsOnTheMeaningsReachTheWholeList) {
    // Sixty entries with codes equal to their row numbers, more than the grid is expected to hold
    // at once, so each cell tells which list entry it shows.
    std::vector<qv::CodeMeaningRecord> list;
    for (int i = 1; i <= 60; ++i) list.push_back({qv::FormatText("%02d", i), qv::FormatText("M%d", i)});
    ASSERT_EQ(qv::CodeMeaningFile::Write(3, list).Result, qv::CodeMeaningSave::Saved);
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kMeaningPage);
        qv::ParaEditGrid& grid = Grid(f);
        // The grid shows a window on the list, so the rows near 50 have to be filled from the list
        // after the scroll.
        grid.SetTopRow(45);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetCells(1, 50), "50") << "the window refilled after the scroll";
        grid.SetRow(50);
        // The command acts on the full list, not on the visible window. Grid row 50 is list index
        // 49: the new blank entry takes that place and code 50 moves on to index 50.
        grid.MyClip(qv::clipInsertRow);
        EXPECT_EQ(f.Meanings().Count(), 61);
        EXPECT_EQ(f.EditState().Modified(), TFHB_DMDY::kMeaningPage);
        EXPECT_TRUE(f.Meanings().List()[49].Code.empty());
        EXPECT_EQ(f.Meanings().List()[50].Code, "50");
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("(Z3)的含义文字被修改,存盘吗?"));
    EXPECT_EQ(qv::CodeMeaningFile::Read(3).Records.size(), 60U);
}

TEST_F(TFHB_DMDYTest, AMeaningFileBeyondTenThousandIsOnlyLookedAt) {
    std::vector<qv::CodeMeaningRecord> list;
    // One entry beyond the limit, with five-digit codes so that all of them differ and are already
    // in order.
    for (int i = 1; i <= qv::kMaxCodeMeanings + 1; ++i) list.push_back({qv::FormatText("%05d", i), "M"});
    qv::test::WriteItemFile(qv::Context().ParaFolder, "DMJG.003", qv::kCodeMeaningLength, list);
    const std::string before = machine.ReadFile(Para("DMJG.003"));
    // Queued before Run because this notice comes from loading the file, not from a click in the
    // script.
    dialogs.Answer(qv::ui::mrOk);
    Run([&](TFHB_DMDY& f) {
        ChooseTab(f, TFHB_DMDY::kMeaningPage);
        EXPECT_TRUE(f.ReadOnlyPage(TFHB_DMDY::kMeaningPage));
        EXPECT_EQ(PanelText(f), "文件超过本页的容量,只能查看");
        EXPECT_FALSE(Grid(f).Options().Contains(qv::goEditing));
        Click(f, "Getfile");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
    });
    // Two messages in all: the notice on loading and the refusal to save. Getfile in between must
    // stay silent.
    ASSERT_EQ(Said().size(), 2U);
    EXPECT_EQ(Said()[1], "文件超过本页的容量,只能查看");
    EXPECT_EQ(machine.ReadFile(Para("DMJG.003")), before);
}

TEST_F(TFHB_DMDYTest, TheMainWindowsEntryOpensTheForm) {
    // Fills in the entry that the main window calls; it has to run before DefineCodes is used, and
    // the assertion stops the test if the entry is still empty.
    RegisterCodeDefinition();
    ASSERT_TRUE(static_cast<bool>(qv::orvenda::Forms().DefineCodes));
    bool shown = false;
    dialogs.OnForm("TFHB_DMDY", [&](TForm& f) {
        shown = true;
        // Closing from the handler lets DefineCodes return; the modal form would otherwise hold
        // the test.
        f.Close();
    });
    qv::orvenda::Forms().DefineCodes();
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace orvenda

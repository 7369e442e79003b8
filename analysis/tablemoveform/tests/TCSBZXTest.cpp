// The analysis tables' unload/load form opened through the main window's entry and driven as a
// person does: estimation tables 2 and 5 unloaded as 1 and 2 and loaded into a task of three
// tables as 4 and 5 (the disk swapped while the prompt waits), the check boxes of each tab,
// results deleted for one table, tables 1 and 3 of four deleted with the rest renumbered, and the
// last table's delete leaving only the load tab; simple tables to drive B:.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "analysis/tablemove/tests/TableMoveFiles.h"
#include "analysis/tablemoveform/TCSBZX.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/shell/FormEntries.h"
#include "exchange/transferform/tests/TransferFormScript.h"
#include "platform/files/DriveSpace.h"
#include "testing/FloppyDisks.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace transfer_test;
using qv::test::FilesOf;
using qv::test::TableSpec;

// Each test scripts the form with dialogs.OnForm before it calls the entry, because the form is
// modal and the entry returns only once the script has closed it. Checks made inside the script
// see the live form; those after the entry see only the files left behind.
class TCSBZXTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        machine.Drive('B');
        // Both drives get a fixed capacity, so the results do not depend on the disk space of the
        // computer running the tests.
        qv::files::SetDriveCapacityForTests('A', 1457664);
        qv::files::SetDriveCapacityForTests('B', 1457664);
        RegisterTableMoveForm();
    }
    void TearDown() override {
        // The entry is shared by the whole program, so it is emptied again for the tests that
        // follow.
        qv::orvenda::Forms().MoveAnalysisTables = nullptr;
        qv::files::SetDriveCapacityForTests('B', std::nullopt);
    }
    // The state of the two check boxes: text, ticked, enabled.
    static std::tuple<std::string, bool, bool> Box(TForm& f, const char* name) {
        auto& box = Find<QCheckBox>(f, name);
        return {box.text().toStdString(), box.isChecked(), box.isEnabled()};
    }

    qv::test::TrashInMachineRoot trash{machine};
    qv::test::ScriptedDialogs dialogs;
    qv::test::FloppyDisks floppy{machine};
    qv::test::RecordingProgress progress;
};

TEST_F(TCSBZXTest, TablesTwoAndFiveTravelAsOneAndTwoAndArriveAsFourAndFive) {
    // T5 alone is given two results; the expected files below count one for each of the others.
    qv::test::PutTables(machine, {{"T1"}, {"T2"}, {"T3"}, {"T4"}, {"T5", 2}});
    dialogs.OnForm("TCSBZX", [&](TForm& form) {
        auto& f = dynamic_cast<TCSBZX&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(Utf8(f.Caption()), "测算报表卸出、装入与删除");
        EXPECT_EQ(f.HelpContext(), 14510);
        EXPECT_EQ(TabOf(f), TCSBZX::kUnloadTab);
        EXPECT_EQ(Entries(Find<QComboBox>(f, "TO")), (std::vector<std::string>{"A:\\", "B:\\"}));
        EXPECT_EQ(Box(f, "JgMark"), std::make_tuple(std::string("结果同时卸出"), true, true));
        // On the unload tab this box starts unticked, so the disk's contents are erased only when
        // asked for.
        EXPECT_EQ(Box(f, "ProMark"), std::make_tuple(std::string("删除软盘内容"), false, true));
        EXPECT_EQ(Column(f, "XZBB", 1),
                  (std::vector<std::string>{"001.R-T1 T1", "002.R-T2 T2", "003.R-T3 T3", "004.R-T4 T4", "005.R-T5 T5"}));
        auto& grid = Find<qv::TMyStringGrid>(f, "XZBB");
        // The first argument counts rows from 0, so 1 and 4 are tables 2 and 5. The second is the
        // mark's own number; the form only asks whether it is nonzero.
        grid.SetXzMark(1, 1);
        grid.SetXzMark(4, 2);
        // Answers are queued before the click, since the prompt appears and waits while the click
        // is still being handled.
        dialogs.Answer(qv::ui::mrYes);  // disk 1 is in the drive
        Click(f, "OK");
        const Folder disk = qv::test::ReadFolder(floppy.DriveA());
        EXPECT_EQ(qv::test::TagsOnDisk(machine, disk), (std::vector<std::string>{"T2", "T5"}));
        // T5 was table 5 and travels as the second of the set, so its files must equal those of a
        // table built with number 2.
        EXPECT_EQ(disk.at("CSBHBT.002"), FilesOf("T5", 2).at("CSBHBT.002"));
        // The second result has to travel too, as the results box was left ticked.
        EXPECT_EQ(disk.at("R2.002"), FilesOf("T5", 2, 2).at("R2.002"));

        // Another task state of three tables takes the set as tables 4 and 5.
        qv::test::PutTables(machine, {{"X1"}, {"X2"}, {"X3"}});
        ChooseTab(f, TCSBZX::kLoadTab);
        EXPECT_EQ(f.HelpContext(), 14520);
        EXPECT_EQ(Find<QPushButton>(f, "OK").text().toStdString(), "开始装入");
        EXPECT_EQ(Find<QLabel>(f, "Label1").text().toStdString(), "来源于");
        // A load takes results and overwrites in any case, so both boxes are ticked and cannot be
        // changed.
        EXPECT_EQ(Box(f, "JgMark"), std::make_tuple(std::string("结果同时装入"), true, false));
        EXPECT_EQ(Box(f, "ProMark"), std::make_tuple(std::string("覆盖原有文件"), true, false));
        // There is nothing to choose on this tab: the grid is disabled and the marking buttons
        // follow it.
        EXPECT_FALSE(grid.isEnabled());
        EXPECT_FALSE(Find<QPushButton>(f, "AllChiose").isEnabled());
        dialogs.Answer(qv::ui::mrYes);  // disk 1
        dialogs.Answer(qv::ui::mrYes);  // the set's task
        Click(f, "OK");
        // The task holds three tables, so the set's 1 and 2 arrive as 3 + 1 = 4 and 3 + 2 = 5, and
        // the form lists them without being reopened.
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{"001.R-X1 X1", "002.R-X2 X2", "003.R-X3 X3",
                                                                  "004.R-T2 T2", "005.R-T5 T5"}));
        f.Close();
    });
    qv::orvenda::Forms().MoveAnalysisTables(qv::kMoveEstimationTables);
    EXPECT_EQ(qv::test::Tags(machine), (std::vector<std::string>{"X1", "X2", "X3", "T2", "T5"}));
    Folder expected;
    // Each entry is the tag, the number after the load and the count of results.
    const std::vector<std::tuple<std::string, int, int>> arrived = {
        {"X1", 1, 1}, {"X2", 2, 1}, {"X3", 3, 1}, {"T2", 4, 1}, {"T5", 5, 2}};
    for (const auto& [tag, n, results] : arrived) {
        for (const auto& [name, bytes] : FilesOf(tag, n, results)) expected[name] = bytes;
    }
    // Comparing the whole folder also catches files left over from the old numbers, not just
    // missing ones.
    EXPECT_EQ(qv::test::TableFiles(machine), expected);
    // Stops the test here if the count is off, because the next line reads the third message. The
    // three are the disk prompt of the unload, the disk prompt of the load and the question about
    // the set's task.
    ASSERT_EQ(dialogs.Messages().size(), 3u);
    EXPECT_TRUE(Utf8(dialogs.Messages()[2].text).starts_with("软盘上测算的任务名为: 测试任务"));
}

TEST_F(TCSBZXTest, DeleteTabDeletesResultsOrWholeTablesAndEndsOnTheLoadTab) {
    // T2 and T4 have several results, so renumbering has to move more than one result file for
    // each.
    qv::test::PutTables(machine, {{"T1"}, {"T2", 3}, {"T3"}, {"T4", 2}});
    dialogs.OnForm("TCSBZX", [&](TForm& form) {
        auto& f = dynamic_cast<TCSBZX&>(form);
        auto& grid = Find<qv::TMyStringGrid>(f, "XZBB");
        ChooseTab(f, TCSBZX::kDeleteTab);
        EXPECT_EQ(f.HelpContext(), 14530);
        EXPECT_FALSE(Find<QComboBox>(f, "TO").isVisible());
        // Unticked on entry, so OK deletes whole tables unless the user asks for results only.
        EXPECT_EQ(Box(f, "JgMark"), std::make_tuple(std::string("仅删除结果"), false, true));
        EXPECT_EQ(Box(f, "ProMark"), std::make_tuple(std::string("放入回收站"), true, true));
        EXPECT_TRUE(Find<QPushButton>(f, "AllChiose").isEnabled());

        // Tables 1 and 3 of four: 2 becomes 1 and 4 becomes 2.
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        // Rows 0 and 2 are tables 1 and 3.
        grid.SetXzMark(0, 1);
        grid.SetXzMark(2, 2);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        // With the recycle bin box unticked, the question speaks of deleting the files.
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "确实要将文件删除吗?");
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{"001.R-T2 T2", "002.R-T4 T4"}));

        // Only results: one table at a time, the marking buttons idle.
        Click(f, "JgMark");
        // The box was clicked rather than set, because only a click runs JgMarkClick, which
        // switches the grid to a single choice.
        EXPECT_FALSE(grid.MultiSelect);
        EXPECT_FALSE(Find<QPushButton>(f, "AllChiose").isEnabled());
        // SetRow counts the heading, unlike SetXzMark: row 2 is table 2, which is now T4 with its
        // two results.
        grid.SetRow(2);
        // The picker opens while OK is being handled, so its script has to be in place before that
        // click.
        dialogs.OnForm("TPICK_DB", [](TForm& picker) {
            EXPECT_EQ(Utf8(picker.Caption()), "删除测算结果--挑选结果");
            EXPECT_EQ(Column(picker, "XZDB", 1).size(), 2u) << "R1 and R2 of table 2, not its definitions";
            Click(picker, "AllChiose");
            Click(picker, "OK");
        });
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        // Both tables are still listed, since only result files were deleted.
        EXPECT_EQ(Column(f, "XZBB", 1).size(), 2u);

        // Every table left: the form moves to the load tab and stays there.
        Click(f, "JgMark");
        // Clicking the box again brings multiple selection back; without it the button that marks
        // everything would stay disabled.
        EXPECT_TRUE(grid.MultiSelect);
        Click(f, "AllChiose");
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        // The list made after the delete is empty, so DeleteMarked returns true and the form
        // leaves the delete tab.
        EXPECT_EQ(TabOf(f), TCSBZX::kLoadTab);
        ChooseTab(f, TCSBZX::kUnloadTab);
        // With no tables to unload, the choice of that tab is turned back.
        EXPECT_EQ(TabOf(f), TCSBZX::kLoadTab);
        f.Close();
    });
    qv::orvenda::Forms().MoveAnalysisTables(qv::kMoveEstimationTables);
    // No value at all is expected here, which is different from a directory that lists no tables.
    EXPECT_EQ(qv::test::Tags(machine), std::nullopt);
    EXPECT_TRUE(qv::test::TableFiles(machine).empty());
}

// The marks are made on the list shown: another program that saves the directory between that
// listing and OK (a table added) refuses the delete, nothing deleted, said, and the form lists the
// tables again; marked on the new list, the delete goes through.
TEST_F(TCSBZXTest, ADeleteOverAListAnotherProgramChangedSinceItWasShownIsRefusedAndTheListShownAgain) {
    qv::test::PutTables(machine, {{"T1"}, {"T2"}, {"T3"}});
    dialogs.OnForm("TCSBZX", [&](TForm& form) {
        auto& f = dynamic_cast<TCSBZX&>(form);
        auto& grid = Find<qv::TMyStringGrid>(f, "XZBB");
        ChooseTab(f, TCSBZX::kDeleteTab);
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        // The returned letter shows that the other program finished its save. From here the form
        // still shows three tables while the directory holds four.
        ASSERT_EQ(qv::test::AnswerOfAnotherProgram([&] {
                      qv::test::PutTables(machine, {{"T1"}, {"T2"}, {"T3"}, {"T4"}});
                      return 'S';
                  }),
                  'S');
        // This mark belongs to the old list, although row 0 is T1 in both.
        grid.SetXzMark(0, 1);
        dialogs.Answer(qv::ui::mrOk);  // the refusal, before any question
        Click(f, "OK");
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "(C:\\T.QF3\\ANAL\\BT.CSB)显示后已被其它程序改变,没有删除");
        // T1 must still be there: the refusal comes before any file is touched.
        EXPECT_EQ(qv::test::Tags(machine), (std::vector<std::string>{"T1", "T2", "T3", "T4"}));
        // T4 appears because the refusal made the form list the directory again, which also notes
        // its new state for the next try.
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{"001.R-T1 T1", "002.R-T2 T2", "003.R-T3 T3", "004.R-T4 T4"}));

        grid.SetXzMark(0, 1);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        // T1 is gone and the rest move down by one: 2 to 1, 3 to 2 and 4 to 3.
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{"001.R-T2 T2", "002.R-T3 T3", "003.R-T4 T4"}));
        f.Close();
    });
    qv::orvenda::Forms().MoveAnalysisTables(qv::kMoveEstimationTables);
    EXPECT_EQ(qv::test::Tags(machine), (std::vector<std::string>{"T2", "T3", "T4"}));
}

TEST_F(TCSBZXTest, SimpleTablesGoToDriveBAsASetAndAnEmptyTaskOpensOnTheLoadTab) {
    // S1 has two results, so unticking the results box below makes a real difference to what may
    // travel.
    qv::test::PutTables(machine, {{"S1", 2}}, qv::kMoveSimpleTables);
    dialogs.OnForm("TCSBZX", [&](TForm& form) {
        auto& f = dynamic_cast<TCSBZX&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(Utf8(f.Caption()), "检索简表卸出、装入与删除");
        EXPECT_EQ(f.HelpContext(), 14610);
        // The choice must reach the unload as drive 2; the files are read back from B: afterwards.
        ChooseTarget(f, "TO", "B:\\");
        Find<QCheckBox>(f, "JgMark").setChecked(false);  // definitions only
        Find<qv::TMyStringGrid>(f, "XZBB").SetXzMark(0, 1);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        f.Close();
    });
    qv::orvenda::Forms().MoveAnalysisTables(qv::kMoveSimpleTables);
    const Folder b = qv::test::ReadFolder(machine.Drive('B'));
    // The file is compared whole, line ends included, so a changed order or an extra entry fails
    // the test.
    EXPECT_EQ(b.at("QF3JSTJ.001"), Gb("测试任务") + "\r\nT\r\nY\r\n2004\r\nJBBGETJG.001\r\nJBBHBT.001\r\n0\r\n");
    EXPECT_EQ(qv::test::TagsOnDisk(machine, b, "BT.JBB"), std::vector<std::string>{"S1"});

    // The folder is removed and made again empty, so the task still has its folder but no tables
    // in it.
    std::filesystem::remove_all(machine.Host(qv::Context().JstjFolder));
    std::filesystem::create_directories(machine.Host(qv::Context().JstjFolder));
    // The entry makes a new form for this second call, so a second script is needed.
    dialogs.OnForm("TCSBZX", [&](TForm& f) {
        // With no rows the form opens on the load tab, and its help number and boxes must match
        // that tab from the start.
        EXPECT_EQ(TabOf(f), TCSBZX::kLoadTab);
        EXPECT_EQ(f.HelpContext(), 14620);
        EXPECT_FALSE(Find<qv::TMyStringGrid>(f, "XZBB").isEnabled());
        EXPECT_EQ(Box(f, "JgMark"), std::make_tuple(std::string("结果同时装入"), true, false));
        f.Close();
    });
    qv::orvenda::Forms().MoveAnalysisTables(qv::kMoveSimpleTables);
}

}  // namespace
}  // namespace orvenda

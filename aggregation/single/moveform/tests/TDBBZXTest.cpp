// Single tables moved through Sumbrant's 单表装卸 entry as a person does: tables 2 and 5
// unloaded as 1 and 2 of a QH3SING set and loaded into a task of three tables as 4 and 5, the
// cell positions of BT.DBB following; a set naming a file no single table may have refused
// whole; tables deleted with the rest renumbered and one table's results chosen and deleted.

#include <filesystem>

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "aggregation/single/moveform/TDBBZX.h"
#include "aggregation/single/moveform/TPICK_DBJG.h"
#include "analysis/tablemove/tests/TableMoveFiles.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "exchange/transferform/tests/TransferFormScript.h"
#include "platform/files/DriveSpace.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/FloppyDisks.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::sumbrant {
namespace {

using namespace orvenda::transfer_test;
using test::FilesOf;

class TDBBZXTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        Context().SingFolder = "C:\\HZ1.QH3\\SING\\";
        files::SetDriveCapacityForTests('A', 1457664);
        RegisterSingleTableMoveForm();
    }
    void TearDown() override { Forms().MoveSingleTables = nullptr; }

    void Put(const std::vector<test::TableSpec>& tables) const { test::PutTables(machine, tables, kMoveSingleTables); }
    std::optional<std::vector<std::string>> Tags() const { return test::Tags(machine, kMoveSingleTables); }
    test::Folder Files() const { return test::TableFiles(machine, kMoveSingleTables); }

    // The first cell and cell end of each record of BT.DBB.
    std::vector<std::pair<int, int>> CellPositions() const {
        r_open directory("BT.DBB", Context().SingFolder, kAccessRead);
        std::vector<std::pair<int, int>> positions;
        for (int n = 1; n <= directory.RecordCount(); ++n) {
            TableParamRecord record;
            EXPECT_EQ(ReadTableParams(directory, n, record), 1);
            positions.emplace_back(record.ValueA, record.ValueB);
        }
        return positions;
    }

    // BT.DBB's user integer 2 (the cell end's distance from the first cell) set to `offset`, and
    // the cell positions following it.
    void SetCellPositions(std::int32_t offset) const {
        r_open directory("BT.DBB", Context().SingFolder, kAccessUpdate);
        ASSERT_EQ(directory.SetUserInt(2, offset), 1);
        ASSERT_EQ(directory.Close(), 0);
        std::string fault;
        ASSERT_TRUE(RewriteSingleCellPositions(Context().SingFolder, fault)) << fault;
    }

    // Opens the form through the main window's entry with `script` as the person.
    void Open(std::function<void(TDBBZX&)> script) {
        dialogs.OnForm("TDBBZX", [&](ui::TForm& form) {
            auto& f = dynamic_cast<TDBBZX&>(form);
            f.SetProgress(&progress);
            script(f);
            f.Close();
        });
        Forms().MoveSingleTables();
    }

    test::TrashInMachineRoot trash{machine};
    test::ScriptedDialogs dialogs;
    test::FloppyDisks floppy{machine};
    test::RecordingProgress progress;
};

TEST_F(TDBBZXTest, TablesTwoAndFiveTravelAsOneAndTwoAndArriveAsFourAndFive) {
    Put({{"T1"}, {"T2"}, {"T3"}, {"T4"}, {"T5", 2}});
    test::Folder disk;
    Open([&](TDBBZX& f) {
        EXPECT_EQ(Utf8(f.Caption()), "单表卸出、装入与删除");
        EXPECT_EQ(f.HelpContext(), 25410);
        EXPECT_EQ(TabOf(f), TDBBZX::kUnloadTab);
        EXPECT_EQ(Column(f, "XZBB", 1),
                  (std::vector<std::string>{"001.R-T1 T1", "002.R-T2 T2", "003.R-T3 T3", "004.R-T4 T4", "005.R-T5 T5"}));
        auto& grid = test::Find<TMyStringGrid>(f, "XZBB");
        grid.SetXzMark(1, 1);
        grid.SetXzMark(4, 2);
        dialogs.Answer(ui::mrYes);  // disk 1 is in the drive
        test::Click(f, "OK");
        disk = test::ReadFolder(floppy.DriveA());

        Put({{"X1"}, {"X2"}, {"X3"}});
        SetCellPositions(40);
        ChooseTab(f, TDBBZX::kLoadTab);
        EXPECT_EQ(f.HelpContext(), 25420);
        dialogs.Answer(ui::mrYes);  // disk 1
        dialogs.Answer(ui::mrYes);  // the set's task
        test::Click(f, "OK");
        EXPECT_EQ(Column(f, "XZBB", 1).size(), 5u);
    });
    EXPECT_EQ(test::TagsOnDisk(machine, disk, "BT.DBB"), (std::vector<std::string>{"T2", "T5"}));
    EXPECT_EQ(disk.at("QH3SING.001"), Gb("测试任务") + "\r\nT\r\nY\r\n2004\r\nDBBGET.001\r\nDBBHBT.001\r\nR1.001\r\n"
                                                      "DBBGET.002\r\nDBBHBT.002\r\nR1.002\r\nR2.002\r\n0\r\n");
    EXPECT_EQ(Tags(), (std::vector<std::string>{"X1", "X2", "X3", "T2", "T5"}));
    test::Folder expected;
    for (const auto& [tag, n, results] : std::vector<std::tuple<std::string, int, int>>{
             {"X1", 1, 1}, {"X2", 2, 1}, {"X3", 3, 1}, {"T2", 4, 1}, {"T5", 5, 2}}) {
        for (const auto& [name, bytes] : FilesOf(tag, n, results, true, kMoveSingleTables)) expected[name] = bytes;
    }
    EXPECT_EQ(Files(), expected);
    // Every table is 3 x 2: the loaded ones take the positions after the task's own, each cell end
    // the directory's 40 on.
    EXPECT_EQ(CellPositions(), (std::vector<std::pair<int, int>>{{1, 41}, {7, 47}, {13, 53}, {19, 59}, {25, 65}}));
    ASSERT_EQ(dialogs.Messages().size(), 3u);
    EXPECT_TRUE(Utf8(dialogs.Messages()[2].text).starts_with("软盘上单表的任务名为: 测试任务"));
}

TEST_F(TDBBZXTest, ASetNamingAFileNoSingleTableHasIsRefusedWhole) {
    Put({{"T1"}});
    machine.WriteFile(Context().SingFolder + "LSDAT.001", "work file");
    Open([&](TDBBZX& f) {
        test::Find<TMyStringGrid>(f, "XZBB").SetXzMark(0, 1);
        dialogs.Answer(ui::mrYes);
        test::Click(f, "OK");
        Put({{"X1"}});
        ChooseTab(f, TDBBZX::kLoadTab);
        dialogs.Answer(ui::mrYes);  // disk 1
        dialogs.Answer(ui::mrYes);  // the set's task
        dialogs.Answer(ui::mrOk);   // the refusal
        test::Click(f, "OK");
    });
    EXPECT_EQ(Tags(), std::vector<std::string>{"X1"});
    EXPECT_EQ(Files(), FilesOf("X1", 1, 1, true, kMoveSingleTables)) << "nothing of the set arrived";
    // The set's file that does not fit is said as damaged, by its name.
    EXPECT_TRUE(Utf8(dialogs.Messages().back().text).find("(QH3SING.001)文件已损坏") != std::string::npos)
        << Utf8(dialogs.Messages().back().text);
}

// A set whose disk lacks a file its control file lists names that file as the disk has it
// (DBBHBT.001), not as it was to arrive in the task (DBBHBT.002), and loads nothing.
TEST_F(TDBBZXTest, AFileMissingOnTheDiskIsNamedAsTheDiskNamesIt) {
    Put({{"T1"}});
    Open([&](TDBBZX& f) {
        test::Find<TMyStringGrid>(f, "XZBB").SetXzMark(0, 1);
        dialogs.Answer(ui::mrYes);
        test::Click(f, "OK");
        ASSERT_TRUE(std::filesystem::remove(floppy.DriveA() / "DBBHBT.001"));
        Put({{"X1"}});
        ChooseTab(f, TDBBZX::kLoadTab);
        dialogs.Answer(ui::mrYes);  // disk 1
        dialogs.Answer(ui::mrYes);  // the set's task
        dialogs.Answer(ui::mrOk);   // the refusal
        test::SendClick(test::Find<QPushButton>(f, "OK"));
    });
    EXPECT_EQ(Tags(), std::vector<std::string>{"X1"});
    EXPECT_EQ(Files(), FilesOf("X1", 1, 1, true, kMoveSingleTables)) << "nothing of the set arrived";
    EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "(A:\\DBBHBT.001)文件不存在\n装入没有完成,原有文件没有改变");
}

TEST_F(TDBBZXTest, DeletedTablesRenumberTheRestAndResultsAreChosenForOneTable) {
    Put({{"T1"}, {"T2", 3}, {"T3"}, {"T4", 2}});
    SetCellPositions(40);
    Open([&](TDBBZX& f) {
        auto& grid = test::Find<TMyStringGrid>(f, "XZBB");
        ChooseTab(f, TDBBZX::kDeleteTab);
        EXPECT_EQ(f.HelpContext(), 25430);
        test::Find<QCheckBox>(f, "ProMark").setChecked(false);
        grid.SetXzMark(0, 1);
        grid.SetXzMark(2, 2);
        dialogs.Answer(ui::mrYes);
        test::Click(f, "OK");
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{"001.R-T2 T2", "002.R-T4 T4"}));

        test::Click(f, "JgMark");
        grid.SetRow(1);
        std::vector<std::string> listed;
        dialogs.OnForm("TPICK_DBJG", [&](ui::TForm& picker) {
            EXPECT_EQ(Utf8(picker.Caption()), "删除单表结果--挑选结果");
            listed = Column(picker, "XZDB", 1);
            test::Find<TMyStringGrid>(picker, "XZDB").SetXzMark(1, 1);
            test::Click(picker, "OK");
        });
        dialogs.Answer(ui::mrYes);
        test::Click(f, "OK");
        ASSERT_EQ(listed.size(), 3u) << "R1 to R3 of table 1, not its definitions";
        EXPECT_TRUE(listed[1].starts_with("R2       001")) << listed[1];
    });
    EXPECT_EQ(Tags(), (std::vector<std::string>{"T2", "T4"}));
    test::Folder expected = FilesOf("T2", 1, 3, true, kMoveSingleTables);
    expected.erase("R2.001");
    for (const auto& [name, bytes] : FilesOf("T4", 2, 2, true, kMoveSingleTables)) expected[name] = bytes;
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(CellPositions(), (std::vector<std::pair<int, int>>{{1, 41}, {7, 47}}));
}

// A delete of a table ended at any write, flush, second name or rename: the tables as before, or
// deleted and renumbered with BT.DBB's cell positions following their new order, never one
// without the other (the positions go in place in the delete's one commit).
TEST_F(TDBBZXTest, ACutAnywhereOfADeleteLeavesTheCellPositionsFollowingTheNumbers) {
    Put({{"T1"}, {"T2", 3}, {"T3"}});
    const int cuts = test::SweepFolders(machine, {Context().SingFolder}, [&] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessageGoingOn();
        run.OnFormIfShown("TDBBZX", [&](ui::TForm& form) {
            auto& f = dynamic_cast<TDBBZX&>(form);
            ChooseTab(f, TDBBZX::kDeleteTab);
            test::Find<QCheckBox>(f, "ProMark").setChecked(false);
            test::Find<TMyStringGrid>(f, "XZBB").SetXzMark(0, 1);
            test::Click(f, "OK");
            f.Close();
        });
        Forms().MoveSingleTables();
    });
    EXPECT_GT(cuts, 6);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"T2", "T3"}));
    EXPECT_EQ(CellPositions(), (std::vector<std::pair<int, int>>{{1, 1}, {7, 7}}));
}

// Choosing a table's results when SING does not list: the folder is named, not taken for a
// table without results ("结果不存在"), and no picker shows.
TEST_F(TDBBZXTest, AResultFolderThatDoesNotListIsNamedNotTakenForNoResults) {
    Put({{"T1", 3}});
    dialogs.Answer(ui::mrOk);
    files::FaultInjector::FailNth(files::FileOp::List, 1);
    std::vector<std::string> names;
    EXPECT_EQ(PickSingleTableResults(1, names, Gb("删除单表结果")), 0);
    files::FaultInjector::Clear();
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "C:\\HZ1.QH3\\SING\\读文件错!");
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace qv::sumbrant

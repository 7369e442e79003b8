// The unload/load forms and the install form opened through the main window's entries and
// driven as a person does: tabs, targets, the wipe and overwrite boxes, the disk prompts (the
// disk swapped while the prompt waits), packages in folders and the delete tab.

#include <filesystem>

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "core/layout/TableParamRecord.h"
#include "core/shell/FormEntries.h"
#include "core/tasks/TaskList.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transferform/TJCCSZX.h"
#include "exchange/transferform/TSJKZX.h"
#include "exchange/transferform/TXRWZR.h"
#include "exchange/transferform/TransferEntries.h"
#include "exchange/transferform/tests/TransferFormScript.h"
#include "platform/files/DriveSpace.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/SentRecordFile.h"
#include "testing/FloppyDisks.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace transfer_test;

// Runs the transfer forms against a small machine built on disk, with its own drives and a current
// unit task. A test prepares the files, registers a script for a form by name, then calls the
// entry in Forms() that opens that form. The script works the controls while the form is open and
// queues the answer to a message box before the click that raises it. The entry returns once the
// form has closed, so checks placed after it read the final state of drives, task list and
// messages, and locals captured by a script must be declared before the call.
class TransferFormsTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        qv::Context().CurrentTask.TransferMark = "XY";
        machine.Drive('B');
        std::filesystem::create_directories(machine.Drive('C') / "OUT");
        RegisterTransferForms();
    }
    // Forms() is shared between tests and outlives the fixture, so the entries registered in SetUp
    // are emptied again.
    void TearDown() override {
        qv::orvenda::Forms().InstallNewTask = nullptr;
        qv::orvenda::Forms().MoveBaseParameters = nullptr;
        qv::orvenda::Forms().MoveFiles = nullptr;
    }
    // The context holds paths of the simulated machine, such as C:\OUT\, and Host turns them into
    // real folders that std::filesystem can open.
    std::filesystem::path Para() const { return machine.Host(qv::Context().ParaFolder); }
    std::filesystem::path DataHost() const { return machine.Host(qv::Context().DataFolder); }

    qv::test::ScriptedDialogs dialogs;
    qv::test::FloppyDisks floppy{machine};
    // Handed to a form by pointer, so it is kept in the fixture, where it outlives the form.
    qv::test::RecordingProgress progress;
};

TEST_F(TransferFormsTest, ParametersToAFloppySetAndAsAPackageOnB) {
    // A fixed capacity keeps the number of disks in the set independent of the host's free space.
    // The checks below count on everything fitting on one disk.
    qv::files::SetDriveCapacityForTests('A', 1457664);
    const Folder para = qv::test::ReadFolder(Para());
    dialogs.OnForm("TJCCSZX", [&](TForm& form) {
        // SetProgress is called on the concrete form type. A form of another type under this name
        // would make the cast throw.
        auto& f = dynamic_cast<TJCCSZX&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(Utf8(f.Caption()), "基层参数卸出、装入与删除");
        EXPECT_EQ(f.HelpContext(), 14210);
        EXPECT_EQ(Find<QPushButton>(f, "OK").text().toStdString(), "开始卸出");
        EXPECT_EQ(Find<QCheckBox>(f, "ProMark").text().toStdString(), "删除软盘内容");
        EXPECT_EQ(Entries(Find<QComboBox>(f, "TO")), (std::vector<std::string>{"A:\\", "B:\\"}));
        auto& grid = Find<qv::TMyStringGrid>(f, "XZBB");
        ASSERT_EQ(grid.AvRow(), 2);
        EXPECT_EQ(Utf8(grid.GetCells(1, 1)).substr(0, 3), " A.");

        // A: a floppy set, the disk wiped first.
        std::ofstream(floppy.DriveA() / "OLD.TXT") << "old";
        // The script never touches 删除软盘内容, so the wipe checked below relies on the state in which
        // the form opens.
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        // B: a package in the floppy's root, not a set.
        ChooseTarget(f, "TO", "B:\\");
        // No answer is queued, because writing a package to B is expected to ask nothing.
        Click(f, "OK");
        f.Close();
    });
    qv::orvenda::Forms().MoveBaseParameters();
    const Folder disk = qv::test::ReadFolder(floppy.DriveA());
    EXPECT_FALSE(disk.contains("OLD.TXT")) << "the wipe took the old file";
    ASSERT_TRUE(disk.contains("QF3PARA.001"));
    // The header lines are the task's name, its folder id T, Y joined by a slash to the mark XY
    // from SetUp, and the year.
    EXPECT_TRUE(disk.at("QF3PARA.001").starts_with(Gb("测试任务") + "\r\nT\r\nY/XY\r\n2004\r\n"));
    // Each parameter file plus the one control file: n files give n + 1 on the disk. A second
    // disk, or the old file surviving, would break the count.
    EXPECT_EQ(disk.size(), para.size() + 1);
    const Folder b = qv::test::ReadFolder(machine.Drive('B'));
    // A package is a single file named after the folder id, T giving T.FPR, with no control file
    // beside it.
    EXPECT_EQ(b.size(), 1u);
    EXPECT_TRUE(b.contains("T.FPR"));
}

// A table directory cut short of its count is named as damaged, in the words every reader of it
// uses (not as one that did not read), and offers no table to unload.
TEST_F(TransferFormsTest, ADirectoryCutShortOfItsCountIsNamedAsDamaged) {
    const std::string path = qv::Context().ParaFolder + std::string(qv::kBaseTableDirectory);
    const std::string whole = machine.ReadFile(path);
    // Only the last ten bytes go. The file still exists and opens, so the message has to come from
    // checking its content and not from a failed read.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    // The directory may be read more than once while the form opens, so the number of messages is
    // left open and the loop below requires the same text from each.
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    // The placeholder proves that the script ran: if the form never opened, rows would keep this
    // entry and the check for empty would fail.
    std::vector<std::string> rows = {"not shown"};
    dialogs.OnForm("TJCCSZX", [&](TForm& f) {
        rows = Column(f, "XZBB", 1);
        f.Close();
    });
    qv::orvenda::Forms().MoveBaseParameters();
    EXPECT_TRUE(rows.empty());
    ASSERT_FALSE(dialogs.Messages().empty());
    for (const auto& m : dialogs.Messages()) EXPECT_EQ(Utf8(m.Trimmed()), "(" + Utf8(path) + ")文件已损坏");
}

TEST_F(TransferFormsTest, PackageOfAFolderIsLoadedAndDeleteMovesToTheLoadTab) {
    // The package is made while the parameters still exist, since the script deletes them and then
    // loads them back from it. BRBULJ.QVF gets its text only after the packing, so that text must
    // survive both the delete and the load to match the snapshot.
    ASSERT_EQ(qv::PackParameters("C:\\OUT\\"), 1);
    ASSERT_TRUE(qv::WriteInOutPaths({"C:\\OUT\\"}));
    machine.WriteFile(qv::Context().ParaFolder + "BRBULJ.QVF", "paths");
    const Folder before = qv::test::ReadFolder(Para());
    dialogs.OnForm("TJCCSZX", [&](TForm& form) {
        auto& f = dynamic_cast<TJCCSZX&>(form);
        auto& grid = Find<qv::TMyStringGrid>(f, "XZBB");
        // Delete everything but the in/out list: the form moves to the load tab.
        ChooseTab(f, TJCCSZX::kDeleteTab);
        EXPECT_EQ(f.HelpContext(), 14230);
        EXPECT_FALSE(Find<QComboBox>(f, "TO").isVisible());
        // No row of the grid is marked. With the box cleared, this delete still takes all the
        // parameter files except BRBULJ.QVF.
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        EXPECT_EQ(Find<qv::TCEOTabControl>(f, "ZxCtrl").TabIndex(), TJCCSZX::kLoadTab);
        EXPECT_EQ(qv::test::ReadFolder(Para()), (Folder{{"BRBULJ.QVF", "paths"}}));
        // Without parameters the form cannot leave the load tab.
        ChooseTab(f, TJCCSZX::kUnloadTab);
        EXPECT_EQ(Find<qv::TCEOTabControl>(f, "ZxCtrl").TabIndex(), TJCCSZX::kLoadTab);

        ChooseTarget(f, "TO", "C:\\OUT\\");
        EXPECT_TRUE(grid.isEnabled());
        ASSERT_EQ(grid.AvRow(), 1);
        EXPECT_EQ(Utf8(grid.GetCells(1, 1)), " 测试任务");
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        f.Close();
    });
    qv::orvenda::Forms().MoveBaseParameters();
    // Compares names and bytes, so a file lost, added or altered by the round trip fails here.
    EXPECT_EQ(qv::test::ReadFolder(Para()), before);
}

TEST_F(TransferFormsTest, DatabasesThroughASharedFolderUnderTheTransferMark) {
    ASSERT_TRUE(qv::WriteInOutPaths({"C:\\OUT\\"}));
    // The helper returns the bytes it wrote, kept to compare with the copy in the shared folder.
    const std::string abc = qv::test::WriteSentRecordFile(machine, qv::Context().DataFolder, "ABC.043", 1, 3, 1);
    machine.WriteFile(qv::Context().DataFolder + "ABC.JTJ", "abc settings");
    dialogs.OnForm("TSJKZX", [&](TForm& form) {
        auto& f = dynamic_cast<TSJKZX&>(form);
        EXPECT_EQ(Utf8(f.Caption()), "数据库卸出、装入与删除");
        EXPECT_EQ(f.HelpContext(), 14310);
        EXPECT_EQ(Entries(Find<QComboBox>(f, "TOS")), (std::vector<std::string>{"A:\\", "B:\\", "C:\\OUT\\"}));
        auto& grid = Find<qv::TMyStringGrid>(f, "XZDB");
        // Only ABC.043 is listed. ABC.JTJ gets no row of its own but travels with its database, as
        // the final check shows.
        ASSERT_EQ(f.ListedNames(), std::vector<std::string>{"ABC.043"});
        // The name is padded to eight characters, then a space stands in place of the dot: ABC,
        // five blanks, one space, 043.
        EXPECT_EQ(grid.GetCells(1, 1), "ABC      043");
        EXPECT_EQ(Utf8(grid.GetCells(1, 0)), "数据库名");
        ChooseTarget(f, "TOS", "C:\\OUT\\");
        Click(f, "AllChiose");
        Click(f, "OK");
        f.Close();
    });
    qv::orvenda::Forms().MoveFiles(qv::kTransferDatabases);
    // The mark goes in front of both names, so ABC.043 becomes XYABC.043 and its settings file
    // follows as XYABC.JTJ. The bytes stay unchanged.
    EXPECT_EQ(qv::test::ReadFolder(machine.Drive('C') / "OUT"),
              (Folder{{"XYABC.043", abc}, {"XYABC.JTJ", "abc settings"}}));
}

TEST_F(TransferFormsTest, StatisticsResultsOfferOnlyTheFloppies) {
    // The folder is configured on purpose: its absence from the target box below must come from
    // the statistics mode and not from an empty path list.
    ASSERT_TRUE(qv::WriteInOutPaths({"C:\\OUT\\"}));
    machine.WriteFile(qv::Context().JstjFolder + "S.TJB", "s");
    dialogs.OnForm("TSJKZX", [&](TForm& f) {
        EXPECT_EQ(Utf8(f.Caption()), "统计结果卸出、装入与删除");
        EXPECT_EQ(Entries(Find<QComboBox>(f, "TOS")), (std::vector<std::string>{"A:\\", "B:\\"}));
        ChooseTab(f, TSJKZX::kDeleteTab);
        // The topic combines the kind of file and the tab: 147 for statistics, then 10 for unload,
        // 20 for load and 30 for delete. After the move to the load tab it has to read 14720.
        EXPECT_EQ(f.HelpContext(), 14730);
        Click(f, "AllChiose");
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        EXPECT_EQ(Find<qv::TCEOTabControl>(f, "ZxCtrl").TabIndex(), TSJKZX::kLoadTab) << "the last file went";
        EXPECT_EQ(f.HelpContext(), 14720);
        f.Close();
    });
    qv::orvenda::Forms().MoveFiles(qv::kTransferStatistics);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "确实要将文件删除吗?");
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().JstjFolder + "S.TJB")));
}

// A machine without floppy drives and without in/out folders: the target list is empty and
// 开始卸出, 开始装入 and 确定 of the install form say so and where each is set, where "盘符错"
// was all they said; with drive A: there, 开始卸出 with nothing marked says nothing is marked.
TEST_F(TransferFormsTest, NoTargetAndNothingMarkedAreSaid) {
    machine.WriteFile(qv::Context().DataFolder + "ABC.043", "abc");
    machine.WriteFile(qv::Context().JstjFolder + "S.TJB", "s");
    // This folder is never created, so mapping A and B to it leaves the machine without floppy
    // drives.
    const std::string missing = (machine.Root() / "none").string();
    machine.WriteDrivesIni("A=removable:" + missing + "\nB=removable:" + missing + "\n");
    const std::string ini = (machine.Root() / "drives.ini").string();
    const std::string both = "没有软盘驱动器和报入报出路径,请在系统设置的报入报出路径中设置(软盘驱动器在" + ini + "中设置)";
    const std::string floppies = "没有软盘驱动器,请在" + ini + "中设置软盘驱动器(A=removable:文件夹)";
    const auto pressOk = [&](TForm& f, int tab) {
        // Choosing the tab already shown would change nothing, so the first press uses the unload
        // tab on which the form opens.
        if (tab != TabOf(f)) ChooseTab(f, tab);
        EXPECT_EQ(Find<QComboBox>(f, "TOS").count(), 0);
        dialogs.Answer(qv::ui::mrOk);
        qv::test::SendClick(Find<QPushButton>(f, "OK"));
    };
    for (const int mode : {qv::kTransferDatabases, qv::kTransferStatistics}) {
        dialogs.OnForm("TSJKZX", [&](TForm& f) {
            pressOk(f, TSJKZX::kUnloadTab);
            pressOk(f, TSJKZX::kLoadTab);
            f.Close();
        });
        qv::orvenda::Forms().MoveFiles(mode);
    }
    dialogs.OnForm("TXRWZR", [&](TForm& f) {
        EXPECT_EQ(Find<QComboBox>(f, "From").count(), 0);
        dialogs.Answer(qv::ui::mrOk);
        qv::test::SendClick(Find<QPushButton>(f, "OK"));
        f.Close();
    });
    qv::orvenda::Forms().InstallNewTask();
    std::vector<std::string> said;
    for (const auto& message : dialogs.Messages()) said.push_back(Utf8(message.Trimmed()));
    // In order: two presses for databases, two for statistics, one for the install form.
    // Statistics cannot use shared folders, so its text names only the drives.
    EXPECT_EQ(said, (std::vector<std::string>{both, both, floppies, floppies, both}));

    // An empty drives.ini removes the mapping to the missing folder, and A and B are offered
    // again.
    machine.WriteDrivesIni("");
    dialogs.OnForm("TSJKZX", [&](TForm& f) {
        ASSERT_EQ(Find<QComboBox>(f, "TOS").count(), 2);
        dialogs.Answer(qv::ui::mrOk);
        qv::test::SendClick(Find<QPushButton>(f, "OK"));
        f.Close();
    });
    qv::orvenda::Forms().MoveFiles(qv::kTransferDatabases);
    EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "没有选择");
    EXPECT_TRUE(qv::test::ReadFolder(machine.Drive('A')).empty());
}

TEST_F(TransferFormsTest, InstallOnTheSecondFixedDiskFromAPackage) {
    ASSERT_EQ(qv::PackParameters("C:\\OUT\\"), 1);
    ASSERT_TRUE(qv::WriteInOutPaths({"C:\\OUT\\"}));
    const auto cdrom = machine.Root() / "cdrom";
    std::filesystem::create_directories(cdrom);
    machine.Drive('E');
    // D is a CD-ROM and is skipped when fixed disks are counted: C is the first and E the second,
    // which is the one TO1 must offer.
    machine.WriteDrivesIni("D=cdrom:" + cdrom.string() + "\n");
    qv::TaskList list;
    list.Tasks.push_back(qv::Context().CurrentTask);
    // With T already in the list, the first attempt has to be refused. The list is emptied later
    // so that the same package can install.
    ASSERT_TRUE(qv::WriteTaskList(qv::kUnitTaskList, list));
    dialogs.OnForm("TXRWZR", [&](TForm& form) {
        auto& f = dynamic_cast<TXRWZR&>(form);
        ChooseTarget(f, "From", "C:\\OUT\\");
        auto& grid = Find<qv::TMyStringGrid>(f, "XZBB");
        EXPECT_TRUE(grid.isVisible());
        ASSERT_EQ(grid.AvRow(), 1);
        EXPECT_EQ(Utf8(grid.GetCells(1, 1)), " 测试任务");
        // The task T is on this computer's list already: refused as existing.
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
        EXPECT_EQ(f.Result(), 0);
        f.Close();
    });
    qv::orvenda::Forms().InstallNewTask();
    EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "任务已存在,不能按新任务装入");

    // Not in the list: it installs on E, the second fixed disk, and the form closes itself.
    ASSERT_TRUE(qv::WriteTaskList(qv::kUnitTaskList, qv::TaskList{}));
    dialogs.OnForm("TXRWZR", [&](TForm& form) {
        auto& f = dynamic_cast<TXRWZR&>(form);
        ChooseTarget(f, "From", "C:\\OUT\\");
        EXPECT_EQ(Find<QRadioButton>(f, "TO1").text().toStdString(), "装入到硬盘(E)");
        Find<QRadioButton>(f, "TO1").setChecked(true);
        Click(f, "OK");
        // The script does not close the form here. A successful install does that itself and
        // leaves 1 as the result, against 0 after the refusal.
        EXPECT_EQ(f.Result(), 1);
    });
    qv::orvenda::Forms().InstallNewTask();
    const auto tasks = qv::ReadTaskList(qv::kUnitTaskList);
    // The optional is tested before its contents, and the assert stops the test before an
    // unreadable or empty list is indexed.
    ASSERT_TRUE(tasks && tasks->Tasks.size() == 1u);
    EXPECT_EQ(tasks->Tasks[0].Drive, 'E');
    EXPECT_EQ(tasks->Tasks[0].Location, qv::kLocationInstallRoot);
}

TEST_F(TransferFormsTest, WithoutAFixedDiskThereIsNowhereToInstall) {
    const auto cdrom = machine.Root() / "cdrom";
    std::filesystem::create_directories(cdrom);
    // Turning C into a CD-ROM takes away the only fixed disk this test has.
    machine.WriteDrivesIni("C=cdrom:" + cdrom.string() + "\n");
    dialogs.OnForm("TXRWZR", [&](TForm& f) {
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
        f.Close();
    });
    qv::orvenda::Forms().InstallNewTask();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "硬盘不存在");
}

}  // namespace
}  // namespace orvenda

// The unload/load forms and the install form reached from the main window's menu as a person
// reaches them: floppy sets loaded through 基层参数装卸 and 数据库装卸 (disks swapped while the
// prompt waits), databases back from a shared folder, a task installed from a set, the help of
// every tab, the grid kept where it was across tabs, and a folder typed into the target box
// taken when the focus leaves it.

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtGui/QAction>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "core/shell/FormEntries.h"
#include "core/shell/TQVF.h"
#include "core/tasks/TaskList.h"
#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/transferform/TJCCSZX.h"
#include "exchange/transferform/TSJKZX.h"
#include "exchange/transferform/TXRWZR.h"
#include "exchange/transferform/TransferEntries.h"
#include "exchange/transferform/tests/TransferFormScript.h"
#include "platform/files/DriveSpace.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "testing/SentRecordFile.h"
#include "testing/FloppyDisks.h"
#include "testing/Keyboard.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace transfer_test;

// A control file's text for one disk of a set.
std::string Control(std::optional<qv::TaskRecord> header, std::vector<std::string> files, char status, bool withMark) {
    qv::FloppyControlFile control;
    control.Header = std::move(header);
    control.Files = std::move(files);
    control.Status = status;
    return control.Text(withMark);
}

class TransferCommandsTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        std::filesystem::create_directories(machine.Drive('C') / "OUT");
        machine.Drive('B');
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        qv::Context().CurrentTask.TransferMark = "XY";
        qv::TaskList list;
        list.Tasks = {qv::Context().CurrentTask};
        list.CurrentTaskNumber = 1;
        list.CurrentPeriod = 3;
        ASSERT_TRUE(qv::WriteTaskList(qv::kUnitTaskList, list));
        RegisterTransferForms();
        qv::ui::Application->SetHelpFile("C:\\SOUR\\qvhelp\\Duv.hlp");
        window = qv::ui::NewForm<qv::orvenda::TQVF>();
        qv::orvenda::QVF = window.get();
        window->Show();
        ASSERT_EQ(qv::Context().CurrentTask.TransferMark, "XY");
    }
    void TearDown() override {
        qv::orvenda::QVF = nullptr;
        window.reset();
        qv::orvenda::Forms().InstallNewTask = nullptr;
        qv::orvenda::Forms().MoveBaseParameters = nullptr;
        qv::orvenda::Forms().MoveFiles = nullptr;
    }

    // Runs the main window's entry of menu 4 ("装卸") as a person chooses it.
    void Command(int entry) {
        QAction* action = window->CommandAction(4, entry);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
    }

    std::filesystem::path Para() const { return machine.Host(qv::Context().ParaFolder); }
    std::filesystem::path Data() const { return machine.Host(qv::Context().DataFolder); }
    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) said.push_back(Utf8(m.Trimmed()));
        return said;
    }

    qv::test::ScriptedDialogs dialogs;
    qv::test::FloppyDisks floppy{machine};
    qv::test::RecordingProgress progress;
    std::unique_ptr<qv::orvenda::TQVF> window;
};

TEST_F(TransferCommandsTest, ParameterSetOfTheYearBeforeLoadsIntoATaskWithoutParameters) {
    // The task's parameters as another computer unloaded them a year earlier: the table files
    // under the old year, the largest cut over two disks.
    const Folder current = qv::test::ReadFolder(Para());
    ASSERT_GE(current.size(), 3u);
    Folder oldYear;
    for (const auto& [name, bytes] : current) {
        std::string old = name;
        if (old.starts_with("FHB") && old.find(".04") != std::string::npos) old.replace(old.find(".04"), 3, ".03");
        oldYear[old] = bytes;
    }
    ASSERT_TRUE(oldYear.contains("FHBHBT.03A"));
    std::string cut = "BT.FHB";
    qv::TaskRecord header = qv::Context().CurrentTask;
    header.Name = Gb("外来任务");
    header.FolderId = "OTHER";
    header.Year = "2003";
    header.TransferMark = "ZZ";
    std::vector<std::string> rest;
    for (const auto& [name, bytes] : oldYear) {
        if (name != cut) rest.push_back(name);
    }
    const std::string& whole = oldYear.at(cut);
    floppy.disks[1] = {{"QF3PARA.001", Control(header, {cut}, qv::kDiskCut, true)}, {cut, whole.substr(0, whole.size() / 2)}};
    floppy.disks[2] = {{"QF3PARA.002", Control(std::nullopt, [&] {
                                                   std::vector<std::string> names{cut};
                                                   names.insert(names.end(), rest.begin(), rest.end());
                                                   return names;
                                               }(), qv::kDiskLast, true)},
                       {cut, whole.substr(whole.size() / 2)}};
    for (const std::string& name : rest) floppy.disks[2][name] = oldYear.at(name);
    for (const auto& [name, bytes] : current) std::filesystem::remove(Para() / name);

    dialogs.OnForm("TJCCSZX", [&](TForm& form) {
        auto& f = dynamic_cast<TJCCSZX&>(form);
        f.SetProgress(&progress);
        // Without parameters the form opens on the load tab, the tables' grid idle.
        EXPECT_EQ(TabOf(f), TJCCSZX::kLoadTab);
        EXPECT_EQ(Find<QPushButton>(f, "OK").text().toStdString(), "开始装入");
        EXPECT_EQ(Find<QCheckBox>(f, "ProMark").text().toStdString(), "覆盖原有文件");
        EXPECT_FALSE(Find<qv::TMyStringGrid>(f, "XZBB").isEnabled());
        ChooseTarget(f, "TO", "A:\\");
        dialogs.AnswerAfter([&] { floppy.Insert(1); }, qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);  // the set's task is the one meant
        dialogs.AnswerAfter([&] { floppy.Insert(2); }, qv::ui::mrYes);
        Click(f, "OK");
        // The tables are there now, and the form can leave the load tab.
        EXPECT_EQ(Find<qv::TMyStringGrid>(f, "XZBB").AvRow(), 2);
        ChooseTab(f, TJCCSZX::kUnloadTab);
        EXPECT_EQ(TabOf(f), TJCCSZX::kUnloadTab);
        f.Close();
    });
    Command(2);
    EXPECT_EQ(Said(), (std::vector<std::string>{"请将(1)号盘插入驱动器",
                                                "软盘上参数的任务名为: 外来任务" + std::string(20, ' ') + "\n装入到当前任务对吗?",
                                                "请将(2)号盘插入驱动器"}));
    EXPECT_EQ(qv::test::ReadFolder(Para()), current) << "renamed to 2004 and the cut file joined";
}

TEST_F(TransferCommandsTest, DatabasesUnloadedToASetComeBackThroughTheSameForm) {
    (void)qv::test::WriteSentRecordFile(machine, qv::Context().DataFolder, "ABC.043", 30, 100, 1);  // compared below
    machine.WriteFile(qv::Context().DataFolder + "ABC.JTJ", "abc settings");
    (void)qv::test::WriteSentRecordFile(machine, qv::Context().DataFolder, "DEF.043", 1, 3, 2);
    machine.WriteFile(qv::Context().DataFolder + "OLD.042", "another month");
    const Folder data = qv::test::ReadFolder(Data());
    qv::files::SetDriveCapacityForTests('A', 1457664);
    dialogs.OnForm("TSJKZX", [&](TForm& form) {
        auto& f = dynamic_cast<TSJKZX&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(Column(f, "XZDB", 1), (std::vector<std::string>{"ABC      043", "DEF      043"}));
        ChooseTarget(f, "TOS", "A:\\");
        Click(f, "AllChiose");
        dialogs.Answer(qv::ui::mrYes);  // the blank disk is in the drive
        Click(f, "OK");
        EXPECT_EQ(Find<qv::TMyStringGrid>(f, "XZDB").XzNum(), 0) << "the marks are reset";

        // The task's databases change; the set brings them back.
        machine.WriteFile(qv::Context().DataFolder + "ABC.043", "changed");
        std::filesystem::remove(Data() / "DEF.043");
        ChooseTab(f, TSJKZX::kLoadTab);
        EXPECT_EQ(f.HelpContext(), 14320);
        EXPECT_TRUE(Find<QCheckBox>(f, "ProMark").isChecked());
        ChooseTarget(f, "TOS", "A:\\");
        dialogs.Answer(qv::ui::mrYes);  // the disk is still in the drive
        dialogs.Answer(qv::ui::mrYes);  // the set's task
        Click(f, "OK");
        EXPECT_EQ(Column(f, "XZDB", 1), (std::vector<std::string>{"ABC      043", "DEF      043"}));
        f.Close();
    });
    Command(3);
    const Folder disk = qv::test::ReadFolder(floppy.DriveA());
    EXPECT_EQ(disk.at("QF3DATA.001"), Gb("测试任务") + "\r\nT\r\nY\r\n2004\r\nABC.043\r\nABC.JTJ\r\nDEF.043\r\n0\r\n");
    EXPECT_EQ(Said().at(2), "软盘上任务名为: 测试任务" + std::string(26, ' ') + "\n装入到当前任务对吗?");
    EXPECT_EQ(qv::test::ReadFolder(Data()), data);
}

TEST_F(TransferCommandsTest, DatabasesFromASharedFolderLoseOnlyTheTasksOwnMark) {
    ASSERT_TRUE(qv::WriteInOutPaths({"C:\\OUT\\"}));
    // The folder's databases as unloads leave them there: this unit's, and another's.
    const std::string fromFolder = qv::test::WriteSentRecordFile(machine, qv::Context().DataFolder, "XYABC.043", 1, 3, 5);
    const std::string another = qv::test::WriteSentRecordFile(machine, qv::Context().DataFolder, "ZZQ.043", 1, 3, 6);
    for (const char* name : {"XYABC.043", "ZZQ.043"}) std::filesystem::rename(Data() / name, machine.Host("C:\\OUT\\") / name);
    machine.WriteFile("C:\\OUT\\XYABC.JTJ", "abc settings");
    machine.WriteFile(qv::Context().DataFolder + "ABC.043", "abc here");
    dialogs.OnForm("TSJKZX", [&](TForm& form) {
        auto& f = dynamic_cast<TSJKZX&>(form);
        ChooseTab(f, TSJKZX::kLoadTab);
        auto& grid = Find<qv::TMyStringGrid>(f, "XZDB");
        EXPECT_FALSE(grid.isEnabled());
        ChooseTarget(f, "TOS", "C:\\OUT\\");
        EXPECT_TRUE(grid.isEnabled());
        EXPECT_EQ(Utf8(grid.GetCells(1, 0)), "数据库-报入路径");
        EXPECT_EQ(Column(f, "XZDB", 1), (std::vector<std::string>{"XYABC    043", "ZZQ      043"}));
        // Without 覆盖老文件 the database the task has stays, with its settings left behind: alone,
        // nothing comes in, and that is said; the folder is listed again.
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        grid.SetXzMark(0, 1);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
        EXPECT_EQ(Said(), std::vector<std::string>{"(ABC.043)已存在,没有选择覆盖老文件,没有装入"});
        EXPECT_EQ(Column(f, "XZDB", 1), (std::vector<std::string>{"XYABC    043", "ZZQ      043"}));
        Click(f, "AllChiose");
        Click(f, "OK");
        EXPECT_EQ(Utf8(grid.GetCells(1, 0)), "数据库名");
        EXPECT_EQ(Column(f, "XZDB", 1), (std::vector<std::string>{"ABC      043", "ZZQ      043"}));
        // With it, the folder's copy comes in under the task's own name.
        Find<QCheckBox>(f, "ProMark").setChecked(true);
        ChooseTarget(f, "TOS", "C:\\OUT\\");
        grid.SetXzMark(0, 1);
        Click(f, "OK");
        f.Close();
    });
    Command(3);
    EXPECT_EQ(qv::test::ReadFolder(Data()), (Folder{{"ABC.043", fromFolder},
                                                    {"ABC.JTJ", "abc settings"},
                                                    {"ZZQ.043", another}}));
    EXPECT_EQ(Said().size(), 1U) << "a load that took a database says nothing of the one it left";
}

TEST_F(TransferCommandsTest, TaskInstalledFromASetOnlyWhenTheWholeSetCameIn) {
    qv::TaskRecord header = qv::test::MakeTask("新任务", 0, "NEW", qv::kPeriodQuarterly, "2003");
    header.TransferMark = "AB";
    floppy.disks[1] = {{"QF3PARA.001", Control(header, {"BT.FHB", "BIG.FHB"}, qv::kDiskCut, true)},
                       {"BT.FHB", "dir"},
                       {"BIG.FHB", "first "}};
    floppy.disks[2] = {{"QF3PARA.002", Control(std::nullopt, {"BIG.FHB"}, qv::kDiskLast, true)}, {"BIG.FHB", "second"}};
    const std::filesystem::path folder = machine.Drive('C') / "QV3" / Utf8(Gb("分户任务")) / "NEW.QF3";
    dialogs.OnForm("TXRWZR", [&](TForm& form) {
        auto& f = dynamic_cast<TXRWZR&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(Find<QComboBox>(f, "From").currentText().toStdString(), "A:\\");
        EXPECT_FALSE(Find<qv::TMyStringGrid>(f, "XZBB").isVisible());
        // Given up at disk 2: nothing registered, the folder made is gone, the form stays.
        dialogs.AnswerAfter([&] { floppy.Insert(1); }, qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrNo);
        dialogs.Answer(qv::ui::mrOk);  // the load did not finish
        Click(f, "OK");
        EXPECT_EQ(f.Result(), 0);
        EXPECT_FALSE(std::filesystem::exists(folder));
        EXPECT_EQ(qv::ReadTaskList(qv::kUnitTaskList)->Tasks.size(), 1u);
        // The whole set: installed under the install root, and the form closes itself.
        dialogs.AnswerAfter([&] { floppy.Insert(1); }, qv::ui::mrYes);
        dialogs.AnswerAfter([&] { floppy.Insert(2); }, qv::ui::mrYes);
        Click(f, "OK");
        EXPECT_EQ(f.Result(), 1);
    });
    Command(1);
    const auto list = qv::ReadTaskList(qv::kUnitTaskList);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->Tasks.size(), 2u);
    EXPECT_EQ(list->CurrentTaskNumber, 1) << "the new task does not become current";
    EXPECT_EQ(list->Tasks[1].FolderId, "NEW");
    EXPECT_EQ(list->Tasks[1].TransferMark, "AB");
    EXPECT_EQ(list->Tasks[1].Drive, 'C');
    EXPECT_EQ(list->Tasks[1].Location, qv::kLocationInstallRoot);
    EXPECT_EQ(qv::test::ReadFolder(folder / "PARA"), (Folder{{"BT.FHB", "dir"}, {"BIG.FHB", "first second"}}));
    EXPECT_EQ(qv::Context().CurrentTask.FolderId, "T");
}

TEST_F(TransferCommandsTest, EveryTabAsksForItsOwnHelp) {
    machine.WriteFile(qv::Context().DataFolder + "A.043", "a");
    machine.WriteFile(qv::Context().CodeFolder + "K.04C", "k");
    machine.WriteFile(qv::Context().JstjFolder + "S.TJB", "s");
    // F1 on each tab of a form, from the grid or the OK button.
    auto pressF1OnEveryTab = [&](TForm& f) {
        for (int tab : {0, 1, 2}) {
            ChooseTab(f, tab);
            qv::test::SendKey(Find<QPushButton>(f, "OK"), Qt::Key_F1);
        }
        f.Close();
    };
    dialogs.OnForm("TJCCSZX", pressF1OnEveryTab);
    Command(2);
    dialogs.OnForm("TSJKZX", pressF1OnEveryTab);
    for (int entry : {3, 4, 7}) Command(entry);
    dialogs.OnForm("TXRWZR", [&](TForm& f) {
        qv::test::SendKey(Find<QPushButton>(f, "OK"), Qt::Key_F1);
        f.Close();
    });
    Command(1);
    std::vector<int> topics;
    for (const qv::ui::HelpRequest& request : dialogs.HelpRequests()) topics.push_back(request.context);
    EXPECT_EQ(topics, (std::vector<int>{14210, 14220, 14230, 14310, 14320, 14330, 14410, 14420, 14430, 14710, 14720,
                                        14730, 14100}));
}

TEST_F(TransferCommandsTest, GridStaysWhereItWasAcrossTheUnloadAndDeleteTabs) {
    std::vector<qv::TableParamRecord> tables;
    for (int i = 0; i < 40; ++i) tables.push_back(qv::test::BaseTable("表" + std::to_string(i + 1), 2, 2));
    qv::test::WriteBaseTables(tables);
    for (int i = 0; i < 40; ++i) machine.WriteFile(qv::Context().DataFolder + "D" + std::to_string(10 + i) + ".043", "d");
    // Row 25 with row 20 on top, on the unload tab; the delete tab and back keep both.
    auto checkRowAndTop = [&](const char* grid) {
        return [&, grid](TForm& f) {
            auto& g = Find<qv::TMyStringGrid>(f, grid);
            ASSERT_EQ(g.AvRow(), 40);
            g.SetRow(25);
            g.SetTopRow(20);
            ASSERT_EQ(g.TopRow(), 20);
            for (int tab : {2, 0}) {
                ChooseTab(f, tab);
                EXPECT_EQ(g.Row(), 25) << tab;
                EXPECT_EQ(g.TopRow(), 20) << tab;
            }
            f.Close();
        };
    };
    dialogs.OnForm("TJCCSZX", checkRowAndTop("XZBB"));
    Command(2);
    dialogs.OnForm("TSJKZX", checkRowAndTop("XZDB"));
    Command(3);
}

TEST_F(TransferCommandsTest, FolderTypedIntoTheTargetIsTakenWhenTheFocusLeaves) {
    machine.WriteFile(qv::Context().DataFolder + "A.043", "a");
    machine.WriteFile("C:\\OUT\\XYB.043", "b");
    dialogs.OnForm("TSJKZX", [&](TForm& f) {
        ChooseTab(f, TSJKZX::kLoadTab);
        QApplication::setActiveWindow(&f);
        auto& target = Find<QComboBox>(f, "TOS");
        auto& grid = Find<qv::TMyStringGrid>(f, "XZDB");
        // A text the check refuses keeps the focus in the box.
        target.setFocus(Qt::MouseFocusReason);
        qv::test::SetText(f, "TOS", "1");
        dialogs.Answer(qv::ui::mrOk);
        qv::test::PressOnForm(f, Qt::Key_Tab);
        QApplication::setActiveWindow(&f);  // back from the message box
        EXPECT_TRUE(target.hasFocus());
        EXPECT_FALSE(grid.isEnabled());
        // A folder typed as a person types it: checked, added to the list and listed.
        qv::test::SetText(f, "TOS", "c:\\out");
        qv::test::PressOnForm(f, Qt::Key_Tab);
        EXPECT_FALSE(target.hasFocus());
        EXPECT_EQ(target.currentText().toStdString(), "C:\\OUT\\");
        EXPECT_GE(target.findText("C:\\OUT\\"), 0);
        EXPECT_TRUE(grid.isEnabled());
        EXPECT_EQ(Column(f, "XZDB", 1), (std::vector<std::string>{"XYB      043"}));
        // The check box gives the keyboard back to the grid while it takes marks.
        Click(f, "ProMark");
        EXPECT_TRUE(grid.hasFocus());
        f.Close();
    });
    Command(3);
    EXPECT_EQ(Said(), std::vector<std::string>{"盘符错"});
}

}  // namespace
}  // namespace orvenda

// The task manager and its dialogs as a person uses them: the list it opens on and tidies,
// adding, modifying, deleting, choosing, and finding tasks again, with each refusal and failure.

#include "core/taskmgr/TRWGL.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>

#include "core/tasks/CurrentTask.h"
#include "core/taskmgr/tests/TaskFormsFixture.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/FileIo.h"
#include "testing/AllOrNoneSweep.h"
#include "testing/OtherProgram.h"

namespace qv::orvenda {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using files::FaultInjector;
using files::FileOp;
using test::MakeSet;
using test::MakeTask;

class TaskManagerFormTest : public test::TaskFormsTest {
protected:
    void SetUp() override {
        TaskFormsTest::SetUp();
        // D fixed, E a removable drive with no disk in it.
        machine.Drive('D');
        machine.WriteDrivesIni("E=removable:" + (machine.Root() / "nodisk").string() + "\n");
        WriteSets({MakeSet("月报集", "MA", 'Y'), MakeSet("季报集", "QB", 'J')});
    }

    // Shows the manager; `script` drives it and must close it.
    void RunManager(const std::function<void(TRWGL&)>& script) {
        dialogs.OnForm("TRWGL", [script](TForm& form) { script(dynamic_cast<TRWGL&>(form)); });
        auto manager = NewForm<TRWGL>();
        manager->OnTaskChosen = [this](char kind) { chosen.push_back(kind); };
        manager->ShowModal();
    }
    static std::vector<std::string> Ids(TRWGL& form) { return Column(form, "XzRw", 3); }

    // Fills the add dialog and presses 确定.
    static void TypeNewTask(TForm& form, const char* name, const char* id, const char* kind, int year, const char* drive,
                            bool underInstallRoot) {
        test::SetText(form, "Rwmc", Gb(name));
        test::SetText(form, "Rwid", id);
        test::Choose(form, "Rwlb", Gb(kind));
        test::Find<QSpinBox>(form, "Rwnd").setValue(year);
        test::Choose(form, "Rwpf", drive);
        test::Check(form, underInstallRoot ? "ML1" : "ML0", true);
        test::Click(form, "OK");
    }

    std::vector<char> chosen;
};

TEST_F(TaskManagerFormTest, OpeningTidiesTheListAndEntriesFilterIt) {
    MakeTaskFolder(MakeTask("月2003", 'C', "MON03", 'Y', "2003", "MA"));
    MakeTaskFolder(MakeTask("季2004", 'C', "QUA04", 'J', "2004", "QB"));
    MakeTaskFolder(MakeTask("月2004", 'C', "MON04", 'Y', "2004", "MA"));
    WriteTasks({MakeTask("月2003", 'C', "MON03", 'Y', "2003", "MA"), MakeTask("季2004", 'C', "QUA04", 'J', "2004", "QB"),
                MakeTask("年2002", 'D', "GONE", 'N', "2002"), MakeTask("软盘", 'E', "FLOP", 'N', "2005"),
                MakeTask("月2004", 'C', "MON04", 'Y', "2004", "MA")},
               1, 5);
    Context().CurrentTaskNumber = 1;
    Context().CurrentTask = MakeTask("月2003", 'C', "MON03", 'Y', "2003", "MA");

    std::vector<std::vector<std::string>> rows;
    std::string entry;
    int row = 0;
    RunManager([&](TRWGL& form) {
        entry = EntryText(form);
        rows.push_back(Ids(form));
        row = CurrentRow(form, "XzRw");
        ChooseEntry(form, 3);  // 所有任务
        rows.push_back(Ids(form));
        ChooseEntry(form, 2);  // 没有入集的其他任务
        rows.push_back(Ids(form));
        test::Click(form, "Exit");
    });
    EXPECT_EQ(entry, "月报集               MA");
    EXPECT_EQ(row, 2);
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"MON04", "MON03"}, {"FLOP", "QUA04", "MON04", "MON03"}, {"FLOP"}}));
    // The task gone from the fixed disk D left the list, the one on the removable disk stayed,
    // the list is newest first and the current task number followed its task.
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"FLOP", "QUA04", "MON04", "MON03"}));
    EXPECT_EQ(StoredList().CurrentTaskNumber, 4);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(TaskManagerFormTest, ChoosingATaskMakesItCurrentUnlessItsFolderIsAway) {
    MakeTasks({MakeTask("月", 'C', "MON", 'Y', "2004"), MakeTask("年", 'C', "ANN", 'N', "2003")}, 2, 0);
    WriteTasks({MakeTask("软盘", 'E', "FLOP", 'N', "2005"), MakeTask("月", 'C', "MON", 'Y', "2004"),
                MakeTask("年", 'C', "ANN", 'N', "2003")},
               3, 0);
    bool stayedOpen = false;
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        ChooseRow(form, "XzRw", 3, "FLOP");
        dialogs.Answer(mrOk);
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Return);
        stayedOpen = form.isVisible();
        ChooseRow(form, "XzRw", 3, "MON");
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Return);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Said(), std::vector<std::string>{"该任务不存在"});
    EXPECT_EQ(chosen, std::vector<char>{'Y'});
    EXPECT_EQ(Context().CurrentTaskNumber, 2);
    EXPECT_EQ(Context().CurrentPeriod, 1);
    EXPECT_EQ(StoredList().CurrentTaskNumber, 2);
    EXPECT_EQ(StoredList().CurrentPeriod, 1);
    EXPECT_EQ(text::ToUtf8(Context().MainCaption), "zozurazo [没有入集的其他任务::月(2004年1月)]");
}

TEST_F(TaskManagerFormTest, AddingRefusesWhatIsWrongAndKeepsTheDialogOpen) {
    MakeTasks({MakeTask("旧", 'C', "OLD", 'N', "2003")});
    std::vector<bool> openAfter;
    dialogs.OnForm("TZSXRW", [&](TForm& form) {
        for (const char* step : {"blank name", "no identifier", "identifier taken", "bad identifier"}) {
            const std::string what = step;
            test::SetText(form, "Rwmc", what == "blank name" ? "   " : Gb("新 任 务"));
            test::SetText(form, "Rwid", what == "no identifier" ? " " : what == "identifier taken" ? "old" : "A.B");
            dialogs.Answer(mrOk);
            test::Click(form, "OK");
            openAfter.push_back(form.isVisible());
        }
        TypeNewTask(form, "新 任 务", "new1", "N:年度任务", 2004, "D:", false);
    });
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        test::Click(form, "ADD");
        EXPECT_EQ(Ids(form), (std::vector<std::string>{"NEW1", "OLD"}));
        EXPECT_EQ(CurrentRow(form, "XzRw"), 1);  // the new task
        test::Click(form, "Exit");
    });
    EXPECT_EQ(openAfter, std::vector<bool>(4, true));
    ASSERT_EQ(Said().size(), 4u);
    EXPECT_EQ(Said()[0], "任务名称为空");
    EXPECT_EQ(Said()[1], "任务标识符错");
    EXPECT_EQ(Said()[2], "任务已存在,不能增加");
    EXPECT_NE(Said()[3].find("任务标识符错:"), std::string::npos);
    const TaskRecord added = StoredList().Tasks[0];
    EXPECT_EQ(added, MakeTask("新任务", 'D', "NEW1", 'N', "2004"));
    EXPECT_TRUE(fs::is_directory(machine.Root() / "D" / "NEW1.QF3" / "ANAL"));
}

TEST_F(TaskManagerFormTest, ANewTaskJoinsTheSelectedSetWhenItCan) {
    MakeTasks({MakeTask("季", 'C', "QUA", 'J', "2004", "QB")});
    dialogs.OnForm("TZSXRW", [](TForm& form) { TypeNewTask(form, "月", "MON", "Y:月份任务", 2004, "C:", true); });
    std::vector<std::string> shownInSet;
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 1);  // 季报集: a monthly task cannot join it
        dialogs.Answer(mrOk);
        test::Click(form, "ADD");
        shownInSet = Ids(form);
        test::Click(form, "Exit");
    });
    EXPECT_EQ(Said(), std::vector<std::string>{"该任务增加到其他任务集"});
    EXPECT_EQ(shownInSet, std::vector<std::string>{"QUA"});
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"QUA", "MON"}));
    EXPECT_EQ(StoredList().Tasks[1].SetId, "");

    // The empty monthly set takes the next one.
    dialogs.OnForm("TZSXRW", [](TForm& form) { TypeNewTask(form, "月二", "MON2", "Y:月份任务", 2005, "C:", false); });
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 0);
        test::Click(form, "ADD");
        shownInSet = Ids(form);
        test::Click(form, "Exit");
    });
    EXPECT_EQ(shownInSet, std::vector<std::string>{"MON2"});
    EXPECT_EQ(StoredList().Tasks[0].SetId, "MA");
}

TEST_F(TaskManagerFormTest, LeavingTheModifyDialogChangesNothing) {
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    MakeTasks({task});
    const std::string list = FileBytes("C:\\QV3\\CONFIG.QVF");
    dialogs.OnForm("TXGRW", [](TForm& form) {
        test::SetText(form, "Rwmc", Gb("乙"));
        test::SetText(form, "Rwid", "XYZ");
        test::Choose(form, "Rwpf", "D:");
        test::Check(form, "ML1", true);
        test::SendKey(test::FindControl(form, "Rwmc"), Qt::Key_Escape);
    });
    RunManager([](TRWGL& form) {
        // The task is in no set: listed under 所有任务, where 修改 opens the dialog.
        ChooseEntry(form, 3);
        ChooseRow(form, "XzRw", 3, "ABC");
        test::Click(form, "XG");
        test::Click(form, "Exit");
    });
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), list);
    EXPECT_TRUE(FolderThere(task));
    EXPECT_FALSE(fs::exists(machine.Root() / "D" / "XYZ.QF3"));
}

TEST_F(TaskManagerFormTest, ModifyingChecksThenMovesTheCurrentTaskAndItsContextFollows) {
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'Y', "2003", "MA");
    MakeTasks({task, MakeTask("乙", 'C', "OTHER", 'N', "2002")}, 1, 4);
    ASSERT_EQ(LoadCurrentTask(), 1);
    dialogs.OnForm("TXGRW", [&](TForm& form) {
        EXPECT_EQ(test::Text(form, "Rwid"), "ABC");
        EXPECT_EQ(test::Text(form, "Rwpf"), "C:");
        test::SetText(form, "Csmc", "A");
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        test::SetText(form, "Csmc", "AB");
        test::SetText(form, "Rwid", "other");
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        test::SetText(form, "Rwmc", Gb("甲 新"));
        test::SetText(form, "Rwid", "NEWID");
        test::Choose(form, "Rwpf", "D:");
        test::Check(form, "ML1", true);
        test::Click(form, "OK");
    });
    std::vector<std::string> ids;
    int row = 0;
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        ChooseRow(form, "XzRw", 3, "ABC");
        test::Click(form, "XG");
        ids = Ids(form);
        row = CurrentRow(form, "XzRw");
        test::Click(form, "Exit");
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"传输标识应设成2位字母", "存在相同标识符,不能修改"}));
    TaskRecord after = task;
    after.Name = Gb("甲 新");
    after.FolderId = "NEWID";
    after.TransferMark = "AB";
    after.Drive = 'D';
    after.Location = kLocationInstallRoot;
    EXPECT_EQ(StoredList().Tasks[0], after);
    EXPECT_EQ(StoredCopy(after), after);
    EXPECT_FALSE(FolderThere(task));
    EXPECT_TRUE(fs::is_regular_file(machine.Root() / "D" / "QV3" / "分户任务" / "NEWID.QF3" / "DATA" / "A.03D"));
    EXPECT_EQ(ids, (std::vector<std::string>{"NEWID", "OTHER"}));
    EXPECT_EQ(row, 1);
    // Still the current task, under its new identifier and folders.
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(Context().CurrentTask, after);
    EXPECT_EQ(Context().DataFolder, Gb("D:\\QV3\\分户任务\\NEWID.QF3\\DATA\\"));
}

TEST_F(TaskManagerFormTest, AMoveThatFailsIsSaidAndTheTaskStays) {
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    MakeTasks({task});
    dialogs.OnForm("TXGRW", [&](TForm& form) {
        test::Choose(form, "Rwpf", "D:");
        FaultInjector::FailNth(FileOp::Write, 2);  // the second file of the copy
        test::Click(form, "OK");
    });
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        dialogs.Answer(mrOk);
        test::Click(form, "XG");
        test::Click(form, "Exit");
    });
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_NE(Said()[0].find("不能复制到"), std::string::npos);
    EXPECT_EQ(StoredList().Tasks[0], task);
    EXPECT_TRUE(FolderThere(task));
    EXPECT_FALSE(fs::exists(machine.Root() / "D" / "ABC.QF3"));
}

TEST_F(TaskManagerFormTest, DeletingAsksThenMovesTheFolderToTheTrash) {
    const TaskRecord current = MakeTask("甲", 'C', "ABC", 'N', "2004");
    const TaskRecord other = MakeTask("乙", 'C', "XYZ", 'N', "2003");
    MakeTasks({current, other}, 1, 0);
    ASSERT_EQ(LoadCurrentTask(), 1);
    std::vector<std::vector<std::string>> ids;
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        ChooseRow(form, "XzRw", 3, "ABC");
        dialogs.Answer(mrNo);
        test::Click(form, "Del");
        ids.push_back(Ids(form));
        dialogs.Answer(mrYes);
        test::Click(form, "Del");
        ids.push_back(Ids(form));
        test::Click(form, "Exit");
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"确实要删除任务:(甲)吗?", "确实要删除任务:(甲)吗?"}));
    EXPECT_EQ(ids, (std::vector<std::vector<std::string>>{{"ABC", "XYZ"}, {"XYZ"}}));
    EXPECT_FALSE(FolderThere(current));
    EXPECT_TRUE(fs::is_directory(HomeTrash() / "files" / "ABC.QF3" / "DATA"));
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"XYZ"});
    EXPECT_EQ(StoredList().CurrentTaskNumber, 0);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
    EXPECT_EQ(text::ToUtf8(Context().MainCaption), "zozurazo [当前任务未选择]");
}

TEST_F(TaskManagerFormTest, ADeleteThatFailsKeepsTheTask) {
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2004");
    MakeTasks({task});
    // The list is written without the task first; the move into the trash follows.
    FaultInjector::Clear();
    ASSERT_TRUE(WriteTaskList(kUnitTaskList, StoredList()));
    const int listRenames = FaultInjector::Count(FileOp::Rename);
    FaultInjector::Clear();
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        FaultInjector::FailNth(FileOp::Rename, listRenames + 1);  // the move into the trash
        dialogs.Answer(mrYes);
        dialogs.Answer(mrOk);
        test::Click(form, "Del");
        test::Click(form, "Exit");
    });
    ASSERT_EQ(Said().size(), 2u);
    EXPECT_NE(Said()[1].find("不能删除,任务保留"), std::string::npos);
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"ABC"});
    EXPECT_TRUE(FolderThere(task));
}

// Two records of one identifier on two drives (a hand-edited list): 删除 on the second's row removes that
// record, the first staying as it was.
TEST_F(TaskManagerFormTest, DeletingOneOfTwoRecordsOfOneIdentifierRemovesTheOneChosen) {
    const TaskRecord first = MakeTask("甲", 'C', "DUP", 'N', "2004");
    const TaskRecord second = MakeTask("乙", 'D', "DUP", 'N', "2004");
    MakeTasks({first, second});
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        ChooseRow(form, "XzRw", 1, "乙");
        dialogs.Answer(mrYes);
        test::Click(form, "Del");
        test::Click(form, "Exit");
    });
    ASSERT_EQ(StoredList().Tasks.size(), 1u);
    EXPECT_EQ(StoredList().Tasks[0], first);
}

TEST_F(TaskManagerFormTest, FindingTasksAgainReplacesTheListByTheMarkedOnes) {
    // The list lost one task; the folders hold three, two with one identifier.
    MakeTasks({MakeTask("旧", 'C', "OLD", 'N', "2001")}, 1, 0);
    MakeTaskFolder(MakeTask("新", 'C', "NEW", 'N', "2004"));
    MakeTaskFolder(MakeTask("重一", 'C', "DUP", 'N', "2003"));
    const TaskRecord second = MakeTask("重二", 'D', "DUP", 'N', "2003", "", kLocationInstallRoot);
    MakeTaskFolder(second);
    machine.WriteFile(FolderOf(second, kParaPath) + "BT.FHB", "tables");

    std::vector<std::string> listed;
    dialogs.OnForm("TXZRW", [&](TForm& form) {
        listed = Column(form, "Grid", 3);
        EXPECT_EQ(Column(form, "Grid", 2), (std::vector<std::string>{"C:", "D:", "C:", "C:"})) << "each drive whole";
        test::Click(form, "AllChiose");
        dialogs.Answer(mrOk);
        test::Click(form, "OK");  // both DUP marked
        auto& grid = test::Find<TMyStringGrid>(form, "Grid");
        grid.SetXzMark(0, 0);  // the first DUP
        test::Click(form, "OK");
    });
    std::vector<std::string> shown;
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        dialogs.Answer(mrYes);
        test::Click(form, "XZ");
        shown = Ids(form);
        test::Click(form, "Exit");
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"DUP", "DUP", "NEW", "OLD"}));
    ASSERT_EQ(Said().size(), 2u);
    EXPECT_EQ(Said()[0], "确实要寻找已存在的任务吗?");
    EXPECT_NE(Said()[1].find("DUP"), std::string::npos);
    // Newest year first, as written and shown; no task current.
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"NEW", "DUP", "OLD"}));
    EXPECT_EQ(StoredList().Tasks[1], second);
    EXPECT_EQ(shown, StoredIds());
    EXPECT_EQ(StoredList().CurrentTaskNumber, 0);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
}

// A damaged task list: opening the manager says so and that 寻找 rebuilds it, and 寻找 clicked
// finds the tasks again. A list cut inside its last record shows what read and is not written
// back cut.
TEST_F(TaskManagerFormTest, ADamagedListIsSaidAndFindingRebuildsIt) {
    const TaskRecord first = MakeTask("旧", 'C', "OLD", 'N', "2001");
    const TaskRecord second = MakeTask("新", 'C', "NEW", 'N', "2004");
    MakeTasks({second, first}, 0, 0);
    const std::string whole = FileBytes("C:\\QV3\\CONFIG.QVF");
    std::string damaged = whole;
    damaged[17] = 9;  // the header's record length
    machine.WriteFile("C:\\QV3\\CONFIG.QVF", damaged);
    dialogs.OnForm("TXZRW", [&](TForm& form) {
        test::Click(form, "AllChiose");
        test::Click(form, "OK");
    });
    std::vector<std::string> opened;
    std::vector<std::string> found;
    dialogs.Answer(mrOk);
    RunManager([&](TRWGL& form) {
        opened = Ids(form);
        dialogs.Answer(mrOk);  // said again as the entry fills the list
        ChooseEntry(form, 3);
        dialogs.Answer(mrYes);
        test::Click(form, "XZ");
        found = Ids(form);
        test::Click(form, "Exit");
    });
    ASSERT_FALSE(Said().empty());
    EXPECT_EQ(Said().front(), text::ToUtf8(DamagedTaskListText("CONFIG.QVF")));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(found, (std::vector<std::string>{"NEW", "OLD"}));
    EXPECT_EQ(StoredIds(), found);

    // Cut inside the last record: the first task shows, the list stays as it was.
    machine.WriteFile("C:\\QV3\\CONFIG.QVF", whole.substr(0, whole.size() - 30));
    const std::string cut = FileBytes("C:\\QV3\\CONFIG.QVF");
    dialogs.AnswerEveryMessage(mrOk);
    RunManager([&](TRWGL& form) {
        ChooseEntry(form, 3);
        opened = Ids(form);
        test::Click(form, "Exit");
    });
    dialogs.AnswerEveryMessage(mrNone);
    EXPECT_EQ(opened, std::vector<std::string>{"NEW"});
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), cut);
}

// Every task found kept: with each read, write, flush and rename of the run failing in turn, the
// list is as before or as the clean run leaves it, never the tasks kept in the order found (by
// identifier, not the year order the list is shown and kept in).
TEST_F(TaskManagerFormTest, FindingTasksAgainReplacesTheListWhollyOrNotAtAll) {
    const TaskRecord old = MakeTask("旧", 'C', "OLD", 'N', "2001");
    MakeTaskFolder(old);
    MakeTaskFolder(MakeTask("新", 'C', "NEW", 'N', "2004"));
    MakeTaskFolder(MakeTask("中", 'C', "AAA", 'N', "2003"));
    dialogs.AnswerEveryMessageGoingOn();
    test::AllOrNoneSweep sweep;
    sweep.reset = [&] {
        WriteTasks({old});
        Context().CurrentTaskNumber = 0;
        Context().CurrentPeriod = 0;
    };
    sweep.run = [&] {
        dialogs.OnFormIfShown("TXZRW", [](TForm& form) {
            test::Click(form, "AllChiose");
            test::Click(form, "OK");
        });
        RunManager([&](TRWGL& form) {
            test::Click(form, "XZ");
            test::Click(form, "Exit");
        });
        return std::optional<bool>();
    };
    sweep.files = [&] { return std::map<std::string, std::string>{{"CONFIG.QVF", FileBytes("C:\\QV3\\CONFIG.QVF")}}; };
    test::RunAllOrNoneSweep(sweep);
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"NEW", "AAA", "OLD"}));
    EXPECT_EQ(StoredList().CurrentTaskNumber, 0);
}

TEST_F(TaskManagerFormTest, FindingNothingOrLeavingTheListChangesNothing) {
    MakeTasks({MakeTask("旧", 'C', "OLD", 'N', "2001")}, 1, 0);
    ASSERT_EQ(LoadCurrentTask(), 1);
    const std::string list = FileBytes("C:\\QV3\\CONFIG.QVF");
    dialogs.OnForm("TXZRW", [](TForm& form) {
        test::Click(form, "AllChiose");
        test::Click(form, "ToolbarButton971");
    });
    RunManager([&](TRWGL& form) {
        dialogs.Answer(mrNo);
        test::Click(form, "XZ");
        dialogs.Answer(mrYes);
        test::Click(form, "XZ");  // the list is left
        test::Click(form, "Exit");
    });
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TRWGL", "TXZRW"}));
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), list);
}

// Another program saves into a record of the list between the manager's show and a change: the
// change, or the refill after it, never drops or replaces that record unseen. A record whose
// folder no longer reads as there (its location changed) stays through the change's refill; the
// task changed, or a record damaged, refuses the change, the list as the other program left it.
TEST_F(TaskManagerFormTest, ASaveIntoTheListBetweenTheShowAndAChangeIsNeverDroppedUnseen) {
    struct Case {
        const char* what;
        const char* press;  // ADD, XG or Del
        const char* row;    // the task chosen
        int offset;         // in record 2 (XYZ), where the other program saves
        std::string bytes;
        bool refused;
    };
    const std::string location("\x01\0", 2);  // the location: under the install root
    const Case cases[] = {
        {"add, another task's location", "ADD", "ABC", 66, location, false},
        {"modify, another task's location", "XG", "ABC", 66, location, false},
        {"delete, another task's location", "Del", "ABC", 66, location, false},
        {"modify, the task's own record", "XG", "XYZ", 66, location, true},
        {"delete, the task's own record", "Del", "XYZ", 66, location, true},
        {"add, another task's record damaged", "ADD", "ABC", 32, "#", true},
    };
    const std::string kList = "C:\\QV3\\CONFIG.QVF";
    const std::string refusal = "(C:\\QV3\\CONFIG.QVF)显示后已被其它程序改变,没有存盘";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* id : {"ABC", "XYZ", "NEW1"}) fs::remove_all(machine.Root() / "C" / (std::string(id) + ".QF3"));
        MakeTasks({MakeTask("甲", 'C', "ABC", 'N', "2004"), MakeTask("乙", 'C', "XYZ", 'N', "2003")});
        dialogs.AnswerEveryMessageGoingOn();
        dialogs.OnFormIfShown("TZSXRW", [](TForm& form) {
            TypeNewTask(form, "新", "NEW1", "N:年度任务", 2005, "C:", false);
            if (form.isVisible()) test::Click(form, "Exit");
        });
        dialogs.OnFormIfShown("TXGRW", [](TForm& form) {
            test::SetText(form, "Rwmc", Gb("改"));
            test::Click(form, "OK");
        });
        std::string theirs;  // the list as the other program left it
        const std::size_t saidBefore = Said().size();
        RunManager([&](TRWGL& form) {
            ChooseEntry(form, 3);
            ChooseRow(form, "XzRw", 3, c.row);
            test::OtherProgram other([&] {
                const int fd = test::OpenAsWriter(Host(kList));
                if (fd >= 0) {
                    (void)!files::WriteAt(fd, c.bytes.data(), c.bytes.size(), kRecordHeaderSize + kTaskRecordLength + c.offset);
                    (void)files::CloseShared(fd);
                }
            });
            ASSERT_TRUE(other.WaitReady());
            other.Release();
            theirs = FileBytes(kList);
            ASSERT_NE(theirs.find(c.bytes), std::string::npos);
            test::Click(form, c.press);
            test::Click(form, "Exit");
        });
        const std::string after = FileBytes(kList);
        const std::vector<std::string> all = Said();
        const std::vector<std::string> said(all.begin() + static_cast<std::ptrdiff_t>(saidBefore), all.end());
        const bool saidRefused = std::find(said.begin(), said.end(), refusal) != said.end();
        EXPECT_EQ(saidRefused, c.refused) << ::testing::PrintToString(said);
        if (c.refused) {
            EXPECT_EQ(after, theirs) << "the list as the other program left it";
        } else {
            const std::string record = theirs.substr(kRecordHeaderSize + kTaskRecordLength, kTaskRecordLength);
            EXPECT_NE(after, theirs) << "the change went in";
            EXPECT_NE(after.find(record), std::string::npos) << "the record the other program saved into is gone";
        }
    }
}

}  // namespace
}  // namespace qv::orvenda

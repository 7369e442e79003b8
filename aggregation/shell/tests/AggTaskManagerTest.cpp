// The aggregation task manager 汇总任务管理 from Sumbrant's main window, as a person uses it:
// the list it opens on (sorted by year, the current task followed, every record kept), the set
// entries, adding under a set's rules, deleting, modifying (the folder renamed, moved or left),
// finding tasks again on the disks, and making a task current with its month or quarter.

#include <algorithm>
#include <filesystem>

#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include "aggregation/shell/TRWGL.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "platform/files/FileIo.h"

namespace qv::sumbrant {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using files::FaultInjector;
using files::FileOp;
using test::MakeSet;
using test::MakeTask;

class AggTaskManagerTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        WriteAggSets({MakeSet("年报集", "NB", 'N'), MakeSet("季报集", "JB", 'J')});
    }
    // Opens the manager through 系统设置 > 任务管理; `script` drives it and must close it.
    void RunManager(const std::function<void(TForm&)>& script) {
        dialogs.OnForm("TRWGL", script);
        window->CommandAction(6, 2)->trigger();
        ProcessEvents();
    }
    static std::vector<std::string> Ids(TForm& form) { return Column(form, "XzRw", 3); }
    static std::vector<std::string> StoredAggIds() {
        std::vector<std::string> ids;
        for (const TaskRecord& task : StoredAggList().Tasks) ids.push_back(task.FolderId);
        return ids;
    }
    bool AggFolderThere(const TaskRecord& task) const { return fs::is_directory(Host(AggFolder(task))); }
    // Fills the add dialog and presses 确定.
    static void TypeNewTask(TForm& form, const char* name, const char* id, const char* kind, int year) {
        test::SetText(form, "Rwmc", Gb(name));
        test::SetText(form, "Rwid", id);
        test::Choose(form, "Rwlb", Gb(kind));
        test::Find<QSpinBox>(form, "Rwnd").setValue(year);
        test::Choose(form, "Rwpf", "C:");
        test::Check(form, "ML0", true);
        test::Click(form, "OK");
    }
};

TEST_F(AggTaskManagerTest, OpeningSortsTheListByYearFollowsTheCurrentTaskAndKeepsEveryRecord) {
    const TaskRecord gone = MakeTask("无目录", 'C', "GONE", 'N', "2005");
    WriteAggTasks({MakeTask("年2003", 'C', "N2003", 'N', "2003", "NB"), MakeTask("季2004", 'C', "J2004", 'J', "2004"),
                   MakeTask("年2004", 'C', "N2004", 'N', "2004", "NB"), gone},
                  3, 0);
    fs::remove_all(Host(AggFolder(gone)));
    ASSERT_EQ(LoadAggregationTask(), 1);
    MakeWindow();
    std::vector<std::vector<std::string>> listed;
    std::string entry;
    RunManager([&](TForm& form) {
        entry = EntryText(form);
        listed.push_back(Ids(form));
        EXPECT_EQ(CurrentRow(form, "XzRw"), 1);
        ChooseEntry(form, 2);  // 没有入集的其他任务
        listed.push_back(Ids(form));
        ChooseEntry(form, 3);  // 所有任务
        listed.push_back(Ids(form));
        EXPECT_EQ(Column(form, "XzRw", 2).front(), "C:");
        test::Click(form, "Exit");
    });
    EXPECT_EQ(entry, "年报集" + std::string(15, ' ') + "NB");
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{
                          {"N2004", "N2003"}, {"GONE", "J2004"}, {"GONE", "J2004", "N2004", "N2003"}}));
    // Rewritten newest first; the current task is record 3 now; the task without its folder
    // stays until it is deleted.
    EXPECT_EQ(StoredAggIds(), (std::vector<std::string>{"GONE", "J2004", "N2004", "N2003"}));
    EXPECT_EQ(StoredAggList().CurrentTaskNumber, 3);
    EXPECT_EQ(Context().CurrentTask.FolderId, "N2004");
}

// Adding while a set is chosen: the task joins it unless the set's kind differs or it already
// holds a task of that year ("该任务增加到其他任务集"); the entries that are not sets take no
// task and say nothing. Refusals keep the dialog open and write nothing.
TEST_F(AggTaskManagerTest, ANewTaskJoinsTheChosenSetByItsRules) {
    WriteAggTasks({MakeTask("年2004", 'C', "N2004", 'N', "2004", "NB"), MakeTask("其他", 'C', "ABC", 'N', "2003")}, 0, 0);
    MakeWindow();
    struct Case {
        int entry;
        const char* id;
        const char* kind;
        int year;
        const char* said;  // nullptr: nothing
        const char* set;
    };
    const Case cases[] = {
        {0, "N2004B", "N:年度任务", 2004, "该任务增加到其他任务集", ""},  // the set has its 2004 task
        {0, "J2004", "J:季度任务", 2004, "该任务增加到其他任务集", ""},   // another kind
        {3, "N2004C", "N:年度任务", 2004, nullptr, ""},                  // 所有任务
        {0, "N2005", "N:年度任务", 2005, nullptr, "NB"},                  // a year the set lacks
        {1, "J2003", "J:季度任务", 2003, nullptr, "JB"},                  // an empty set of its kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        dialogs.OnForm("TZSXRW", [&](TForm& form) {
            EXPECT_FALSE(test::FindControl(form, "Csmc").isVisible()) << "no transfer mark";
            EXPECT_EQ(text::ToUtf8(FromQString(test::Find<QRadioButton>(form, "ML1").text())), "任务在子目录");
            TypeNewTask(form, "新", c.id, c.kind, c.year);
        });
        const std::size_t before = Said().size();
        if (c.said) dialogs.Answer(mrOk);
        RunManager([&](TForm& form) {
            ChooseEntry(form, c.entry);
            test::Click(form, "ADD");
            test::Click(form, "Exit");
        });
        const std::vector<std::string> all = Said();
        const std::vector<std::string> said(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(said, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
        const TaskList stored = StoredAggList();
        const auto added = std::find_if(stored.Tasks.begin(), stored.Tasks.end(),
                                        [&](const TaskRecord& task) { return task.FolderId == c.id; });
        ASSERT_NE(added, stored.Tasks.end());
        EXPECT_EQ(added->SetId, c.set);
        EXPECT_TRUE(fs::is_directory(Host(std::string("C:\\") + c.id + ".QH3\\SING")));
    }

    // Refused, the dialog open each time: an empty name, a bad identifier, a taken one in
    // another case.
    const std::string list = FileBytes("C:\\QV3\\CONFIG.QVH");
    dialogs.OnForm("TZSXRW", [&](TForm& form) {
        EXPECT_EQ(test::Find<QSpinBox>(form, "Rwnd").value(), 2004) << "the clock's year";
        for (const auto& [name, id] : std::vector<std::pair<const char*, const char*>>{
                 {"  ", "NEW"}, {"新", "A B-C"}, {"新", "abc"}}) {
            dialogs.Answer(mrOk);
            TypeNewTask(form, name, id, "N:年度任务", 2004);
            EXPECT_TRUE(form.isVisible());
        }
        test::Click(form, "Exit");
    });
    const std::size_t before = Said().size();
    RunManager([&](TForm& form) {
        test::Click(form, "ADD");
        test::Click(form, "Exit");
    });
    const std::vector<std::string> all = Said();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              (std::vector<std::string>{"任务名称为空", "任务标识符错", "任务已存在,不能增加"}));
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVH"), list);
}

TEST_F(AggTaskManagerTest, DeletingTheCurrentTaskLeavesNoneAndOneBeforeItKeepsIt) {
    const TaskRecord first = MakeTask("甲", 'C', "FIRST", 'N', "2005");
    const TaskRecord current = MakeTask("乙", 'C', "CUR", 'N', "2004");
    const TaskRecord last = MakeTask("丙", 'C', "LAST", 'N', "2003");
    WriteAggTasks({first, current, last}, 2, 0);
    ASSERT_EQ(LoadAggregationTask(), 1);
    MakeWindow();
    std::vector<int> currentNumbers;
    RunManager([&](TForm& form) {
        ChooseEntry(form, 3);
        ChooseRow(form, "XzRw", 3, "FIRST");
        dialogs.Answer(mrYes);
        test::Click(form, "Del");
        currentNumbers.push_back(StoredAggList().CurrentTaskNumber);
        EXPECT_EQ(Context().CurrentTask.FolderId, "CUR");
        ChooseRow(form, "XzRw", 3, "CUR");
        dialogs.Answer(mrYes);
        test::Click(form, "Del");
        currentNumbers.push_back(StoredAggList().CurrentTaskNumber);
        EXPECT_EQ(Ids(form), std::vector<std::string>{"LAST"});
        test::Click(form, "Exit");
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"确实要删除任务:(甲)吗?", "确实要删除任务:(乙)吗?"}));
    EXPECT_EQ(currentNumbers, (std::vector<int>{1, 0}));
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
    EXPECT_FALSE(AggFolderThere(first));
    EXPECT_FALSE(AggFolderThere(current));
    EXPECT_TRUE(fs::is_directory(HomeTrash() / "files" / "CUR.QH3" / "SING"));
    EXPECT_EQ(Utf8(window->Caption()), "汇总报表管理系统 [当前任务未选择]");
}

// A name change leaves the folder; an identifier change renames <old>.QH3; a drive copy that
// fails changes nothing; a bad identifier is refused before anything moves.
TEST_F(AggTaskManagerTest, ModifyingRenamesOrLeavesTheFolderAndAFailedCopyChangesNothing) {
    machine.Drive('D');
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'J', "2004");
    WriteAggTasks({task}, 1, 2);
    machine.WriteFile(AggFolder(task, kDataPath) + "HZBDATA.02A", "values");
    ASSERT_EQ(LoadAggregationTask(), 1);
    MakeWindow();
    int step = 0;
    dialogs.OnForm("TXGRW", [&](TForm& form) {
        EXPECT_FALSE(test::FindControl(form, "Csmc").isVisible());
        EXPECT_EQ(test::Text(form, "Rwpf"), "C:");
        switch (step++) {
            case 0:
                test::SetText(form, "Rwmc", Gb("甲改"));
                break;
            case 1:
                dialogs.Answer(mrOk);
                test::SetText(form, "Rwid", "A-B");
                test::Click(form, "OK");
                test::SetText(form, "Rwid", "NEWID");
                break;
            default:
                test::Choose(form, "Rwpf", "D:");
                dialogs.Answer(mrOk);
                FaultInjector::FailNth(FileOp::Write, 2);  // the second file of the copy
                break;
        }
        test::Click(form, "OK");
    });
    std::vector<std::vector<std::string>> folders;
    auto taskFolders = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.Drive('C'))) {
            if (entry.path().extension() == ".QH3") names.push_back(entry.path().filename().string());
        }
        for (const auto& entry : fs::directory_iterator(machine.Drive('D'))) names.push_back("D:" + entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    RunManager([&](TForm& form) {
        for (int i = 0; i < 3; ++i) {
            test::Click(form, "XG");
            FaultInjector::Clear();
            folders.push_back(taskFolders());
        }
        test::Click(form, "Exit");
    });
    EXPECT_EQ(folders, (std::vector<std::vector<std::string>>{{"ABC.QH3"}, {"NEWID.QH3"}, {"NEWID.QH3"}}));
    ASSERT_EQ(Said().size(), 2u);
    EXPECT_EQ(Said()[0], "任务标识符错");
    EXPECT_NE(Said()[1].find("不能复制到"), std::string::npos);
    TaskRecord after = task;
    after.Name = Gb("甲改");
    after.FolderId = "NEWID";
    EXPECT_EQ(StoredAggList().Tasks.at(0), after);
    EXPECT_EQ(FileBytes("C:\\NEWID.QH3\\DATA\\HZBDATA.02A"), "values");
    // The current task under its new name and folder; CONFIG.OLD follows the record.
    EXPECT_EQ(Context().CurrentTask, after);
    EXPECT_EQ(Context().DataFolder, "C:\\NEWID.QH3\\DATA\\");
    EXPECT_NE(FileBytes("C:\\NEWID.QH3\\CONFIG.OLD").find(Gb("甲改")), std::string::npos);
}

// 寻找 on C: and E: (no D:): twins kept by BT.HZB; the list rebuilt with no current task; a
// cancelled choice keeps the old list.
TEST_F(AggTaskManagerTest, FindingTasksOnCAndERebuildsTheListOrLeavesItWhenCancelled) {
    machine.Drive('E');
    WriteAggTasks({MakeTask("旧", 'C', "OLD", 'N', "2001")}, 1, 0);
    ASSERT_EQ(LoadAggregationTask(), 1);
    const TaskRecord onE = MakeTask("E任务", 'E', "ETASK", 'Y', "2004", "", kLocationInstallRoot);
    const TaskRecord twin = MakeTask("重二", 'E', "OLD", 'N', "2001");
    const TaskRecord bareTwin = MakeTask("重三", 'E', "OLD", 'N', "2001", "", kLocationInstallRoot);
    for (const TaskRecord& task : {onE, twin, bareTwin}) {
        CreateAggTaskFolders(task);
        ASSERT_TRUE(WriteTaskCopy(task, AggFolder(task)));
    }
    WriteTaskCopy(MakeTask("旧", 'C', "OLD", 'N', "2001"), AggFolder(MakeTask("旧", 'C', "OLD", 'N', "2001")));
    machine.WriteFile(AggFolder(twin, kParaPath) + "BT.HZB", "tables");
    const std::string list = FileBytes("C:\\QV3\\CONFIG.QVH");
    MakeWindow();

    std::vector<std::string> listed;
    std::vector<std::string> drives;
    std::vector<std::string> managed;
    bool keep = false;
    dialogs.OnForm("TXZRW", [&](TForm& form) {
        listed = Column(form, "Grid", 3);
        drives = Column(form, "Grid", 2);
        if (!keep) {
            test::Click(form, "ToolbarButton971");
            return;
        }
        auto& grid = test::Find<TMyStringGrid>(form, "Grid");
        grid.SetXzMark(0, 1);  // ETASK
        grid.SetXzMark(2, 1);  // the twin on E:
        test::Click(form, "OK");
    });
    for (const bool k : {false, true}) {
        keep = k;
        RunManager([&](TForm& form) {
            dialogs.Answer(mrYes);
            test::Click(form, "XZ");
            managed = Column(form, "XzRw", 2);
            test::Click(form, "Exit");
        });
        EXPECT_EQ(listed, (std::vector<std::string>{"ETASK", "OLD", "OLD"})) << "the bare twin under 汇总任务 is not offered";
        // The drive whole, under the install root too (ETASK lies in E:'s 汇总任务).
        EXPECT_EQ(drives, (std::vector<std::string>{"E:", "C:", "E:"}));
        if (!k) {
            EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVH"), list);
        }
    }
    EXPECT_EQ(StoredAggIds(), (std::vector<std::string>{"ETASK", "OLD"}));
    EXPECT_EQ(managed, (std::vector<std::string>{"E:", "E:"}));
    EXPECT_EQ(StoredAggList().Tasks.at(1).Drive, 'E');
    EXPECT_EQ(StoredAggList().CurrentTaskNumber, 0);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
}

TEST_F(AggTaskManagerTest, AMonthlyTaskMadeCurrentAsksForTheMonthAndAMissingFolderIsRefused) {
    const TaskRecord monthly = MakeTask("月", 'C', "MON", 'Y', "2004");
    const TaskRecord away = MakeTask("远", 'C', "AWAY", 'N', "2003");
    WriteAggTasks({monthly, away}, 0, 0);
    fs::remove_all(Host(AggFolder(away)));
    ShowWindow();
    std::vector<bool> open;
    RunManager([&](TForm& form) {
        ChooseEntry(form, 3);
        ChooseRow(form, "XzRw", 3, "AWAY");
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        open.push_back(form.isVisible());
        ChooseRow(form, "XzRw", 3, "MON");
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Return);
    });
    ProcessEvents();
    EXPECT_EQ(open, std::vector<bool>{true});
    EXPECT_EQ(Said(), std::vector<std::string>{"该任务不存在"});
    EXPECT_EQ(Context().CurrentTask.FolderId, "MON");
    EXPECT_EQ(Context().CurrentPeriod, 1) << "a period of 0 becomes 1";
    EXPECT_EQ(StoredAggList().CurrentPeriod, 1);
    QMenu& months = Menu(*window, "YF");
    EXPECT_TRUE(months.isVisible());
    EXPECT_EQ(months.pos(), QPoint(460, 160));
    months.hide();
}

}  // namespace
}  // namespace qv::sumbrant

// The aggregation program's task context: CONFIG.QVH and SET.QVH loaded into the context with
// the .QH3 folders, every caption, tasks that cannot be current, new task folders, and the
// damaged lists of the task library replayed as the aggregation program's lists.

#include "aggregation/core/context/AggregationTask.h"

#include <filesystem>
#include <random>
#include <set>

#include "core/tasks/TaskList.h"
#include "core/tasks/tests/TaskFixture.h"
#include "testing/DamagedFiles.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

using test::MakeSet;
using test::MakeTask;

// Adds to the task fixture a writer for the aggregation set list and one check for all the folders
// in the context.
class AggregationTaskTest : public test::TaskFixture {
protected:
    void WriteAggSets(const std::vector<TaskSetRecord>& sets) {
        test::WriteItems(test::kInstallRoot, "SET.QVH", kTaskSetRecordLength, sets);
    }
    // Checks PARA, DATA and SING against `root` + sub-folder (all empty when `root` is) and that
    // the per-unit folders are empty.
    static void ExpectFolders(const std::string& root) {
        const TaskContext& c = Context();
        // An empty root stands for no current task, where the folders must be empty too and not a
        // bare sub-folder name.
        const auto sub = [&](const char* name) { return root.empty() ? std::string() : root + name; };
        EXPECT_EQ(c.ParaFolder, sub("PARA\\"));
        EXPECT_EQ(c.DataFolder, sub("DATA\\"));
        EXPECT_EQ(c.SingFolder, sub("SING\\"));
        EXPECT_EQ(c.CodeFolder, "");
        EXPECT_EQ(c.JstjFolder, "");
        EXPECT_EQ(c.AnalFolder, "");
    }
};

TEST_F(AggregationTaskTest, EveryCaption) {
    // The two folders differ in their extension: P1 exists only as .QF3, so an aggregation task P1
    // finds no folder of its own.
    MakeTaskFolder('D', "A1.QH3");
    MakeTaskFolder('D', "P1.QF3");
    WriteAggSets({MakeSet("其他", "T", 'Y'), MakeSet("汇总集", "HZ", 'J')});
    // The per-unit program's lists never count here.
    WriteList("CONFIG.QVF", {MakeTask("P", 'D', "P1", 'Y', "2001", "PS")}, 1, 2);
    test::WriteTaskSets(test::kInstallRoot, {MakeSet("分户集", "PS", 'Y')});
    // `current` counts from 1 and 0 means that no task is chosen. Each case gives the list, the
    // expected return value and the whole caption.
    const struct {
        const char* what;
        std::vector<TaskRecord> tasks;  // empty: no CONFIG.QVH
        std::int32_t current;
        int loaded;
        const char* caption;
    } cases[] = {
        {"no list", {}, 0, 0, "汇总报表管理系统[没有任务,请设置]"},
        {"none current", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 0, 1, "汇总报表管理系统 [当前任务未选择]"},
        {"monthly in no set", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 1, 1,
         "汇总报表管理系统 [没有入集的其他任务::A(2003年3月)]"},
        {"quarterly in a set", {MakeTask("A", 'D', "A1", 'J', "2003", "HZ")}, 1, 1, "汇总报表管理系统 [汇总集::A(2003年3季度)]"},
        {"annual", {MakeTask("A", 'D', "A1", 'N', "2003", "T")}, 1, 1, "汇总报表管理系统 [其他::A(2003年)]"},
        {"set in another case", {MakeTask("A", 'D', "A1", 'J', "2003", "hz")}, 1, 1,
         "汇总报表管理系统 [没有入集的其他任务::A(2003年3季度)]"},
        {"set of the other program", {MakeTask("A", 'D', "A1", 'Y', "2003", "PS")}, 1, 1,
         "汇总报表管理系统 [没有入集的其他任务::A(2003年3月)]"},
        {"folder gone", {MakeTask("A", 'D', "GONE", 'Y', "2003")}, 1, 1, "汇总报表管理系统 [当前任务未选择]"},
        {"a per-unit task's folder", {MakeTask("P", 'D', "P1", 'Y', "2003")}, 1, 1, "汇总报表管理系统 [当前任务未选择]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed in every round, so a case without tasks really runs without a list and not with
        // the one from the round before.
        std::filesystem::remove(machine.Host("C:\\QV3\\CONFIG.QVH"));
        // The last argument is the period: 3 shows as month 3 or quarter 3 by the task's type, and
        // not at all for an annual task.
        if (!c.tasks.empty()) WriteList("CONFIG.QVH", c.tasks, c.current, 3);
        std::string shown;
        // Set anew in each round because it refers to that round's `shown`.
        Context().CaptionChanged = [&](const std::string& caption) { shown = caption; };
        EXPECT_EQ(LoadAggregationTask(), c.loaded);
        EXPECT_EQ(Context().MainCaption, Gb(c.caption));
        // The callback must have been given the same text that the context keeps.
        EXPECT_EQ(shown, Context().MainCaption);
        // Without a list the caption is a special one of the load, so it is not compared with the
        // title built from the context.
        if (c.loaded == 1) {
            EXPECT_EQ(BuildAggMainTitle(), Context().MainCaption);
        }
    }
    // None of the cases may raise a message, not even a current task whose folder is gone.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(AggregationTaskTest, CurrentTaskFillsTheContext) {
    MakeTaskFolder('D', "B2.QH3");
    const TaskRecord task = MakeTask("B", 'D', "B2", 'J', "2004", "HZ");
    WriteAggSets({MakeSet("汇总集", "HZ", 'J')});
    // The folder of the first task is never made here, which must not hinder the second one from
    // being current.
    WriteList("CONFIG.QVH", {MakeTask("A", 'D', "A1", 'Y', "2003"), task}, 2, 3);
    EXPECT_EQ(LoadAggregationTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 2);
    EXPECT_EQ(Context().CurrentPeriod, 3);
    // The record must arrive in the context unchanged in every field.
    EXPECT_EQ(Context().CurrentTask, task);
    EXPECT_EQ(Context().CurrentYearText, "2004");
    EXPECT_EQ(Context().CurrentTaskSet, MakeSet("汇总集", "HZ", 'J'));
    ExpectFolders("D:\\B2.QH3\\");

    // Under the install root's folder of aggregation tasks on another drive.
    machine.Drive('E');
    const std::string folder = "E:\\QV3\\" + Gb("汇总任务") + "\\E1.QH3\\";
    std::filesystem::create_directories(machine.Host(folder));
    // This annual task has no set code, so the set found for the task before must be cleared from
    // the context.
    WriteList("CONFIG.QVH", {MakeTask("E", 'E', "E1", 'N', "2005", "", kLocationInstallRoot)}, 1, 0);
    EXPECT_EQ(LoadAggregationTask(), 1);
    EXPECT_EQ(Context().CurrentTaskSet, TaskSetRecord{});
    ExpectFolders(folder);

    // Not current any more: the folders empty, the record cleared.
    std::filesystem::remove_all(machine.Host(folder));
    // Still 1, because the return value tells whether the list holds records and not whether a
    // task is current.
    EXPECT_EQ(LoadAggregationTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
    EXPECT_EQ(Context().CurrentPeriod, 0);
    EXPECT_EQ(Context().CurrentTask, TaskRecord{});
    // An empty root asks for empty folders, so no path to the removed task may stay behind.
    ExpectFolders("");
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(AggregationTaskTest, ADamagedCurrentRecordIsNotCurrentAndIsSaid) {
    MakeTaskFolder('D', "A1.QH3");
    // Both records start from sound values and have a single field spoiled, so each failure has
    // one cause.
    TaskRecord traversal = MakeTask("X", 'D', "A1", 'Y', "2003");
    traversal.FolderId = "..";
    TaskRecord badYear = MakeTask("X", 'D', "A1", 'Y', "20");
    for (const TaskRecord& bad : {traversal, badYear}) {
        // Cleared for each record, so the count of one message below belongs to this load alone.
        messages.Clear();
        WriteList("CONFIG.QVH", {bad}, 1, 4);
        EXPECT_EQ(LoadAggregationTask(), 1);
        EXPECT_EQ(Context().CurrentTaskNumber, 0);
        EXPECT_EQ(Context().MainCaption, Gb("汇总报表管理系统 [当前任务未选择]"));
        // An assertion rather than an expectation, because the next line indexes the first
        // message.
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("任务表CONFIG.QVH中有1个任务的盘符、目录名或年度有错,已略去"));
    }
}

TEST_F(AggregationTaskTest, AReadOnlyTaskFolderIsStillAFolder) {
    const auto host = MakeTaskFolder('D', "A1.QH3");
    // Read and search rights remain while the right to write is taken away.
    std::filesystem::permissions(host, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    WriteList("CONFIG.QVH", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 1, 3);
    EXPECT_EQ(LoadAggregationTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    // Given in lower case to show that the path is changed in place as well as judged.
    std::string path = "d:\\a1.qh3";
    EXPECT_EQ(GetAggPathKind(path, 1), 2);
    EXPECT_EQ(path, "D:\\A1.QH3");
    // The rights are given back before a file is written into the folder below.
    std::filesystem::permissions(host, std::filesystem::perms::owner_all);

    machine.WriteFile("D:\\A1.QH3\\X.TXT", "x");
    // A folder asked for with flag 0 counts as missing, and so does a path on a drive that was
    // never set up.
    const struct {
        std::string path;
        int folderFlag;
        int kind;
    } cases[] = {
        {"", 1, -1}, {"D:\\NONE", 1, 0}, {"D:\\A1.QH3\\X.TXT", 0, 3}, {"D:\\A1.QH3", 0, 0}, {"Q:\\A1.QH3", 1, 0},
    };
    for (const auto& c : cases) {
        // The call may change its argument, so it works on a copy and leaves the case for the
        // failure text.
        std::string p = c.path;
        EXPECT_EQ(GetAggPathKind(p, c.folderFlag), c.kind) << c.path;
    }
}

TEST_F(AggregationTaskTest, NewTaskFoldersWhereTheRecordPutsThem) {
    machine.Drive('D');
    machine.Drive('E');
    const std::string onE = "E:\\QV3\\" + Gb("汇总任务") + "\\E1.QH3\\";
    // The first record puts its folder at the root of the drive; the other two lie under the
    // install root's task folder, on drive C and on drive E.
    const struct {
        TaskRecord task;
        std::string folder;  // empty: nothing made
    } cases[] = {
        {MakeTask("D", 'D', "D1", 'Y', "2003"), "D:\\D1.QH3\\"},
        {MakeTask("C", 'C', "C1", 'Y', "2003", "", kLocationInstallRoot), "C:\\QV3\\" + Gb("汇总任务") + "\\C1.QH3\\"},
        {MakeTask("E", 'E', "E1", 'J', "2003", "", kLocationInstallRoot), onE},
    };
    for (const auto& c : cases) {
        CreateAggTaskFolders(c.task);
        // The empty name checks the task folder itself before its three sub-folders.
        for (const char* sub : {"", "PARA", "DATA", "SING"}) {
            EXPECT_TRUE(std::filesystem::is_directory(machine.Host(c.folder + sub))) << c.folder << sub;
        }
        // The CODE folder is no part of an aggregation task.
        EXPECT_FALSE(std::filesystem::exists(machine.Host(c.folder + "CODE")));
    }
    // Folders already there keep what they hold.
    machine.WriteFile("D:\\D1.QH3\\PARA\\BT.HZB", "keep");
    // A second call for a task that already exists must leave the files in its folders alone.
    CreateAggTaskFolders(MakeTask("D", 'D', "D1", 'Y', "2003"));
    EXPECT_EQ(machine.ReadFile("D:\\D1.QH3\\PARA\\BT.HZB"), "keep");

    // A record whose folder cannot be a path makes nothing.
    const auto before = std::distance(std::filesystem::recursive_directory_iterator(machine.Root()), {});
    TaskRecord odd = MakeTask("X", 'D', "X1", 'Y', "2003");
    odd.Location = 2;
    CreateAggTaskFolders(odd);
    // A folder name of two dots would lead out of the place where tasks belong.
    TaskRecord traversal = MakeTask("X", 'D', "..", 'Y', "2003");
    CreateAggTaskFolders(traversal);
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(machine.Root()), {}), before);
}

// The task library's damaged task lists and set lists as CONFIG.QVH and SET.QVH: the load
// reads what it can, a current task is a sound one, and nothing but the lists is written.
class AggregationTaskDamageTest : public AggregationTaskTest {
protected:
    void SetUp() override {
        AggregationTaskTest::SetUp();
        MakeTaskFolder('D', "A1.QH3");
        MakeTaskFolder('D', "B2.QH3");
        WriteAggSets({MakeSet("S", "SET1", 'Y'), MakeSet("T", "SET2", 'J')});
        // The bytes of both sound lists are kept, so a replay can damage one list and pair it with
        // an intact other one.
        sets_ = machine.ReadFile("C:\\QV3\\SET.QVH");
        WriteList("CONFIG.QVH",
                  {MakeTask("A", 'D', "A1", 'Y', "2003", "SET1"), MakeTask("B", 'D', "B2", 'J', "2004", "SET2")}, 2, 3);
        list_ = machine.ReadFile("C:\\QV3\\CONFIG.QVH");
    }

    // Writes both lists, loads them into a fresh context and checks what must hold whatever the
    // damage is; `what` names the case in every failure.
    void Replay(const std::string& list, const std::string& sets, const std::string& what) {
        machine.WriteFile("C:\\QV3\\CONFIG.QVH", list);
        machine.WriteFile("C:\\QV3\\SET.QVH", sets);
        // A fresh context keeps a task of the previous replay from passing as the result of this
        // one.
        Context() = TaskContext{};
        const int loaded = LoadAggregationTask();
        EXPECT_TRUE(loaded == 0 || loaded == 1) << what;
        EXPECT_TRUE(Context().MainCaption.starts_with(Gb("汇总报表管理系统"))) << what;
        // Damage may well leave no current task; only when there is one must its record be valid
        // and its folder end in the aggregation task's form.
        if (Context().CurrentTaskNumber != 0) {
            EXPECT_TRUE(IsValidTaskRecord(Context().CurrentTask)) << what;
            EXPECT_TRUE(Context().DataFolder.ends_with(".QH3\\DATA\\")) << what;
        }
        // Loading must leave the set list byte for byte as it was, damaged or not.
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\SET.QVH"), sets) << what;
        // Any other name in the install root means that the load wrote something it should not
        // have.
        const std::set<std::string> allowed = {"CONFIG.QVH", "SET.QVH", "CONFIG.OLH", "TEMP"};
        for (const auto& entry : std::filesystem::directory_iterator(machine.Drive('C') / "QV3")) {
            EXPECT_TRUE(allowed.count(entry.path().filename().string())) << what << ": " << entry.path();
        }
        // Removed so that the next replay starts without it.
        std::filesystem::remove(machine.Host("C:\\QV3\\CONFIG.OLH"));
    }

    std::string list_, sets_;
};

TEST_F(AggregationTaskDamageTest, DamagedListsOnDisk) {
    for (const test::DamagedFile& file : test::ReadDamagedFiles(QV_TASK_LIST_CORPUS)) {
        Replay(file.bytes, sets_, file.name);
        // Apart from the one file named here, a task list marked as refused must still hold its
        // own bytes after the load.
        if (file.name.starts_with("refused-") && file.name != "refused-old-layout-47.QVF") {
            EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVH"), file.bytes) << file.name;
        }
    }
    for (const test::DamagedFile& file : test::ReadDamagedFiles(QV_SET_LIST_CORPUS)) {
        Replay(list_, file.bytes, file.name);
        // With a sound task list, damage in the set list must not cause the task list to be
        // rewritten.
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVH"), list_) << file.name;
    }
}

TEST_F(AggregationTaskDamageTest, RandomDamage) {
    // The fixed seed makes each run produce the same damage, so a failing round can be repeated by
    // its number.
    std::mt19937 random(34);
    for (int round = 0; round < test::SampleSize({.deep = 3000, .everyday = 300, .sanitized = 100}); ++round) {
        // Every third round, from round 0 on, damages the set list; the other two thirds damage
        // the task list.
        const bool damageSets = round % 3 == 0;
        Replay(damageSets ? list_ : test::DamagedCopy(list_, 96, random),
               damageSets ? test::DamagedCopy(sets_, 96, random) : sets_, "round " + std::to_string(round));
        // Stops at the first failing round, so its message is not buried under later ones.
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace qv

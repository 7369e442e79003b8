// The fill that the task picker and the task manager share: the tidy of CONFIG.QVF, the rows of
// a set entry, the selected row, and choosing a task and a period.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/store/RecordFileFormat.h"
#include "core/taskfill/TaskListFill.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/tests/TaskFixture.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

using test::Encoded;
using test::kInstallRoot;
using test::MakeSet;
using test::MakeTask;

class TaskListFillTest : public test::TaskFixture {
protected:
    // A task whose folder exists in the root of its drive.
    TaskRecord Present(std::string_view name, char drive, std::string_view id, char kind, std::string_view year,
                       std::string_view setId = "") {
        MakeTaskFolder(drive, std::string(id) + ".QF3");
        return MakeTask(name, drive, id, kind, year, setId);
    }

    // Makes the task at `number` of `tasks` current in the context, as LoadCurrentTask leaves it.
    void MakeCurrent(const std::vector<TaskRecord>& tasks, std::int32_t number, std::int32_t period) {
        Context().CurrentTaskNumber = number;
        Context().CurrentTask = tasks[number - 1];
        Context().CurrentPeriod = period;
    }

    static std::vector<std::string> Ids(const TaskListFill& fill) {
        std::vector<std::string> ids;
        for (int p : fill.Rows) ids.push_back(fill.Tasks[p].FolderId);
        return ids;
    }
    static std::vector<std::string> Ids(const std::vector<TaskRecord>& tasks) {
        std::vector<std::string> ids;
        for (const TaskRecord& task : tasks) ids.push_back(task.FolderId);
        return ids;
    }
};

TEST_F(TaskListFillTest, TidyDropsOnlyTasksVanishedFromAFixedDiskAndSortsByYear) {
    machine.WriteDrivesIni("N=remote:" + (machine.Root() / "net").string() + "\n");
    std::filesystem::create_directories(machine.Root() / "net");
    machine.Drive('A');  // the floppy is in, without the task's folder
    const std::vector<TaskRecord> tasks = {
        Present("甲", 'C', "OLD", 'Y', "2002"),
        MakeTask("乙", 'C', "GONE", 'Y', "2005"),      // fixed disk, folder deleted: dropped
        MakeTask("丙", 'A', "FLOPPY", 'J', "2003"),    // removable disk: stays
        MakeTask("丁", 'E', "ABSENT", 'N', "2004"),    // fixed letter whose drive is absent: stays
        MakeTask("戊", 'N', "NET", 'Y', "2001"),       // network drive: stays
        Present("己", 'C', "CUR", 'Y', "2003"),
    };
    WriteList("CONFIG.QVF", tasks, 6, 7);
    MakeCurrent(tasks, 6, 7);

    const TaskListFill fill = FillTaskList(ReadTaskSetEntries(), 1, 1, 0, false);

    EXPECT_EQ(Ids(fill.Tasks), (std::vector<std::string>{"ABSENT", "FLOPPY", "CUR", "OLD", "NET"}));
    const Listed written = ReadList(kInstallRoot, "CONFIG.QVF");
    EXPECT_EQ(written.tasks, fill.Tasks);
    EXPECT_EQ(written.userInt1, 3);  // the current task followed its record
    EXPECT_EQ(written.userInt2, 7);
    EXPECT_EQ(Context().CurrentTaskNumber, 3);
    EXPECT_TRUE(messages.Shown().empty());
}

// Two records of one identifier on two drives (a hand-edited list), out of year order: the tidy
// puts the newer first, each record with its own bytes where no field lies.
TEST_F(TaskListFillTest, ATidyKeepsEachRecordsOwnBytesThroughItsSort) {
    const std::string path = std::string(kInstallRoot) + "CONFIG.QVF";
    WriteList("CONFIG.QVF", {Present("一", 'C', "A", 'N', "2003"), Present("二", 'D', "A", 'N', "2004")}, 0, 0);
    std::string list = machine.ReadFile(path);
    list.replace(kRecordHeaderSize + 68, 4, "OTHR");  // the first record's, of no field
    machine.WriteFile(path, list);
    const std::string first = list.substr(kRecordHeaderSize, kTaskRecordLength);
    const std::string second = list.substr(kRecordHeaderSize + kTaskRecordLength, kTaskRecordLength);

    (void)FillTaskList(ReadTaskSetEntries(), 1, 1, 0, false);

    const std::string after = machine.ReadFile(path);
    EXPECT_EQ(after.substr(kRecordHeaderSize, kTaskRecordLength), second);
    EXPECT_EQ(after.substr(kRecordHeaderSize + kTaskRecordLength, kTaskRecordLength), first);
}

TEST_F(TaskListFillTest, HoldsAnyNumberOfTasks) {
    std::vector<TaskRecord> tasks;
    for (int n = 0; n < 650; ++n) tasks.push_back(MakeTask("任务", 'E', "T" + std::to_string(n), 'N', "2004"));
    WriteList("CONFIG.QVF", tasks, 0, 0);
    const auto entries = ReadTaskSetEntries();

    const TaskListFill fill = FillTaskList(entries, static_cast<int>(entries.size()) - 1, 1, 0, false);

    EXPECT_EQ(fill.Tasks.size(), 650u);
    EXPECT_EQ(fill.Rows.size(), 650u);
    EXPECT_EQ(ReadList(kInstallRoot, "CONFIG.QVF").tasks.size(), 650u);
}

// A set list that did not open or read is said, naming it, and none of its sets is shown: the
// tasks are listed under the two entries of their own.
TEST_F(TaskListFillTest, ASetListThatDidNotReadIsSaidAndShowsNoSet) {
    WriteSets({MakeSet("月报集", "MA", 'Y'), MakeSet("季报集", "QB", 'J')});
    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        messages.Clear();
        files::FaultInjector::FailNth(op, op == files::FileOp::Read ? 2 : 1);
        const std::vector<TaskSetRecord> entries = ReadTaskSetEntries();
        files::FaultInjector::Clear();
        ASSERT_EQ(entries.size(), 2u) << static_cast<int>(op);
        EXPECT_EQ(entries[1].Name, Gb("所有任务"));
        ASSERT_EQ(messages.Shown().size(), 1u) << static_cast<int>(op);
        EXPECT_NE(messages.Shown()[0].TextUtf8().find("SET.QVF"), std::string::npos);
    }
}

TEST_F(TaskListFillTest, RowsOfEachEntryAndTheEntryOfTheCurrentTask) {
    WriteSets({MakeSet("月报集", "MA", 'Y'), MakeSet("季报集", "QB", 'J')});
    const std::vector<TaskRecord> tasks = {
        Present("一", 'C', "M1", 'Y', "2004", "MA"),
        Present("二", 'C', "Q1", 'J', "2004", "QB"),
        Present("三", 'C', "FREE", 'Y', "2004"),
        Present("四", 'C', "M2", 'Y', "2003", "ma"),  // set identifiers compared without case
    };
    WriteList("CONFIG.QVF", tasks, 0, 0);
    const auto entries = ReadTaskSetEntries();
    ASSERT_EQ(entries.size(), 4u);

    struct Case {
        int entry;
        std::vector<std::string> ids;
    };
    for (const Case& c : {Case{0, {"M1", "M2"}}, Case{1, {"Q1"}}, Case{2, {"FREE"}}, Case{3, {"M1", "Q1", "FREE", "M2"}}}) {
        const TaskListFill fill = FillTaskList(entries, c.entry, 1, 0, false);
        EXPECT_EQ(fill.SetEntry, c.entry);
        EXPECT_EQ(Ids(fill), c.ids) << c.entry;
    }

    // With select current the current task's set decides: exact identifiers, a task in no set
    // opens on the entry of the tasks in no set, no current task on the first entry.
    struct Current {
        std::int32_t number;
        int entry;
        int row;
    };
    for (const Current& c : {Current{2, 1, 1}, Current{3, 2, 1}, Current{4, 0, 0}, Current{0, 0, 0}}) {
        if (c.number != 0) {
            MakeCurrent(tasks, c.number, 1);
        } else {
            Context() = TaskContext{};
        }
        const TaskListFill fill = FillTaskList(entries, 3, 1, 0, true);
        EXPECT_EQ(fill.SetEntry, c.entry) << c.number;
        if (c.row != 0) {
            EXPECT_EQ(fill.SelectedRow, c.row) << c.number;
        }
    }
}

TEST_F(TaskListFillTest, SelectsTheCurrentTasksRowElseTheRememberedRowWithinTheRows) {
    const std::vector<TaskRecord> tasks = {
        Present("一", 'C', "A", 'N', "2004"), Present("二", 'C', "B", 'N', "2004"), Present("三", 'C', "C", 'N', "2004")};
    WriteList("CONFIG.QVF", tasks, 0, 0);
    const auto entries = ReadTaskSetEntries();
    const int all = static_cast<int>(entries.size()) - 1;

    for (const auto& [remembered, selected] : {std::pair{2, 2}, {0, 1}, {-4, 1}, {9, 3}}) {
        EXPECT_EQ(FillTaskList(entries, all, remembered, 0, false).SelectedRow, selected) << remembered;
    }
    MakeCurrent(tasks, 3, 0);
    EXPECT_EQ(FillTaskList(entries, all, 1, 0, false).SelectedRow, 3);
}

TEST_F(TaskListFillTest, CurrentTaskIsRereadOnlyWhenItsRowIsShown) {
    // The current task names a set that SET.QVF no longer has: the picker opens on the first
    // entry, where the task is not shown, and the context must keep the task's own record.
    WriteSets({MakeSet("月报集", "MA", 'Y')});
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "M1", 'Y', "2004", "MA"),
                                           Present("二", 'C', "LOST", 'Y', "2004", "ZZ")};
    WriteList("CONFIG.QVF", tasks, 2, 3);
    MakeCurrent(tasks, 2, 3);

    const TaskListFill fill = FillTaskList(ReadTaskSetEntries(), 0, 1, 0, true);
    EXPECT_EQ(fill.SetEntry, 0);
    EXPECT_EQ(Ids(fill), std::vector<std::string>{"M1"});
    EXPECT_EQ(Context().CurrentTask.FolderId, "LOST");

    // A second fill still renumbers the same task.
    FillTaskList(ReadTaskSetEntries(), 0, 1, 0, true);
    EXPECT_EQ(Context().CurrentTaskNumber, 2);
    EXPECT_EQ(ReadList(kInstallRoot, "CONFIG.QVF").userInt1, 2);
}

TEST_F(TaskListFillTest, SkipLeavesARecordOutOfTheList) {
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "A", 'N', "2004"), Present("二", 'C', "B", 'N', "2004"),
                                           Present("三", 'C', "C", 'N', "2004")};
    WriteList("CONFIG.QVF", tasks, 3, 0);
    MakeCurrent(tasks, 3, 0);
    const TaskListFill fill = FillTaskList(ReadTaskSetEntries(), 0, 1, 2, false);
    EXPECT_EQ(Ids(fill.Tasks), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(ReadList(kInstallRoot, "CONFIG.QVF").userInt1, 2);
}

TEST_F(TaskListFillTest, MissingOrEmptyListGivesNoRows) {
    const auto entries = ReadTaskSetEntries();
    ASSERT_EQ(entries.size(), 2u);  // no SET.QVF: the two entries made here
    EXPECT_EQ(SetEntryText(entries[0]), Gb("没有入集的其他任务") + std::string(2 + 1 + 4, ' '));
    EXPECT_EQ(SetEntryText(entries[1]), Gb("所有任务") + std::string(12 + 1 + 4, ' '));
    TaskListFill fill = FillTaskList(entries, 1, 1, 0, true);
    EXPECT_TRUE(fill.Rows.empty());
    EXPECT_EQ(fill.SelectedRow, 0);
    WriteList("CONFIG.QVF", {}, 0, 0);
    fill = FillTaskList(entries, 1, 1, 0, true);
    EXPECT_TRUE(fill.Tasks.empty());
    EXPECT_EQ(fill.SelectedRow, 0);
}

TEST_F(TaskListFillTest, ListThatCannotBeWrittenIsShownAsTheFileHoldsIt) {
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "OLD", 'N', "2002"), MakeTask("二", 'C', "GONE", 'N', "2003"),
                                           Present("三", 'C', "NEW", 'N', "2004")};
    WriteList("CONFIG.QVF", tasks, 1, 0);
    MakeCurrent(tasks, 1, 0);
    const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");

    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    const TaskListFill fill = FillTaskList(ReadTaskSetEntries(), 1, 1, 0, true);
    files::FaultInjector::Clear();

    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before);
    EXPECT_EQ(Ids(fill.Tasks), (std::vector<std::string>{"OLD", "GONE", "NEW"}));
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].TextUtf8().find("任务表CONFIG.QVF不能写入"), 0u);
}

TEST_F(TaskListFillTest, RowTexts) {
    EXPECT_EQ(TaskRowTexts(MakeTask("甲", 'D', "ABC", 'J', "2004")),
              (std::vector<std::string>{Gb("甲"), "D:", "ABC", "J", "2004"}));
    EXPECT_EQ(TaskRowTexts(MakeTask("乙", 'E', "X", 'Y', "2003", "", kLocationInstallRoot))[1], "E:");
}

TEST_F(TaskListFillTest, ChoosingATaskFitsThePeriodAndStoresIt) {
    struct Case {
        char kind;
        std::int32_t periodBefore;
        std::int32_t period;
    };
    for (const Case& c : {Case{'J', 7, 1}, Case{'J', 0, 1}, Case{'J', 3, 3}, Case{'Y', 0, 1}, Case{'Y', 11, 11},
                          Case{'Y', 13, 1}, Case{'N', 5, 0}}) {
        const std::vector<TaskRecord> tasks = {Present("一", 'C', "A", 'N', "2004"), Present("二", 'C', "B", c.kind, "2003")};
        WriteRecordFile("CONFIG.QVF", kTaskRecordLength, {Encoded(tasks[0]), Encoded(tasks[1])}, 1, c.periodBefore);
        {
            r_open list("CONFIG.QVF", kInstallRoot, kAccessUpdate);
            list.SetTitle("OLD TITLE");
        }
        MakeCurrent(tasks, 1, c.periodBefore);

        ASSERT_TRUE(ChooseTask(2)) << c.kind << c.periodBefore;
        EXPECT_EQ(Context().CurrentTaskNumber, 2);
        EXPECT_EQ(Context().CurrentTask, tasks[1]);
        EXPECT_EQ(Context().CurrentPeriod, c.period) << c.kind << c.periodBefore;
        const Listed written = ReadList(kInstallRoot, "CONFIG.QVF");
        EXPECT_EQ(written.userInt1, 2);
        EXPECT_EQ(written.userInt2, c.period);
        EXPECT_EQ(written.tasks, tasks);
        r_open list("CONFIG.QVF", kInstallRoot, kAccessRead);
        std::string title;
        ASSERT_EQ(list.GetTitle(title), 1);
        EXPECT_EQ(title, "");
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TaskListFillTest, ChoosingATaskWhoseFolderIsGoneChangesNothing) {
    machine.WriteDrivesIni("A=removable:" + (machine.Root() / "floppy").string() + "\n");
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "A", 'Y', "2004"), MakeTask("二", 'A', "OUT", 'J', "2003")};
    WriteList("CONFIG.QVF", tasks, 1, 5);
    MakeCurrent(tasks, 1, 5);
    const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");

    for (std::int32_t number : {2, 3, 0}) {
        messages.Clear();
        EXPECT_FALSE(ChooseTask(number));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("该任务不存在"));
        EXPECT_EQ(messages.Shown()[0].icon, ui::MessageIcon::Stop);
    }
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(Context().CurrentPeriod, 5);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before);
}

// A list whose open or record read fails is said, naming it, not called a task that is missing.
TEST_F(TaskListFillTest, ChoosingFromAListThatDoesNotReadSaysTheListAndChangesNothing) {
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "A", 'Y', "2004"), Present("二", 'C', "B", 'Y', "2004")};
    WriteList("CONFIG.QVF", tasks, 1, 5);
    MakeCurrent(tasks, 1, 5);
    const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        messages.Clear();
        files::FaultInjector::FailNth(op, 1, true);
        EXPECT_FALSE(ChooseTask(2));
        files::FaultInjector::Clear();
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{text::ToUtf8(DamagedTaskListText("CONFIG.QVF"))});
    }
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before);
}

// A task folder whose look-up failed is no vanished or missing task: the fill keeps the task and
// does not write the list back, choosing stores nothing, and each names the folder.
TEST_F(TaskListFillTest, AFolderLookUpThatFailedIsSaidNamingItAndNothingIsStored) {
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "A", 'Y', "2004"), Present("二", 'C', "B", 'J', "2003")};
    WriteList("CONFIG.QVF", tasks, 1, 5);
    const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    // Each run gives what it shows: the fill its tasks, the choice whether it took the task. Only
    // the run whose failed look-up fell on the folder is judged; others fail elsewhere first.
    struct Case {
        const char* what;
        std::function<std::vector<std::string>()> run;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"fill", [&] { return Ids(FillTaskList(ReadTaskSetEntries(), 2, 1, 0, false)); }, {"A", "B"}},
        {"choose", [&] { return std::vector<std::string>{ChooseTask(2) ? "chosen" : "not chosen"}; }, {"not chosen"}},
    };
    for (const Case& c : cases) {
        bool reached = false;
        for (int nth = 1; !reached; ++nth) {
            MakeCurrent(tasks, 1, 5);
            messages.Clear();
            files::FaultInjector::FailNth(files::FileOp::Info, nth);
            const std::vector<std::string> shown = c.run();
            const std::filesystem::path failed = files::FaultInjector::FailedFile();
            files::FaultInjector::Clear();
            ASSERT_FALSE(failed.empty()) << c.what << ": the folder was never looked up";
            if (failed.filename() != "B.QF3") continue;
            reached = true;
            EXPECT_EQ(shown, c.expected) << c.what;
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{text::ToUtf8(FileReadFaultText("C:\\B.QF3"))})
                << c.what;
            EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before) << c.what;
            EXPECT_EQ(Context().CurrentTaskNumber, 1) << c.what;
        }
    }
}

// A start whose read of the list failed leaves the context without a period: choosing a task
// then fits the period the list stores, and the month chosen before stays.
TEST_F(TaskListFillTest, ChoosingAfterAStartWhoseReadFailedKeepsTheStoredPeriod) {
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "A", 'Y', "2004"), Present("二", 'C', "B", 'Y', "2003")};
    WriteList("CONFIG.QVF", tasks, 1, 5);
    Context().CurrentTaskNumber = 0;
    Context().CurrentPeriod = 0;

    ASSERT_TRUE(ChooseTask(2));

    EXPECT_EQ(Context().CurrentPeriod, 5);
    const Listed written = ReadList(kInstallRoot, "CONFIG.QVF");
    EXPECT_EQ(written.userInt1, 2);
    EXPECT_EQ(written.userInt2, 5);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TaskListFillTest, StoringThePeriodTouchesOnlyThePeriod) {
    const std::vector<TaskRecord> tasks = {Present("一", 'C', "A", 'J', "2004")};
    WriteList("CONFIG.QVF", tasks, 1, 1);
    ASSERT_TRUE(StoreCurrentPeriod(3));
    const Listed written = ReadList(kInstallRoot, "CONFIG.QVF");
    EXPECT_EQ(written.userInt1, 1);
    EXPECT_EQ(written.userInt2, 3);
    EXPECT_EQ(written.tasks, tasks);

    std::filesystem::remove(machine.Host("C:\\QV3\\CONFIG.QVF"));
    EXPECT_FALSE(StoreCurrentPeriod(4));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].TextUtf8().find("任务表CONFIG.QVF不能写入"), 0u);
}

// The manager's refill after a change, given the records its show read: what another program
// saved into the list since is never tidied away. A task whose record changed stays, whether its
// folder reads as there or not; a record damaged since keeps the list from being written back.
TEST_F(TaskListFillTest, ARefillGivenTheShowTidiesAwayNothingAnotherProgramSavedSince) {
    const std::string kList = "C:\\QV3\\CONFIG.QVF";
    struct Case {
        const char* what;
        int offset;  // in record 2, where the other program saves
        std::string bytes;
    };
    const Case cases[] = {
        {"its location", 66, std::string("\x01\0", 2)},  // the folder then lies under the install root: not there
        {"its drive, damaged", 32, "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteList("CONFIG.QVF", {Present("一", 'C', "A", 'N', "2004"), Present("二", 'C', "B", 'N', "2003")}, 0, 0);
        const TaskListFill shown = FillTaskList(ReadTaskSetEntries(), 1, 1, 0, false);
        test::OtherProgram other([&] {
            const int fd = test::OpenAsWriter(machine.Host(kList));
            if (fd >= 0) {
                (void)!files::WriteAt(fd, c.bytes.data(), c.bytes.size(), kRecordHeaderSize + kTaskRecordLength + c.offset);
                (void)files::CloseShared(fd);
            }
        });
        ASSERT_TRUE(other.WaitReady());
        other.Release();
        const std::string theirs = machine.ReadFile(kList);
        ASSERT_NE(theirs.find(c.bytes, kRecordHeaderSize + kTaskRecordLength), std::string::npos);

        const TaskListFill refill = FillTaskList(ReadTaskSetEntries(), 1, 1, 0, false, kUnitTaskList, &shown.Shown);
        EXPECT_EQ(machine.ReadFile(kList), theirs);
        EXPECT_EQ(Ids(refill.Tasks), c.offset == 66 ? (std::vector<std::string>{"A", "B"}) : std::vector<std::string>{"A"});

        // Without the show, the tidy the picker makes: the record goes.
        (void)FillTaskList(ReadTaskSetEntries(), 1, 1, 0, false);
        EXPECT_EQ(Ids(ReadList(kInstallRoot, "CONFIG.QVF").tasks), std::vector<std::string>{"A"});
    }
}

}  // namespace
}  // namespace qv

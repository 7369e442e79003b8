// The task-set manager's working copy: the rules by which tasks join sets, changing and deleting
// sets, the identifier check of the set dialog, and saving both lists whole or not at all; the
// damaged set lists of tests/corpus/set-list.

#include "core/taskops/TaskSetBook.h"

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/taskops/tests/TaskManagerFixture.h"
#include "platform/files/FileIo.h"
#include "testing/CrashSweep.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

using files::FaultInjector;
using files::FileOp;
using test::MakeSet;
using test::MakeTask;

// Starts the tests from three sets and five tasks written to disk and loaded into one book, whose
// calls then take zero-based positions in those lists. Joining, leaving, changing and deleting
// alter the book in memory, and the two files change when Save puts them in place together. The
// tests therefore compare the book's view with the stored files and with the messages said. Faults
// are armed through a shared injector, so a test that arms one has to clear it before it reads the
// files back.
class TaskSetBookTest : public test::TaskMessagesTest {
protected:
    // The lists must be on disk before Load reads them. Task 4 is current with period 2, counted
    // from 1, so it is the quarterly J2003 at position 3 in the book. A failed Load is fatal here,
    // and the test body then does not run.
    void SetUp() override {
        TaskMessagesTest::SetUp();
        WriteSets({MakeSet("年报集", "NB", 'N'), MakeSet("同年集", "TN", 'N', 'X'), MakeSet("季报集", "JB", 'J')});
        MakeTasks({MakeTask("年2003", 'C', "N2003", 'N', "2003", "NB"), MakeTask("年2004", 'C', "N2004", 'N', "2004"),
                   MakeTask("又2003", 'C', "M2003", 'N', "2003"), MakeTask("季2003", 'C', "J2003", 'J', "2003"),
                   MakeTask("同2003", 'C', "T2003", 'N', "2003", "tn")},
                  4, 2);
        ASSERT_TRUE(book.Load());
    }

    TaskSetBook book;
};

// T2003 stores its set as "tn" while the set is "TN", so position 4 must appear under set 1 and
// not among the tasks outside.
TEST_F(TaskSetBookTest, MembersAreFoundWithoutRegardToCase) {
    EXPECT_EQ(book.Outside(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(book.Members(0), std::vector<int>{0});
    EXPECT_EQ(book.Members(1), std::vector<int>{4});
    EXPECT_TRUE(book.Members(2).empty());
}

TEST_F(TaskSetBookTest, ATaskJoinsASetOnlyByItsRules) {
    struct Case {
        int task;
        int set;
        const char* refusal;  // nullptr: joins
    } cases[] = {
        {3, 0, "类别不同,不能移入该集"},   // a quarterly task, a set of annual tasks
        {2, 0, "该年任务已存在,不能移入"},  // a 'K' set holding 2003 already
        {1, 0, nullptr},                   // the 'K' set takes 2004
        {1, 1, "不同年度任务,不能移入"},    // a set of one year (2003) refuses 2004
        {2, 1, nullptr},                   // and takes another 2003 task
        {3, 2, nullptr},
    };
    // The cases share one book, so their order matters: task 1 joins set 0 in the third case, and
    // its refusal by set 1 in the fourth must leave it in "NB".
    for (const Case& c : cases) {
        messages.Clear();
        const std::string before = book.Tasks()[c.task].SetId;
        EXPECT_EQ(book.Join(c.task, c.set), c.refusal == nullptr) << c.task << " " << c.set;
        if (c.refusal != nullptr) {
            EXPECT_EQ(Said(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(book.Tasks()[c.task].SetId, before);
        } else {
            EXPECT_TRUE(Said().empty());
            // Joining stores the set's own identifier in the task; that text is the link between
            // the two lists.
            EXPECT_EQ(book.Tasks()[c.task].SetId, book.Sets()[c.set].SetId);
        }
    }
    EXPECT_TRUE(book.Changed());
    book.Leave(2);
    EXPECT_TRUE(book.Tasks()[2].SetId.empty());
}

// Tasks refer to a set by identifier, so a new identifier has to be written into its members too:
// N2003 goes from "NB" to "GM". A change of kind from 'N' to 'Y' empties the set instead, since
// its annual task no longer fits.
TEST_F(TaskSetBookTest, ChangingASetKeepsItsTasksUnlessItsKindChanged) {
    TaskSetRecord renamed = book.Sets()[0];
    renamed.Name = Gb("改名集");
    renamed.SetId = "GM";
    book.ModifySet(0, renamed);
    EXPECT_EQ(book.Tasks()[0].SetId, "GM");
    EXPECT_EQ(book.Members(0), std::vector<int>{0});

    TaskSetRecord otherKind = renamed;
    otherKind.PeriodKind = 'Y';
    book.ModifySet(0, otherKind);
    EXPECT_TRUE(book.Members(0).empty());
    EXPECT_TRUE(book.Tasks()[0].SetId.empty());

    book.DeleteSet(1);
    EXPECT_TRUE(book.Tasks()[4].SetId.empty());
    ASSERT_EQ(book.Sets().size(), 2u);
    // Later sets move down after a deletion: "JB" was at position 2 and is now at 1, so a position
    // held from before is stale.
    EXPECT_EQ(book.Sets()[1].SetId, "JB");
    EXPECT_EQ(book.Outside().size(), 5u);
}

// The second value is the identifier the set had before editing, empty for a new set. "NB" over
// "NB" passes because a set does not clash with itself, while "JB" over "NB" clashes with another
// set.
TEST_F(TaskSetBookTest, TheSetDialogsIdentifierCheck) {
    struct Case {
        std::string id;
        std::string before;
        const char* refusal;
    } cases[] = {
        {"", "", "集标识符错"},     {"AB1", "", "集标识符错"}, {"ABCDE", "", "集标识符错"},
        {"JB", "", "集标识符已存在"}, {"JB", "NB", "集标识符已存在"}, {"NB", "NB", nullptr},
        {"NEW", "", nullptr},
    };
    for (const Case& c : cases) {
        messages.Clear();
        EXPECT_EQ(CheckSetId(c.id, c.before, book.Sets()), c.refusal == nullptr) << c.id;
        EXPECT_EQ(Said(), c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{}) << c.id;
    }
}

TEST_F(TaskSetBookTest, SavingKeepsTheRecordOrderTheCurrentTaskAndPeriod) {
    ASSERT_TRUE(book.Join(1, 0));
    book.AddSet(MakeSet("新集", "XJ", 'Y'));
    ASSERT_TRUE(book.Save());
    EXPECT_FALSE(book.Changed());

    const TaskList list = StoredList();
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"N2003", "N2004", "M2003", "J2003", "T2003"}));
    EXPECT_EQ(list.Tasks[1].SetId, "NB");
    EXPECT_EQ(list.CurrentTaskNumber, 4);
    EXPECT_EQ(list.CurrentPeriod, 2);
    const auto sets = ReadTaskSets();
    ASSERT_TRUE(sets.has_value());
    ASSERT_EQ(sets->size(), 4u);
    EXPECT_EQ((*sets)[3], MakeSet("新集", "XJ", 'Y'));
    // The current task was reloaded.
    EXPECT_EQ(Context().CurrentTaskNumber, 4);
    // Number 4 still means J2003 because saving kept the record order; a reordered list would make
    // the stored number point at another task.
    EXPECT_EQ(Context().CurrentTask.FolderId, "J2003");
}

TEST_F(TaskSetBookTest, ASaveThatFailsAnywhereKeepsBothOldLists) {
    const std::string sets = FileBytes("C:\\QV3\\SET.QVF");
    const std::string tasks = FileBytes("C:\\QV3\\CONFIG.QVF");
    // Deleting set 0 also takes N2003 out of it, so both files have something to write.
    book.DeleteSet(0);
    struct Fault {
        FileOp op;
        int nth;
    };
    // The renames and second names of the one commit, then each write in turn (the commit's
    // record among them) until a save gets past the last.
    std::vector<Fault> faults = {{FileOp::Rename, 1}, {FileOp::Rename, 2}, {FileOp::Link, 1}, {FileOp::Link, 2}};
    for (int n = 1; n <= 64; ++n) faults.push_back({FileOp::Write, n});
    int failed = 0;
    for (const Fault& fault : faults) {
        messages.Clear();
        FaultInjector::Clear();
        FaultInjector::FailNth(fault.op, fault.nth);
        // A write number beyond the last write of a save never fires, so that save succeeds and
        // ends the loop.
        if (book.Save()) break;
        ++failed;
        EXPECT_EQ(Said().size(), 1u);
        EXPECT_NE(Said()[0].find("不能写入"), std::string::npos);
        EXPECT_EQ(FileBytes("C:\\QV3\\SET.QVF"), sets);
        EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), tasks);
        // The book stays changed after a failure, so the next round can save the same edits again.
        EXPECT_TRUE(book.Changed());
    }
    // A save that succeeded under one of the first four faults would have ended the loop with a
    // lower count, so 4 shows that both renames and both links were reached.
    EXPECT_GE(failed, 4);
    FaultInjector::Clear();
    EXPECT_EQ(ReadTaskSets()->size(), 2u);
}

TEST_F(TaskSetBookTest, ASaveCutAnywhereLeavesBothListsOldOrBothNew) {
    // Each list changes: a set goes (its task leaves it in CONFIG.QVF) and a task joins one.
    book.DeleteSet(0);
    ASSERT_TRUE(book.Join(2, 0));
    // The edits are still in memory, so these bytes are the old lists that the reset puts back.
    const std::string sets = FileBytes("C:\\QV3\\SET.QVF");
    const std::string tasks = FileBytes("C:\\QV3\\CONFIG.QVF");
    test::CrashSweep sweep;
    sweep.reset = [&] {
        machine.WriteFile("C:\\QV3\\SET.QVF", sets);
        machine.WriteFile("C:\\QV3\\CONFIG.QVF", tasks);
    };
    sweep.run = [&] { (void)book.Save(); };
    sweep.files = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(Host("C:\\QV3\\"))) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file()) files[name] = FileBytes("C:\\QV3\\" + name);
        }
        return files;
    };
    sweep.folders = {"C:\\QV3\\"};
    EXPECT_GT(test::RunCrashSweep(sweep), 0);
}

TEST_F(TaskSetBookTest, ASetListThatCannotBeReadIsNotReplaced) {
    {
        // The inner block ends the life of this file object before Load opens the same file.
        r_open odd("SET.QVF", kModeCreate, kRecordVersion, kTypePlain, 20, "C:\\QV3\\");
        std::string record(20, 'x');
        ASSERT_EQ(odd.WriteRecord(1, record.data()), 20);
    }
    TaskSetBook other;
    EXPECT_FALSE(other.Load());
    EXPECT_EQ(Said().size(), 1u);
}

// refused-: no sets, "不能读出" said, and the book refuses to load, so that a save never
// replaces sets it could not see. reads-N-: N sets, each text cut inside its field.
TEST_F(TaskSetBookTest, DamagedSetListsOnDisk) {
    const std::string tasks = FileBytes("C:\\QV3\\CONFIG.QVF");
    for (const test::DamagedFile& file : test::DamagedFiles("set-list")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\QV3\\SET.QVF", file.bytes);
        messages.Clear();
        const auto sets = ReadTaskSets();
        TaskSetBook other;
        const bool loaded = other.Load();
        if (file.name.starts_with("refused-")) {
            EXPECT_FALSE(sets.has_value());
            EXPECT_FALSE(loaded);
            // The message comes twice because ReadTaskSets and Load each read the file and report
            // it.
            EXPECT_EQ(Said(), (std::vector<std::string>{"任务集文件SET.QVF不能读出", "任务集文件SET.QVF不能读出"}));
        } else {
            ASSERT_TRUE(sets.has_value());
            ASSERT_TRUE(file.name.starts_with("reads-"));
            // The number follows the six characters of "reads-", and conversion stops at the next
            // dash: "reads-2-x" gives 2.
            EXPECT_EQ(sets->size(), std::stoul(file.name.substr(6)));
            for (const TaskSetRecord& set : *sets) {
                EXPECT_LE(set.Name.size(), 20u);
                EXPECT_LE(set.SetId.size(), 8u);
            }
            EXPECT_TRUE(loaded);
            EXPECT_EQ(other.Sets(), *sets);
            EXPECT_TRUE(Said().empty());
        }
        EXPECT_EQ(FileBytes("C:\\QV3\\SET.QVF"), file.bytes) << "reading never changes the file";
        EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), tasks);
    }
}

}  // namespace
}  // namespace qv

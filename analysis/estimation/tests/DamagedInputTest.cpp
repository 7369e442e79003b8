// Files from outside read by a run: damaged task lists of tables (kept in tests/corpus/csbrwb
// and made by a seeded loop), compiled formula and criteria files of random pieces (unclosed
// references, huge field numbers, bad ranges after "//", very long lines), and sources whose
// code-field count exceeds their fields. Nothing crashes or reads outside; a task list that is
// taken names only tasks of CONFIG.QVF.

#include <gtest/gtest.h>

#include <random>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/DatabaseLayout.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "testing/DamagedFiles.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

// Feeds EstimationRun damaged or random input and checks what must hold however the input turns
// out, not one exact result. SetUp makes the three tasks and accepts notices ahead, so a message
// does not end a round. From there the input takes three ways: task list bytes through LoadList,
// random formula lines through CollectTaskPeriods, LoadFormulaLines and RewriteFormulasForMerge,
// and a source with an impossible code-field count through BuildMergedDatabases. A refusal is a
// good outcome as long as the run says why.
class DamagedInputTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        tasks = test::MakeEstimationTasks(3);
        messages.AcceptNotices();
    }
    // Loads the task list from `bytes` as CSBRWB.001 for a table of `scope`.
    void LoadList(const std::string& bytes, int scope) {
        machine.WriteFile(Context().AnalFolder + "CSBRWB.001", bytes);
        EstimationRun run;
        run.Begin();
        run.Table = 1;
        // Both outcomes pass: a refused list must leave an error code, and a list that is taken is
        // checked task by task against the three that SetUp made.
        if (!run.LoadTaskList(test::EstimationTable('X', 2, 2, scope))) {
            EXPECT_NE(run.Error, 0);
            return;
        }
        for (const ParticipatingTask& task : run.Tasks) {
            EXPECT_TRUE(task.Task == tasks.Current || task.Task == tasks.LastYear || task.Task == tasks.OtherSet)
                << task.Task.FolderId;
        }
    }

    test::EstimationTasks tasks;
    test::MessageScript messages;
};

TEST_F(DamagedInputTest, TaskListsOfTheCorpusAndDamagedCopies) {
    for (const test::DamagedFile& file : test::DamagedFiles("csbrwb")) {
        SCOPED_TRACE(file.name);
        for (int scope : {1100, 20000, 10000}) LoadList(file.bytes, scope);
    }
    test::WriteTaskListOfTable(1, {tasks.LastYear, tasks.Current}, 20000);
    // The helper's own list is read back as bytes, so the random damage starts from a form the
    // loader knows and gets further into it than noise would.
    const std::string valid = machine.ReadFile(Context().AnalFolder + "CSBRWB.001");
    // With a fixed seed the generator gives the same sequence each time, so a failing round can be
    // met again.
    std::mt19937 random(40);
    const int rounds = test::SampleSize({2000, 300, 60});
    // Each round damages the whole list afresh; damage does not pile up from round to round.
    for (int i = 0; i < rounds; ++i) LoadList(test::DamagedCopy(valid, 96, random), 20000);
}

// Joins 0 to 12 pieces, so an empty line is possible. Broken pieces can also meet to form a
// reference: "[#", "00" and "]" give "[#00]".
std::string RandomLine(std::mt19937& random) {
    static const char* const kPieces[] = {"[#",   "]",   "[#005]", "[#005.2003]", "[#005.00]", "[#005.MM]",
                                          "[#99999999]", "[#2147483647.2003.01]", "//", "//S1.2004.3:",
                                          "//S1.2003:", "//S1.2004.5~2:", "//S9.9999.99:", "//.:", "~", ".", ":",
                                          ";", "|", "[AA(1,1)]", "[1]", "+", "-13", "S1", "2004", "MM", "00",
                                          "[#001.-99]", "\xB0"};
    // Both ends of the distribution are included, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    std::string line;
    for (int n = length(random); n > 0; --n) line += kPieces[pick(random)];
    return line;
}

TEST_F(DamagedInputTest, FormulaAndCriteriaFilesOfRandomPieces) {
    std::mt19937 random(41);
    const int rounds = test::SampleSize({2000, 40, 10});
    for (int i = 0; i < rounds; ++i) {
        std::vector<std::string> extraction, criteria;
        // Gives 0 to 5 extraction lines and, below, 0 to 3 criteria lines, so files without lines
        // come up too.
        for (int n = random() % 6; n > 0; --n) extraction.push_back(RandomLine(random));
        for (int n = random() % 4; n > 0; --n) criteria.push_back(RandomLine(random));
        // In rounds 0, 10, 20 and so on, one line of 100,004 characters opens brackets and closes
        // none.
        if (i % 10 == 0) extraction.push_back(std::string(100000, '[') + "#005");
        test::WriteAnalLines("CSBGETJG.001", extraction);
        test::WriteAnalLines("CSBSTTJG.001", criteria);
        for (int scope : {0, 1100, 20100}) {
            EstimationRun run;
            run.Begin();
            run.Table = 1;
            run.Scope = scope;
            run.SameEnterprise = scope == 20100;
            run.Simultaneous = scope == 1100;
            run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
            for (ParticipatingTask& task : run.Tasks) {
                // The range is worked out once, before the body overwrites task.Period.
                for (int period : run.CollectTaskPeriods(task)) {
                    task.Period = period;
                    // Both flags are off while lines are loaded and set again from the scope
                    // before the rewrite, so loading and rewriting each run in their own mode.
                    run.SameEnterprise = false;
                    run.Simultaneous = false;
                    run.LoadFormulaLines(kExtractionLines, task);
                    run.LoadFormulaLines(kCriteriaLines, task);
                }
            }
            run.SameEnterprise = scope == 20100;
            run.Simultaneous = scope == 1100;
            std::string condition = RandomLine(random);
            run.RewriteFormulasForMerge(condition, test::EstimationTable('H', 2, 2, scope));
            EXPECT_LE(run.Merged.size(), static_cast<std::size_t>(kMaxMergedFields));
            // The work files go before the next scope, which would otherwise start beside those of
            // this one.
            run.DeleteWorkFiles();
        }
    }
}

// A source that is there but damaged (a code-field count it cannot have) is no source without
// enterprises: passed over, it would keep enterprises it would have dropped. The run fails
// naming it, and no merged database is made; only a missing source is not expected.
TEST_F(DamagedInputTest, ADamagedSourceIsNamedAndNothingIsMerged) {
    test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A", "B"});
    test::WritePeriodDatabase(tasks.LastYear, 3, "QY", {"A"});
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.3:", "[AA(1,1)]|[#005]|:", "//S1.2004.3:", "[AA(1,2)]|[#005]|:"});
    const auto build = [&](EstimationRun& run) {
        run.Begin();
        run.Table = 1;
        run.Scope = 20100;
        run.SameEnterprise = true;
        run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
        // The last number is the source field. 99999999 lies far beyond last year's fields, yet
        // the clean pass below must still merge, so the code-field count alone makes the run fail.
        run.Merged = {{2003, 3, 1, 99999999}, {2004, 3, 2, 5}};
        test::RecordingProgress progress;
        return run.BuildMergedDatabases({"QY.043"}, progress);
    };
    // Changes the count inside last year's task, where Context() gives that year's folder. An
    // ASSERT in the lambda leaves only the lambda, not the test.
    const auto setCodeFields = [&](std::int32_t n) {
        test::InTask(tasks.LastYear, 3, [n] {
            r_open db("QY.033", Context().DataFolder, kAccessUpdateShared);
            ASSERT_TRUE(db.IsOpen());
            ASSERT_GE(db.SetUserInt(kDatabaseCodeFieldsUserInt, n), 0);
        });
    };
    std::string lastYear;
    test::InTask(tasks.LastYear, 3, [&] { lastYear = Context().DataFolder + "QY.033"; });
    // 5000 is more code fields than the source has fields, and 0 leaves no main code to join by.
    for (const std::int32_t codeFields : {5000, 0}) {
        SCOPED_TRACE(codeFields);
        // Puts a good count back first: the clean merge then shows that the later failure comes
        // from the count and not from the set-up.
        setCodeFields(1);
        EstimationRun clean;
        ASSERT_TRUE(build(clean));
        {
            r_open merged(clean.MergedDatabaseName("QY.043"), Context().DataFolder, kAccessRead);
            ASSERT_EQ(merged.RecordCount(), 1) << "B is not in last year's database";
        }

        setCodeFields(codeFields);
        EstimationRun damaged;
        EXPECT_FALSE(build(damaged));
        EXPECT_EQ(damaged.Damaged, lastYear);
        // Damaged names a source that was read but cannot be right, Unread one that could not be
        // read; only the first may be filled here.
        EXPECT_TRUE(damaged.Unread.empty());
        EXPECT_FALSE(FileExistsIn(damaged.MergedDatabaseName("QY.043"), Context().DataFolder));
    }
}

}  // namespace
}  // namespace qv

// Which compiled extraction lines and criteria serve which task and period: the examples of
// task headers, references with years and periods, and criteria pieces as tables of cases.

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationRun.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// Each test writes compiled analysis lines into files under the machine root, then asks an
// EstimationRun directly which periods, extraction lines or criteria they give a task. Make comes
// first, since it fills the run's table, scope and task list, and the table-driven tests call it
// again for every case on the same run. Task and Loaded then pick a participating task by index
// and move it to the period under test. Results are read back from the run's own Formulas,
// Criteria and Error, so a check has to follow its load before another load replaces them.
class FormulaSelectionTest : public test::MachineRootTest {
protected:
    // T (S1, 2004) current in `period`; P (S1, 2003) and Q (S2, 2004) take part too.
    void Make(int period, int scope, char kind = 'Y') {
        tasks = test::MakeEstimationTasks(period, kind);
        run.Begin();
        run.Table = 1;
        run.Scope = scope;
        // The order fixes the indexes used by all the case tables: 0 is T, 1 is P and 2 is Q. The
        // three start in the same period; only Task changes one of them afterwards.
        run.Tasks = {{tasks.Current, period}, {tasks.LastYear, period}, {tasks.OtherSet, period}};
    }
    ParticipatingTask& Task(int i, int period) {
        run.Tasks[static_cast<std::size_t>(i)].Period = period;
        return run.Tasks[static_cast<std::size_t>(i)];
    }
    // The extraction lines loaded for task i in `period`.
    std::vector<std::string> Loaded(int i, int period) {
        // Cleared so that a test reading run.Error after this call sees the outcome of this load
        // and not of an earlier one.
        run.Error = 0;
        // A count of zero becomes an empty list, so callers don't depend on what Formulas holds
        // after a load that found nothing.
        if (run.LoadFormulaLines(kExtractionLines, Task(i, period)) == 0) return {};
        return run.Formulas;
    }

    test::EstimationTasks tasks;
    EstimationRun run;
};

// A compiled extraction line that reads no enterprise value.
const std::string kNoRefs = "[AA(1,1)]|[1]|:";

TEST_F(FormulaSelectionTest, SingleTaskTablesSkipHeadersAndLinesOfOtherPeriods) {
    Make(3, 0);
    const std::string previous = "[AA(1,1)]|[#005.00]|:";
    const std::string own = "[AA(1,2)]|[#005]|:";
    // Scope 0 is the single task table. The S2 header neither claims nor blocks the lines below
    // it: in period 3 the line reading #005.00 drops out, while the one without a period and the
    // one without references stay.
    test::WriteAnalLines("CSBGETJG.001", {"//S2.2004.3:", previous, kNoRefs, own});
    EXPECT_EQ(run.CollectTaskPeriods(Task(0, 3)), std::vector<int>{3});
    EXPECT_EQ(Loaded(0, 3), (std::vector<std::string>{kNoRefs, own})) << "the header of another set is passed over";
}

// The task is set to period 3 throughout, yet 3 is expected only where a header's range includes
// it. A header governs the lines up to the next header: in the fourth case P gets 1 and 2 from its
// own header, and the 3 under S1.2004 is not added.
TEST_F(FormulaSelectionTest, PeriodsOfATaskComeFromItsReferencesAndHeaders) {
    struct Case {
        const char* what;
        int scope;
        std::vector<std::string> lines;
        int task;
        std::vector<int> periods;
    } const cases[] = {
        {"two periods named by one line", 1000, {"[AA(1,1)]|[#005.01]|[#005.02]|+|:"}, 0, {1, 2}},
        {"a header's range", 1000, {"//S1.2004.1~3:", "[AA(1,1)]|[#005]|:"}, 0, {1, 2, 3}},
        {"in order of first appearance, without repeats", 1000,
         {"[AA(1,1)]|[#005.02]|:", "[AA(1,2)]|[#005.01]|[#005.02]|+|:"}, 0, {2, 1}},
        {"another year's header names the periods of that task", 20000,
         {"//S1.2003.1~2:", "[AA(1,1)]|[#005]|:", "//S1.2004.3:", "[AA(1,2)]|[#005]|:"}, 1, {1, 2}},
        {"lines under another set's header serve none of this set", 10000,
         {"//S2.2004.3:", "[AA(1,1)]|[#005.01]|:"}, 0, {}},
        {"a header naming no participating task serves nobody", 20000,
         {"//S1.2001.3:", "[AA(1,1)]|[#005.2004.01]|:"}, 0, {}},
        {"a year given in a reference is that task's", 20000, {"[AA(1,1)]|[#005.2003.02]|:"}, 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3, c.scope);
        test::WriteAnalLines("CSBGETJG.001", c.lines);
        EXPECT_EQ(run.CollectTaskPeriods(Task(c.task, 3)), c.periods);
    }
}

TEST_F(FormulaSelectionTest, AnAnnualTaskIsProcessedOnceWithPeriodZero) {
    Make(0, 20000, 'N');
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003:", "[AA(1,1)]|[#005]|:"});
    // Period 0 is expected even for T and Q, which have no lines in this file. That they have
    // nothing to extract shows up only when the lines are loaded.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.CollectTaskPeriods(Task(i, 0)), std::vector<int>{0});
    EXPECT_EQ(Loaded(1, 0), std::vector<std::string>{"[AA(1,1)]|[#005]|:"});
    EXPECT_TRUE(Loaded(0, 0).empty());
    EXPECT_EQ(run.Error, kMsgNoExtractionFormula);
}

// A line naming periods 1 and 2 is loaded whole in both passes and left out of pass 3, whereas a
// line without references serves pass 3 too. Under a header that matches no participating task,
// even the line without references is withheld.
TEST_F(FormulaSelectionTest, ExtractionLinesServeThePassesTheyName) {
    const std::string both = "[AA(1,1)]|[#005.01]|[#005.02]|+|:";
    const std::string plain = "[AA(1,2)]|[#005]|:";
    const std::string ofLastYear = "[AA(2,1)]|[#005]|:";
    struct Case {
        const char* what;
        int scope;
        std::vector<std::string> lines;
        int task;
        int period;
        std::vector<std::string> loaded;
    } const cases[] = {
        {"a line of two periods, first pass", 1000, {both}, 0, 1, {both}},
        {"a line of two periods, second pass", 1000, {both}, 0, 2, {both}},
        {"a line of two periods, another pass", 1000, {both, kNoRefs}, 0, 3, {kNoRefs}},
        {"a header's range, each of its periods", 1000, {"//S1.2004.1~3:", plain}, 0, 2, {plain}},
        {"the header of another year's task", 20000, {"//S1.2003.3:", ofLastYear, "//S1.2004.3:", plain}, 1, 3,
         {ofLastYear}},
        {"the current task after it", 20000, {"//S1.2003.3:", ofLastYear, "//S1.2004.3:", plain}, 0, 3, {plain}},
        {"another set's header, then a line naming the current year", 10000, {"//S2.2004.3:", plain}, 0, 3, {}},
        {"another set's header, its own task", 10000, {"//S2.2004.3:", plain}, 2, 3, {plain}},
        {"a header naming nobody", 20000, {"//S9.2004.3:", plain, kNoRefs}, 0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3, c.scope);
        test::WriteAnalLines("CSBGETJG.001", c.lines);
        EXPECT_EQ(Loaded(c.task, c.period), c.loaded);
        if (c.loaded.empty()) {
            EXPECT_EQ(run.Error, kMsgNoExtractionFormula);
        }
    }
}

// A criteria line is cut at semicolons into pieces, each with an optional header. In the first
// case T (2004) gets B, P (2003) gets A, and Q, being of set S2, gets the never-true criterion.
// These headers name no period and still match tasks that stand in period 3.
TEST_F(FormulaSelectionTest, CriteriaPiecesServeTheirTasksAndOthersGetTheNeverTrueCriterion) {
    const std::string never(kNeverTrueCriterion);
    struct Case {
        const char* what;
        int scope;
        std::string line;
        std::vector<std::string> perTask;  // T, P, Q
    } const cases[] = {
        {"two years", 20000, "//S1.2003:A;//S1.2004:B", {"B", "A", never}},
        {"no header: the first piece for everyone", 20000, "A;B", {"A", "A", "A"}},
        {"an empty line is met by all", 20000, "", {"", "", ""}},
        {"a later piece without a header is not taken", 20000, "//S1.2003:A;B", {never, "A", never}},
        {"a single task table never takes a header's criterion", 0, "//S1.2004:A", {never, never, never}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3, c.scope);
        // The second line is the same for everyone; it shows that a task refused by the first line
        // still has an entry there, so later criteria don't move up.
        test::WriteAnalLines("CSBSTTJG.001", {c.line, "C"});
        for (int i = 0; i < 3; ++i) {
            // An assertion that stops the test, because the next checks index both criteria.
            ASSERT_EQ(run.LoadFormulaLines(kCriteriaLines, Task(i, 3)), 2);
            EXPECT_EQ(run.Criteria[0], c.perTask[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(run.Criteria[1], "C") << "criteria keep their lines";
        }
    }
}

TEST_F(FormulaSelectionTest, MissingFilesAndEmptyCriteriaSetTheirErrors) {
    Make(3, 0);
    EXPECT_EQ(run.LoadFormulaLines(kExtractionLines, Task(0, 3)), 0);
    EXPECT_EQ(run.Error, kMsgNoExtractionFormula);
    EXPECT_EQ(run.LoadFormulaLines(kCriteriaLines, Task(0, 3)), 0);
    EXPECT_EQ(run.Error, kMsgNoScope);
    test::WriteAnalLines("CSBSTTJG.001", {});
    EXPECT_EQ(run.LoadFormulaLines(kCriteriaLines, Task(0, 3)), 0);
    EXPECT_EQ(run.Error, kMsgNoScope);
    // While matching, the rewritten files are read.
    test::WriteAnalLines("CSBGETJG.001", {kNoRefs});
    // The ordinary file now holds a usable line, but with this flag set the load still returns 0
    // until the work file exists.
    run.SameEnterprise = true;
    EXPECT_EQ(run.LoadFormulaLines(kExtractionLines, Task(0, 3)), 0);
    test::WriteAnalLines(run.WorkFileName(Context().AnalFolder, "CSBGET##.001"), {kNoRefs});
    EXPECT_EQ(run.LoadFormulaLines(kExtractionLines, Task(0, 3)), 1);
}

TEST_F(FormulaSelectionTest, LongLinesAreLoadedWhole) {
    Make(3, 1000);
    std::string longLine = "[AA(1,1)]|[#005.03]";
    while (longLine.size() < 100000) longLine += "|[#006.03]|+";
    longLine += "|:";
    test::WriteAnalLines("CSBGETJG.001", {longLine});
    EXPECT_EQ(Loaded(0, 3), std::vector<std::string>{longLine});
    // Only the header up to its own colon is removed; the colon that ends the long line must
    // survive.
    test::WriteAnalLines("CSBSTTJG.001", {"//S1.2004.3:" + longLine});
    ASSERT_EQ(run.LoadFormulaLines(kCriteriaLines, Task(0, 3)), 1);
    EXPECT_EQ(run.Criteria[0], longLine);
}

TEST_F(FormulaSelectionTest, HeadersAreMatchedBySetAnyCaseAndYear) {
    Make(3, 20000);
    PeriodList periods{};
    // A copy, because MatchTaskHeader may replace the task it is given, and run.Tasks must keep
    // its entries.
    ParticipatingTask task = Task(1, 2);
    std::string text = "//s1.2003.1~2:REST";
    EXPECT_EQ(run.MatchTaskHeader(text, task, true, periods), 2);
    EXPECT_EQ(text, "REST");
    EXPECT_EQ(task.Task.FolderId, "P");
    // Another task's header: no match, and the copy now holds that task.
    task = Task(0, 3);
    text = "//S1.2003.3:";
    EXPECT_EQ(run.MatchTaskHeader(text, task, false, periods), 0);
    EXPECT_EQ(task.Task.FolderId, "P");
    // A bad range, and a header without a participating task.
    task = Task(0, 3);
    // Each header is held in a string of its own because the call can rewrite its text. A range
    // running backwards, period 13 and an unknown set all return 0 and leave T in place.
    for (std::string bad : {"//S1.2004.5~2:", "//S1.2004.13:", "//S7.2004.3:"}) {
        EXPECT_EQ(run.MatchTaskHeader(bad, task, false, periods), 0) << bad;
        EXPECT_EQ(task.Task.FolderId, "T");
    }
}

}  // namespace
}  // namespace qv

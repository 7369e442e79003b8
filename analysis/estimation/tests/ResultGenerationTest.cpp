// The run over the tables and what each table's generation does before its first record: the
// passes of cross-period and cross-year tables seen in the progress labels, the task-list
// errors said with the table's number, and the current task and no work file left after a run,
// a failure and an exception.

#include <gtest/gtest.h>

#include <stdexcept>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/TableWork.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "platform/text/Gb2312.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

class ResultGenerationTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        tasks = test::MakeEstimationTasks(3);
        para = Context().ParaFolder;
        data = Context().DataFolder;
        run.Begin();
        run.OnLabel = [this](std::string_view text) { labels.emplace_back(text); };
    }
    void ExpectCurrentTaskBack() const {
        EXPECT_EQ(Context().ParaFolder, para);
        EXPECT_EQ(Context().DataFolder, data);
        EXPECT_EQ(Context().CurrentYearText, "2004");
        EXPECT_TRUE(test::WorkFilesIn(machine, Context().DataFolder).empty()) << "no merged database";
        EXPECT_TRUE(test::WorkFilesIn(machine, Context().AnalFolder).empty()) << "no formula copy";
    }
    // Table 1 over the third month of last year (three units) and of this year (one).
    void WriteTwoYearTable() const {
        test::WriteEstimationTable(1, test::EstimationTable('X', 2, 2, 20000));
        test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.3:", "[AA(1,1)]|[#005]|:", "//S1.2004.3:", "[AA(1,2)]|[#005]|:"});
        test::WriteTaskListOfTable(1, {tasks.LastYear, tasks.Current}, 20000);
        test::WritePeriodDatabase(tasks.LastYear, 3, "QY", {"A", "B", "C"});
        test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A"});
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> utf8;
        for (const std::string& label : labels) utf8.push_back(text::ToUtf8(label));
        return utf8;
    }

    test::EstimationTasks tasks;
    std::string para, data;
    EstimationRun run;
    test::RecordingProgress progress;
    std::vector<std::string> labels;  // GB2312, as the run named its sources
};

TEST_F(ResultGenerationTest, ASameEnterpriseTableOverThreePeriodsWalksThemOnTheMergedDatabase) {
    test::WriteEstimationTable(1, test::EstimationTable('X', 2, 2, 1100));
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2004.1~3:", "[AA(1,1)]|[#005]|:"});
    test::WriteTaskListOfTable(1, {tasks.Current}, 1100);
    for (int period = 1; period <= 3; ++period) test::WritePeriodDatabase(tasks.Current, period, "QY", {"A", "B"});
    ASSERT_TRUE(run.GenerateTable(1, {"QY.043"}, progress, false));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"数据库：QY.041", "数据库：QY.042", "数据库：QY.043", "数据库：QY",
                                                  "数据库：QY", "数据库：QY"}));
    ASSERT_EQ(progress.starts.size(), 2u);
    EXPECT_EQ(text::ToUtf8(progress.starts[1].text), "产生测算结果--测算2004年");
    EXPECT_EQ(progress.starts[1].total, 6) << "the merged database's two records in each of three passes";
    EXPECT_TRUE(progress.starts[1].canStop);
    EXPECT_EQ(run.Merged.size(), 3u);
    run.DeleteWorkFiles();
    ExpectCurrentTaskBack();
}

TEST_F(ResultGenerationTest, ATableOverTwoYearsReadsEachYearsDatabase) {
    WriteTwoYearTable();
    ASSERT_TRUE(run.GenerateTable(1, {"QY.043"}, progress, true));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"数据库：QY.033", "数据库：QY.043"}));
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].total, 4);
    EXPECT_FALSE(progress.starts[0].canStop) << "floating tables show no stop button";
    ExpectCurrentTaskBack();
}

TEST_F(ResultGenerationTest, TaskListErrorsAreSaidWithTheTableNumber) {
    test::MessageScript messages;
    messages.AcceptNotices();
    test::WriteEstimationTable(1, test::EstimationTable('X', 2, 2, 20000));
    test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#005]|:"});
    const TaskRecord missing = test::MakeTask("x", 'C', "ZZ", 'Y', "2001", "S1");
    test::WriteTaskListOfTable(1, {missing, tasks.Current}, 20000);
    EXPECT_FALSE(run.GenerateTable(1, {"QY.043"}, progress, false));
    test::WriteTaskListOfTable(1, {tasks.Current}, 20100);
    EXPECT_FALSE(run.GenerateTable(1, {"QY.043"}, progress, false));
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              (std::vector<std::string>{"(1表)公式中说明的集或年度不存在,请检查", "(1表)公式与标题说明不符"}));
    // Nothing to read.
    messages.Clear();
    test::WriteTaskListOfTable(1, {tasks.Current}, 20000);
    EXPECT_FALSE(run.GenerateTable(1, {"QY.043"}, progress, false));
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"数据库没有内容"});
    // A task list that is there and does not read is named, not taken for one without the year.
    messages.Clear();
    test::WriteTaskListOfTable(1, {missing, tasks.Current}, 20000);
    machine.WriteFile(Context().InstallRoot + "CONFIG.QVF", std::string(300, '\x7f'));
    EXPECT_FALSE(run.GenerateTable(1, {"QY.043"}, progress, false));
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              std::vector<std::string>{text::ToUtf8(Context().InstallRoot) + "CONFIG.QVF读文件错!"});
    ExpectCurrentTaskBack();
}

TEST_F(ResultGenerationTest, TheCurrentTaskAndNoWorkFileRemainAfterARunAFailureAndAnException) {
    test::WriteEstimationTable(1, test::EstimationTable('X', 2, 2, 1100));
    test::WriteEstimationTable(2, test::EstimationTable('X', 2, 2, 1100));
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2004.1~3:", "[AA(1,1)]|[#005]|:"});
    test::WriteAnalLines("CSBGETJG.002", {"//S1.2004.1~3:", "[AA(1,1)]|[#005]|:"});
    test::WriteTaskListOfTable(1, {tasks.Current}, 1100);
    test::WriteTaskListOfTable(2, {tasks.Current}, 1100);
    for (int period = 1; period <= 3; ++period) test::WritePeriodDatabase(tasks.Current, period, "QY", {"A", "B"});

    // A whole run; then one whose first table fails (the second is not made); then one whose
    // generation throws while pointed at another task with its work files made.
    for (const std::string how : {"run", "failure", "exception"}) {
        SCOPED_TRACE(how);
        run.Begin();
        std::vector<int> generated;
        auto generate = [&](int table, const TableParamRecord&) {
            generated.push_back(table);
            const bool made = run.GenerateTable(table, {"QY.043"}, progress, false);
            EXPECT_TRUE(FileExistsIn(run.MergedDatabaseName("QY.043"), Context().DataFolder));
            const TaskContextSwitch elsewhere = run.SwitchTaskContext({tasks.LastYear, 3});
            if (how == "exception") throw std::runtime_error("mid-run");
            return made && how == "run";
        };
        if (how == "exception") {
            EXPECT_THROW(run.ProduceTables({1, 2}, generate), std::runtime_error);
        } else {
            run.ProduceTables({3, 1, 2}, generate);
        }
        const std::vector<int> expected = how == "run" ? std::vector<int>{1, 2} : std::vector<int>{1};
        EXPECT_EQ(generated, expected) << "table 3 is no table";
        ExpectCurrentTaskBack();
    }
}

// A table's work that fails at its `failAt`th record, as a full disk or a damaged record would.
class FailingWork : public TableWork {
public:
    explicit FailingWork(int failAt) : failAt_(failAt) {}
    bool Prepare(const TableParamRecord&, std::string_view) override { return true; }
    bool BeginGroup(const std::string& /*name*/) override { return true; }
    void BeginPass(const EstimationRun&, const ParticipatingTask&, int) override {}
    void BeginDatabase(std::span<const FieldDescriptor>, int) override {}
    void Record(std::span<const std::uint8_t>) override {
        if (++records_ == failAt_) throw std::runtime_error("mid-pass");
    }
    bool EndGroup(const std::string&, WorkCopies&) override { return true; }
    void Drop() override {}

private:
    int failAt_;
    int records_ = 0;
};

// The run object outlives the table, as the dialog's does: the table stopped or failing in the
// middle of last year's pass still leaves the current task's folders in place.
TEST_F(ResultGenerationTest, AStopOrAFailureInTheMiddleOfAnotherTasksPassLeavesTheCurrentTask) {
    WriteTwoYearTable();
    for (const std::string how : {"stop", "exception"}) {
        SCOPED_TRACE(how);
        run.Begin();
        test::RecordingProgress progress;
        FailingWork work(how == "exception" ? 2 : 0);
        if (how == "stop") {
            progress.StopAfter(2);
            EXPECT_FALSE(run.GenerateTable(1, {"QY.043"}, progress, false, &work));
            EXPECT_TRUE(progress.stopped);
        } else {
            EXPECT_THROW(run.GenerateTable(1, {"QY.043"}, progress, false, &work), std::runtime_error);
        }
        ExpectCurrentTaskBack();
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Formulas and criteria saved as the definition form saves them serve the passes they name.
TEST_F(ResultGenerationTest, PagesSavedByTheDefinitionFormServeTheirPasses) {
    const TableParamRecord years = test::EstimationTable('X', 3, 2, 20000);
    test::WriteEstimationTable(1, years);
    ASSERT_EQ(test::SaveExtractionFormulas(1, years, {"$$S1.2003.3:", "AA(1,1)=A(1,1)", "$$2004.3:", "AA(1,2)=A(1,1)"}),
              0);
    run.Table = 1;
    ASSERT_TRUE(run.LoadTaskList(years)) << "the task list the page wrote";
    ASSERT_EQ(run.Tasks.size(), 2u);
    for (ParticipatingTask& task : run.Tasks) {
        SCOPED_TRACE(task.Task.FolderId);
        EXPECT_EQ(run.CollectTaskPeriods(task), std::vector<int>{3});
        task.Period = 3;
        ASSERT_EQ(run.LoadFormulaLines(kExtractionLines, task), 1);
        EXPECT_NE(run.Formulas[0].find(task.Task.Year == "2003" ? "AA(1,1)" : "AA(1,2)"), std::string::npos);
    }

    const TableParamRecord rows = test::EstimationTable('H', 2, 2, 0);
    test::WriteEstimationTable(2, rows);
    ASSERT_EQ(test::SaveCriteria(2, rows, {"A(1,1)>0", "A(1,1)<=0"}), 0);
    run.Table = 2;
    ASSERT_TRUE(run.LoadTaskList(rows));
    ASSERT_EQ(run.LoadFormulaLines(kCriteriaLines, run.Tasks[0]), 2);
    EXPECT_FALSE(run.Criteria[0].empty());
    EXPECT_NE(run.Criteria[0], run.Criteria[1]);
}

}  // namespace
}  // namespace qv

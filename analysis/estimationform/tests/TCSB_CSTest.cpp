// "产生测算结果" driven offscreen: the databases shown, the result name a run takes, names and
// conditions that keep the dialog open, the settings file written and read back, the questions
// before results are replaced or made per database, the task-list errors of a run, and the
// current task and no work file after it.

#include "analysis/estimationform/TCSB_CS.h"

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "platform/text/Gb2312.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"
#include "platform/files/FileIo.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/SaveWays.h"
#include "tables/retrievalform/RetrievalFormulas.h"

namespace orvenda {
namespace {

using qv::Gb;

class TCSB_CSTest : public qv::test::MachineRootTest {
protected:
    void Make(int period) {
        tasks = qv::test::MakeEstimationTasks(period);
        para = qv::Context().ParaFolder;
        data = qv::Context().DataFolder;
    }
    // Fills the dialog and presses 确定; leaves with 退出 when it stays open.
    void Run(const std::vector<int>& tables, const std::vector<std::string>& databases, const std::string& name,
             const std::string& condition = "", const std::function<void(qv::ui::TForm&)>& check = {}) {
        dialogs.OnForm("TCSB_CS", [&](qv::ui::TForm& f) {
            if (check) check(f);
            qv::test::SetText(f, "FileName", name);
            qv::test::SetText(f, "Txtj", condition);
            qv::test::Click(f, "OK");
            stayedOpen = f.isVisible();
            if (stayedOpen) qv::test::Click(f, "Exit");
        });
        form = qv::ui::NewForm<TCSB_CS>();
        form->SetProgress(&progress, [this](std::string_view text) { labels.emplace_back(text); });
        form->ProduceResults(tables, databases);
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(qv::text::ToUtf8(m.Trimmed()));
        return texts;
    }
    std::string ResultName() const { return FieldText(form->Settings().ResultName); }
    void ExpectCurrentTaskBack() const {
        EXPECT_EQ(qv::Context().ParaFolder, para);
        EXPECT_EQ(qv::Context().DataFolder, data);
        EXPECT_EQ(qv::Context().CurrentYearText, "2004");
        EXPECT_TRUE(qv::test::WorkFilesIn(machine, qv::Context().DataFolder).empty()) << "no merged database";
        EXPECT_TRUE(qv::test::WorkFilesIn(machine, qv::Context().AnalFolder).empty()) << "no formula copy";
    }
    // Table 1 over periods 1 to 3 of the current task, enterprises matched, and its databases.
    void SameEnterpriseTable() {
        qv::test::WriteEstimationTable(1, qv::test::EstimationTable('X', 2, 2, 1100));
        qv::test::WriteAnalLines("CSBGETJG.001", {"//S1.2004.1~3:", "[AA(1,1)]|[#005]|:"});
        qv::test::WriteTaskListOfTable(1, {tasks.Current}, 1100);
        for (int p = 1; p <= 3; ++p) qv::test::WritePeriodDatabase(tasks.Current, p, "QY", {"A", "B"});
    }

    qv::test::ScriptedDialogs dialogs;
    qv::test::RecordingProgress progress;
    std::vector<std::string> labels;
    qv::test::EstimationTasks tasks;
    std::unique_ptr<TCSB_CS> form;
    std::string para, data;
    bool stayedOpen = false;
};

TEST_F(TCSB_CSTest, TheDialogShowsTheDatabasesAndTheNameARunTakes) {
    Make(3);
    SameEnterpriseTable();
    Run({1}, {"QY.043", "QZ.043"}, "CSJG", "", [](qv::ui::TForm& f) {
        EXPECT_EQ(qv::test::Text(f, "Edit"), "QY.043 ...");
        EXPECT_EQ(qv::test::Text(f, "FileName"), "CSJG");
        EXPECT_EQ(f.windowTitle().toStdString(), "产生测算结果");
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(ResultName(), "CSJG03");
    EXPECT_EQ(labels.size(), 9u) << "three periods of two databases matched, then QY's walked (QZ has none)";
    ExpectCurrentTaskBack();
}

TEST_F(TCSB_CSTest, ResultNamesFollowThePeriod) {
    for (const auto& [period, typed, stem] : {std::tuple{11, "csjg", "CSJG11"}, std::tuple{11, "", "CSJG11"},
                                             std::tuple{0, "CSJG", "CSJG"}, std::tuple{3, "mine", "MINE"}}) {
        SCOPED_TRACE(typed);
        Make(period);
        Run({9}, {"QY.043"}, typed);
        EXPECT_EQ(ResultName(), stem);
    }
}

TEST_F(TCSB_CSTest, BadNamesAndConditionsKeepTheDialogOpen) {
    Make(3);
    for (const auto& [name, condition, said] :
         {std::tuple{"CSBGET", "", "结果文件名错,请检查"}, std::tuple{"A.B", "", "结果文件名错,请检查"},
          std::tuple{"OK", "A(1,1)>", "检索条件错误,请检查"}}) {
        SCOPED_TRACE(name);
        dialogs.Answer(qv::ui::mrOk);
        Run({1}, {"QY.043"}, name, condition);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Said().back(), said);
    }
    // By database: a database whose stem could not name a result is refused by name.
    dialogs.Answer(qv::ui::mrOk);
    Run({1}, {"CSBCMP.043"}, "*");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Said().back(), "(CSBCMP.043)结果文件名错,请检查");
}

// The task's definitions there but not read are named and the dialog stays open: read as
// none, a sound condition would be called wrong. A blank condition needs neither.
TEST_F(TCSB_CSTest, DefinitionsThatDidNotReadAreNamedForACondition) {
    Make(3);
    qv::test::WriteCodeStructure({{"代码", 6, 2}, {"名称", 20, 0}});
    for (const char* name : {"DMJG.QVF", "BT.FHB"}) {
        SCOPED_TRACE(name);
        const std::string path = para + name;
        const std::string whole = machine.ReadFile(path);
        machine.WriteFile(path, whole.substr(0, whole.size() - 10));
        dialogs.Answer(qv::ui::mrOk);
        Run({1}, {"QY.043"}, "OK", "A(1,1)>0");
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), path + Gb("读文件错!"));
        EXPECT_TRUE(progress.starts.empty()) << "nothing run";
        const std::size_t said = dialogs.Messages().size();
        Run({9}, {"QY.043"}, "OK");
        EXPECT_FALSE(stayedOpen) << "a blank condition";
        EXPECT_EQ(dialogs.Messages().size(), said);
        machine.WriteFile(path, whole);
    }
}

TEST_F(TCSB_CSTest, SettingsWrittenToAFileReadBack) {
    Make(3);
    auto typeName = [this](const char* name) {
        dialogs.OnForm("TGET_FILE_NAME", [name](qv::ui::TForm& prompt) {
            qv::test::SetText(prompt, "Edit", name);
            qv::test::Click(prompt, "OK");
        });
    };
    dialogs.OnForm("TCSB_CS", [&](qv::ui::TForm& f) {
        qv::test::SetText(f, "FileName", "KEEP");
        qv::test::SetText(f, "Txtj", "A(1,1)>30");
        qv::test::SetText(f, "BLHS", "12");
        qv::test::SetText(f, "ZS", "NOTE");
        typeName("t1");
        qv::test::Click(f, "WriteFile");
        for (const char* field : {"FileName", "Txtj", "BLHS", "ZS"}) qv::test::SetText(f, field, "");
        typeName("T1");
        qv::test::Click(f, "Readfile");
        EXPECT_EQ(qv::test::Text(f, "FileName"), "KEEP");
        EXPECT_EQ(qv::test::Text(f, "Txtj"), "A(1,1)>30") << "kept as typed";
        EXPECT_EQ(qv::test::Text(f, "BLHS"), "12");
        EXPECT_EQ(qv::test::Text(f, "ZS"), "NOTE");
        qv::test::Click(f, "Exit");
    });
    form = qv::ui::NewForm<TCSB_CS>();
    form->ProduceResults({1}, {"QY.043"});
    EXPECT_TRUE(qv::FileExistsIn("T1.TJK", qv::Context().TempFolder));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(TCSB_CSTest, AnExistingResultOfAnyTickedTableIsReplacedOnlyWhenAllowed) {
    Make(3);
    SameEnterpriseTable();
    machine.WriteFile(qv::Context().AnalFolder + "CSJG03.002", "edited by hand");
    dialogs.Answer(qv::ui::mrNo);
    Run({1, 2}, {"QY.043"}, "");
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_EQ(Said()[0], "(CSJG03.002)结果已存在,覆盖吗?") << "not only the first table's result is looked for";
    EXPECT_TRUE(progress.starts.empty()) << "nothing produced";

    dialogs.Answer(qv::ui::mrNo);
    Run({1}, {"QY.043"}, "*");
    EXPECT_EQ(Said().back(), "是否按测算结果组产生?");
    EXPECT_TRUE(progress.starts.empty());
}

// A result asked about ("覆盖吗?") is held from the question to the run's commit: another program
// that saves it while the question stands (in place, or whole) is refused and told it is in use,
// or its save is still there after the run.
TEST_F(TCSB_CSTest, AResultAskedAboutIsHeldFromTheQuestionToTheRunsCommit) {
    Make(3);
    SameEnterpriseTable();
    const std::string result = qv::Context().AnalFolder + "CSJG03.001";
    for (const qv::test::SaveWay way : {qv::test::SaveWay::InPlace, qv::test::SaveWay::Whole}) {
        SCOPED_TRACE(qv::test::SaveWayName(way));
        machine.WriteFile(result, "an old result");
        qv::test::WayEnd end = qv::test::WayEnd::Failed;
        dialogs.AnswerAfter([&] { end = qv::test::ChangeInAnotherProgram(way, result, machine.Host(result)); },
                            qv::ui::mrYes);
        Run({1}, {"QY.043"}, "");
        if (qv::test::OtherWasRefused(way, end, result, machine.Host(result))) {
            EXPECT_NE(machine.ReadFile(result), "an old result") << "the run made its result";
        }
    }
}

// A result not there when the run looks is made unasked, named by the dialog or, by result groups
// ("*", once asked), by each database: another program that makes it while the run goes on (its
// own commit of a new file, at the run's first step) is refused and told it is in use, or its file
// is still there after the run; never told written and then replaced.
TEST_F(TCSB_CSTest, AFileAnotherProgramMakesAtAResultSeenMissingIsRefusedOrKept) {
    Make(3);
    SameEnterpriseTable();
    const struct {
        const char* name;  // typed
        const char* result;
        bool asked;  // by result groups
    } cases[] = {{"", "CSJG03.001", false}, {"*", "QY.001", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const std::string result = qv::Context().AnalFolder + c.result;
        std::filesystem::remove(machine.Host(result));
        progress = qv::test::RecordingProgress();
        if (c.asked) dialogs.Answer(qv::ui::mrYes);
        if (qv::test::NewFileMeanwhileRefused(progress, 1, result, machine.Host(result),
                                              [&] { Run({1}, {"QY.043"}, c.name); })) {
            EXPECT_TRUE(std::filesystem::exists(machine.Host(result))) << "the run made its result";
        }
    }
}

// A result whose look-up fails may or may not be there: it is said as a read that failed, never
// offered for overwriting as one that is there, and nothing is produced.
TEST_F(TCSB_CSTest, AResultThatCouldNotBeLookedUpIsSaidNotOfferedForOverwriting) {
    Make(3);
    SameEnterpriseTable();
    const std::string result = qv::Context().AnalFolder + "CSJG03.001";
    qv::files::FilePlace place;
    place.file = machine.Host(result);
    place.resolving = true;
    qv::files::FaultInjector::FailAt(qv::files::FileOp::Info, place);
    dialogs.Answer(qv::ui::mrOk);
    Run({1}, {"QY.043"}, "");
    qv::files::FaultInjector::Clear();
    EXPECT_EQ(Said(), std::vector<std::string>{qv::text::ToUtf8(result) + "读文件错!"});
    EXPECT_TRUE(progress.starts.empty()) << "nothing produced";
    EXPECT_FALSE(std::filesystem::exists(machine.Host(result)));
}

TEST_F(TCSB_CSTest, TaskListErrorsStopTheRunWithTheTableNumber) {
    Make(3);
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('X', 2, 2, 20000));
    qv::test::WriteEstimationTable(2, qv::test::EstimationTable('X', 2, 2, 20000));
    qv::test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#005]|:"});
    const qv::TaskRecord missing = qv::test::MakeTask("x", 'C', "ZZ", 'Y', "2001", "S1");
    qv::test::WriteTaskListOfTable(1, {missing}, 20000);
    qv::test::WriteTaskListOfTable(2, {tasks.Current}, 20100);
    dialogs.Answer(qv::ui::mrOk);
    Run({1, 2}, {"QY.043"}, "");
    EXPECT_EQ(Said(), std::vector<std::string>{"(1表)公式中说明的集或年度不存在,请检查"}) << "the run stops";
    dialogs.Answer(qv::ui::mrOk);
    Run({2, 1}, {"QY.043"}, "");
    EXPECT_EQ(Said().back(), "(2表)公式与标题说明不符");
    ExpectCurrentTaskBack();
}

}  // namespace
}  // namespace orvenda

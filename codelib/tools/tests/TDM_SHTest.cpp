// The code library audit form driven offscreen: the entry, the list of libraries, the paged unit
// list, 审核 with the report shown in the error list and deleted after, no library at all.

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

#include "codelib/CodeAuditFiles.h"
#include "codelib/CodeMeaningFile.h"
#include "codelib/tests/CodeLibraryBuilder.h"
#include "codelib/tools/TDM_SH.h"
#include "controls/grid/TKvlStringGrid.h"
#include "controls/small/THSListBox.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/formula/cffx.h"
#include "core/messages/PageMessages.h"
#include "core/shell/FormEntries.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

class TDM_SHTest : public qv::test::FormTest {
protected:
    void SetUp() override { WriteTask(); }

    // The task, its code structure, meanings and compiled rules.
    void WriteTask() {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteCodeStructure({{"主代码", 6, 0}, {"名称", 20, 0}, {"行业", 2, 2}});
        ASSERT_EQ(qv::CodeMeaningFile::Write(3, {{"01", Gb("农业")}, {"02", Gb("工业")}}).Result,
                  qv::CodeMeaningSave::Saved);
        qv::test::WriteCompiledCodeRules({{"Z1>=\"200000\"", Gb("主代码太小"), "Z1"}, {"Z3<>\"09\"", Gb("行业不能是09"), ""}});
    }

    bool ReportExists() const {
        return std::filesystem::exists(machine.Host(qv::AuditReportFile::Path()));
    }

    qv::FixedClock clock{qv::DateTime{2004, 3, 7, 9, 5, 0}};
};

TEST_F(TDM_SHTest, AuditShowsTheReportLinesAndDeletesTheReport) {
    std::vector<qv::test::CodeUnit> units;
    units.push_back({"100001", Gb("甲厂"), "09"});  // two rules and the range
    for (int i = 0; i < 60; ++i) units.push_back({std::to_string(300000 + i), Gb("乙厂"), "01"});
    qv::test::WriteCodeLibrary("A.04C", {6, 20, 2}, units);
    qv::test::WriteCodeLibrary("B.04C", {6, 20, 2}, {{"300001", Gb("丙厂"), "02"}});
    RegisterCodeLibraryTools();
    std::vector<std::string> shown;
    dialogs.OnForm("TErrOut", [&](TForm& form) {
        const qv::THSListBox& box = Find<qv::THSListBox>(form, "EdBox");
        for (int i = 0; i < box.count(); ++i) shown.push_back(Utf8(box.String(i)));
        form.Close();
    });
    bool ran = false;
    dialogs.OnForm("TDM_SH", [&](TForm& form) {
        ran = true;
        auto& f = dynamic_cast<TDM_SH&>(form);
        auto& grid = Find<qv::TKvlStringGrid>(f, "SzTable");
        const auto& list = Find<QComboBox>(f, "DmList");
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.currentText().toStdString(), "B.04C") << "the name given is chosen";
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(Utf8(grid.GetCells(2, 1)), "丙厂");
        Find<QComboBox>(f, "DmList").setCurrentIndex(0);
        f.DmListChange();
        EXPECT_EQ(f.LibraryName(), "A.04C");
        EXPECT_EQ(grid.RowCount(), 62);
        EXPECT_EQ(grid.GetCells(1, 1), "100001");
        EXPECT_EQ(grid.GetCells(0, 1), "1");
        grid.SetTopRow(45);
        f.SzTableTopLeftChanged();
        EXPECT_EQ(grid.GetCells(1, 45), "300043");
        EXPECT_EQ(grid.GetCells(1, 61), "300059");
        qv::test::RecordingProgress progress;
        f.SetProgress(&progress);
        Click(f, "OK");
        EXPECT_FALSE(ReportExists()) << "deleted after it was shown";
        f.Close();
    });
    qv::orvenda::Forms().AuditCodeLibrary("b.04c");
    EXPECT_TRUE(ran);
    EXPECT_THAT(shown, ElementsAre("", "", "", "", std::string(80, '='),
                                   "  企业代码审核 (A.04C: 61户)[2004年3月7日 09:05]", std::string(80, '-'),
                                   "100001 甲厂", "    主代码太小", "     Z1=100001  ", "    行业不能是09", "     ",
                                   "     行业=09 不符合枚举范围", std::string(80, '-'), "  A.04C: 1户有错",
                                   std::string(80, '=')));
    qv::orvenda::Forms().AuditCodeLibrary = nullptr;
}

// 代码审核 of a library of three units, each read failing in turn and each file of the task
// damaged (the library cut short among them): the error list shows a clean run's report, or the
// audit says which file did not read or is damaged and shows no report of fewer units.
TEST_F(TDM_SHTest, AuditReportsEveryUnitOrSaysWhichFileFailed) {
    qv::test::WriteCodeLibrary("A.04C", {6, 20, 2},
                               {{"100001", Gb("甲厂"), "09"}, {"300001", Gb("乙厂"), "01"}, {"300002", Gb("丙厂"), "02"}});
    // Three rules: the rule file's middle falls inside a rule, where a cut shows.
    qv::test::WriteCompiledCodeRules({{"Z1>=\"200000\"", Gb("主代码太小"), "Z1"},
                                      {"Z3<>\"09\"", Gb("行业不能是09"), ""},
                                      {"Z2<>\"X\"", Gb("名称不能是X"), ""}});
    RegisterCodeLibraryTools();
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {machine.Host(qv::Context().CodeFolder), machine.Host(qv::Context().ParaFolder)});
    sweep.written = {machine.Host(qv::AuditReportFile::Path())};  // the report, shown then deleted
    sweep.run = [&] {
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessage(qv::ui::mrOk);
        qv::test::SweepOutcome outcome{false, {}, "no report"};
        run.OnFormIfShown("TErrOut", [&](TForm& form) {
            const qv::THSListBox& box = Find<qv::THSListBox>(form, "EdBox");
            outcome.result.clear();
            for (int i = 0; i < box.count(); ++i) outcome.result += box.String(i) + "\n";
            form.Close();
        });
        run.OnFormIfShown("TDM_SH", [&](TForm& form) {
            auto& f = dynamic_cast<TDM_SH&>(form);
            qv::test::RecordingProgress progress;
            f.SetProgress(&progress);
            Click(f, "OK");
            f.Close();
        });
        qv::orvenda::Forms().AuditCodeLibrary("A.04C");
        outcome.failed = qv::test::ErrorShown(run.Messages());
        outcome.messages = qv::test::FaultWordingTexts(run.Messages());
        // The report is the audit's own output: its write fault, naming it, is what happened
        // (before any unit, or as it was to go in place).
        const std::string notPlaced = qv::FileWriteFaultText(qv::AuditReportFile::Path());
        for (std::size_t i = 0; i < outcome.messages.size(); ++i) {
            const std::string shown = run.Messages()[i].Trimmed();
            if (shown == notPlaced + Gb("未审核") || shown == notPlaced) outcome.messages[i] = shown;
        }
        return outcome;
    };
    qv::test::RunReadFaultSweep(sweep);
    qv::orvenda::Forms().AuditCodeLibrary = nullptr;
}

TEST_F(TDM_SHTest, NoLibraryIsSaidAndTheFormNotShown) {
    auto form = qv::ui::NewForm<TDM_SH>();
    dialogs.Answer(qv::ui::mrOk);
    form->Execute("A.04C");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "没有代码库");
    EXPECT_THAT(dialogs.Forms(), testing::IsEmpty());
}

// A library cut short (damaged) or whose first page does not read is named, and the form does
// not open: an empty list whose 审核 does nothing would stand in for the library.
TEST_F(TDM_SHTest, ALibraryThatDidNotReadIsNamedAndTheFormNotShown) {
    qv::test::WriteCodeLibrary("A.04C", {6, 20, 2}, {{"100001", Gb("甲厂"), "01"}, {"200002", Gb("乙厂"), "02"}});
    const std::string path = qv::Context().CodeFolder + "A.04C";
    const std::string whole = machine.ReadFile(path);
    machine.WriteFile(path, whole.substr(0, whole.size() - 5));
    dialogs.Answer(qv::ui::mrOk);
    qv::ui::NewForm<TDM_SH>()->Execute("A.04C");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), qv::FileDamagedText(path));
    EXPECT_THAT(dialogs.Forms(), testing::IsEmpty());

    // Whole again: each read of the opening failing from then on.
    machine.WriteFile(path, whole);
    dialogs.OnForm("TDM_SH", [](qv::ui::TForm& f) { f.Close(); });
    qv::files::FaultInjector::Clear();
    qv::ui::NewForm<TDM_SH>()->Execute("A.04C");
    const int reads = qv::files::FaultInjector::Count(qv::files::FileOp::Read);
    ASSERT_GT(reads, 0);
    for (int nth = 1; nth <= reads; ++nth) {
        SCOPED_TRACE(nth);
        const std::size_t said = dialogs.Messages().size();
        dialogs.AnswerEveryMessage(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, nth, true);
        qv::ui::NewForm<TDM_SH>()->Execute("A.04C");
        qv::files::FaultInjector::Clear();
        dialogs.AnswerEveryMessage(qv::ui::mrNone);
        ASSERT_GT(dialogs.Messages().size(), said) << "a read that failed is said";
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), qv::FileReadFaultText(path));
    }
    EXPECT_THAT(dialogs.Forms(), ElementsAre("TDM_SH")) << "the form opened only over the whole library";
}

// 审核 that cannot run says why and shows no error list (an unscripted TErrOut would fail the
// test), and leaves no report: no code structure, or a compiled rule file cut inside a rule,
// which run in part would pass units that its lost rules fail.
TEST_F(TDM_SHTest, AuditThatCannotRunSaysWhyAndShowsNoErrorList) {
    const std::string para(qv::test::kUnitTaskPara);
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* message;
    };
    const Case cases[] = {
        {"no structure", [&] { machine.WriteFile(para + "DMJG.QVF", ""); }, "没有代码库结构"},
        {"rules cut inside a rule",
         [&] {
             std::string rules = machine.ReadFile(para + "DMJGJG.RLT");
             rules.resize(rules.rfind("\r\n", rules.size() - 3));  // the last rule loses a line
             machine.WriteFile(para + "DMJGJG.RLT", rules);
         },
         "DMJGJG.RLT)文件已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTask();
        qv::test::WriteCodeLibrary("A.04C", {6, 20, 2}, {{"100001", "", "09"}});
        c.damage();
        qv::test::ScriptedDialogs scripted;
        scripted.OnForm("TDM_SH", [&](TForm& f) {
            scripted.Answer(qv::ui::mrOk);
            Click(f, "OK");
            f.Close();
        });
        qv::ui::NewForm<TDM_SH>()->Execute("A.04C");
        ASSERT_EQ(scripted.Messages().size(), 1u);
        EXPECT_THAT(Utf8(scripted.Messages()[0].Trimmed()), testing::HasSubstr(c.message));
        EXPECT_THAT(scripted.Forms(), ElementsAre("TDM_SH"));
        EXPECT_FALSE(ReportExists());
    }
}

}  // namespace
}  // namespace orvenda

// The retrieval dialog driven offscreen: a result over two databases with its settings file,
// the settings offered again when the result is regenerated, the name checks, and protected and
// unprotected targets.

#include "tables/retrievalform/TJSB_GL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "tables/retrieval/ResultSettings.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SaveWays.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;

class TJSB_GLTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        first = qv::test::WriteUnitDatabase("QY", 6, [](int unit, int field) { return field == 1 ? 10.0 * unit : 0; });
        second = qv::test::WriteUnitDatabase("QZ", 2, [](int unit, int field) { return field == 1 ? 100.0 : 0; });
    }

    // Fills the dialog, presses 确定, and leaves with 退出 when it is still open.
    int Run(const std::vector<std::string>& databases, const std::string& name, const std::string& condition,
            const std::string& sort, int direction, const std::string& kept,
            const std::function<void(qv::ui::TForm&)>& before = {}) {
        dialogs.OnForm("TJSB_GL", [&](qv::ui::TForm& f) {
            if (before) before(f);
            qv::test::SetText(f, "FileName", name);
            qv::test::SetText(f, "JSTJ", condition);
            qv::test::SetText(f, "PxBds", sort);
            qv::test::Find<QComboBox>(f, "PxDir").setCurrentIndex(direction);
            qv::test::SetText(f, "BLHS", kept);
            qv::test::SetText(f, "ZS", "NOTE");
            qv::test::Click(f, "OK");
            if (f.isVisible()) qv::test::Click(f, "Exit");
        });
        auto form = qv::ui::NewForm<TJSB_GL>();
        return form->ProduceResult(databases, 1);
    }

    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(m.Trimmed());
        return texts;
    }

    std::string first;
    std::string second;
};

TEST_F(TJSB_GLTest, NamesAndFormulasTypedInLowerCaseShowInUpperCase) {
    dialogs.OnForm("TJSB_GL", [&](qv::ui::TForm& f) {
        for (const auto& [box, typed, shown] : {std::tuple{"FileName", "big1", "BIG1"},
                                                 std::tuple{"JSTJ", "a(1,1)>0", "A(1,1)>0"},
                                                 std::tuple{"PxBds", "a(1,2)", "A(1,2)"}}) {
            auto& edit = qv::test::Find<QLineEdit>(f, box);
            QTest::keyClicks(&edit, typed);
            EXPECT_EQ(edit.text().toStdString(), shown) << box;
        }
        qv::test::SetText(f, "BLHS", "2");
        qv::test::Click(f, "OK");
    });
    auto form = qv::ui::NewForm<TJSB_GL>();
    EXPECT_GT(form->ProduceResult({first}, 1), 0);
    const auto settings = qv::ReadResultSettings(qv::Context().DataFolder, "BIG1");
    ASSERT_TRUE(settings.has_value()) << "the result took the name as shown";
}

TEST_F(TJSB_GLTest, TwoDatabasesGiveAResultAndItsSettingsAreOfferedAgain) {
    EXPECT_EQ(Run({first, second}, "top", "A(1,1)>30", "A(1,1)", 1, "3"), 5);
    const std::string& data = qv::Context().DataFolder;
    ASSERT_TRUE(qv::FileExistsIn("TOP.043", data));
    qv::r_open result("TOP.043", data, qv::kAccessRead);
    EXPECT_EQ(result.RecordCount(), 3);
    result.Close();
    const auto settings = qv::ReadResultSettings(data, "TOP.043");
    ASSERT_TRUE(settings.has_value());
    EXPECT_STREQ(settings->ResultName.data(), "TOP");
    EXPECT_STREQ(settings->Condition.data(), "A(1,1)>30");
    EXPECT_EQ(settings->UnitsKept, 3);

    // Regenerating from the result alone shows what it was made with.
    std::string shownCondition;
    std::string shownName;
    int shownDirection = -1;
    dialogs.OnForm("TJSB_GL", [&](qv::ui::TForm& f) {
        shownCondition = qv::test::Text(f, "JSTJ");
        shownName = qv::test::Text(f, "FileName");
        shownDirection = qv::test::Find<QComboBox>(f, "PxDir").currentIndex();
        qv::test::Click(f, "Exit");
    });
    auto form = qv::ui::NewForm<TJSB_GL>();
    EXPECT_EQ(form->ProduceResult({"TOP.043"}, 1), 0);
    EXPECT_EQ(shownCondition, "A(1,1)>30");
    EXPECT_EQ(shownName, "TOP");
    EXPECT_EQ(shownDirection, 1);
}

// Texts longer than a short string's inline room reach the settings whole: the typed condition
// and sort expression, as stored and as run.
TEST_F(TJSB_GLTest, LongConditionsAndSortExpressionsAreKeptWhole) {
    const std::string condition = "A(1,1)>30 AND A(1,1)<55";
    const std::string sort = "A(1,1)+A(1,1)+A(1,1)+A(1,1)";
    EXPECT_EQ(Run({first}, "long", condition, sort, 0, "0"), 2);
    const auto settings = qv::ReadResultSettings(qv::Context().DataFolder, "LONG.043");
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(std::string(settings->Condition.data()), condition);
    EXPECT_EQ(std::string(settings->SortExpression.data()), sort);
}

TEST_F(TJSB_GLTest, BadNamesAndFormulasKeepTheDialogOpen) {
    struct Case {
        const char* name;
        const char* condition;
        const char* sort;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"1AB", "", "", "检索结果文件名第一位必须是字母,请修改"},
        {"A.B", "", "", "结果文件名错,请检查"},
        {"A_B", "", "", "结果文件名错,请检查"},
        {"AB", "A(1,1)>>", "", "检索条件错误,请检查"},
        {"AB", "", "A(1,", "排序表达式错误,请检查"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        EXPECT_EQ(Run({first}, c.name, c.condition, c.sort, 0, "0"), 0);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb(c.message));
    }
    EXPECT_FALSE(qv::FileExistsIn("AB.043", qv::Context().DataFolder));
}

TEST_F(TJSB_GLTest, AnExistingResultIsReplacedOnlyWhenUnprotectedAndAllowed) {
    ASSERT_EQ(Run({first}, "r1", "", "", 0, "0"), 6);
    // Unprotected: No keeps it, Yes replaces it.
    dialogs.Answer(qv::ui::mrNo);
    EXPECT_EQ(Run({first}, "r1", "A(1,1)>50", "", 0, "0"), 0);
    EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb("(R1.043)检索结果已存在,是否覆盖?"));
    dialogs.Answer(qv::ui::mrYes);
    EXPECT_EQ(Run({first}, "r1", "A(1,1)>50", "", 0, "0"), 1);
    {
        qv::r_open result("R1.043", qv::Context().DataFolder, qv::kAccessUpdate);
        EXPECT_EQ(result.RecordCount(), 1);
        result.SetUserInt(1, 1);
    }
    // Protected: refused.
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(Run({first}, "r1", "", "", 0, "0"), 0);
    EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb("检索结果已存在,并且加了保护,不能重新产生"));
    {
        qv::r_open result("R1.043", qv::Context().DataFolder, qv::kAccessRead);
        EXPECT_EQ(result.RecordCount(), 1);
    }
    // Its header damaged, whether it is protected cannot be told: refused too, naming it, and
    // left as it is.
    const std::string path = qv::Context().DataFolder + "R1.043";
    std::string damaged = machine.ReadFile(path);
    damaged[3] = static_cast<char>(~damaged[3]);
    machine.WriteFile(path, damaged);
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(Run({first}, "r1", "", "", 0, "0"), 0);
    EXPECT_NE(dialogs.Messages().back().Trimmed().find(Gb("R1.043)文件已损坏")), std::string::npos);
    EXPECT_EQ(machine.ReadFile(path), damaged);
}

// The result asked about is held from the question to the run's commit: another program that
// changes it while the question stands (a save in place, a save whole, protection set) is refused
// and told it is in use, or its change is still there after the run.
TEST_F(TJSB_GLTest, AResultAskedAboutIsHeldFromTheQuestionToTheRunsCommit) {
    const std::string path = qv::Context().DataFolder + "R1.043";
    for (const qv::test::SaveWay way : {qv::test::SaveWay::InPlace, qv::test::SaveWay::Whole, qv::test::SaveWay::Protect}) {
        SCOPED_TRACE(qv::test::SaveWayName(way));
        std::filesystem::remove(machine.Host(path));
        ASSERT_EQ(Run({first}, "r1", "", "", 0, "0"), 6);
        qv::test::WayEnd end = qv::test::WayEnd::Failed;
        dialogs.AnswerAfter([&] { end = qv::test::ChangeInAnotherProgram(way, path, machine.Host(path)); },
                            qv::ui::mrYes);
        const int selected = Run({first}, "r1", "A(1,1)>50", "", 0, "0");
        if (qv::test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(selected, 1);
            EXPECT_FALSE(qv::test::StillThere(way, path, machine.Host(path)));
        }
    }
}

TEST_F(TJSB_GLTest, SettingsWrittenToAConditionFileReadBack) {
    auto typeName = [this](const char* name) {
        dialogs.OnForm("TGET_FILE_NAME", [name](qv::ui::TForm& prompt) {
            qv::test::SetText(prompt, "Edit", name);
            qv::test::Click(prompt, "OK");
        });
    };
    dialogs.OnForm("TJSB_GL", [&](qv::ui::TForm& f) {
        qv::test::SetText(f, "FileName", "KEEP");
        qv::test::SetText(f, "JSTJ", "A(1,1)>30");
        qv::test::SetText(f, "PxBds", "A(1,2)");
        qv::test::Find<QComboBox>(f, "PxDir").setCurrentIndex(1);
        qv::test::SetText(f, "BLHS", "2");
        qv::test::SetText(f, "ZS", "NOTE");
        typeName("q1");
        qv::test::Click(f, "WriteFile");
        for (const char* field : {"FileName", "JSTJ", "PxBds", "BLHS", "ZS"}) qv::test::SetText(f, field, "");
        qv::test::Find<QComboBox>(f, "PxDir").setCurrentIndex(0);
        typeName("Q1");
        qv::test::Click(f, "Readfile");
        EXPECT_EQ(qv::test::Text(f, "FileName"), "KEEP");
        EXPECT_EQ(qv::test::Text(f, "JSTJ"), "A(1,1)>30");
        EXPECT_EQ(qv::test::Text(f, "PxBds"), "A(1,2)");
        EXPECT_EQ(qv::test::Find<QComboBox>(f, "PxDir").currentIndex(), 1);
        EXPECT_EQ(qv::test::Text(f, "BLHS"), "2");
        EXPECT_EQ(qv::test::Text(f, "ZS"), "NOTE");
        // A name that is no file name reads nothing and leaves the fields.
        qv::test::SetText(f, "JSTJ", "A(1,1)>40");
        typeName("NONE");
        qv::test::Click(f, "Readfile");
        EXPECT_EQ(qv::test::Text(f, "JSTJ"), "A(1,1)>40");
        qv::test::Click(f, "Exit");
    });
    auto form = qv::ui::NewForm<TJSB_GL>();
    EXPECT_EQ(form->ProduceResult({first}, 1), 0);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(TJSB_GLTest, NothingSelectedIsSaid) {
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(Run({first}, "none", "A(1,1)>1000", "", 0, "0"), 0);
    EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb("没有满足条件的企业"));
}

// A result over two databases with each read failing in turn and with each file of the task
// damaged: the dialog says what did not read and leaves no result from it, or makes the result
// a clean run makes. The condition keeps units whose values are not zero. Among the reads are
// INX's by the sort and the first database's fields read again while the result's work file is
// made like it: each is told from a failed write and named.
TEST_F(TJSB_GLTest, AResultSaysWhatDidNotReadOrIsTheOneWithoutFaults) {
    const std::filesystem::path data = machine.Host(qv::test::kUnitTaskData);
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {data, machine.Host(qv::test::kUnitTaskPara)});
    sweep.run = [&] {
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessage(qv::ui::mrOk);
        run.OnFormIfShown("TJSB_GL", [&](qv::ui::TForm& f) {
            qv::test::SetText(f, "FileName", "top");
            qv::test::SetText(f, "JSTJ", "A(1,1)>30");
            qv::test::SetText(f, "PxBds", "A(1,1)");
            qv::test::Find<QComboBox>(f, "PxDir").setCurrentIndex(1);
            qv::test::SetText(f, "BLHS", "3");
            qv::test::Click(f, "OK");
            if (f.isVisible()) qv::test::Click(f, "Exit");
        });
        const int kept = qv::ui::NewForm<TJSB_GL>()->ProduceResult({first, second}, 1);
        return qv::test::SweepOutcome{kept == 0, qv::test::MessageTexts(run.Messages()), std::to_string(kept)};
    };
    // The run's own work files are written too: one that cannot be made is named as a failed write.
    sweep.written = {data / "TOP.043", data / "TOP.JTJ", data / "LSSJK", data / "INX", data / "INXKEY", data / "MFIL.001",
                     data / "MFIL.002", data / "JSJGZ"};
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda

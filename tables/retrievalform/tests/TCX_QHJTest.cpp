// The query's retrieval dialog driven offscreen: $$LS written with the totals first, the largest
// first with three kept, a bad condition keeping the dialog open, and leaving without a result.

#include "tables/retrievalform/TCX_QHJ.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/FieldValue.h"
#include "core/progress/FirstStepHook.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/SaveWays.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;

// Each test starts from period 3 and a database of six units whose A(1,1) is 10 times the unit
// number, 10 to 60; the expected counts and totals below follow from these values.
class TCX_QHJTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        // The task is made current first because the databases are written into the current task
        // and period.
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        source = qv::test::WriteUnitDatabase("QY", 6, [](int unit, int field) { return field == 1 ? 10.0 * unit : 1; });
    }

    // The name the builder gave the database. Tests pass Execute a copy, since it overwrites its
    // argument on success.
    std::string source;
};

// Leaves by Exit, so nothing is retrieved and the return value does not matter here.
TEST_F(TCX_QHJTest, FormulasTypedInLowerCaseShowInUpperCase) {
    dialogs.OnForm("TCX_QHJ", [&](qv::ui::TForm& f) {
        for (const auto& [box, typed, shown] :
             {std::tuple{"JSTJ", "a(1,1)>0", "A(1,1)>0"}, std::tuple{"PxBds", "a(1,1)", "A(1,1)"}}) {
            auto& edit = qv::test::Find<QLineEdit>(f, box);
            // Real key presses are sent, because the rule under test acts on text as it is typed.
            QTest::keyClicks(&edit, typed);
            EXPECT_EQ(edit.text().toStdString(), shown) << box;
        }
        qv::test::Click(f, "Exit");
    });
    std::string name = source;
    auto form = qv::ui::NewForm<TCX_QHJ>();
    form->Execute(name);
}

// Sorting descending and keeping three leaves units 6, 5 and 4, with their totals in front of
// them.
TEST_F(TCX_QHJTest, TheLargestThreeFollowTheirTotals) {
    std::string shownSource;
    dialogs.OnForm("TCX_QHJ", [&](qv::ui::TForm& f) {
        shownSource = qv::test::Text(f, "Edit");
        EXPECT_EQ(qv::test::Text(f, "TJKJ"), Gb("合计"));
        qv::test::SetText(f, "PxBds", "A(1,1)");
        // Index 1 is the descending direction, as the largest unit coming first below confirms.
        qv::test::Find<QComboBox>(f, "PxDir").setCurrentIndex(1);
        qv::test::SetText(f, "BLHS", "3");
        qv::test::Click(f, "OK");
    });
    std::string name = source;
    auto form = qv::ui::NewForm<TCX_QHJ>();
    ASSERT_EQ(form->Execute(name), 1);
    EXPECT_EQ(name, "$$LS");
    EXPECT_EQ(shownSource, source);

    qv::r_open result("$$LS", qv::Context().DataFolder, qv::kAccessRead);
    // One totals record and three units.
    ASSERT_EQ(result.RecordCount(), 4);
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(result.FieldCount()));
    ASSERT_EQ(result.ReadFields(fields.data()), result.FieldCount());
    std::vector<std::uint8_t> record(result.RecordLength());
    ASSERT_EQ(result.ReadRecord(1, record.data()), result.RecordLength());
    EXPECT_EQ(qv::FieldTextAt(fields[1], record), Gb("合计"));
    // The totals cover the kept units only: 150, where all six units would give 210.
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(3, fields, record), 60.0 + 50.0 + 40.0);
    // Record 1 is the totals, so the first unit is record 2: unit 6, with the largest value, 60.
    ASSERT_EQ(result.ReadRecord(2, record.data()), result.RecordLength());
    EXPECT_EQ(qv::FieldTextAt(fields[0], record), "U0006");
}

TEST_F(TCX_QHJTest, ABadConditionKeepsTheDialogOpenAndLeavingWritesNothing) {
    // The answer is queued before the dialog opens, since the error message appears inside the
    // click on OK.
    dialogs.Answer(qv::ui::mrOk);
    dialogs.OnForm("TCX_QHJ", [&](qv::ui::TForm& f) {
        qv::test::SetText(f, "JSTJ", "A(1,1)>>");
        qv::test::Click(f, "OK");
        EXPECT_TRUE(f.isVisible());
        qv::test::Click(f, "Exit");
    });
    std::string name = source;
    auto form = qv::ui::NewForm<TCX_QHJ>();
    EXPECT_EQ(form->Execute(name), 0);
    EXPECT_EQ(name, source);
    // Exactly one message: the bad condition is reported, and leaving by Exit adds nothing.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("检索条件错误,请检查"));
    qv::r_open result("$$LS", qv::Context().DataFolder, qv::kAccessRead);
    // No list existed before this test, so one that opens could only have come from the refused
    // settings.
    EXPECT_FALSE(result.IsOpen());
}

// A code structure that is there but did not read (cut inside a record, its signature
// overwritten) is named and nothing is retrieved: the formulas are not compiled without it.
TEST_F(TCX_QHJTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsRetrieved) {
    const std::string path = qv::Context().ParaFolder + std::string(qv::kCodeStructureFile);
    const std::string whole = machine.ReadFile(path);
    std::string signature = whole;
    // Inverting the byte changes it whatever value it had, so the signature is sure to differ.
    signature[3] = static_cast<char>(~signature[3]);
    // Both damaged forms are made from the bytes read at the start, so the second pass does not
    // carry the cut of the first.
    for (const auto& [what, bytes] : {std::pair{"cut inside a record", whole.substr(0, whole.size() - 20)},
                                      std::pair{"its signature overwritten", signature}}) {
        SCOPED_TRACE(what);
        machine.WriteFile(path, bytes);
        // Messages pile up over the passes, so each pass counts from where it began.
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        dialogs.OnForm("TCX_QHJ", [&](qv::ui::TForm& f) {
            qv::test::SetText(f, "JSTJ", "A(1,1)>0");
            qv::test::Click(f, "OK");
            EXPECT_TRUE(f.isVisible());
            qv::test::Click(f, "Exit");
        });
        std::string name = source;
        EXPECT_EQ(qv::ui::NewForm<TCX_QHJ>()->Execute(name), 0);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), path + Gb("读文件错!"));
        qv::r_open result("$$LS", qv::Context().DataFolder, qv::kAccessRead);
        EXPECT_FALSE(result.IsOpen());
    }
}

// Another program saving $$LS, or making it where there was none, as the sum's progress takes its
// first step (the run has begun and goes on): refused as in use, the list held or claimed since
// before the run; a save told done would never be written over.
TEST_F(TCX_QHJTest, AListAnotherProgramSavesOrMakesWhileTheSumRunsIsNeverWrittenOver) {
    const std::string path = qv::Context().DataFolder + "$$LS";
    const std::filesystem::path host = machine.Host(path);
    // One complete run with the settings left as the dialog offers them. It serves both to make a
    // list beforehand and to be the run that is disturbed.
    const auto sum = [&] {
        dialogs.OnForm("TCX_QHJ", [](qv::ui::TForm& f) { qv::test::Click(f, "OK"); });
        std::string name = source;
        return qv::ui::NewForm<TCX_QHJ>()->Execute(name);
    };
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    using qv::test::SaveWay;
    // Making a new file needs the list absent, while the two ways of saving need one to save over;
    // the flag says which.
    for (const auto& [saveWay, there] : {std::pair{SaveWay::New, false}, std::pair{SaveWay::Whole, true},
                                         std::pair{SaveWay::InPlace, true}}) {
        const SaveWay way = saveWay;  // a copy: the other program's lambda takes it
        SCOPED_TRACE(qv::test::SaveWayName(way));
        std::filesystem::remove(host);
        // This run comes before the hook is set, so it makes the list undisturbed.
        if (there) ASSERT_EQ(sum(), 1);
        qv::test::WayEnd end = qv::test::WayEnd::Failed;
        bool acted = false;
        // The exchange lets the other program act once, even if the hook is called again during
        // the run.
        qv::SetFirstStepHook([&] {
            if (!std::exchange(acted, true)) end = qv::test::ChangeInAnotherProgram(way, path, host);
        });
        const int produced = sum();
        // The hook refers to variables of this pass, so it is cleared before they go out of scope.
        qv::SetFirstStepHook({});
        // Tells a hook that was not called from a change that failed, as both would leave the end
        // at Failed.
        ASSERT_TRUE(acted);
        EXPECT_EQ(end, qv::test::WayEnd::RefusedInUse) << "held, or claimed, from the run's look";
        if (qv::test::OtherWasRefused(way, end, path, host)) {
            EXPECT_EQ(produced, 1);
            EXPECT_FALSE(qv::test::StillThere(way, path, host));
        }
    }
}

// Last month's values are 100, 200 and 300, so "A02(1,1)>150" selects units 2 and 3. This month's
// values reach only 60, so reading the wrong month would select nothing.
TEST_F(TCX_QHJTest, AConditionNamingLastMonthSelectsByLastMonthsValues) {
    // Last month held units 1 to 3 with A(1,1) = 100 * u; units 4 to 6 read 0 there.
    qv::Context().CurrentPeriod = 2;
    qv::test::WriteUnitDatabase("QY", 3, [](int unit, int field) { return field == 1 ? 100.0 * unit : 0.0; });
    // Period 3 is set back before the dialog runs, so the source is read as this month's database
    // and period 2 is the earlier one.
    qv::Context().CurrentPeriod = 3;
    dialogs.OnForm("TCX_QHJ", [&](qv::ui::TForm& f) {
        qv::test::SetText(f, "JSTJ", "A02(1,1)>150");
        qv::test::Click(f, "OK");
    });
    std::string name = source;
    auto form = qv::ui::NewForm<TCX_QHJ>();
    ASSERT_EQ(form->Execute(name), 1);
    qv::r_open result("$$LS", qv::Context().DataFolder, qv::kAccessRead);
    EXPECT_EQ(result.RecordCount(), 3) << "the totals and units 2 and 3";
}

TEST_F(TCX_QHJTest, SettingsWrittenToAConditionFileReadBack) {
    // Queues the reply to the file name prompt. It has to be called before the click that opens
    // the prompt, because the click does not return until the prompt is closed.
    auto typeName = [this](const char* name) {
        dialogs.OnForm("TGET_FILE_NAME", [name](qv::ui::TForm& prompt) {
            qv::test::SetText(prompt, "Edit", name);
            qv::test::Click(prompt, "OK");
        });
    };
    dialogs.OnForm("TCX_QHJ", [&](qv::ui::TForm& f) {
        qv::test::SetText(f, "JSTJ", "A(1,1)>30");
        qv::test::SetText(f, "PxBds", "A(1,1)");
        qv::test::Find<QComboBox>(f, "PxDir").setCurrentIndex(1);
        qv::test::SetText(f, "BLHS", "3");
        typeName("q2");
        qv::test::Click(f, "WriteFile");
        // The boxes are emptied and the direction turned back, so the values checked after reading
        // can only come from the file.
        for (const char* field : {"JSTJ", "PxBds", "BLHS"}) qv::test::SetText(f, field, "");
        qv::test::Find<QComboBox>(f, "PxDir").setCurrentIndex(0);
        typeName("q2");
        qv::test::Click(f, "Readfile");
        EXPECT_EQ(qv::test::Text(f, "JSTJ"), "A(1,1)>30");
        EXPECT_EQ(qv::test::Text(f, "PxBds"), "A(1,1)");
        EXPECT_EQ(qv::test::Find<QComboBox>(f, "PxDir").currentIndex(), 1);
        EXPECT_EQ(qv::test::Text(f, "BLHS"), "3");
        qv::test::Click(f, "OK");
    });
    std::string name = source;
    auto form = qv::ui::NewForm<TCX_QHJ>();
    ASSERT_EQ(form->Execute(name), 1);
    qv::r_open result("$$LS", qv::Context().DataFolder, qv::kAccessRead);
    // Units 4, 5 and 6 (40, 50 and 60) pass the condition and fit the limit of three; the totals
    // make the fourth record.
    EXPECT_EQ(result.RecordCount(), 4) << "the settings read back are the ones used";
}

}  // namespace
}  // namespace orvenda

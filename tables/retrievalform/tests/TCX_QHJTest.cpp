// The query's retrieval dialog driven offscreen: $$LS written with the totals first, the largest
// first with three kept, a bad condition keeping the dialog open, and leaving without a result.

#include "tables/retrievalform/TCX_QHJ.h"

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

#include "core/context/TaskContext.h"
#include "core/layout/FieldValue.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;

class TCX_QHJTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        source = qv::test::WriteUnitDatabase("QY", 6, [](int unit, int field) { return field == 1 ? 10.0 * unit : 1; });
    }

    qv::test::ScriptedDialogs dialogs;
    std::string source;
};

TEST_F(TCX_QHJTest, TheLargestThreeFollowTheirTotals) {
    std::string shownSource;
    dialogs.OnForm("TCX_QHJ", [&](qv::ui::TForm& f) {
        shownSource = qv::test::Text(f, "Edit");
        EXPECT_EQ(qv::test::Text(f, "TJKJ"), Gb("合计"));
        qv::test::SetText(f, "PxBds", "A(1,1)");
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
    ASSERT_EQ(result.RecordCount(), 4);
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(result.FieldCount()));
    result.ReadFields(fields.data());
    std::vector<std::uint8_t> record(result.RecordLength());
    result.ReadRecord(1, record.data());
    EXPECT_EQ(qv::FieldTextAt(fields[1], record), Gb("合计"));
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(3, fields, record), 60.0 + 50.0 + 40.0);
    result.ReadRecord(2, record.data());
    EXPECT_EQ(qv::FieldTextAt(fields[0], record), "U0006");
}

TEST_F(TCX_QHJTest, ABadConditionKeepsTheDialogOpenAndLeavingWritesNothing) {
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
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("检索条件错误,请检查"));
    qv::r_open result("$$LS", qv::Context().DataFolder, qv::kAccessRead);
    EXPECT_FALSE(result.IsOpen());
}

}  // namespace
}  // namespace orvenda

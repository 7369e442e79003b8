// The running-unit picker: its rows and the extra row for data outside the units (22 units and
// 23), the selected unit scrolled to the eighth row, what a choice returns, and no units.

#include "aggregation/core/unitforms/TPICK_DW.h"

#include <QtWidgets/QLabel>

#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the modal picker: a script registered under the form's name runs once the dialog opens,
// so it has to be registered before PickRunningUnit is called and must close the dialog itself.
class TPICK_DWTest : public test::UnitFormsTest {
protected:
    // Picks with `script` driving the dialog; the result and the record.
    std::pair<int, RunningUnitRecord> Pick(int initial, bool outside, const std::function<void(TPICK_DW&)>& script) {
        dialogs.OnForm("TPICK_DW", [&](ui::TForm& f) { script(dynamic_cast<TPICK_DW&>(f)); });
        // Starts filled, so that an empty record afterwards shows that the picker cleared it.
        RunningUnitRecord out{"x", "y", 9};
        const int chosen = PickRunningUnit(initial, out, outside, Gb("数据汇总--选择数据汇总结果运行单位"));
        return {chosen, out};
    }
    // Counts data rows from 1, as the picker's result does: with one fixed row, grid row 30 gives
    // 30 - 1 + 1 = 30.
    static int SelectedRow(TPICK_DW& d) { return d.XZDW->Row() - d.XZDW->FixedRows() + 1; }
    static int TopRow(TPICK_DW& d) { return d.XZDW->TopRow() - d.XZDW->FixedRows() + 1; }
};

// With 22 units the extra row becomes number 23. With 23 units it is left out, so there are 23
// rows again but the last is a real unit. Without any units the extra row alone is enough for the
// dialog to open.
TEST_F(TPICK_DWTest, TheExtraRowFollowsAtMost22Units) {
    const struct {
        int units;
        bool outside;
        int rows;
        const char* last;
    } cases[] = {
        {22, true, 23, " 023. 运行单位之外数据"},
        {23, true, 23, " 023. 单位23"},
        {22, false, 22, " 022. 单位22"},
        {0, true, 1, " 001. 运行单位之外数据"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        StoreUnits(Numbered(c.units));
        const auto [chosen, out] = Pick(1, c.outside, [&](TPICK_DW& d) {
            EXPECT_EQ(Utf8(d.Caption()), "数据汇总--选择数据汇总结果运行单位");
            EXPECT_EQ(Utf8(ui::FromQString(d.Panel1->text())), "仅能选择一个运行单位");
            ASSERT_EQ(d.XZDW->AvRow(), c.rows);
            EXPECT_EQ(Utf8(text::TrimRight(d.XZDW->GetCells(1, c.rows))), c.last);
            d.ExitClick();
        });
        EXPECT_EQ(chosen, 0);
        EXPECT_EQ(out, RunningUnitRecord{});
    }
}

// Unit 30 as the eighth visible row puts 30 - 7 = 23 on top, and unit 9 puts 2 there. Up to unit 8
// the list stays at the top. Numbers outside 1 to 40, here 50 and 0, fall back to the first unit.
TEST_F(TPICK_DWTest, TheInitialUnitIsSelectedAsTheEighthVisibleRow) {
    StoreUnits(Numbered(40));
    const struct {
        int initial;
        int selected;
        int top;
    } cases[] = {{30, 30, 23}, {50, 1, 1}, {7, 7, 1}, {8, 8, 1}, {9, 9, 2}, {0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        const auto [chosen, out] = Pick(c.initial, false, [&](TPICK_DW& d) {
            EXPECT_EQ(SelectedRow(d), c.selected);
            EXPECT_EQ(TopRow(d), c.top);
            test::PressOnForm(d, Qt::Key_Return);
        });
        EXPECT_EQ(chosen, c.selected);
        EXPECT_EQ(Utf8(out.Name), "单位" + std::to_string(c.selected));
        EXPECT_EQ(out.Code, "U" + std::to_string(c.selected));
    }
}

// With two units, initial 3 means the extra row. The percent sign in the second name must come
// through as plain text, not be taken as a format.
TEST_F(TPICK_DWTest, TheExtraRowGivesTheNextNumberAndAnEmptyRecordAndRemarksAreNotListed) {
    StoreUnits({Unit("第一机械厂[1998年停产]", "001"), Unit("东风%s化工厂", "002")});
    auto [chosen, out] = Pick(3, true, [&](TPICK_DW& d) {
        EXPECT_EQ(Utf8(text::TrimRight(d.XZDW->GetCells(1, 1))), " 001. 第一机械厂");
        EXPECT_EQ(Utf8(text::TrimRight(d.XZDW->GetCells(1, 2))), " 002. 东风%s化工厂");
        // The name is padded to 40 bytes behind the 6 of its number, 46 in all.
        EXPECT_EQ(d.XZDW->GetCells(1, 1).size(), std::string(" 001. ").size() + 40);
        EXPECT_EQ(SelectedRow(d), 3);
        d.OKClick();
    });
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(out, RunningUnitRecord{});

    // Escape returns 0 although row 2 was selected.
    std::tie(chosen, out) = Pick(2, true, [&](TPICK_DW& d) { test::PressOnForm(d, Qt::Key_Escape); });
    EXPECT_EQ(chosen, 0);
    EXPECT_THAT(Said(), IsEmpty());
}

TEST_F(TPICK_DWTest, WithoutUnitsNothingIsShown) {
    RunningUnitRecord out;
    EXPECT_EQ(PickRunningUnit(1, out, false, Gb("选择")), 0);
    EXPECT_THAT(Said(), ElementsAre("没有运行单位"));
    // A damaged list is refused even with the extra row asked for, unlike an empty one, which
    // would open with that row alone.
    machine.WriteFile(list, "not a list");
    EXPECT_EQ(PickRunningUnit(1, out, true, Gb("选择")), 0);
    EXPECT_EQ(Said().back(), "(C:\\HZA.QH3\\PARA\\YXDW.QVH)文件已损坏");
}

}  // namespace
}  // namespace qv::sumbrant

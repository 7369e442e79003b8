// 数据处理 > 数据汇总 from Sumbrant's own menu, offscreen with scripted dialogs: units 1 and 3 of
// a fixed and a floating table summed into unit 5 (the target picked in 选择运行单位), then
// 月份累计 over months 1 to 3 picked in 选择月份, the new result listed and chosen, and a second
// aggregation into that result.

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "aggregation/core/unitforms/TPICK_DW.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/runform/RangePickers.h"
#include "aggregation/tables/runform/TDBHZ.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/layout/HeaderItems.h"
#include "platform/ui/QtText.h"
#include "programs/sumbrant/SumbrantForms.h"

namespace qv::sumbrant {
namespace {

// SetUp lays down every input file with figures that encode month, unit and cell, so a wrong sum
// shows which source went astray. Run opens the form through the window's menu action and hands it
// to a script, which marks rows, presses buttons and reads lists while the form is up. Each nested
// dialog needs its handler registered before the click that opens it. The files are read back
// through Cells only after Run returns, and the steps build on each other: the accumulation takes
// in the first sum.
class AggregationRunMenuTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        dialogs.AnswerEveryMessage(ui::mrOk);
        WriteAggTaskWithUnits(5);
        para = Context().ParaFolder;
        data = Context().DataFolder;
        test::WriteItems(para, kAggregationTableDirectory, kTableParamLength,
                         std::vector<TableParamRecord>{AggTable("固定表", "R1", 'X', 2, 2), AggTable("浮动表", "R2", 'F', 1, 2)});
        HeaderRowItem group;
        group.Caption = Gb("一组");
        group.Number = "1";
        test::WriteItems(para, "HZBZBTF.04B", kHeaderRowItemLength, std::vector<HeaderRowItem>{group});
        // Months 1 to 3 of table A: unit n's cell k of month m holds m * 1000 + n * 10 + k.
        for (int m = 1; m <= 3; ++m) {
            const std::string name = "HZBDATA.0" + std::to_string(m) + "A";
            ASSERT_EQ(AggValueFile::Fit(2, 2, 5, name, data), 1);
            AggValueFile file;
            ASSERT_EQ(file.Open(name, data, true), AggValueFile::State::Open);
            for (int n = 1; n <= 5; ++n) {
                std::vector<double> cells;
                for (int k = 1; k <= 4; ++k) cells.push_back(m * 1000.0 + n * 10 + k);
                ASSERT_TRUE(file.WriteUnit(n, cells));
            }
            ASSERT_TRUE(file.Close());
        }
        // Only units 1 and 3 get a floating file, so the one read for unit 5 at the end can only
        // come from the run.
        for (int n : {1, 3}) {
            FloatingTableFile file('F', 2);
            const int subtotal = file.AppendSubtotal(1, Gb("一组"));
            file.SetValue(subtotal, 0, n);
            const int enterprise = file.AppendSubtotal(1, Gb("企业") + std::to_string(n));
            // Both files number their enterprise 1 within the group, so the merge has to renumber
            // one of them.
            file.SetGroupField(enterprise, 1);
            file.SetValue(enterprise, 0, n);
            ASSERT_TRUE(file.Write(FloatingTableFile::Name('F', n, 3, 'B'), data));
        }
        ::sumbrant::RegisterSumbrantForms();
        MakeWindow();
    }

    // 数据处理 > 1.数据汇总 with `script` driving the form.
    void Run(const std::function<void(TDBHZ&)>& script) {
        // The handler holds `script` by reference, so the form must open and finish before Run
        // returns.
        dialogs.OnForm("TDBHZ", [&](ui::TForm& f) {
            script(dynamic_cast<TDBHZ&>(f));
            if (f.isVisible()) f.Close();
        });
        QAction* action = window->CommandAction(2, 1);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // 选择运行单位 chooses unit `unit`.
    void PickTarget(int unit) {
        // `unit` is captured by value because the handler runs later, at the next 开始, when this
        // call has long returned.
        dialogs.OnForm("TPICK_DW", [unit](ui::TForm& f) {
            auto& d = dynamic_cast<TPICK_DW&>(f);
            EXPECT_EQ(text::ToUtf8(d.Caption()), "数据汇总--选择数据汇总结果运行单位");
            ASSERT_EQ(d.XZDW->RowCount(), d.XZDW->FixedRows() + 5) << "the fifth unit can be chosen";
            d.XZDW->SetRow(d.XZDW->FixedRows() + unit - 1);
            d.OKClick();
        });
    }
    // EXPECT is used because the ASSERT macros need a void function; after a failed read the cells
    // are compared all the same.
    std::vector<double> Cells(const std::string& name, int unit) const {
        AggValueFile file;
        EXPECT_EQ(file.Open(name, data, false), AggValueFile::State::Open) << name;
        std::vector<double> cells(4);
        EXPECT_TRUE(file.ReadUnit(unit, cells));
        return cells;
    }

    std::string para, data;
};

TEST_F(AggregationRunMenuTest, UnitsAreSummedIntoTheTargetAndMonthsAccumulatedIntoAResult) {
    Run([&](TDBHZ& f) {
        EXPECT_EQ(text::ToUtf8(ui::FromQString(f.Ndhz->text())), "月份累计");
        ASSERT_EQ(f.XZDW->AvRow(), 5);
        // The name 单位1 takes 5 bytes in GB2312, and the 35 blanks after it bring it to 40.
        EXPECT_EQ(text::ToUtf8(f.XZDW->GetCells(1, f.XZDW->FixedRows())), " 001. 单位1" + std::string(35, ' '));
        ASSERT_EQ(f.XZBB->AvRow(), 2);
        EXPECT_EQ(text::ToUtf8(f.XZBB->GetCells(1, f.XZBB->FixedRows() + 1)), " B.R2 浮动表");
        // Months 1 and 2 have files too, but only the current month is offered before anything is
        // accumulated.
        ASSERT_EQ(f.YFXZ->count(), 1);
        EXPECT_EQ(text::ToUtf8(ui::FromQString(f.YFXZ->itemText(0))), " 03月份报表");

        // Nothing marked: 开始 does nothing.
        test::Click(f, "Start");
        // Rows count from 0 below the fixed rows, so 0 and 2 are units 1 and 3.
        f.XZDW->SetXzMark(0, 1);
        f.XZDW->SetXzMark(2, 2);
        f.XZBB->SetXzMark(0, 1);
        f.XZBB->SetXzMark(1, 2);
        PickTarget(5);
        test::Click(f, "Start");
        EXPECT_EQ(f.XZDW->GetXzMark(0), 0) << "the marks are cleared after the run";
        EXPECT_EQ(f.XZBB->GetXzMark(1), 0);

        // The two marks are the ends of a range: month 2 stays unmarked, yet it is in the totals,
        // as 1011 + 2011 + 3011 = 6033 shows.
        dialogs.OnForm("TTJYF", [](ui::TForm& p) {
            auto& picker = dynamic_cast<TTJYF&>(p);
            picker.XZYF->SetXzMark(0, 1);
            picker.XZYF->SetXzMark(2, 2);
            test::Click(picker, "OK");
        });
        test::Click(f, "Ndhz");
        ASSERT_EQ(f.YFXZ->count(), 2);
        EXPECT_EQ(text::ToUtf8(ui::FromQString(f.YFXZ->itemText(1))), " 01-03月份统计结果");
        // The new result is listed but not selected, so the form still works on the month and the
        // name is empty.
        EXPECT_EQ(f.ResultName(), "");

        // The result chosen: the fixed table goes into it.
        f.YFXZ->setCurrentIndex(1);
        EXPECT_EQ(f.ResultName(), "01-03");
        f.XZDW->SetXzMark(1, 1);
        f.XZBB->SetXzMark(0, 1);
        PickTarget(4);
        test::Click(f, "Start");
    });
    // Cell 1 is 3011 + 3031 = 6042; the target's own 3051 is replaced, not added in.
    EXPECT_EQ(Cells("HZBDATA.03A", 5), (std::vector<double>{6042, 6044, 6046, 6048})) << "units 1 and 3 of month 3";
    // Had the last run gone into the month instead of the result, unit 4 would hold unit 2's 3021
    // here.
    EXPECT_EQ(Cells("HZBDATA.03A", 4), (std::vector<double>{3041, 3042, 3043, 3044})) << "the current period untouched";
    // Months 1 to 3 accumulated (unit 5 of month 3 holds the sum made before).
    EXPECT_EQ(Cells("01-03.HZA", 1), (std::vector<double>{6033, 6036, 6039, 6042}));
    EXPECT_EQ(Cells("01-03.HZA", 5), (std::vector<double>{1051 + 2051 + 6042, 1052 + 2052 + 6044, 1053 + 2053 + 6046,
                                                          1054 + 2054 + 6048}));
    // Cell 1 of both is 1021 + 2021 + 3021 = 6063, where unit 4 had accumulated 6123 before the
    // second run.
    EXPECT_EQ(Cells("01-03.HZA", 4), Cells("01-03.HZA", 2)) << "unit 2 of the result summed into unit 4";

    FloatingTableFile merged;
    ASSERT_EQ(merged.Read(FloatingTableFile::Name('F', 5, 3, 'B'), data, 'F'), FloatingTableFile::State::Open);
    // Two files of two records give three: the subtotals of the shared group fall together, while
    // the enterprises stay apart.
    ASSERT_EQ(merged.Count(), 3);
    EXPECT_EQ(merged.GroupField(0), -1);
    EXPECT_EQ(merged.Value(0, 0), 4) << "the subtotals of units 1 and 3";
    EXPECT_EQ(merged.Text(1), Gb("企业1"));
    EXPECT_EQ(merged.GroupField(1), 1);
    EXPECT_EQ(merged.Text(2), Gb("企业3"));
    EXPECT_EQ(merged.GroupField(2), 2) << "numbered anew within the group";
}

}  // namespace
}  // namespace qv::sumbrant

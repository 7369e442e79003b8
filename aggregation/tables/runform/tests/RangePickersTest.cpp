// The accumulation's range pickers: their rows, the range from the first to the last marked row,
// 确定 with nothing marked, leaving, and marks cleared for each pick.

#include "aggregation/tables/runform/RangePickers.h"

#include <cstdlib>

#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "platform/text/Gb2312.h"
#include "testing/FormGeometry.h"
#include "testing/FormTest.h"
#include "testing/Keyboard.h"

namespace qv::sumbrant {
namespace {

using namespace qv::test::form_names;

class RangePickersTest : public test::FormTest {};

TEST_F(RangePickersTest, TheRangeRunsFromTheFirstToTheLastMarkedRow) {
    const struct {
        const char* what;
        std::vector<int> marked;  // data rows from 0
        bool picked;
        int first, last;
    } cases[] = {
        {"two marks with unmarked months between", {2, 6}, true, 3, 7},
        {"one month", {4}, true, 5, 5},
        {"three marks", {11, 0, 5}, true, 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = ui::NewForm<TTJYF>();
        Drive<TTJYF>("TTJYF", [&](TTJYF& f) {
            EXPECT_EQ(Utf8(f.Caption()), "选择月份");
            ASSERT_EQ(f.XZYF->AvRow(), 12);
            EXPECT_EQ(f.XZYF->FixedRows(), 0);
            EXPECT_EQ(Utf8(f.XZYF->GetCells(1, 0)), "01月");
            EXPECT_EQ(Utf8(f.XZYF->GetCells(1, 11)), "12月");
            for (int row : c.marked) f.XZYF->SetXzMark(row, 1);
            test::PressOnForm(f, Qt::Key_Return);
        });
        int first = -1;
        int last = -1;
        EXPECT_EQ(form->PickMonthRange(first, last), c.picked);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST_F(RangePickersTest, OkWithNothingMarkedStaysOpenAndLeavingGivesNoRange) {
    auto form = ui::NewForm<TTJJD>();
    Drive<TTJJD>("TTJJD", [&](TTJJD& f) {
        EXPECT_EQ(Utf8(f.Caption()), "选择季度");
        ASSERT_EQ(f.XZYF->AvRow(), 4);
        EXPECT_EQ(Utf8(f.XZYF->GetCells(1, 3)), "04季度");
        Click(f, "OK");
        EXPECT_TRUE(f.isVisible());
        Click(f, "Exit");
    });
    int first = -1;
    int last = -1;
    EXPECT_FALSE(form->PickQuarterRange(first, last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);

    // Marks of an earlier pick are gone; Esc leaves.
    Drive<TTJJD>("TTJJD", [&](TTJJD& f) { f.XZYF->SetXzMark(1, 1); Click(f, "OK"); });
    EXPECT_TRUE(form->PickQuarterRange(first, last));
    EXPECT_EQ(first, 2);
    Drive<TTJJD>("TTJJD", [&](TTJJD& f) {
        EXPECT_EQ(f.XZYF->GetXzMark(1), 0);
        test::PressOnForm(f, Qt::Key_Escape);
    });
    EXPECT_FALSE(form->PickQuarterRange(first, last));
}

// The pickers are as narrow as their list: their caption ("选择月份", "选择季度") must still show
// whole in the title bar, with the list and buttons under it.
TEST_F(RangePickersTest, TheCaptionShowsWholeAndTheControlsFit) {
    std::vector<std::string> faults;
    auto look = [&](ui::TForm& f) {
        if (const char* folder = std::getenv("QV_LOOK")) f.grab().save(QString(folder) + "/" + QString::fromStdString(f.ClassName()) + ".png");
        for (const std::string& fault : test::FaultsOnUsersScreens(f)) faults.push_back(f.ClassName() + ": " + fault);
        Click(f, "Exit");
    };
    int first = 0;
    int last = 0;
    dialogs.OnForm("TTJYF", look);
    ui::NewForm<TTJYF>()->PickMonthRange(first, last);
    dialogs.OnForm("TTJJD", look);
    ui::NewForm<TTJJD>()->PickQuarterRange(first, last);
    EXPECT_TRUE(faults.empty()) << test::FaultLines(faults);
}

}  // namespace
}  // namespace qv::sumbrant

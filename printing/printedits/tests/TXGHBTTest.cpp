// The printed header editor: what 确定 takes back and when it refuses, breaks put by hand and
// automatically, label blocks moved, numeric widths set, the block status and level faults.

#include "printing/printedits/TXGHBT.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TForm.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::ColumnItem;

// Runs the header editor with the default profile, with a unit task made current before each test.
// Scripts act on the form through its control names, and grid rows are one higher than item
// indexes because row 0 is not an item: labelled[4] is row 5.
class TXGHBTTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
    }

    // Runs the editor on `items` with `script` driving it; returns the count.
    int Run(int kind, std::vector<qv::HeaderColumnItem>& items, const std::function<void(TXGHBT&)>& script) {
        dialogs.OnForm("TXGHBT", [&](qv::ui::TForm& f) {
            auto& editor = dynamic_cast<TXGHBT&>(f);
            script(editor);
            // Execute returns only after the form is closed, so a script that leaves it open is
            // finished here; closing this way does not confirm.
            if (f.isVisible()) f.Close();
        });
        auto form = qv::ui::NewForm<TXGHBT>();
        return form->Execute(kind, static_cast<int>(items.size()), items);
    }

    static qv::ParaEditGrid& Grid(TXGHBT& f) { return qv::test::Find<qv::ParaEditGrid>(f, "SzTable"); }
    // The tests read panel 0 for the number of pages or parallel groups, panel 1 for the current
    // page, and panel 2 for column counts and widths.
    static std::string Status(TXGHBT& f, int panel) {
        return qv::test::Text(f, "StatusBar" + std::to_string(panel));
    }
    // A new numeric row typed at the end of the grid.
    static void TypeNewColumn(TXGHBT& f) {
        qv::ParaEditGrid& grid = Grid(f);
        // The old row count is the index of the new last row: seven items give a count of 8, and
        // the new column lands in row 8.
        const int row = grid.RowCount();
        grid.SetRowCount(row + 1);
        const char* cells[] = {"新栏", "1", "0", "N", "10"};
        // Column 0 is left alone; the caption goes into column 1 and the width into column 5.
        for (int col = 1; col <= 5; ++col) grid.SetCells(col, row, Gb(cells[col - 1]));
        f.SzTableModify();
    }

    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        // Trimmed and converted from GB2312 to UTF-8, so that messages can be compared with plain
        // literals in this source.
        for (const auto& m : dialogs.Messages()) texts.push_back(qv::ui::ToQString(m.Trimmed()).toStdString());
        return texts;
    }

    // Labels first: 项目 (W), 行次 (H), then five numeric columns.
    std::vector<qv::HeaderColumnItem> labelled = {
        ColumnItem("项目", 1, 'W', 12), ColumnItem("行次", 1, 'L', 4), ColumnItem("一", 1, 'N', 10),
        ColumnItem("二", 1, 'N', 10),   ColumnItem("三", 1, 'N', 10),  ColumnItem("四", 1, 'F', 10),
        ColumnItem("五", 1, 'N', 10)};
};

// A sixth numeric column is added to the five stored ones. Both 检查 and 确定 must object, 确定 must not
// close the form, and leaving by Exit must return the old count with the old captions.
TEST_F(TXGHBTTest, ConfirmingAChangedDataColumnCountIsRefusedAndAbandoningKeepsTheItems) {
    const auto before = labelled;
    const int count = Run(30, labelled, [&](TXGHBT& f) {
        EXPECT_EQ(f.Caption(), Gb("修改打印横表头"));
        TypeNewColumn(f);
        // The answer is queued before the click, because the message box opens and waits inside
        // the click.
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "Check");
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "OK");
        EXPECT_TRUE(f.isVisible()) << "the form stays";
        qv::test::Click(f, "Exit");
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"有效栏被改变", "有效栏被改变"}));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(labelled.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(labelled[i].Caption, before[i].Caption);
}

// With nothing edited, OK closes the form without marking it confirmed, and the count given comes
// back. Only the Check click raises a message, so only one answer is queued.
TEST_F(TXGHBTTest, UnchangedConfirmationClosesAndACheckOfTheSameCountIsAllRight) {
    int count = Run(30, labelled, [&](TXGHBT& f) {
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "Check");
        qv::test::Click(f, "OK");
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.Confirmed());
    });
    EXPECT_EQ(Said(), std::vector<std::string>{"全部正确"});
    EXPECT_EQ(count, 7);
}

TEST_F(TXGHBTTest, APageBreakCarriesTheLabelsAndTheStatusFollowsTheCurrentPage) {
    const int count = Run(30, labelled, [&](TXGHBT& f) {
        EXPECT_TRUE(qv::test::Find<QWidget>(f, "LS_Panel").isVisible());
        EXPECT_EQ(Status(f, 0), Gb(" 总页数: 1"));
        // Row 2 is still one of the two leading labels, so no break is put there and the row count
        // stays at 8, seven items and row 0.
        Grid(f).SetRow(2);
        qv::test::Click(f, "Page_Add");
        EXPECT_EQ(Grid(f).RowCount(), 8) << "row 2: nothing";
        // Row 5 holds 三. The break inserts copies of both labels before it, the first marked '@',
        // so 三 moves to row 7 and the second page starts at row 5.
        Grid(f).SetRow(5);
        qv::test::Click(f, "Page_Add");
        EXPECT_EQ(Grid(f).GetCells(1, 5), Gb("@项目"));
        EXPECT_EQ(Status(f, 0), Gb(" 总页数: 2"));
        qv::test::Click(f, "Page_Up");
        EXPECT_EQ(Grid(f).Row(), 1);
        qv::test::Click(f, "Page_Down");
        EXPECT_EQ(Grid(f).Row(), 5);
        EXPECT_EQ(Status(f, 1), Gb(" 当前页: 2"));
        // Page one holds widths 12, 4, 10 and 10, which make 36; page two holds 12, 4 and three
        // times 10, which make 46. The expected 44 and 56 are these sums plus 2 for each column,
        // labels included. The column counts leave the labels out.
        EXPECT_EQ(Status(f, 2), Gb(" (上页栏数: 2   本页栏数: 3)  (上页页宽: 44   本页页宽: 56)"));
        qv::test::Click(f, "OK");
        EXPECT_TRUE(f.Confirmed());
    });
    // Seven items plus two repeated labels make nine; the item at index 6 is the column that stood
    // at index 4 before the break.
    ASSERT_EQ(count, 9);
    EXPECT_EQ(labelled[4].Caption, Gb("@项目"));
    EXPECT_EQ(labelled[5].Attrib, 'L');
    EXPECT_EQ(labelled[6].Caption, Gb("三"));
}

TEST_F(TXGHBTTest, AutomaticBreaksAreTakenBackByRemovingAndAbandonedWhole) {
    const auto before = labelled;
    int count = Run(30, labelled, [&](TXGHBT& f) {
        Grid(f).SetRow(1);
        // Five data columns at three a page need two pages, of three and two; the labels are not
        // counted in the three.
        qv::test::Find<qv::TUpDown>(f, "LS_UpDown").SetPosition(3);  // three columns a page
        qv::test::Click(f, "Page_Auto");
        EXPECT_EQ(Status(f, 0), Gb(" 总页数: 2"));
        // Page_Dec works from the current row, so the cursor is first moved to the second page.
        // The repeated labels go with the break, which brings the row count back to 8.
        qv::test::Click(f, "Page_Down");
        qv::test::Click(f, "Page_Dec");
        EXPECT_EQ(Status(f, 0), Gb(" 总页数: 1"));
        EXPECT_EQ(Grid(f).RowCount(), 8);
        // Breaks are placed once more so that Exit has something to abandon; the caller must still
        // get seven items.
        qv::test::Click(f, "Page_Auto");
        qv::test::Click(f, "Exit");
    });
    EXPECT_EQ(count, 7);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(labelled[i].Caption, before[i].Caption);
}

// Both ways of placing breaks check the levels first. Index 3 is grid row 4, so the automatic one
// must move the cursor there and name 4 in its message; the manual one, tried from row 5, must
// raise a message as well.
TEST_F(TXGHBTTest, WrongLevelsStopTheBreaksWithTheFirstBadRow) {
    labelled[3].Layer = 2;  // a level 2 without a head
    Run(30, labelled, [&](TXGHBT& f) {
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "Page_Auto");
        EXPECT_EQ(Grid(f).Row(), 4);
        Grid(f).SetRow(5);
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "Page_Add");
        qv::test::Click(f, "Exit");
    });
    ASSERT_EQ(Said().size(), 2U);
    EXPECT_NE(Said()[0].find("4"), std::string::npos) << Said()[0];
    EXPECT_NE(Said()[0].find("层次错"), std::string::npos);
}

// The block 名称/代码 starts in rows 3 and 4 between two data columns. One step down exchanges it with
// 二 and leaves it in rows 4 and 5, with the cursor still on 代码.
TEST_F(TXGHBTTest, LabelBlocksMoveAsOnePastDataColumnsOnly) {
    std::vector<qv::HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 12), ColumnItem("一", 1, 'N', 10),
                                               ColumnItem("名称", 1, 'W', 8),  ColumnItem("代码", 1, 'L', 6),
                                               ColumnItem("二", 1, 'N', 10)};
    Run(30, items, [&](TXGHBT& f) {
        qv::ParaEditGrid& g = Grid(f);
        g.SetRow(4);  // the H row of the 名称/代码 block
        qv::test::Click(f, "Down");
        EXPECT_EQ(g.GetCells(1, 3), Gb("二"));
        EXPECT_EQ(g.GetCells(1, 4), Gb("名称"));
        EXPECT_EQ(g.GetCells(1, 5), Gb("代码"));
        EXPECT_EQ(g.Row(), 5);
        qv::test::Click(f, "Down");
        EXPECT_EQ(g.GetCells(1, 5), Gb("代码")) << "nothing below";
        // Now the cursor is on the block's first row, where before it was on the second; either
        // row must move both. Two steps up pass 二 and 一 and end in rows 2 and 3, right under the
        // label 项目.
        g.SetRow(4);
        qv::test::Click(f, "Up");
        qv::test::Click(f, "Up");
        EXPECT_EQ(g.GetCells(1, 2), Gb("名称"));
        EXPECT_EQ(g.GetCells(1, 3), Gb("代码"));
        qv::test::Click(f, "Up");
        EXPECT_EQ(g.GetCells(1, 2), Gb("名称")) << "a label block stops under another";
        qv::test::Click(f, "Exit");
    });
}

// A '#' caption makes the header parallel: page breaking is hidden or disabled and the status
// counts groups, here two. Setting the width must reach both the 'N' and the 'F' column and leave
// the leading label at 12.
TEST_F(TXGHBTTest, DataColumnWidthsAreSetTogetherAndParallelHeadersShowGroups) {
    std::vector<qv::HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 12), ColumnItem("一", 1, 'N', 10),
                                               ColumnItem("#项目", 1, 'W', 12), ColumnItem("二", 1, 'F', 10)};
    const int count = Run(30, items, [&](TXGHBT& f) {
        EXPECT_FALSE(qv::test::Find<QWidget>(f, "LS_Panel").isVisible());
        EXPECT_FALSE(qv::test::Find<QPushButton>(f, "Page_Auto").isEnabled());
        EXPECT_EQ(Status(f, 0), Gb(" 总并列数: 2"));
        qv::test::Find<qv::TUpDown>(f, "LK_UpDown").SetPosition(14);
        qv::test::Click(f, "LKSet");
        qv::test::Click(f, "OK");
    });
    // The count is 4 whether or not the edit was accepted, so it is the widths below, 14 instead
    // of 10, that show the items were written back.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(items[0].Width, 12);
    EXPECT_EQ(items[1].Width, 14);
    EXPECT_EQ(items[3].Width, 14);
}

}  // namespace
}  // namespace orvenda

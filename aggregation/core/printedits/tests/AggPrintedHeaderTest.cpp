// Sumbrant's printed-header editor: a header past the per-unit room edited and given back whole,
// its breaks bounded by 1000 items, " 每页栏数" starting at 10, a list led by no label column
// marking rows only, and the table preview's 改横表头 running it.

#include "aggregation/core/printedits/TXGHBT.h"

#include <gtest/gtest.h>

#include <QtWidgets/QPushButton>

#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/core/print/tests/SumbrantPrintFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TUpDown.h"
#include "printing/printedits/TXGHBT.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;

// Drives the editor as a user would, by selecting a grid row and clicking buttons, and then checks
// the returned count and the items. Grid row 0 is the heading, so row r shows items[r - 1].
class AggPrintedHeaderTest : public test::SumbrantPrintTest {
protected:
    // Clears the hook that InstallPrintedHeaderEditor sets, so that it does not reach other tests.
    void TearDown() override { HeaderEditor() = nullptr; }

    template <class Editor>
    void OnEditor(const std::function<void(Editor&)>& script) {
        // Both editor classes are found under the same form name; the template argument says which
        // one the script receives.
        Drive<Editor>("TXGHBT", script);
    }

    static ParaEditGrid& Grid(PrintedHeaderForm& f) { return test::Find<ParaEditGrid>(f, "SzTable"); }

    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }

    // 项目 (W), 行次 (L), a group head (Z) and `values` value columns of level 2 under it.
    static std::vector<HeaderColumnItem> Grouped(int values) {
        // These three lead items are what a page break repeats, so every break in a Grouped list
        // adds three.
        std::vector<HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 12), ColumnItem("行次", 1, 'L', 4),
                                               ColumnItem("合计", 1, 'Z', 10)};
        for (int i = 1; i <= values; ++i) items.push_back(ColumnItem("栏" + std::to_string(i), 2, 'F', 10, 2));
        return items;
    }
};

// Row 550 is items[549]. The break inserts copies of the label, row number and head there, so 600
// items become 603 and the last column moves from index 599 to 602.
TEST_F(AggPrintedHeaderTest, AHeaderPastFiveHundredItemsTakesBreaksUpToAThousand) {
    std::vector<HeaderColumnItem> items = Grouped(597);  // 600 items
    OnEditor<TXGHBT>([&](TXGHBT& f) {
        EXPECT_EQ(Grid(f).RowCount(), 601) << "every item shown";
        Grid(f).SetRow(550);
        test::Click(f, "Page_Add");
        EXPECT_EQ(Grid(f).RowCount(), 604) << "the labels and the head repeated";
        EXPECT_EQ(text::ToUtf8(Grid(f).GetCells(1, 550)), "@项目");
        test::Click(f, "OK");
    });
    const int count = ui::NewForm<TXGHBT>()->LoadAggHeader(40, 600, 0, items);
    ASSERT_EQ(count, 603);
    ASSERT_EQ(items.size(), 603U);
    EXPECT_EQ(text::ToUtf8(items[549].Caption), "@项目");
    EXPECT_EQ(items[550].Attrib, 'L');
    EXPECT_EQ(text::ToUtf8(items[551].Caption), "合计");
    EXPECT_EQ(text::ToUtf8(items[602].Caption), "栏597");

    // Full to 999: a break of three copies would pass 1000 and is refused, the items unchanged.
    std::vector<HeaderColumnItem> full = Grouped(996);
    OnEditor<TXGHBT>([&](TXGHBT& f) {
        // Row 900 is items[899], which is 栏897 after the three lead items. It must still stand
        // there once the break is refused, because 999 + 3 = 1002.
        Grid(f).SetRow(900);
        test::Click(f, "Page_Add");
        EXPECT_EQ(Grid(f).RowCount(), 1000);
        EXPECT_EQ(text::ToUtf8(Grid(f).GetCells(1, 900)), "栏897");
        // 996 columns at ten a page make 100 pages, and 99 breaks of three items would bring the
        // list to 1296.
        test::Click(f, "Page_Auto");  // ten a page would need far more than 1000 items
        EXPECT_EQ(Grid(f).RowCount(), 1000);
        test::Click(f, "OK");
        EXPECT_FALSE(f.Confirmed()) << "nothing changed";
    });
    EXPECT_EQ(ui::NewForm<TXGHBT>()->LoadAggHeader(40, 999, 0, full), 999);

    // Orvenda's editor over the per-unit page keeps to its 500.
    std::vector<HeaderColumnItem> unit = Grouped(597);
    // The shared editor shows only 500 of the 600 items, plus the heading row. It is left
    // unconfirmed, so the count passed in comes back.
    OnEditor<orvenda::TXGHBT>([&](orvenda::TXGHBT& f) { EXPECT_EQ(Grid(f).RowCount(), 501); });
    EXPECT_EQ(ui::NewForm<orvenda::TXGHBT>()->Execute(30, 600, unit), 600);
}

TEST_F(AggPrintedHeaderTest, AutomaticPagesStartAtTenColumnsAndMessagesComeThroughThePrompt) {
    std::vector<HeaderColumnItem> items = Grouped(25);
    OnEditor<TXGHBT>([&](TXGHBT& f) {
        EXPECT_EQ(test::Find<TUpDown>(f, "LS_UpDown").Position(), 10);
        EXPECT_TRUE(test::Find<QWidget>(f, "LS_Panel").isVisible());
        test::Click(f, "Page_Auto");
        // 25 columns at ten a page fill pages of 10, 10 and 5.
        EXPECT_EQ(test::Text(f, "StatusBar0"), Gb(" 总页数: 3"));
        // The answer is queued first, since Check puts up a message that waits for one.
        dialogs.Answer(ui::mrOk);
        test::Click(f, "Check");
        test::Click(f, "OK");
    });
    const int count = ui::NewForm<TXGHBT>()->LoadAggHeader(40, 28, 0, items);
    EXPECT_EQ(count, 28 + 2 * 3) << "two breaks of label, row number and head";
    EXPECT_EQ(Said(), std::vector<std::string>{"全部正确"});
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_GE(dialogs.Messages()[0].text.size(), 50U) << "ShowPrompt's padded text";
}

TEST_F(AggPrintedHeaderTest, AListLedByNoLabelColumnOnlyMarksRowsAndKindFortyWantsItsLabel) {
    std::vector<HeaderColumnItem> items = {ColumnItem("一", 1, 'F', 10), ColumnItem("二", 1, 'F', 10),
                                           ColumnItem("三", 1, 'N', 10), ColumnItem("四", 1, 'N', 10)};
    // Without a W or L at the front there is nothing to repeat, so a break only puts "@" on the
    // chosen row and the list keeps its four items.
    OnEditor<TXGHBT>([&](TXGHBT& f) {
        EXPECT_FALSE(test::Find<QWidget>(f, "LS_Panel").isVisible());
        EXPECT_FALSE(test::Find<QPushButton>(f, "Page_Auto").isEnabled());
        EXPECT_FALSE(test::Find<QPushButton>(f, "Up").isEnabled());
        EXPECT_FALSE(test::Find<QPushButton>(f, "Down").isEnabled());
        Grid(f).SetRow(3);
        test::Click(f, "Page_Add");
        EXPECT_EQ(text::ToUtf8(Grid(f).GetCells(1, 3)), "@三");
        EXPECT_EQ(Grid(f).RowCount(), 5);
        test::Click(f, "Page_Add");
        EXPECT_EQ(text::ToUtf8(Grid(f).GetCells(1, 3)), "@三") << "marked already";
        // Removes the mark and sets it again, so the list carries an edit when OK is refused.
        test::Click(f, "Page_Dec");
        test::Click(f, "Page_Add");
        dialogs.Answer(ui::mrOk);
        test::Click(f, "OK");  // the worksheet's kind 40 wants a W column first
        // A refused OK leaves the editor open with the faulty row selected.
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Grid(f).Row(), 1);
        test::Click(f, "Exit");
    });
    EXPECT_EQ(ui::NewForm<TXGHBT>()->LoadAggHeader(40, 4, 0, items), 4);
    ASSERT_EQ(Said().size(), 1U);
    EXPECT_EQ(Said()[0], "第(1)行属性错");
    // Leaving through Exit drops the mark, so the caller still has the caption without "@".
    EXPECT_EQ(text::ToUtf8(items[2].Caption), "三");

    // The table preview's kind 50 takes the list as it is.
    OnEditor<TXGHBT>([&](TXGHBT& f) {
        Grid(f).SetRow(3);
        test::Click(f, "Page_Add");
        test::Click(f, "OK");
    });
    // The count is 4 whether confirmed or not; the caption below shows that this edit was taken.
    EXPECT_EQ(ui::NewForm<TXGHBT>()->LoadAggHeader(50, 4, 0, items), 4);
    EXPECT_EQ(text::ToUtf8(items[2].Caption), "@三");
}

TEST_F(AggPrintedHeaderTest, TheTablePreviewsHeaderButtonRunsTheEditor) {
    // Installed before the preview is made, as its header button is enabled only with an editor
    // present.
    InstallPrintedHeaderEditor();
    const TableParamRecord record = test::BaseTable("汇总表", 1, 4, 'N');
    const std::vector<HeaderColumnItem> columns = {ColumnItem("项目", 1, 'W', 12), ColumnItem("一", 1, 'F', 10),
                                                   ColumnItem("二", 1, 'F', 10), ColumnItem("三", 1, 'F', 10)};
    const std::vector<HeaderRowItem> rows = {test::RowItem("甲", "1")};
    int edits = 0;
    Drive<TPreForm>("TPreForm", [&](TPreForm& preview) {
        EXPECT_TRUE(test::FindControl(preview, "XG_hbt").isEnabled());
        // Scripted from inside the preview's own script, just before the click that opens the
        // editor.
        OnEditor<TXGHBT>([&](TXGHBT& f) {
            ++edits;
            // Row 3 is 二. The break repeats only the label 项目, giving the pages 项目, 一 and 项目, 二,
            // 三.
            Grid(f).SetRow(3);
            test::Click(f, "Page_Add");
            test::Click(f, "OK");
        });
        test::Click(preview, "XG_hbt");
        EXPECT_EQ(preview.TotalPages(), 2) << "the break makes a second column page";
    });
    ui::NewForm<TPreForm>()->PrintTableFromMemory(record, columns, rows, nullptr, "", true);
    // Shows that the nested script really ran; otherwise its checks could be skipped unnoticed.
    EXPECT_EQ(edits, 1);
}

}  // namespace
}  // namespace qv::sumbrant

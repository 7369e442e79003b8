// The header pages end to end on the real definition grid, offscreen with scripted dialogs: a
// header typed key by key, saved and shown again; a header written to a block file and taken
// into another table through the source dialog; a three-level header laid out from its items
// and painted by the grid.

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/tests/SourceFixture.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/defpageui/tests/DefinitionGridWindow.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "core/headerlayout/tests/ThreeLevelHeader.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "platform/ui/TFont.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using Texts = std::vector<std::string>;

constexpr int kBlocksTab = 6;

using GridWindow = test::DefinitionGridWindow;

class HeaderPagesEndToEndTest : public test::SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        WriteTables(test::kAbcPara, "BT.FHB", {Table("甲表"), Table("乙表")});
    }

    test::ScriptedDialogs dialogs;
};

TEST_F(HeaderPagesEndToEndTest, AHeaderTypedIntoTheGridIsSavedAndShownAgain) {
    GridWindow typed;
    typed.grid.SetOptions(typed.grid.Options() << goEditing);
    FH_HBT page(10);
    page.Load(2, Table("乙表"));
    ShowInGrid(page, 96, typed.grid);
    EXPECT_EQ(typed.grid.ColCount(), 6);
    EXPECT_EQ(typed.grid.RowCount(), 2);
    typed.grid.SetRowCount(4);
    typed.TypeRow(1, {"XM", "1", "", "w", "20"});
    typed.TypeRow(2, {"HC", "1", "", "W", "4"});
    typed.TypeRow(3, {"JE", "1", "2", "F", "11"});
    // The attribute column upper-cases what is typed and refuses letters of no column.
    typed.grid.FocusCell(4, 3, true);
    QTest::keyClicks(typed.Focus(), "q");
    QTest::keyClick(typed.Focus(), Qt::Key_Return);
    EXPECT_EQ(typed.Row(3), (Texts{"JE", "1", "2", "F", "11"}));
    EXPECT_EQ(typed.Row(1), (Texts{"XM", "1", "", "W", "20"}));

    ASSERT_EQ(page.Save(false), 0);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(page.Record().Columns, 1);
    r_open directory("BT.FHB", test::kAbcPara, kAccessRead);
    TableParamRecord stored;
    ASSERT_EQ(ReadTableParams(directory, 2, stored), 1);
    EXPECT_EQ(stored.Columns, 1);

    GridWindow shown;
    FH_HBT reloaded(10);
    ASSERT_EQ(reloaded.Load(2, stored), 3);
    EXPECT_EQ(reloaded.Items()[1].Attrib, 'L');
    EXPECT_EQ(reloaded.Items()[2].Width, 12);
    ShowInGrid(reloaded, 96, shown.grid);
    EXPECT_EQ(shown.Row(1), (Texts{"XM", "1", "0", "W", "20"}));
    EXPECT_EQ(shown.Row(2), (Texts{"HC", "1", "0", "H", "4"}));
    EXPECT_EQ(shown.Row(3), (Texts{"JE", "1", "2", "F", "12"}));
    EXPECT_EQ(shown.grid.ClipKind, 0);
    EXPECT_EQ(shown.grid.ClipCol, 1);
    EXPECT_EQ(shown.grid.MaxRow(), 500);
    EXPECT_TRUE(shown.grid.GetXzMark(0));
}

TEST_F(HeaderPagesEndToEndTest, AHeaderWrittenToABlockFileIsTakenIntoAnotherTable) {
    GridWindow first;
    FH_ZBT rows(10);
    rows.Load(1, Table("甲表"));
    ShowInGrid(rows, 96, first.grid);
    first.grid.SetRowCount(4);
    const Texts typedRows[] = {{Gb("收入"), "1", "2", "2"}, {Gb("支出"), "2", "0", "1"}, {Gb("合计"), "3", "2", "2"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) first.grid.SetCells(c + 1, r + 1, typedRows[r][static_cast<std::size_t>(c)]);
    }
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        test::SetText(f, "Edit", "h1");
        test::Click(f, "OK");
    });
    ASSERT_EQ(WriteTempFile(rows), 1);
    EXPECT_TRUE(std::filesystem::exists(machine.Host("C:\\QV3\\TEMP\\H1.BLK")));
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\TEMP\\LSWJ")));

    GridWindow second;
    FH_ZBT other(10);
    other.Load(2, Table("乙表"));
    ShowInGrid(other, 96, second.grid);
    Texts listed;
    dialogs.OnForm("TDataSour", [&](ui::TForm& f) {
        test::ClickTab(f, kBlocksTab);
        listed = test::ListColumn(f, 1);
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(other));
    EXPECT_EQ(listed, Texts{"H1       BLK"});
    ASSERT_EQ(other.Count(), 3);
    EXPECT_EQ(other.Items()[2].Caption, Gb("合计"));
    EXPECT_EQ(second.grid.Col(), 1);
    ASSERT_EQ(other.Save(false), 0);
    EXPECT_EQ(other.Record().Rows, 3);

    // Cancelled: nothing copied.
    dialogs.OnForm("TDataSour", [](ui::TForm& f) { test::Click(f, "Exit"); });
    EXPECT_FALSE(GetFromSource(other));
    EXPECT_EQ(other.Count(), 3);
}

TEST_F(HeaderPagesEndToEndTest, AThreeLevelHeaderIsPaintedByTheGrid) {
    std::vector<HeaderColumnItem> items = test::ThreeLevelHeader();
    std::vector<HeaderCellText> captions;
    const int height = LayoutHeaderLevels(items, captions, 1);
    ASSERT_EQ(height, 3);
    ASSERT_EQ(captions.size(), 5u);

    ParaEditGrid grid;
    grid.SetFont(ui::MakeFont("宋体", -12));
    grid.SetColCount(static_cast<int>(captions.size()) + 1);
    grid.SetRowCount(4);
    grid.SetDefaultColWidth(80);
    grid.SetRowHeights(0, height * 24 + 2);
    grid.SetCells(0, 0, Gb("序号"));
    for (std::size_t c = 0; c < captions.size(); ++c) grid.SetCells(static_cast<int>(c) + 1, 0, captions[c]);
    for (int r = 1; r < 4; ++r) grid.SetCells(0, r, std::to_string(r));
    grid.resize(560, 200);
    grid.show();
    QCoreApplication::processEvents();
    const QImage image = grid.findChild<QWidget*>("qt_scrollarea_viewport")->grab().toImage();
    const char* dir = std::getenv("QV_TEST_ARTIFACTS");
    const auto path = std::filesystem::path(dir != nullptr ? dir : ".") / "three-level-header.png";
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));

    // Dark pixels (text and lines) in a band of the header.
    const auto dark = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
        return n;
    };
    // "本年累计" spans columns 2 to 4 at the top: no line between columns 2 and 3 there, but one
    // lower down where the months stand in their own cells.
    const ui::TRect head = grid.CellRect(2, 0);
    const ui::TRect third = grid.CellRect(3, 0);
    const int line = third.Left - 1;
    EXPECT_EQ(dark(line, head.Top + 2, line + 1, head.Top + 22), 0) << "the top level is merged over columns 2..4";
    EXPECT_GT(dark(line, head.Top + 52, line + 1, head.Top + 72), 10) << "the months stand apart";
    // Text stands in every level of the label and of the merged heads.
    EXPECT_GT(dark(head.Left, head.Top + 2, third.Right, head.Top + 24), 20);
    EXPECT_GT(dark(head.Left, head.Top + 26, third.Right, head.Top + 48), 20);
    EXPECT_GT(dark(head.Left, head.Top + 50, third.Right, head.Top + 72), 20);
    // The total spans all three levels: no line between its levels.
    const ui::TRect total = grid.CellRect(5, 0);
    const int middle = (total.Left + total.Right) / 2;
    EXPECT_EQ(dark(middle - 1, head.Top + 24, middle + 1, head.Top + 26), 0);
}

}  // namespace
}  // namespace qv

// The form every fixed-table editor stands on, through a small editor of its own over three rows
// of two values: the keys reach the first value when it opens, Escape closes it only when the
// save before closing is not refused (a refused save keeps the edits), and the grid menu's
// row/column command speaks the kind's dialect and says a refusal only where the kind does.

#include "core/tablegrid/FixedTableEditor.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "controls/lists/TKvlDataGrid.h"
#include "core/messages/CodedMessage.h"
#include "core/tablegrid/BaseTableLayout.h"
#include "testing/FormTest.h"
#include "platform/ui/FormRegistry.h"
#include "testing/Keyboard.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using namespace test::form_names;

class ProbeEditor : public FixedTableEditor {
public:
    explicit ProbeEditor(const FixedTableEditorProfile& profile = {.caption = "表编辑"}) : FixedTableEditor(nullptr, profile) {
        AddTitleRow(QRect(150, 4, 330, 24), QRect(606, 4, 24, 24), 120, false);
        AddValueGrid(QRect(1, 32, 630, 200));
        AddStatusLine(this, DqMc, DqDat, QRect(1, 240, 300, 22), QRect(304, 240, 326, 22));
    }

    // Rows 甲, 乙, 丙 under one heading row; the values 1 2 / 3 4 / 5 6, the second column with
    // one decimal.
    void Load() {
        TKvlDataGrid& grid = *SzTable;
        grid.SetColCount(3);
        grid.SetRowCount(4);
        grid.SetFixedCols(1);
        grid.SetFixedRows(1);
        labels_ = {"", Gb("甲"), Gb("乙"), Gb("丙")};
        for (int r = 1; r < 4; ++r) grid.SetCells(0, r, labels_[static_cast<std::size_t>(r)]);
        firstDataColumn_ = 1;
        dataColumns_ = 2;
        rowDecimals_ = {0, 0, 0};
        columnDecimals_ = {0, 1};
        ShowLoadedValues(std::vector<double>{1, 2, 3, 4, 5, 6});
    }

    std::vector<std::string> Cells() const {
        std::vector<std::string> cells;
        for (int r = 1; r < 4; ++r) {
            for (int c = 1; c < 3; ++c) cells.push_back(SzTable->GetCells(c, r));
        }
        return cells;
    }
    TKvlDataGrid& Grid() { return *SzTable; }
    // Base table 1 of the task laid out as the base-table editors lay it out.
    void LayOut() {
        BaseTableLayout layout;
        ASSERT_TRUE(layout.Read(1, *SzTable));
        ApplyBaseTableLayout(layout);
    }

    int saveAnswer = 0;
    std::vector<bool> saves;  // `ask` of each save

protected:
    int SaveShown(bool ask) override {
        saves.push_back(ask);
        if (saveAnswer != kAnswerCancel) SzTable->SetMyModify(false);
        return saveAnswer;
    }
};

}  // namespace

QV_REGISTER_FORM(ProbeEditor)

namespace {

class FixedTableEditorTest : public test::FormTest {
protected:
    // Shows an editor of `profile` with its values; `script` drives it while it is open.
    void Edit(const FixedTableEditorProfile& profile, const std::function<void(ProbeEditor&)>& script) {
        auto editor = ui::NewForm<ProbeEditor>(profile);
        editor->Load();
        dialogs.OnForm("ProbeEditor", [&](TForm& f) {
            script(dynamic_cast<ProbeEditor&>(f));
            f.Close();
        });
        editor->ShowModal();
    }
    void Command(const std::string& text) {
        dialogs.OnForm("TGET_HLYSGS", [text](TForm& d) {
            test::SetText(d, "HYLYML", text);
            Click(d, "OK");
        });
    }
};

TEST_F(FixedTableEditorTest, TheKeysGoToTheFirstValueAndTheStatusLineFollowsTheCell) {
    Edit({.caption = "表编辑"}, [&](ProbeEditor& f) {
        EXPECT_EQ(&test::KeyboardFocus(f), &f.Grid());
        test::TypeOnForm(f, "7\r");
        EXPECT_EQ(f.Cells()[0], "7");
        EXPECT_TRUE(f.Grid().MyModify());
        bool canSelect = false;
        f.SzTableSelectCell(2, 3, canSelect);
        EXPECT_TRUE(canSelect);
        EXPECT_EQ(Utf8(test::Text(f, "DqMc")), " 丙");
        EXPECT_EQ(test::Text(f, "DqDat"), "6.0 ");
        f.saveAnswer = 'N';
    });
}

TEST_F(FixedTableEditorTest, EscapeClosesOnlyWhenTheSaveBeforeClosingIsNotRefused) {
    struct Case {
        int answer;
        bool closes;
    };
    for (const Case& c : {Case{kAnswerCancel, false}, Case{kAnswerNo, true}, Case{0, true}}) {
        SCOPED_TRACE(c.answer);
        Edit({.caption = "表编辑"}, [&](ProbeEditor& f) {
            f.Grid().SetCells(1, 1, "9");
            f.Grid().SetMyModify(true);
            f.saveAnswer = c.answer;
            test::PressOnForm(f, Qt::Key_Escape);
            EXPECT_EQ(f.isVisible(), !c.closes);
            EXPECT_EQ(f.saves, std::vector<bool>{true}) << "the close asks first";
            if (!c.closes) {
                EXPECT_EQ(f.Cells()[0], "9") << "a refused save keeps the edits";
                EXPECT_TRUE(f.Grid().MyModify());
                f.saveAnswer = 0;
            }
        });
    }
}

TEST_F(FixedTableEditorTest, RowColumnCommandsSpeakTheKindsDialectAndSayARefusalWhereTheKindDoes) {
    const std::vector<std::string> loaded = {"1", "2.0", "3", "4.0", "5", "6.0"};
    struct Case {
        RowColDialect dialect;
        bool sayFault;
        const char* command;
        std::vector<std::string> cells;
        bool said;
    };
    const std::vector<Case> cases = {
        // Comparisons are the aggregation dialect's: 3 > 2 holds (-1).
        {RowColDialect::Aggregation, false, "L2 = [3] > [2]", {"1", "-1.0", "3", "-1.0", "5", "-1.0"}, false},
        {RowColDialect::Unit, true, "L2 = [3] > [2]", loaded, true},
        {RowColDialect::Unit, true, "L2 = 1 * [10]", {"1", "10.0", "3", "30.0", "5", "50.0"}, false},
        {RowColDialect::Aggregation, false, "XYZ", loaded, false},
        {RowColDialect::Unit, false, "XYZ", loaded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::size_t before = dialogs.Messages().size();
        if (c.said) dialogs.Answer(ui::mrOk);
        Edit({.caption = "表编辑", .sayCommandFault = c.sayFault, .dialect = c.dialect}, [&](ProbeEditor& f) {
            Command(c.command);
            bool canClip = true;
            f.SzTableMenuClick(mvHLYS, 0, 0, canClip);
            EXPECT_EQ(f.Cells(), c.cells);
            EXPECT_EQ(test::Text(f, "DqDat"), f.Grid().GetCells(f.Grid().Col(), f.Grid().Row()) + " ");
            f.saveAnswer = 'N';
        });
        ASSERT_EQ(dialogs.Messages().size(), before + (c.said ? 1 : 0));
        if (c.said) EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb("命令错"));
    }
}

// The label column takes what the value columns leave of the grid's width; a table too long for
// the grid gets a vertical scroll bar, and the columns must then fit beside it rather than push
// the last one under a horizontal bar. A short table fills the whole width as before.
TEST_F(FixedTableEditorTest, TheColumnsFitBesideTheVerticalScrollBarOfALongTable) {
    test::MakeUnitTaskCurrent();
    for (const int rows : {3, 45}) {
        SCOPED_TRACE(rows);
        test::WriteBaseTables({test::BaseTable("长表", rows, 5, 'N')});
        test::WriteColumnHeader('A', {test::ColumnItem("项目", 1, 'W', 20), test::ColumnItem("甲", 1, 'F', 10),
                                      test::ColumnItem("乙", 1, 'F', 10), test::ColumnItem("丙", 1, 'F', 10),
                                      test::ColumnItem("丁", 1, 'F', 10), test::ColumnItem("戊", 1, 'F', 10)});
        std::vector<HeaderRowItem> items;
        for (int r = 1; r <= rows; ++r) items.push_back(test::RowItem("行", std::to_string(r)));
        test::WriteRowHeader('A', items);
        auto editor = ui::NewForm<ProbeEditor>();
        editor->LayOut();
        dialogs.OnForm("ProbeEditor", [&](TForm& f) {
            TKvlDataGrid& grid = dynamic_cast<ProbeEditor&>(f).Grid();
            ASSERT_EQ(grid.ColCount(), 6);
            EXPECT_EQ(grid.verticalScrollBar()->isVisible(), rows > 20);
            EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
            int right = 0;
            for (int c = 0; c < grid.ColCount(); ++c) right += grid.GetColWidths(c) + grid.GridLineWidth();
            EXPECT_EQ(right, grid.viewport()->width() - 1) << "the last column ends one pixel inside the grid";
            EXPECT_LE(grid.CellRect(5, 1).Right, grid.viewport()->width());
            f.Close();
        });
        editor->ShowModal();
    }
}

}  // namespace
}  // namespace qv

// 数据编辑 > 汇总表管理 from Sumbrant's own menu, offscreen with scripted dialogs: the edit tab
// opens the fixed-table editor on the chosen unit and table, and what is typed and saved there
// lands in that unit's record of the value file and nowhere else; on the row after the last unit
// it opens the outside-data block editor, which writes the named block in TEMP.

#include <filesystem>

#include <QtGui/QAction>

#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/OutsideDataBlockFile.h"
#include "aggregation/tables/editor/THZBBJ.h"
#include "aggregation/tables/editor/THZBWJBJ.h"
#include "aggregation/tables/manager/THZBGL.h"
#include "controls/lists/TKvlDataGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/layout/HeaderItems.h"
#include "programs/sumbrant/SumbrantForms.h"

namespace qv::sumbrant {
namespace agg_manager_menu_test {

// Drives the aggregation table manager from the main window's menu and checks what its editors
// leave on disk. SetUp writes a task of three units with one table of two rows and two value
// columns, fills the form entries and makes the window. Run triggers the menu command and hands
// the manager to a test's script, which registers the editor's script before clicking Start, since
// the editor opens inside that click. Cells reads the saved values back from the file instead of
// from a grid.
class AggTableManagerMenuTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        // The task has to be written before its folders are read from Context.
        WriteAggTaskWithUnits(3);
        para = Context().ParaFolder;
        data = Context().DataFolder;
        test::WriteItems(para, kAggregationTableDirectory, kTableParamLength,
                         std::vector<TableParamRecord>{AggTable("固定表", "R1", 'X', 2, 2)});
        // Four columns, of which the editor shows the first two as fixed, so values start at grid
        // column 2.
        test::WriteItems(para, "HZBHBT.04A", kHeaderColumnItemLength,
                         std::vector<HeaderColumnItem>{{Gb("项目"), 1, 0, 'W', 20},
                                                       {Gb("行次"), 1, 0, 'L', 4},
                                                       {Gb("本年"), 1, 0, 'F', 10},
                                                       {Gb("上年"), 1, 1, 'F', 10}});
        test::WriteItems(para, "HZBZBT.04A", kHeaderRowItemLength,
                         std::vector<HeaderRowItem>{{Gb("甲"), "1", 0, 0}, {Gb("乙"), "2", 0, 0}});
        ::sumbrant::RegisterSumbrantForms();
        MakeWindow();
    }

    // 数据编辑 > 1.汇总表管理 with `script` driving the manager.
    void Run(const std::function<void(THZBGL&)>& script) {
        dialogs.OnForm("THZBGL", [&](ui::TForm& f) {
            script(dynamic_cast<THZBGL&>(f));
            // A script may have closed the manager itself; otherwise it is closed here so that the
            // modal show returns.
            if (f.isVisible()) f.Close();
        });
        QAction* action = window->CommandAction(1, 1);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // Gives the unit's 2 * 2 values row by row. A cell of the fixed editor's grid is at (row - 1)
    // * 2 + (column - 2): column 2, row 1 is index 0 and column 3, row 2 is index 3.
    std::vector<double> Cells(int unit) const {
        AggValueFile file;
        EXPECT_EQ(file.Open("HZBDATA.03A", data, false), AggValueFile::State::Open);
        std::vector<double> cells(4);
        EXPECT_TRUE(file.ReadUnit(unit, cells));
        return cells;
    }

    std::string para, data;
};

TEST_F(AggTableManagerMenuTest, TheEditTabOpensTheFixedEditorOnTheChosenUnitAndItsSaveLandsThere) {
    Run([&](THZBGL& f) {
        ASSERT_EQ(f.CurrentTab(), THZBGL::kEditTab);
        f.Units().GridINI(2);
        f.Tables().GridINI(1);
        dialogs.OnForm("THZBBJ", [&](ui::TForm& form) {
            auto& editor = dynamic_cast<THZBBJ&>(form);
            EXPECT_EQ(editor.ShownUnit(), 2);
            EXPECT_EQ(editor.ShownTable(), 1);
            auto& grid = test::Find<TKvlDataGrid>(editor, "SzTable");
            ASSERT_EQ(grid.FixedCols(), 2);
            grid.SetCells(2, 1, "7");
            grid.SetCells(3, 2, "2.5");
            grid.SetMyModify(true);
            test::Click(editor, "OK");
            // A cleared flag shows that OK saved the typed values.
            EXPECT_FALSE(grid.MyModify());
            editor.Close();
        });
        test::Click(f, "Start");
    });
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"THZBGL", "THZBBJ"}));
    EXPECT_EQ(Cells(2), (std::vector<double>{7, 0, 0, 2.5}));
    // Units 1 and 3 were not typed into, yet their records can be read and hold zeros.
    EXPECT_EQ(Cells(1), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Cells(3), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(AggTableManagerMenuTest, TheRowAfterTheLastUnitWritesABlockOutsideTheUnits) {
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& prompt) {
        test::SetText(prompt, "Edit", "out1");
        test::Click(prompt, "OK");
    });
    Run([&](THZBGL& f) {
        // Three units are listed, so row 4 is the one after the last.
        f.Units().GridINI(4);
        f.Tables().GridINI(1);
        dialogs.OnForm("THZBWJBJ", [&](ui::TForm& form) {
            auto& editor = dynamic_cast<THZBWJBJ&>(form);
            auto& grid = test::Find<TKvlDataGrid>(editor, "SzTable");
            grid.SetCells(2, 3, "4");
            grid.SetMyModify(true);
            // OK is not clicked here: the save comes from answering yes to the question Close
            // asks.
            dialogs.Answer(ui::mrYes);
            editor.Close();
        });
        test::Click(f, "Start");
    });
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"THZBGL", "TGET_FILE_NAME", "THZBWJBJ"}));
    std::vector<double> cells;
    bool perRow = true;
    // The name was typed as out1 and is looked for as OUT1.
    ASSERT_EQ(OutsideDataBlockFile::Read(Context().TempFolder + "OUT1", 2, 2, cells, perRow),
              OutsideDataBlockFile::State::Read);
    EXPECT_EQ(cells, (std::vector<double>{0, 0, 4, 0}));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(data + "HZBDATA.03A"))) << "no running unit's values made";
}

}  // namespace agg_manager_menu_test
}  // namespace qv::sumbrant

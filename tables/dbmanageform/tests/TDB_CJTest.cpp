// The indicator items form driven offscreen: marks kept across pages and tables, cleared when
// the form opens again; 裁减 of row 2 of a 3 x 2 table A into another task through the task and
// database pickers, the current task's folders back afterwards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/shell/FormEntries.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "tables/dbmanageform/TDB_GL.h"
#include "tables/dbmanageform/TDB_CJ.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::ui::TForm;
using testing::ElementsAre;

// Each test starts with two tasks on the scratch machine: the current one, whose table A has three
// rows, and a monthly target task for 2005, whose table A has two. Cutting one row of A therefore
// makes the current layout fit the target's.
class TDB_CJTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteTwoColumnTables(3, true);
        // Taken before the folders are pointed elsewhere, because the call has no task argument
        // and describes whichever task the context is at.
        current = qv::test::TaskLayout();
        other = qv::test::MakeTask("去向", 'C', "U", qv::kPeriodMonthly, "2005");
        qv::CreateTaskFolders(other);
        // The current task comes first in the list and the target second, which is why the task
        // picker below selects row 2.
        qv::test::WriteItems(qv::Context().InstallRoot, "CONFIG.QVF", qv::kTaskRecordLength,
                             std::vector<qv::TaskRecord>{qv::Context().CurrentTask, other});
        // Tables and layout of the target have to be written and read while the folders point at
        // it; the scope ends with SetUp, so the tests begin in the current task.
        qv::ScopedTaskFolders scope;
        scope.PointAt(other);
        qv::test::WriteTwoColumnTables(2, true);
        otherLayout = qv::test::TaskLayout();
    }

    static qv::TKvlAutoStringGrid& Grid(TForm& f) { return Find<qv::TKvlAutoStringGrid>(f, "SzTable"); }
    static void Page(TForm& f, int page) { Find<qv::TCEOTabControl>(f, "CjTab").TabBar()->setCurrentIndex(page); }
    // The row reached by the keyboard (its own click event does not toggle), then clicked.
    static void ClickRow(TForm& f, int row) {
        // Without the key-down and key-up around the move, the move and the explicit click would
        // both toggle the row and cancel out.
        auto& form = dynamic_cast<TDB_CJ&>(f);
        form.SzTableKeyDown();
        Grid(f).SetRow(row);
        form.SzTableKeyUp();
        form.SzTableClick();
    }

    qv::TaskRecord other;
    // Both layouts start with the unit's code and name, followed by the table cells: 3 x 2 + 2 = 8
    // for the current task, 2 x 2 + 2 = 6 for the target.
    std::vector<qv::FieldDescriptor> current;
    std::vector<qv::FieldDescriptor> otherLayout;
};

TEST_F(TDB_CJTest, MarksStayAcrossPagesAndTablesAndGoWhenTheFormOpensAgain) {
    RegisterDatabaseManagement();
    ASSERT_TRUE(static_cast<bool>(qv::orvenda::Forms().ChangeIndicators));
    int shows = 0;
    dialogs.OnForm("TDB_CJ", [&](TForm& f) {
        ++shows;
        auto& form = dynamic_cast<TDB_CJ&>(f);
        EXPECT_EQ(qv::text::ToUtf8(Grid(f).GetCells(1, 2)), "单位名称");
        EXPECT_FALSE(Find<QComboBox>(f, "BBList").isVisible());
        Page(f, TDB_CJ::kRowPage);
        EXPECT_TRUE(Find<QComboBox>(f, "BBList").isVisible());
        EXPECT_EQ(Grid(f).RowCount(), 4) << "the caption row is not listed";
        EXPECT_THAT(qv::text::ToUtf8(Grid(f).GetCells(1, 2)), testing::StartsWith("第行"));
        // The first opening sets marks, the second only checks that they are gone. Grid rows count
        // from 1 below the header and marks from 0, so clicking row 2 sets RowMarks[1].
        if (shows == 1) {
            ClickRow(f, 2);
            Find<QComboBox>(f, "BBList").setCurrentIndex(1);
            ClickRow(f, 1);
            // Going back to the first table makes the grid reload its marks, so the star shows
            // that the visit to the second table did not lose them.
            Find<QComboBox>(f, "BBList").setCurrentIndex(0);
            EXPECT_EQ(Grid(f).GetCells(2, 2), "*");
            Page(f, TDB_CJ::kColumnPage);
            EXPECT_EQ(qv::text::ToUtf8(Grid(f).GetCells(1, 1)), "本年");
            ClickRow(f, 1);
            ClickRow(f, 1);  // twice: unmarked again
            Page(f, TDB_CJ::kRowPage);
            EXPECT_THAT(form.Marks().Tables[0].RowMarks, ElementsAre(0, '*', 0));
            EXPECT_THAT(form.Marks().Tables[1].RowMarks, ElementsAre('*'));
            EXPECT_THAT(form.Marks().Tables[0].ColumnMarks, ElementsAre(0, 0));
        } else {
            EXPECT_EQ(Grid(f).GetCells(2, 2), "") << "cleared by the new opening";
        }
        f.Close();
    });
    qv::orvenda::Forms().ChangeIndicators();
    qv::orvenda::Forms().ChangeIndicators();
    EXPECT_EQ(shows, 2);
    // The entry is global to the program, so it is emptied again rather than left registered for
    // later tests.
    qv::orvenda::Forms().ChangeIndicators = nullptr;
}

// A code structure there but not read is named and the form is not shown: read as none, it
// would offer no code field to carry.
TEST_F(TDB_CJTest, ACodeStructureThatDidNotReadIsNamedAndTheFormNotShown) {
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    // Ten bytes off the end leave the file present but too short, which is a failed read and not a
    // missing file.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    dialogs.Answer(qv::ui::mrOk);
    qv::ui::NewForm<TDB_CJ>()->PrepareAndShow();
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), path + qv::Gb("读文件错!"));
    EXPECT_TRUE(dialogs.Forms().empty());
}

TEST_F(TDB_CJTest, CuttingRowTwoOfTableAMapsTheCellsInOrder) {
    qv::test::Records units;
    for (int u = 1; u <= 2; ++u) {
        std::vector<double> values;
        // Values encode their origin: unit 2, cell 5 holds 205, so a misplaced cell is
        // recognisable in the result.
        for (int k = 1; k <= 8; ++k) values.push_back(u * 100 + k);
        units.push_back(qv::test::MakeRecord(current, {"U" + std::to_string(u), Gb("单位")}, values));
    }
    qv::test::WriteDatabase("Q.043", current, 2, units);
    int picks = 0;
    dialogs.OnForm("TXZLYRW", [&](TForm& f) {
        EXPECT_EQ(qv::text::ToUtf8(f.Caption()), "裁减项目指标--选择去向任务");
        Find<qv::TMyStringGrid>(f, "XZRW").SetRow(2);
        Click(f, "OK");
    });
    dialogs.OnForm("TPICK_DB", [&](TForm& f) {
        EXPECT_EQ(qv::text::ToUtf8(f.Caption()), "数据库裁减--选择数据库");
        // The database picker comes back after a database has been cut. The first showing accepts
        // the selected one, the second is closed to end the loop, hence two picks.
        if (++picks == 1) {
            Click(f, "OK");
        } else {
            f.Close();
        }
    });
    dialogs.OnForm("TDB_CJ", [&](TForm& f) {
        Page(f, TDB_CJ::kRowPage);
        ClickRow(f, 2);
        Click(f, "CJ");
        f.Close();
    });
    qv::ui::NewForm<TDB_CJ>()->PrepareAndShow();
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(qv::Context().DataFolder, "C:\\T.QF3\\DATA\\");
    EXPECT_EQ(qv::Context().CurrentYearText, "2004");
    // The form has put the current task's folders back, as the two checks above show, so the
    // target must be pointed at again before its database can be read by bare name.
    qv::ScopedTaskFolders scope;
    scope.PointAt(other);
    const qv::test::Records out = qv::test::ReadDatabase("Q.053");
    ASSERT_EQ(out.size(), 2U);
    std::vector<double> cells;
    // Field numbers start at 1, and 1 and 2 are code and name, so the cells begin at 3. Row 2 of
    // table A held cells 3 and 4; for the second unit 203 and 204 drop out, and 205 onwards move
    // up without a gap.
    for (std::size_t k = 3; k <= otherLayout.size(); ++k) cells.push_back(qv::GetFieldValue(static_cast<int>(k), otherLayout, out[1]));
    EXPECT_THAT(cells, ElementsAre(201, 202, 205, 206, 207, 208));
}

}  // namespace
}  // namespace orvenda

// The task picker: the set and row it opens on, choosing tasks of each period kind, Esc and
// Enter, a task whose folder is missing, and the tidy it runs on every showing.

#include <memory>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/shell/TPICK_RW.h"
#include "core/shell/TQVF.h"
#include "core/shell/tests/ShellFixture.h"
#include "core/taskfill/TaskListFill.h"
#include "platform/ui/QtText.h"

namespace qv::orvenda {
namespace {

using namespace ui;
using test::Set;
using test::Task;

// An entry of the set list as the picker shows it.
std::string SetEntryTextOf(const std::string& gbName, std::string_view id = "") {
    // Only the name and the identifier are filled in. The entry for all tasks stands for no stored
    // set, so the tests ask for it with an empty identifier.
    TaskSetRecord entry;
    entry.Name = gbName;
    entry.SetId = std::string(id);
    return SetEntryText(entry);
}

// Gives each test two stored sets, MA and QB, and leaves the task list to the test. A test that
// needs tasks writes them before Start, sets a handler for the form TPICK_RW, then opens the
// picker. The handler works the controls while the picker is up, so what it sees is copied into
// locals and checked after the picker has closed.
class TaskPickerTest : public test::ShellTest {
protected:
    // The base goes first: it makes the install root's folder, into which the sets are written.
    void SetUp() override {
        ShellTest::SetUp();
        WriteSets({Set("月报集", "MA", 'Y'), Set("季报集", "QB", 'J')});
    }
    // The global pointer is cleared before its form is destroyed, and the forms go in the reverse
    // of the order in which Start made them.
    void TearDown() override {
        PICK_RW = nullptr;
        picker.reset();
        window.reset();
    }

    // The main window and the picker, as start-up makes them.
    void Start() {
        // The fixture owns both forms, and the globals only point at them. The window is shown at
        // once; the picker is only made, and a test opens it with ShowModal or through the
        // window's button.
        window = NewForm<TQVF>();
        QVF = window.get();
        window->Show();
        picker = NewForm<TPICK_RW>();
        PICK_RW = picker.get();
    }

    // What the picker showed when it opened.
    struct Shown {
        std::string entry;              // JList's text (UTF-8, trailing blanks cut)
        std::vector<std::string> rows;  // column 3 (folder identifier) of each data row
        int row = 0;                    // the current data row, from 1
        std::string mark;               // column 0 of the current row (UTF-8)
    };
    static Shown Look(TForm& form) {
        Shown shown;
        auto& list = test::Find<QComboBox>(form, "JList");
        shown.entry = list.currentText().trimmed().toStdString();
        auto& grid = test::Find<TMyStringGrid>(form, "XzRw");
        // Data rows count from 1 up to AvRow, so a grid without tasks leaves the list empty.
        for (int r = 1; r <= grid.AvRow(); ++r) shown.rows.push_back(grid.GetCells(3, r));
        shown.row = grid.Row();
        // The grid's text is converted to UTF-8 to compare with the literals here; the identifiers
        // above are plain ASCII and need no conversion.
        shown.mark = ToQString(grid.GetCells(0, grid.Row())).toStdString();
        return shown;
    }

    // Moves the current row down by `steps` as a person does, with the arrow key.
    static void Down(TForm& form, int steps) {
        auto& grid = test::Find<TMyStringGrid>(form, "XzRw");
        for (int i = 0; i < steps; ++i) test::SendKey(grid, Qt::Key_Down);
    }

    std::unique_ptr<TQVF> window;
    std::unique_ptr<TPICK_RW> picker;
};

TEST_F(TaskPickerTest, OpensOnTheCurrentTasksSetAndRow) {
    // Task 3 is the current one, but it is only the second of the two tasks in MA. The row
    // expected is therefore 2: rows count within the set shown, not within the stored list.
    WriteTasks({Task("一", 'C', "M1", 'Y', "2004", "MA"), Task("二", 'C', "Q1", 'J', "2004", "QB"),
                Task("三", 'C', "M2", 'Y', "2003", "MA")},
               3, 5);
    Start();
    Shown shown;
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        shown = Look(form);
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Escape);
    });
    window->findChild<QToolButton*>("Gbrw")->click();
    EXPECT_EQ(shown.entry, "月报集               MA");
    EXPECT_EQ(shown.rows, (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(shown.row, 2);
    EXPECT_EQ(shown.mark, "●");
    EXPECT_EQ(dialogs.Forms(), std::vector<std::string>{"TPICK_RW"});
}

TEST_F(TaskPickerTest, TaskInNoSetOpensOnTheOtherTasksAndEntriesFilterTheRows) {
    // The current task, FREE, has no set identifier. One showing is looked at three times: as
    // opened, with all tasks, and with set QB.
    WriteTasks({Task("一", 'C', "M1", 'Y', "2004", "MA"), Task("三", 'C', "FREE", 'N', "2004")}, 2, 0);
    Start();
    std::vector<Shown> shown;
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        shown.push_back(Look(form));
        test::Choose(form, "JList", SetEntryTextOf(Gb("所有任务")));
        shown.push_back(Look(form));
        test::Choose(form, "JList", SetEntryTextOf(Gb("季报集"), "QB"));
        shown.push_back(Look(form));
        test::Click(form, "Exit");
    });
    picker->ShowModal();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].entry, "没有入集的其他任务");
    EXPECT_EQ(shown[0].rows, std::vector<std::string>{"FREE"});
    EXPECT_EQ(shown[1].rows, (std::vector<std::string>{"M1", "FREE"}));
    EXPECT_EQ(shown[1].row, 2);  // the current task's row
    // No task carries QB, so choosing that set leaves no rows.
    EXPECT_TRUE(shown[2].rows.empty());
}

TEST_F(TaskPickerTest, ChoosingAnAnnualTaskDisablesThePeriodButton) {
    // Neither task is in a set, so the entry the picker opens on lists both, and one step down
    // from M1 reaches N1.
    WriteTasks({Task("一", 'C', "M1", 'Y', "2004"), Task("二", 'C', "N1", 'N', "2003")}, 1, 6);
    Start();
    ASSERT_TRUE(window->findChild<QToolButton*>("Gbyf")->isEnabled());
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        Down(form, 1);
        test::Click(form, "OK");
    });
    picker->ShowModal();
    // A period menu would come up only once events run, so without this the two checks for hidden
    // menus would prove nothing.
    ProcessEvents();
    EXPECT_FALSE(window->findChild<QToolButton*>("Gbyf")->isEnabled());
    EXPECT_FALSE(window->findChild<QMenu*>("YF")->isVisible());
    EXPECT_FALSE(window->findChild<QMenu*>("JD")->isVisible());
    EXPECT_EQ(Context().CurrentTaskNumber, 2);
    // An annual task has no period within the year: the 6 left from the monthly task becomes 0,
    // both in the context and in the stored list.
    EXPECT_EQ(Context().CurrentPeriod, 0);
    EXPECT_EQ(StoredList().CurrentTaskNumber, 2);
    EXPECT_EQ(StoredList().CurrentPeriod, 0);
    EXPECT_EQ(ToQString(window->Caption()).toStdString(), "zozurazo [没有入集的其他任务::二(2003年)]");
}

TEST_F(TaskPickerTest, ChoosingAQuarterlyTaskPopsUpTheQuarterMenuAfterThePickerClosed) {
    WriteTasks({Task("一", 'C', "M1", 'Y', "2004"), Task("二", 'C', "J1", 'J', "2003")}, 1, 7);
    Start();
    // Starts as true so that the check below fails if the handler never ran.
    bool menuWhilePickerOpen = true;
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        Down(form, 1);
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Return);  // Enter chooses
        // Enter has made the choice by now, but the handler still runs inside ShowModal, so a menu
        // opened too early would be seen here.
        menuWhilePickerOpen = window->findChild<QMenu*>("JD")->isVisible();
    });
    picker->ShowModal();
    EXPECT_FALSE(menuWhilePickerOpen);
    // Month 7 is not turned into its quarter, 3; the period starts again at 1. The 3 expected
    // further down can thus come only from the menu.
    EXPECT_EQ(Context().CurrentPeriod, 1);
    EXPECT_EQ(StoredList().CurrentPeriod, 1);
    EXPECT_TRUE(window->findChild<QToolButton*>("Gbyf")->isEnabled());
    EXPECT_EQ(ToQString(FromQString(window->findChild<QToolButton*>("Gbyf")->text())).toStdString(), "季度");

    ProcessEvents();
    ASSERT_TRUE(window->findChild<QMenu*>("JD")->isVisible());
    EXPECT_EQ(window->findChild<QMenu*>("JD")->pos(), TQVF::kPeriodMenuAfterChoice);
    QAction* third = window->findChild<QMenu*>("JD")->findChild<QAction*>("JD3");
    // Triggering an action from code does not close its menu as a click would, so the menu is
    // hidden first.
    window->findChild<QMenu*>("JD")->hide();
    third->trigger();
    EXPECT_EQ(StoredList().CurrentTaskNumber, 2);
    EXPECT_EQ(StoredList().CurrentPeriod, 3);
    EXPECT_EQ(ToQString(window->Caption()).toStdString(), "zozurazo [没有入集的其他任务::二(2003年3季度)]");
}

TEST_F(TaskPickerTest, DoubleClickChoosesTheRow) {
    WriteTasks({Task("一", 'C', "M1", 'N', "2004"), Task("二", 'C', "N2", 'N', "2004"), Task("三", 'C', "N3", 'N', "2004")},
               1, 0);
    Start();
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        auto& grid = test::Find<TMyStringGrid>(form, "XzRw");
        // Column 1 of data row 3, the row of N3. Mouse events go to the grid's viewport, at a
        // point 5 pixels inside the cell's corner.
        const TRect cell = grid.CellRect(1, 3);
        // The first click of a double click selects the row, the second chooses it.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
        // The mark has already moved on the single click, which selects without choosing.
        EXPECT_EQ(ToQString(grid.GetCells(0, 3)).toStdString(), "●");
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
    });
    picker->ShowModal();
    EXPECT_EQ(StoredList().CurrentTaskNumber, 3);
    EXPECT_EQ(Context().CurrentTask.FolderId, "N3");
}

TEST_F(TaskPickerTest, EscChangesNothing) {
    WriteTasks({Task("一", 'C', "M1", 'Y', "2004"), Task("二", 'C', "J1", 'J', "2003")}, 1, 7);
    Start();
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        // The row is moved first so that there is a choice to discard: accepting J1 would have
        // stored task 2 with period 1.
        Down(form, 1);
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Escape);
    });
    picker->ShowModal();
    ProcessEvents();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(Context().CurrentPeriod, 7);
    EXPECT_EQ(StoredList().CurrentTaskNumber, 1);
    EXPECT_EQ(StoredList().CurrentPeriod, 7);
    EXPECT_FALSE(window->findChild<QMenu*>("YF")->isVisible());
}

TEST_F(TaskPickerTest, TaskOnAnAbsentDiskStaysListedAndCannotBeChosen) {
    // The floppy is not in; the task whose folder vanished from the fixed disk is dropped.
    WriteTasks({Task("一", 'C', "M1", 'Y', "2004"), Task("二", 'A', "OUT", 'J', "2003"),
                Task("三", 'C', "GONE", 'Y', "2002"), Task("四", 'E', "ABS", 'N', "2001")},
               1, 2, "C");
    // WriteTasks made this folder because drive C is present, so it has to be removed again. For
    // the tasks on A and E no folders were made.
    std::filesystem::remove_all(machine.Drive('C') / "GONE.QF3");
    std::filesystem::remove_all(machine.Drive('A'));
    Start();
    Shown shown;
    bool stillOpen = false;
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        test::Choose(form, "JList", SetEntryTextOf(Gb("所有任务")));
        shown = Look(form);
        Down(form, 1);
        // The answer is set before the click, since the message comes up while the click on OK is
        // being handled.
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        stillOpen = form.isVisible();
        // The refusal leaves the picker open, so the handler has to close it for ShowModal to
        // return.
        test::Click(form, "Exit");
    });
    picker->ShowModal();
    EXPECT_EQ(shown.rows, (std::vector<std::string>{"M1", "OUT", "ABS"}));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("该任务不存在"));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    // Four tasks were written and the tidy dropped GONE from the stored list as well as from the
    // rows. It stood after the current task, whose number stays 1.
    EXPECT_EQ(StoredList().Tasks.size(), 3u);
    EXPECT_EQ(StoredList().CurrentTaskNumber, 1);
}

TEST_F(TaskPickerTest, EmptyListShowsNoRowAndOkDoesNothing) {
    // No task list is written here, only the two sets. With no row to choose, OK neither closes
    // the picker nor shows the message that a missing folder brings.
    Start();
    dialogs.OnForm("TPICK_RW", [&](TForm& form) {
        EXPECT_EQ(Look(form).rows, std::vector<std::string>{});
        test::Click(form, "OK");
        EXPECT_TRUE(form.isVisible());
        test::Click(form, "Exit");
    });
    picker->ShowModal();
    EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace qv::orvenda

#pragma once
// The task picker "选择任务:": lists the tasks of CONFIG.QVF by task set, opens on the current
// task's set and row, and makes the chosen task current; for a monthly or quarterly task the
// main window's month or quarter menu pops up next. Start-up creates it once; each showing
// fills it anew, which tidies CONFIG.QVF (core/taskfill).

#include <vector>

#include "core/context/TaskRecord.h"
#include "platform/ui/ChoiceForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {
class MainWindow;
class TMyStringGrid;
}

namespace qv::orvenda {

class TPICK_RW : public ui::ChoiceForm {
public:
    explicit TPICK_RW(QWidget* parent = nullptr);

    // Shows the picker over the task list; 0 when the list is there but did not read whole (said
    // by the read), as the picker does not open over it.
    int ShowIfRead();

    QLabel* Label1;
    QComboBox* JList;
    TMyStringGrid* XzRw;
    QPushButton* OK;
    QPushButton* Exit;

    // Tidies the task list and fills the grid with the tasks of the selected set entry (with
    // selectCurrent, of the current task's entry, which it selects). `skip` is a record number
    // left out of the list (0: none). Returns the number of tasks the list now holds.
    int FillTaskGrid(int skip, bool selectCurrent);

    void JListChange();
    void OKClick() override;

protected:
    // The picker of list `which` (kUnitTaskList, kAggTaskList).
    TPICK_RW(QWidget* parent, int which);
    // The main window whose period button follows the chosen task (Orvenda's QVF).
    virtual MainWindow* Owner() const;

    void FormCreate() override;
    void FormShow() override;

private:
    int taskList_;
    std::vector<TaskSetRecord> entries_;
    std::vector<int> records_;  // record number in CONFIG.QVF of each shown row
};

// The picker start-up creates.
extern TPICK_RW* PICK_RW;

}  // namespace qv::orvenda

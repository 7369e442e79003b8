#pragma once
// "分户任务管理": the task manager. It lists the tasks of CONFIG.QVF by task set (each fill
// tidies the list, as the task picker's does), makes the chosen task current, adds tasks
// (TZSXRW), modifies them (TXGRW), deletes them (their folders to the desktop's trash), and finds
// lost tasks again from their folders ("寻找"). The aggregation program's manager is this one
// over its own task family (TaskFamily).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/taskfill/TaskListFill.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QToolButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::orvenda {

class TXGRW;
class TZSXRW;

class TRWGL : public ui::TForm {
public:
    static constexpr int kHelpContext = 15200;

    explicit TRWGL(QWidget* parent = nullptr);

    // Runs after a task of this period kind was made current, before the manager closes: the
    // main window sets its period button and pops up the month or quarter menu.
    std::function<void(char periodKind)> OnTaskChosen;

    // Tidies the task list and lists the tasks of the selected set entry (with selectCurrent,
    // of the current task's entry, which it selects). `skip` is a record number left out of the
    // list (a deleted task), 0 for none. Returns the number of tasks the list now holds.
    int FillTaskGrid(int skip, bool selectCurrent);

    void JListChange();
    void OKClick();
    void ExitClick();
    void ADDClick();
    void DelClick();
    void XGClick();
    void XZClick();

protected:
    // The manager of list `which` (kUnitTaskList, kAggTaskList) with its caption and help topic.
    TRWGL(QWidget* parent, int which, const char* utf8Caption, int helpContext);

    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

    // The dialogs behind 增加 and 修改, of the program's own classes.
    virtual std::unique_ptr<TZSXRW> MakeAddDialog() const;
    virtual std::unique_ptr<TXGRW> MakeModifyDialog() const;

    QToolButton* XZ;

private:
    int taskList_;
    QComboBox* JList;
    QToolButton* ADD;
    QToolButton* Del;
    QToolButton* XG;
    QToolButton* OK;
    QToolButton* Exit;
    TMyStringGrid* XzRw;

    // The shown task of the current row; nullptr when no row is shown.
    const TaskRecord* CurrentTask() const;
    // The place in the list as shown of a task CurrentTask gave.
    int ShownPlace(const TaskRecord* shown) const;
    // Selects the row of the task with this identifier when it is shown.
    void SelectTask(const std::string& folderId);
    void SelectRow(int row);  // from 1

    std::vector<TaskSetRecord> entries_;
    TaskListFill fill_;
};

}  // namespace qv::orvenda

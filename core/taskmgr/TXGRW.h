#pragma once
// "修改任务": changes a task's name, folder identifier, transfer mark, location and drive; its
// period kind and year stay. Only 确定, after its checks, changes anything: the task's folder
// then moves to its new place (renamed on its drive, copied to another drive) and the list and
// CONFIG.OLD follow. 退出 and Esc change nothing.

#include <string>

#include "core/context/TaskRecord.h"
#include "core/taskmgr/TaskFieldsForm.h"
#include "core/tasks/TaskList.h"

namespace qv::orvenda {

class TXGRW : public TaskFieldsForm {
public:
    explicit TXGRW(QWidget* parent = nullptr);

    // Shows the dialog for `task` and applies what was accepted to the task's folder, CONFIG.QVF
    // and CONFIG.OLD. 1, with `task` changed, when the task changed; 0 when nothing changed (the
    // dialog was left, nothing was edited, or the change failed and was reported).
    int EditTask(TaskRecord& task);
    // The list the task is in (kUnitTaskList unless set), with its family's fields.
    void SetTaskList(int which) { SetFamily(which); }

    void OKClick() override;

private:
    TaskRecord before_;
    bool accepted_ = false;
};

}  // namespace qv::orvenda

#pragma once
// "增设新任务": the dialog that adds a task. OK checks what was typed and adds the task (its
// folder tree, its CONFIG.OLD and its record at the end of CONFIG.QVF); the dialog stays open
// while something is wrong. The caller reads Added() afterwards.

#include "core/context/TaskRecord.h"
#include "core/taskmgr/TaskFieldsForm.h"
#include "core/tasks/TaskList.h"

class QComboBox;
class QSpinBox;

namespace qv::orvenda {

class TZSXRW : public TaskFieldsForm {
public:
    explicit TZSXRW(QWidget* parent = nullptr);

    // The list the task is added to (kUnitTaskList unless set), with its family's fields.
    void SetTaskList(int which) { SetFamily(which); }

    bool Added() const { return added_; }
    // The task added (valid when Added()).
    const TaskRecord& AddedTask() const { return task_; }

    void OKClick() override;

protected:
    void FormShow() override;
    void FieldKeyPress(char& key) override;
    // Letters and digits only (and control characters); other single-byte characters are
    // swallowed.
    void RwidKeyPress(char& key);

private:
    QComboBox* Rwlb;  // 任务类别
    QSpinBox* Rwnd;   // 任务年度

    bool added_ = false;
    TaskRecord task_;
};

}  // namespace qv::orvenda

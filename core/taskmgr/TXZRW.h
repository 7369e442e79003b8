#pragma once
// "寻找已存在的任务": lists the tasks found in task folders and lets the person mark the ones
// to keep in the task list. Two tasks with one identifier cannot both be kept.

#include <vector>

#include "core/context/TaskRecord.h"
#include "controls/lists/MarkPanel.h"
#include "platform/ui/ChoiceForm.h"

class QLabel;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::orvenda {

class TXZRW : public ui::ChoiceForm {
public:
    explicit TXZRW(QWidget* parent = nullptr);

    // Lists `tasks` and shows the dialog. Returns the number m of tasks marked and accepted,
    // which it moves, in row order, to the front of `tasks`; 0 when the dialog was left or
    // nothing was marked.
    int PickTasks(std::vector<TaskRecord>& tasks);

    void OKClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QLabel* Label1;
    TMyStringGrid* Grid;
    MarkPanel Marks;            // "Ctrl+", 全选, 全清
    QPushButton* OK;
    QPushButton* ToolbarButton971;  // 退出

    // The marked rows, from 0, in row order.
    std::vector<int> MarkedRows() const;

    const std::vector<TaskRecord>* tasks_ = nullptr;
    bool accepted_ = false;
};

}  // namespace qv::orvenda

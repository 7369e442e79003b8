#pragma once
// "跨任务测算--选择参加测算的任务": the tasks that may take part in a cross-task estimation
// (those of the current task set, or of one year in any set) listed for marking. Tasks in no
// set are never offered.

#include <cstdint>
#include <vector>

#include "core/context/TaskRecord.h"
#include "controls/lists/MarkPanel.h"
#include "platform/ui/ChoiceForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::orvenda {

class TPICK_NN : public ui::ChoiceForm {
public:
    explicit TPICK_NN(QWidget* parent = nullptr);

    // Lists the tasks of `year` in any set (year 0: of the current task set), shows the form and
    // puts the records of every marked task into `chosen`, in list order. Returns their number;
    // 0 when the task list is empty or missing (nothing shown), is there but did not read (said,
    // naming it) or the form was left.
    std::int32_t PickTasks(std::int32_t year, std::vector<TaskRecord>& chosen);
    // Fills the grid. Returns the number of records of the task list (not of the tasks listed),
    // 0 when it has none.
    std::int32_t FillTaskList(std::int32_t year);

    void OKClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QLabel* Label;
    QLineEdit* JList;  // the set or the year, read only
    TMyStringGrid* XzRw;
    QPushButton* OK;
    QPushButton* Exit;
    MarkPanel Marks;  // "Ctrl+", 全选, 全清

    std::vector<TaskRecord> listed_;  // row by row
    bool chosen_ = false;  // 确定 ended the showing; cleared before each, so 退出 only closes
};

}  // namespace qv::orvenda

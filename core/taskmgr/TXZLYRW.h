#pragma once
// The source-task picker: lists every task of CONFIG.QVF in list order and lets the person
// choose another task than the current one as the source or target of a cross-task operation,
// checked for the operation at hand (SourceTaskCheck.h). Callers may set their own caption.

#include <vector>

#include "core/context/TaskRecord.h"
#include "platform/ui/ChoiceForm.h"

class QLabel;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::orvenda {

class TXZLYRW : public ui::ChoiceForm {
public:
    explicit TXZLYRW(QWidget* parent = nullptr);

    // Shows the picker in `mode` (kSourceCodeLibrary or kSourceSamePeriodKind). Returns the
    // chosen task's record number in CONFIG.QVF and puts its record into `task`; 0, `task`
    // untouched, when the picker was left.
    int PickSourceTask(TaskRecord& task, int mode);

    void OKClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QLabel* HintPanel;
    TMyStringGrid* XZRW;
    QPushButton* OK;
    QPushButton* ToolbarButton971;  // 退出

    int mode_ = 0;
    int chosen_ = 0;  // the row (from 1) 确定 took; cleared before each showing, so 退出 only closes
    std::vector<TaskRecord> tasks_;
};

}  // namespace qv::orvenda

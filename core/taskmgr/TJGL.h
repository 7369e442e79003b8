#pragma once
// "任务集管理": the task-set manager. It adds, changes and deletes sets (TZSJI) and moves tasks
// into and out of the selected set, on a working copy of SET.QVF and CONFIG.QVF (TaskSetBook)
// that is written back only when the person confirms.

#include <vector>

#include "core/taskops/TaskSetBook.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::orvenda {

class TJGL : public ui::TForm {
public:
    static constexpr int kHelpContext = 15100;

    explicit TJGL(QWidget* parent = nullptr);

    // Reads SET.QVF and CONFIG.QVF and shows the manager over them; 0, said, when either did
    // not read (the manager does not open over lists it could not read).
    int ShowIfRead();

    // Refills the set list and selects the last set (selectLast) or the one at the previous
    // place, clipped to the list.
    void FillSetList(bool selectLast);
    // Refills grid 1 (tasks outside every set) or 2 (tasks of the selected set).
    void FillTaskGrids(int which);
    // Writes both lists; false (with a message) when they could not be written.
    bool SaveSets();

    void JListChange();
    void RightClick();
    void LeftClick();
    void ADDClick();
    void DelClick();
    void XGClick();
    void OKClick();
    void ExitClick();

protected:
    // The manager of list `which` (kUnitTaskList, kAggTaskList) with its help topic.
    TJGL(QWidget* parent, int which, int helpContext);

    // Closing after changes: Yes saves them, No drops them, Cancel stays.
    void FormCloseQuery(bool& canClose) override;
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

    TaskSetBook book_;
    bool read_ = false;  // the lists read before the manager was shown

private:
    QLabel* Label1;
    QComboBox* JList;
    QToolButton* ADD;
    QToolButton* Del;
    QToolButton* XG;
    QToolButton* OK;
    QToolButton* Exit;
    QToolButton* Right;  // 入集
    QToolButton* Left;   // 出集
    TMyStringGrid* XzRw;  // tasks outside every set
    TMyStringGrid* DqRw;  // tasks of the selected set

    int SelectedSet() const;  // -1 when there is none

    std::vector<int> outside_;  // positions of the tasks of XzRw's rows
    std::vector<int> members_;  // positions of the tasks of DqRw's rows
};

}  // namespace qv::orvenda

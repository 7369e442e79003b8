#pragma once
// The part the two task dialogs share ("增设新任务" and "修改任务"): a heading, the task's
// name, drive, folder identifier and transfer mark with its note, the choice of location, and
// the buttons 确定 and 退出. Enter moves to the next control and Esc leaves; the transfer mark
// takes letters only. The aggregation family's dialogs have no transfer mark.

#include <cstdint>
#include <string>

#include "core/context/TaskRecord.h"
#include "core/tasks/ShownTaskList.h"
#include "core/tasks/TaskList.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {
class GbEditRule;
}

namespace qv::orvenda {

class TaskFieldsForm : public ui::TForm {
public:
    virtual void OKClick() = 0;
    void ExitClick();
    // The list's records as the manager showed them, which the dialog's change checks
    // (TaskOperations), and the place of the task it changes as shown (-1: none); none by default.
    void SetShownList(const ShownTaskList* shown, int place = -1) {
        shown_ = shown;
        shownPlace_ = place;
    }

protected:
    QLabel* Heading;
    QLineEdit* Rwmc;  // 任务名称, at most 30 bytes
    QComboBox* Rwpf;  // 所在盘符
    QLineEdit* Rwid;  // 任务标识符, at most 8, upper case
    QLineEdit* Csmc;  // 传输标识, at most 2 letters, upper case
    QGroupBox* ML;
    QRadioButton* ML0;  // 任务建在根目录 (location 0)
    QRadioButton* ML1;  // 任务建在子目录 (location 1)
    QPushButton* OK;
    QPushButton* Exit;

    // `extraRows` rows are left free after the identifier for the dialog's own fields
    // (FieldRow gives their places).
    TaskFieldsForm(QWidget* parent, const char* utf8Caption, const char* utf8Heading, int extraRows);

    // The label and edit area of row `row` (0 the name, 1 the drive, 2 the identifier, then the
    // dialog's own rows).
    QRect FieldRect(int row) const;
    QLabel* AddLabel(int row, const char* utf8Text);

    void FormKeyPress(char& key) override;
    // The dialog's own key filter of the focused control; the transfer mark's is here.
    virtual void FieldKeyPress(char& key) {}
    void CsmcKeyPress(char& key);

    // Fits the dialog to the family of list `which` (TaskFamily): the captions of the location
    // choice, and the transfer mark hidden (and read as empty) where the family has none.
    void SetFamily(int which);
    int Family() const { return taskList_; }
    const ShownTaskList* ShownList() const { return shown_; }
    int ShownPlace() const { return shownPlace_; }

    std::string NameText() const;   // as typed
    std::string IdText() const;     // upper case, every blank removed
    std::string MarkText() const;   // as typed
    std::int16_t Location() const;
    void SetLoadedTexts(const std::string& name, const std::string& id, const std::string& mark);

private:
    GbEditRule* rwmcRule_;
    GbEditRule* rwidRule_;
    GbEditRule* csmcRule_;
    QLabel* csmcLabel_;
    QLabel* csmcNote_;
    int taskList_ = kUnitTaskList;
    const ShownTaskList* shown_ = nullptr;
    int shownPlace_ = -1;
};

}  // namespace qv::orvenda

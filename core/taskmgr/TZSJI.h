#pragma once
// "增加任务集": the dialog that makes or changes a task set: its name, identifier (up to 4
// letters, upper case, unique among the sets) and period kind. Every set it makes takes at most
// one task of each year ('K'). Both programs' set managers use it.

#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {
class GbEditRule;
}

namespace qv {

class TZSJI : public ui::TForm {
public:
    explicit TZSJI(QWidget* parent = nullptr);

    // Shows the dialog for a new set (modify false; `set` is ignored) or for `set` (modify
    // true), checking the identifier against `sets`. 1, with `set` holding the new or changed
    // set, when accepted; 0 otherwise.
    int EditSet(TaskSetRecord& set, const std::vector<TaskSetRecord>& sets, bool modify);
    // The same with the sets as the aggregation program's manager holds them: `count` sets at
    // `sets`, `editFlag` 0 to add and 1 to change `set`.
    int EditTaskSet(TaskSetRecord& set, int count, int editFlag, const TaskSetRecord* sets);

    void OKClick();
    void ExitClick();

protected:
    void FormKeyPress(char& key) override;
    // Control characters pass; letters A to Z pass upper-cased; anything else is swallowed.
    void JiidKeyPress(char& key);

private:
    QLineEdit* Jimc;  // 任务集名称, at most 20 bytes
    QLineEdit* Jiid;  // 集标识符, at most 4 letters
    QComboBox* Jilb;  // 任务集类别
    QPushButton* OK;
    QPushButton* Exit;

    GbEditRule* jimcRule_;
    GbEditRule* jiidRule_;
    TaskSetRecord working_;
    std::string idBefore_;
    const std::vector<TaskSetRecord>* sets_ = nullptr;
    bool accepted_ = false;
};

}  // namespace qv

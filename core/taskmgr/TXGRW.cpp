/*
 * Edits an existing task and then applies the difference. EditTask loads the record into the
 * inherited controls and shows the form modally; while it is open, OKClick checks the input and,
 * once it passes, sets accepted_ and closes. The changed record is built afterwards from the
 * controls, which still hold what was typed, and ModifyTask carries it out.
 */
#include "core/taskmgr/TXGRW.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "core/messages/CodedMessage.h"
#include "core/taskmgr/TaskDriveList.h"
#include "core/taskops/TaskMessages.h"
#include "core/taskops/TaskOperations.h"
#include "core/tasks/TaskFamily.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kMarkLetters = 2;

}  // namespace

TXGRW::TXGRW(QWidget* parent) : TaskFieldsForm(parent, "修改任务", "修  改  任  务", 0) {}

int TXGRW::EditTask(TaskRecord& task) {
    accepted_ = false;
    // OKClick compares the typed identifier with before_, so it is filled before the form shows.
    before_ = task;
    FillDriveList(*Rwpf, task.Drive, task.Drive, Family());
    SetLoadedTexts(task.Name, task.FolderId, task.TransferMark);
    (task.Location == kLocationInstallRoot ? ML1 : ML0)->setChecked(true);
    Rwmc->setFocus();
    ShowModal();
    if (!accepted_) return 0;

    // Starting from a copy carries over what the form does not offer, such as the period kind and
    // year.
    TaskRecord after = task;
    after.Name = NameText();
    after.FolderId = IdText();
    after.TransferMark = MarkText();
    after.Drive = ChosenDrive(*Rwpf);
    after.Location = Location();
    if (after == task || !ModifyTask(task, after, Family(), ShownList(), ShownPlace())) return 0;
    task = after;
    return 1;
}

void TXGRW::OKClick() {
    // This copy loses its blanks for the emptiness test only; EditTask reads the name again as
    // typed.
    std::string name = NameText();
    if (NormaliseBlanks(name, kBlanksRemoveAll) == 0) {
        ShowTaskMessage(kMessageError, "任务名称不能为空");
        Rwmc->setFocus();
        return;
    }
    const std::string id = IdText();
    if (id.empty()) {
        ShowTaskMessage(kMessageInformation, TaskFamilyOf(Family()).EmptyIdTextUtf8);
        Rwid->setFocus();
        return;
    }
    if (!CheckTypedTaskId(id, Family())) {
        Rwid->setFocus();
        return;
    }
    std::string mark = MarkText();
    const int markLength = NormaliseBlanks(mark, kBlanksRemoveAll);
    // An empty mark passes, which also covers a family without marks; a single letter is refused.
    if (markLength != 0 && markLength != kMarkLetters) {
        ShowTaskMessage(kMessageInformation, "传输标识应设成2位字母");
        Csmc->setFocus();
        return;
    }
    // An unchanged identifier skips the search, which would otherwise find the task itself.
    if (!SameIdentifier(id, before_.FolderId)) {
        const std::optional<TaskList> list = ReadTaskList(Family());
        if (list && TaskIdInUse(*list, id)) {
            ShowTaskMessage(kMessageError, "存在相同标识符,不能修改");
            Rwid->setFocus();
            return;
        }
    }
    accepted_ = true;
    Close();
}

QV_REGISTER_FORM(TXGRW)

}  // namespace qv::orvenda

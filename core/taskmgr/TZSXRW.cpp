/*
 * Collects the data of a new task and adds it while the dialog is still open. The constructor puts
 * period kind and year into the two rows the base form leaves free, and FormShow resets the
 * choices and added_ for each showing. OKClick builds a record from the fields, checks it step by
 * step, focusing the field at fault, and calls AddTask; only after that succeeds are task_ and
 * added_ set for the caller.
 */
#include "core/taskmgr/TZSXRW.h"

#include <algorithm>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include "core/messages/CodedMessage.h"
#include "core/taskmgr/TaskDriveList.h"
#include "core/taskops/TaskMessages.h"
#include "core/taskops/TaskOperations.h"
#include "core/text/TextHelpers.h"
#include "platform/clock/Clock.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2050;
// The combo box is filled in this order, so its index picks the kind from kKinds.
constexpr char kKinds[] = {kPeriodAnnual, kPeriodQuarterly, kPeriodMonthly};
constexpr const char* kKindTexts[] = {"N:年度任务", "J:季度任务", "Y:月份任务"};

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

TZSXRW::TZSXRW(QWidget* parent) : TaskFieldsForm(parent, "增设新任务", "增 设 新 任 务", 2) {
    AddLabel(3, "任务类别");
    Rwlb = new QComboBox(this);
    Rwlb->setObjectName("Rwlb");
    Rwlb->setGeometry(FieldRect(3).adjusted(0, 0, -100, 0));
    for (const char* text : kKindTexts) Rwlb->addItem(ToQString(Gb(text)));

    AddLabel(4, "任务年度");
    Rwnd = new QSpinBox(this);
    Rwnd->setObjectName("Rwnd");
    Rwnd->setGeometry(FieldRect(4).adjusted(0, 0, -160, 0));
    Rwnd->setRange(kFirstYear, kLastYear);
}

void TZSXRW::FormShow() {
    added_ = false;
    // Zero for both letters means no drive to keep and none to select, so the first one is chosen.
    FillDriveList(*Rwpf, 0, 0, Family());
    Rwlb->setCurrentIndex(0);
    // A clock outside the range gives the nearest end: 2051 shows as 2050.
    Rwnd->setValue(std::clamp(Now().year, kFirstYear, kLastYear));
    ML1->setChecked(true);
    Rwmc->setFocus();
}

void TZSXRW::FieldKeyPress(char& key) {
    if (focusWidget() == Rwid) RwidKeyPress(key);
}

void TZSXRW::RwidKeyPress(char& key) {
    const auto c = static_cast<unsigned char>(key);
    // Bytes from 0x80 up, as in Chinese characters, pass this filter; the identifier check in
    // OKClick judges the whole text.
    if (c >= ' ' && c < 0x80 && !IsAsciiLetterOrDigit(key)) key = 0;
}

void TZSXRW::OKClick() {
    TaskRecord task;
    task.Name = NameText();
    // Blanks are removed from the record's own name, so it is added without them.
    if (NormaliseBlanks(task.Name, kBlanksRemoveAll) == 0) {
        ShowTaskMessage(kMessageError, "任务名称为空");
        Rwmc->setFocus();
        return;
    }
    task.FolderId = IdText();
    if (task.FolderId.empty()) {
        ShowTaskMessage(kMessageError, "任务标识符错");
        Rwid->setFocus();
        return;
    }
    if (!CheckTypedTaskId(task.FolderId, Family())) {
        Rwid->setFocus();
        return;
    }
    task.Drive = ChosenDrive(*Rwpf);
    task.TransferMark = MarkText();
    task.PeriodKind = kKinds[std::clamp(Rwlb->currentIndex(), 0, 2)];
    task.Year = std::to_string(Rwnd->value());
    task.Location = Location();
    // On failure the dialog stays open with its input, so it can be corrected and tried again.
    if (!AddTask(task, Family(), ShownList())) return;
    task_ = task;
    added_ = true;
    Close();
}

QV_REGISTER_FORM(TZSXRW)

}  // namespace qv::orvenda

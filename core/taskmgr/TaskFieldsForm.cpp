/*
 * Lays out and reads the fields that the add and modify task dialogs share. The constructor places
 * them in numbered rows and leaves extraRows free before the transfer mark for a derived form to
 * fill; SetFamily later fits the captions and the mark field to a task family. Typed keys are
 * filtered in FormKeyPress by the focused field, the edit rules limit the text, and the getters
 * return it in the form the derived OKClick checks and stores.
 */
#include "core/taskmgr/TaskFieldsForm.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "controls/small/GbEditRule.h"
#include "core/tasks/TaskFamily.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = 27;
constexpr int kNameBytes = 30;
constexpr int kIdBytes = 8;
constexpr int kMarkBytes = 2;
constexpr int kTop = 48;
constexpr int kRowStep = 30;
// Name, drive and identifier take rows 0 to 2, so a derived form's own rows start at 3.
constexpr int kFixedRows = 3;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& where) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(where);
    return edit;
}

}  // namespace

TaskFieldsForm::TaskFieldsForm(QWidget* parent, const char* utf8Caption, const char* utf8Heading, int extraRows)
    : TForm(parent) {
    SetCaption(Gb(utf8Caption));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12));
    // Without extra rows the mark is in row 3, with two of them in row 5.
    const int markRow = kFixedRows + extraRows;
    // The height follows the mark row: row 3 starts at 48 + 90 = 138 and its last pixel is 159,
    // giving a height of 291; row 5 ends at 219, giving 351. The note, the location box and the
    // buttons are placed from the same bottom edge, so a change to one offset has to fit the
    // others.
    SetClientSize(380, FieldRect(markRow).bottom() + 132);

    Heading = new QLabel(ToQString(Gb(utf8Heading)), this);
    Heading->setObjectName("Heading");
    Heading->setGeometry(0, 10, 380, 28);
    Heading->setAlignment(Qt::AlignCenter);
    QFont big = MakeFont("宋体", -20).ToQFont();
    big.setBold(true);
    Heading->setFont(big);

    AddLabel(0, "任务名称");
    Rwmc = MakeEdit(this, "Rwmc", FieldRect(0));
    rwmcRule_ = new GbEditRule(*Rwmc);
    rwmcRule_->SetMaxLength(kNameBytes);

    AddLabel(1, "所在盘符");
    Rwpf = new QComboBox(this);
    Rwpf->setObjectName("Rwpf");
    Rwpf->setGeometry(FieldRect(1).adjusted(0, 0, -150, 0));

    AddLabel(2, "任务标识符");
    Rwid = MakeEdit(this, "Rwid", FieldRect(2).adjusted(0, 0, -120, 0));
    rwidRule_ = new GbEditRule(*Rwid);
    rwidRule_->SetUpperCase(true);
    rwidRule_->SetMaxLength(kIdBytes);

    csmcLabel_ = AddLabel(markRow, "传输标识");
    Csmc = MakeEdit(this, "Csmc", FieldRect(markRow).adjusted(0, 0, -190, 0));
    csmcRule_ = new GbEditRule(*Csmc);
    csmcRule_->SetUpperCase(true);
    csmcRule_->SetMaxLength(kMarkBytes);
    csmcNote_ = new QLabel(ToQString(Gb("用于网络传输时区分不同任务的数据(2位字母)")), this);
    csmcNote_->setObjectName("Note");
    csmcNote_->setGeometry(20, FieldRect(markRow).bottom() + 6, 340, 18);

    ML = new QGroupBox(this);
    ML->setObjectName("ML");
    ML->setGeometry(20, FieldRect(markRow).bottom() + 30, 340, 48);
    ML0 = new QRadioButton(ToQString(Gb("任务建在根目录")), ML);
    ML0->setObjectName("ML0");
    ML0->setGeometry(12, 14, 150, 24);
    ML1 = new QRadioButton(ToQString(Gb("任务建在子目录")), ML);
    ML1->setObjectName("ML1");
    ML1->setGeometry(178, 14, 150, 24);

    const int buttons = FieldRect(markRow).bottom() + 90;
    OK = new QPushButton(ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(92, buttons, 84, 28);
    // Enter moves to the next field in FormKeyPress, so the button must not claim it as a default
    // button would.
    OK->setAutoDefault(false);
    // The call is made at click time, after construction, so the derived form's OKClick runs.
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    Exit = new QPushButton(ToQString(Gb("退出")), this);
    Exit->setObjectName("Exit");
    Exit->setGeometry(204, buttons, 84, 28);
    Exit->setAutoDefault(false);
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
}

QRect TaskFieldsForm::FieldRect(int row) const { return QRect(120, kTop + row * kRowStep, 240, 22); }

QLabel* TaskFieldsForm::AddLabel(int row, const char* utf8Text) {
    auto* label = new QLabel(ToQString(Gb(utf8Text)), this);
    label->setGeometry(20, kTop + row * kRowStep, 92, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void TaskFieldsForm::SetFamily(int which) {
    taskList_ = which;
    const TaskFamily& family = TaskFamilyOf(which);
    ML0->setText(ToQString(Gb(family.LocationCaptionsUtf8[0])));
    ML1->setText(ToQString(Gb(family.LocationCaptionsUtf8[1])));
    // Label, field and note change together. A hidden or disabled field is also passed over when
    // Enter moves the focus.
    for (QWidget* mark : {static_cast<QWidget*>(Csmc), static_cast<QWidget*>(csmcLabel_), static_cast<QWidget*>(csmcNote_)}) {
        mark->setVisible(family.HasTransferMark);
        mark->setEnabled(family.HasTransferMark);
    }
}

void TaskFieldsForm::ExitClick() { Close(); }

void TaskFieldsForm::FormKeyPress(char& key) {
    // Enter and Esc are handled before any field's filter, so they work the same in every field. A
    // key set to 0 goes no further.
    if (key == kEnter) {
        key = 0;
        focusNextChild();
    } else if (key == kEscape) {
        key = 0;
        ExitClick();
    } else if (focusWidget() == Csmc) {
        CsmcKeyPress(key);
    } else {
        // Fields other than the mark are left to the derived form, which can filter keys for its
        // own rules.
        FieldKeyPress(key);
    }
}

void TaskFieldsForm::CsmcKeyPress(char& key) {
    // Lower-case letters pass because the edit rule upper-cases them. The unsigned cast makes
    // bytes from 0x80 up count as printable, so they are refused, while backspace and other
    // control characters pass.
    if (static_cast<unsigned char>(key) >= ' ' && !IsLetter(key)) key = 0;
}

std::string TaskFieldsForm::NameText() const { return rwmcRule_->Text(); }

std::string TaskFieldsForm::IdText() const {
    // " ab 1" comes back as "AB1". Emptiness, duplicates and the stored record all go by this
    // form, so an identifier of blanks alone counts as empty.
    std::string id = text::UpperCase(rwidRule_->Text());
    NormaliseBlanks(id, kBlanksRemoveAll);
    return id;
}

std::string TaskFieldsForm::MarkText() const {
    // The family is asked again because SetLoadedTexts fills the field even when it is hidden;
    // such a mark must not get into the record.
    return TaskFamilyOf(taskList_).HasTransferMark ? csmcRule_->Text() : std::string();
}

// Only ML1 is looked at, so the drive root is also the answer when neither button is checked.
std::int16_t TaskFieldsForm::Location() const { return ML1->isChecked() ? kLocationInstallRoot : kLocationDriveRoot; }

void TaskFieldsForm::SetLoadedTexts(const std::string& name, const std::string& id, const std::string& mark) {
    rwmcRule_->SetLoadedText(name);
    rwidRule_->SetLoadedText(id);
    csmcRule_->SetLoadedText(mark);
}

}  // namespace qv::orvenda

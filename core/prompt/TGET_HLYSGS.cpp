/*
 * Collects one command line in a modal dialog and hands it back only when it was accepted. The
 * flag accepted_ decides what Command returns: FormShow clears it, OKClick sets it once the text
 * holds more than blanks, and CancelClick clears it again. Enter and Esc reach the same two
 * methods as the buttons, through AnswerDialogKey.
 */
#include "core/prompt/TGET_HLYSGS.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "controls/small/GbEditRule.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/ChoiceForm.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv {

using namespace ui;

TGET_HLYSGS::TGET_HLYSGS(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("行栏运算"));
    SetBorderStyle(bsToolWindow, true);
    SetPosition(poScreenCenter);
    SetClientSize(420, 92);
    SetFont(MakeFont("宋体", -12));
    SetKeyPreview(true);

    Label1 = new QLabel(ToQString(Gb("请输入行栏运算命令:")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 8, 300, 16);

    HYLYML = new QLineEdit(this);
    HYLYML->setObjectName("HYLYML");
    HYLYML->setGeometry(10, 28, 400, 21);
    HYLYML->setStyleSheet("background: white");
    rule_ = new GbEditRule(*HYLYML);
    rule_->SetUpperCase(true);
    rule_->SetMaxLength(kMaxCommandLength);

    OK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(110, 58, 80, 26);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });

    Cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), ToQString(Gb("取消")), this);
    Cancel->setObjectName("Cancel");
    Cancel->setGeometry(230, 58, 80, 26);
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

TGET_HLYSGS::~TGET_HLYSGS() = default;

std::string TGET_HLYSGS::Command() const { return accepted_ ? rule_->Text() : std::string(); }

// Clearing the flag matters when the same object is shown again: a command accepted earlier must
// not come back after this showing is given up.
void TGET_HLYSGS::FormShow() {
    accepted_ = false;
    HYLYML->setFocus();
}

void TGET_HLYSGS::FormKeyPress(char& key) {
    AnswerDialogKey(key, [this] { OKClick(); }, [this] { CancelClick(); });
}

// The close box gives up the command as 取消 does: a half-typed command is never run.
void TGET_HLYSGS::FormClose(TCloseAction&) {
    if (!accepted_) HYLYML->clear();
}

void TGET_HLYSGS::OKClick() {
    // The blanks are stripped from a copy just to see whether anything is left; the command itself
    // keeps them, so "H1 = H2" is returned as it stands.
    std::string text = rule_->Text();
    if (NormaliseBlanks(text, kBlanksRemoveAll) == 0) {
        HYLYML->setFocus();
        return;
    }
    // Set before the modal result, so that a FormClose run for this close finds the command
    // accepted and leaves the edit alone.
    accepted_ = true;
    SetModalResult(mrOk);
}

void TGET_HLYSGS::CancelClick() {
    HYLYML->clear();
    accepted_ = false;
    SetModalResult(mrCancel);
}

QV_REGISTER_FORM(TGET_HLYSGS)

}  // namespace qv

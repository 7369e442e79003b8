/*
 * Runs a one-line text prompt that is shared through a global pointer and reused from one showing
 * to the next. FormShow resets AcceptedLength, then OKClick records a non-zero length and ends
 * with mrOk, or CancelClick empties the edit and ends with mrCancel. The close box runs neither of
 * the two, so the edit may still hold text that nobody accepted, and callers must look at
 * AcceptedLength before they use Text. AskBlankFreeText wraps the whole sequence: set up, show,
 * test the length, read.
 */
#include "core/prompt/TGET_FILE_NAME.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "controls/small/GbEditRule.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

TGET_FILE_NAME* GET_FILE_NAME = nullptr;

namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = 27;
constexpr int kDesignMaxLength = 20;

}  // namespace

TGET_FILE_NAME::TGET_FILE_NAME(QWidget* parent) : TForm(parent) {
    SetBorderStyle(bsToolWindow, true);
    SetPosition(poScreenCenter);
    SetClientSize(280, 84);
    SetFont(MakeFont("宋体", -12));
    // Lets FormKeyPress see Enter and Esc while the edit has the focus.
    SetKeyPreview(true);

    Label1 = new QLabel(ToQString(Gb("请输入文件名")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 16, 110, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Edit = new QLineEdit(this);
    Edit->setObjectName("Edit");
    Edit->setGeometry(124, 13, 146, 21);
    // The byte limit and the GB2312 text belong to the rule, not to the QLineEdit, so MaxLength,
    // Text and SetText go through it.
    rule_ = new GbEditRule(*Edit);
    rule_->SetUpperCase(true);
    rule_->SetMaxLength(kDesignMaxLength);

    OK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(52, 50, 80, 26);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });

    Cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), ToQString(Gb("取消")), this);
    Cancel->setObjectName("Cancel");
    Cancel->setGeometry(148, 50, 80, 26);
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    SetCancelButton(Cancel);
}

TGET_FILE_NAME::~TGET_FILE_NAME() = default;

void TGET_FILE_NAME::SetPrompt(std::string_view gbPrompt) { Label1->setText(ToQString(gbPrompt)); }
int TGET_FILE_NAME::MaxLength() const { return rule_->MaxLength(); }
void TGET_FILE_NAME::SetMaxLength(int bytes) { rule_->SetMaxLength(bytes); }
std::string TGET_FILE_NAME::Text() const { return rule_->Text(); }
void TGET_FILE_NAME::SetMasked(bool masked) {
    Edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void TGET_FILE_NAME::SetText(std::string_view gbText) { rule_->SetLoadedText(gbText); }

void TGET_FILE_NAME::FormShow() {
    // Closing with the close box must not read as the accepted text of an earlier use.
    AcceptedLength = 0;
    Edit->setFocus();
}

void TGET_FILE_NAME::FormKeyPress(char& key) {
    if (key == kEnter) {
        OKClick();
        // A key set to 0 counts as used up, so the same press is not handled a second time.
        key = 0;
    } else if (key == kEscape) {
        CancelClick();
        key = 0;
    }
}

void TGET_FILE_NAME::OKClick() {
    // Blanks are removed from a copy: "AB C" gives a length of 3 while the edit, and so Text,
    // keeps the blank.
    std::string text = Text();
    const int length = NormaliseBlanks(text, kBlanksRemoveAll);
    // Nothing but blanks: without a modal result the dialog stays open for another try.
    if (length == 0) {
        Edit->setFocus();
        return;
    }
    AcceptedLength = length;
    SetModalResult(mrOk);
}

void TGET_FILE_NAME::CancelClick() {
    // The form lives on after this use, so given-up text would otherwise show up in the next one.
    Edit->clear();
    AcceptedLength = 0;
    SetModalResult(mrCancel);
}

std::string AskBlankFreeText(std::string_view gbCaption, std::string_view gbPrompt, int maxLength,
                             std::string_view gbProposal) {
    if (GET_FILE_NAME == nullptr && Application != nullptr) Application->CreateForm(GET_FILE_NAME);
    TGET_FILE_NAME& prompt = *GET_FILE_NAME;
    prompt.SetCaption(gbCaption);
    prompt.SetPrompt(gbPrompt);
    prompt.SetMaxLength(maxLength);
    // Set even when the proposal is empty, because the edit may still hold the text of an earlier
    // use.
    prompt.SetText(gbProposal);
    prompt.ShowModal();
    std::string typed = prompt.AcceptedLength > 0 ? prompt.Text() : std::string();
    // Text returns the blanks as typed, so they are taken out again here: "AB C" becomes "ABC".
    NormaliseBlanks(typed, kBlanksRemoveAll);
    return typed;
}

QV_REGISTER_FORM(TGET_FILE_NAME)

}  // namespace qv

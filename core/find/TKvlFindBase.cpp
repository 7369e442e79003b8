/*
 * Lays out the form the find and replace dialogs share and runs one modal use of it. Execute
 * copies FindText into the edit, shows the form and, once it has closed, asks Accepted whether to
 * read the controls back through TakeTexts or to clear FindText. The click handlers do no more
 * than set a flag and close, so the outcome is settled after ShowModal returns.
 */
#include "core/find/TKvlFindBase.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/small/TEditN.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/ChoiceForm.h"
#include "platform/ui/QtText.h"

namespace qv {

using namespace ui;

TKvlFindBase::TKvlFindBase(QWidget* parent, std::string_view utf8Caption, int clientHeight) : TForm(parent) {
    SetCaption(Gb(utf8Caption));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(352, clientHeight);
    SetFont(MakeFont("宋体", -12));
    SetKeyPreview(true);

    Label1 = new QLabel(ToQString(Gb("查找目标")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 14, 56, 16);

    KvlFindText = new TEditN(this);
    KvlFindText->setObjectName("KvlFindText");
    KvlFindText->setGeometry(70, 11, 180, 21);
    KvlFindText->SetUpperCase(true);
    connect(KvlFindText, &QLineEdit::textChanged, this, [this] { KvlFindTextChange(); });
}

TKvlFindBase::~TKvlFindBase() = default;

QPushButton* TKvlFindBase::MakeButton(const char* name, const char* utf8Caption, int y) {
    auto* button = new QPushButton(ToQString(Gb(utf8Caption)), this);
    button->setObjectName(name);
    button->setGeometry(262, y, 82, 25);
    return button;
}

void TKvlFindBase::AddNext() {
    Next = MakeButton("Next", "查找下一个", 8);
    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
}

void TKvlFindBase::AddCancle(int y) {
    Cancle = MakeButton("Cancle", "取消", y);
    connect(Cancle, &QPushButton::clicked, this, [this] { CancleClick(); });
}

void TKvlFindBase::Execute() {
    // A differing text fires textChanged here, and its handler uses Next, so AddNext must have run
    // before.
    KvlFindText->SetText(FindText);
    ShowModal();
    if (Accepted()) {
        TakeTexts();
    } else {
        FindText.clear();
    }
}

void TKvlFindBase::TakeTexts() { FindText = KvlFindText->Text(); }

void TKvlFindBase::FormShow() {
    NextFlag = false;
    // Settles the state after the SetText in Execute: replacing "A12" by "" enables Next through
    // textChanged, and this disables it again.
    Next->setEnabled(!FindText.empty());
}

void TKvlFindBase::FormKeyPress(char& key) {
    // Enter reaches NextClick directly, so it works even while the Next button is disabled.
    AnswerDialogKey(key, [this] { NextClick(); }, [this] { CancleClick(); });
}

// Any change counts, also one that empties the edit.
void TKvlFindBase::KvlFindTextChange() { Next->setEnabled(true); }

void TKvlFindBase::NextClick() {
    NextFlag = true;
    Close();
}

void TKvlFindBase::CancleClick() { Close(); }

}  // namespace qv

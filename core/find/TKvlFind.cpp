#include "core/find/TKvlFind.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/small/TEditN.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv {

using namespace ui;

TKvlFind* KvlFind = nullptr;

namespace {
constexpr char kEnter = '\r';
constexpr char kEscape = 27;
}  // namespace

TKvlFind::TKvlFind(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("查找"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(352, 72);
    SetFont(MakeFont("宋体", -12));
    SetKeyPreview(true);

    Label1 = new QLabel(ToQString(Gb("查找目标")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 14, 56, 16);

    KvlFindText = new TEditN(this);
    KvlFindText->setObjectName("KvlFindText");
    KvlFindText->setGeometry(70, 11, 180, 21);
    KvlFindText->EditType = etString;
    KvlFindText->SetUpperCase(true);
    connect(KvlFindText, &QLineEdit::textChanged, this, [this] { KvlFindTextChange(); });

    Next = new QPushButton(ToQString(Gb("查找下一个")), this);
    Next->setObjectName("Next");
    Next->setGeometry(262, 8, 82, 25);
    Next->setEnabled(false);
    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });

    Cancle = new QPushButton(ToQString(Gb("取消")), this);
    Cancle->setObjectName("Cancle");
    Cancle->setGeometry(262, 40, 82, 25);
    connect(Cancle, &QPushButton::clicked, this, [this] { CancleClick(); });
}

TKvlFind::~TKvlFind() = default;

void TKvlFind::Execute() {
    KvlFindText->SetText(FindText);
    ShowModal();
    FindText = NextFlag ? KvlFindText->Text() : std::string();
}

void TKvlFind::FormShow() {
    NextFlag = false;
    Next->setEnabled(!FindText.empty());
}

void TKvlFind::FormKeyPress(char& key) {
    if (key == kEnter) {
        NextClick();
        key = 0;
    } else if (key == kEscape) {
        CancleClick();
        key = 0;
    }
}

void TKvlFind::KvlFindTextChange() { Next->setEnabled(true); }

void TKvlFind::NextClick() {
    NextFlag = true;
    Close();
}

void TKvlFind::CancleClick() { Close(); }

}  // namespace qv

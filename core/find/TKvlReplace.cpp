#include "core/find/TKvlReplace.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/small/TEditN.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv {

using namespace ui;

TKvlReplace* KvlReplace = nullptr;

namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = 27;

QPushButton* MakeButton(QWidget* form, const char* name, const char* utf8Caption, int y) {
    auto* button = new QPushButton(ToQString(Gb(utf8Caption)), form);
    button->setObjectName(name);
    button->setGeometry(262, y, 82, 25);
    return button;
}

}  // namespace

TKvlReplace::TKvlReplace(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("替换"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(352, 134);
    SetFont(MakeFont("宋体", -12));
    SetKeyPreview(true);

    Label1 = new QLabel(ToQString(Gb("查找目标")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 14, 56, 16);
    Label2 = new QLabel(ToQString(Gb("替换成为")), this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(10, 44, 56, 16);

    KvlFindText = new TEditN(this);
    KvlFindText->setObjectName("KvlFindText");
    KvlFindText->setGeometry(70, 11, 180, 21);
    KvlFindText->SetUpperCase(true);
    connect(KvlFindText, &QLineEdit::textChanged, this, [this] { KvlFindTextChange(); });

    KvlReplaceText = new TEditN(this);
    KvlReplaceText->setObjectName("KvlReplaceText");
    KvlReplaceText->setGeometry(70, 41, 180, 21);
    KvlReplaceText->SetUpperCase(true);

    Prompt = new QCheckBox(ToQString(Gb("替换时提示")), this);
    Prompt->setObjectName("Prompt");
    Prompt->setGeometry(70, 74, 120, 18);
    Prompt->setChecked(true);

    Next = MakeButton(this, "Next", "查找下一个", 8);
    Replace = MakeButton(this, "Replace", "替换", 38);
    ReplaceAll = MakeButton(this, "ReplaceAll", "全部替换", 68);
    Cancle = MakeButton(this, "Cancle", "取消", 100);
    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(Replace, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(ReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAllClick(); });
    connect(Cancle, &QPushButton::clicked, this, [this] { CancleClick(); });
}

TKvlReplace::~TKvlReplace() = default;

void TKvlReplace::Execute() {
    KvlFindText->SetText(FindText);
    ShowModal();
    if (NextFlag || ReplaceAllFlag) {
        FindText = KvlFindText->Text();
        ReplaceText = KvlReplaceText->Text();
    } else {
        FindText.clear();
    }
}

void TKvlReplace::FormShow() {
    NextFlag = false;
    ReplaceAllFlag = false;
    Next->setEnabled(!FindText.empty());
}

void TKvlReplace::FormKeyPress(char& key) {
    if (key == kEnter) {
        NextClick();
        key = 0;
    } else if (key == kEscape) {
        CancleClick();
        key = 0;
    }
}

void TKvlReplace::KvlFindTextChange() { Next->setEnabled(true); }

void TKvlReplace::NextClick() {
    NextFlag = true;
    Close();
}

void TKvlReplace::ReplaceAllClick() {
    ReplaceAllFlag = true;
    Close();
}

void TKvlReplace::CancleClick() { Close(); }

}  // namespace qv

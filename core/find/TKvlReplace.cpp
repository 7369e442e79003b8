/*
 * Extends the shared find form with a replacement text, a prompt box and two more buttons. Replace
 * goes through the same NextClick as Next, so a caller sees both as NextFlag; only ReplaceAll has
 * a flag of its own. Either flag makes Accepted true, and Execute then calls TakeTexts.
 */
#include "core/find/TKvlReplace.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/small/TEditN.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv {

using namespace ui;

TKvlReplace* KvlReplace = nullptr;

TKvlReplace::TKvlReplace(QWidget* parent) : TKvlFindBase(parent, "替换", 134) {
    Label2 = new QLabel(ToQString(Gb("替换成为")), this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(10, 44, 56, 16);

    KvlReplaceText = new TEditN(this);
    KvlReplaceText->setObjectName("KvlReplaceText");
    KvlReplaceText->setGeometry(70, 41, 180, 21);
    KvlReplaceText->SetUpperCase(true);

    Prompt = new QCheckBox(ToQString(Gb("替换时提示")), this);
    Prompt->setObjectName("Prompt");
    Prompt->setGeometry(70, 74, 120, 18);
    Prompt->setChecked(true);

    AddNext();
    Replace = MakeButton("Replace", "替换", 38);
    ReplaceAll = MakeButton("ReplaceAll", "全部替换", 68);
    AddCancle(100);
    connect(Replace, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(ReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAllClick(); });
}

TKvlReplace::~TKvlReplace() = default;

void TKvlReplace::TakeTexts() {
    TKvlFindBase::TakeTexts();
    ReplaceText = KvlReplaceText->Text();
}

void TKvlReplace::FormShow() {
    // The base clears NextFlag. Both flags must be false on opening, or a cancelled use would pass
    // as accepted because of the one before.
    TKvlFindBase::FormShow();
    ReplaceAllFlag = false;
}

void TKvlReplace::ReplaceAllClick() {
    ReplaceAllFlag = true;
    Close();
}

QV_REGISTER_FORM(TKvlReplace)

}  // namespace qv

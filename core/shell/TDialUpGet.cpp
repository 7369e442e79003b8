/*
 * Shows the status text of the modem line and keeps its marks. TDialConnected sets the text and
 * the connected mark together and ResetLine clears both, so the window never shows a call's text
 * after its mark has gone.
 */
#include "core/shell/TDialUpGet.h"

#include <QtWidgets/QLabel>

#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::orvenda {

using namespace ui;

TDialUpGet* DialUpGet = nullptr;

TDialUpGet::TDialUpGet(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("连接到"));
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetClientSize(330, 110);

    Label1 = new QLabel(ToQString(Gb("拨号电话数据传输")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 12, 298, 24);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(MakeFont("宋体", -16, fsBold).ToQFont());
    Label1->setStyleSheet("color: red");

    LineTmp = new QLabel(this);
    LineTmp->setObjectName("LineTmp");
    LineTmp->setGeometry(16, 60, 298, 26);
    LineTmp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LineTmp->setAlignment(Qt::AlignCenter);
}

void TDialUpGet::FormCreate() { connected_ = lineInUse_ = waiting_ = false; }

// Takes GB2312 text and shows it as it comes; the mark is set whatever the text says, even when it
// is empty.
void TDialUpGet::TDialConnected(std::string_view gbText) {
    LineTmp->setText(ToQString(gbText));
    connected_ = true;
}

// May be called with no call up, as clearing the marks and the text again changes nothing. The
// result is true in every case.
bool TDialUpGet::ResetLine(bool close) {
    waiting_ = false;
    // With `close`, a connected or busy line would be closed here; no line is opened yet.
    connected_ = false;
    lineInUse_ = false;
    LineTmp->clear();
    return true;
}

QV_REGISTER_FORM(TDialUpGet)

}  // namespace qv::orvenda

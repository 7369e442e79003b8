/*
 * Builds the whole about box in its constructor at fixed pixel positions and registers the form.
 * The panel fills the window and holds the picture, the labels, the bevel and the button; the
 * version line sits on the bevel. Qt frees each control with its parent, so nothing here is
 * deleted by hand.
 */
#include "core/shell/TAboutBox.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "core/shell/Pictures.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::orvenda {

using namespace ui;

namespace {

// The label belongs to `parent`, and `where` is relative to that parent, not to the window. The
// text goes from UTF-8 to GB2312 and then to Qt.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* utf8Text, const QRect& where, const TFont& font) {
    auto* label = new QLabel(ToQString(Gb(utf8Text)), parent);
    label->setObjectName(name);
    label->setGeometry(where);
    label->setFont(font.ToQFont());
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("关于本系统"));
    SetBorderStyle(bsNone, false);
    SetClientSize(440, 265);
    SetPosition(poScreenCenter);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    // Same size as the client area: the window has no border, so this raised edge is its visible
    // frame. Change the two sizes together.
    Panel1->setGeometry(0, 0, 440, 265);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setGeometry(14, 14, 137, 236);
    // Stretches the picture to 137 by 236 whatever its own size, without keeping its proportions.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(AboutPicture());

    ProductName = MakeLabel(Panel1, "ProductName", "岫枢管理系统", QRect(170, 18, 250, 28), MakeFont("宋体", -20, fsBold));
    Title = MakeLabel(Panel1, "Title", "radodirav", QRect(170, 62, 250, 34), MakeFont("Arial", -26, fsBold | fsItalic));

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setGeometry(170, 120, 250, 56);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Placed within Bevel1, so (14, 18) lies at (184, 138) on the panel: 170 + 14 and 120 + 18.
    VersionLabel = MakeLabel(Bevel1, "VersionLabel", "版        本", QRect(14, 18, 110, 20), MakeFont("宋体", -14));
    Version = MakeLabel(Bevel1, "Version", "2.2(正式版)", QRect(130, 18, 110, 20), MakeFont("宋体", -14));

    OKButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), ToQString(Gb("确定")), Panel1);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(330, 218, 90, 28);
    OKButton->setDefault(true);
    // No clicked handler is connected here; the result set on the button is what ends the showing.
    SetButtonResult(OKButton, mrOk);
}

QV_REGISTER_FORM(TAboutBox)

}  // namespace qv::orvenda

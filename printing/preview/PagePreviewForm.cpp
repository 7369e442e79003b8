/*
 * Builds the font, date and orientation controls of a laid-out page's preview and answers changes
 * to them. The Add functions only create controls, and a descendant calls them while it builds
 * itself, before a handler can use the pointers. BBWZ is not created here, so the descendant must
 * supply it before BBWZChange runs. Handlers first change the shared state (a font, the geometry,
 * the printer) and then call Redraw or Relay, which the descendant implements.
 */
#include "printing/preview/PagePreviewForm.h"

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "controls/small/TElipsisEdit.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/pagelayout/PrintSettings.h"
#include "printing/pagelayout/PageGeometry.h"
#include "printing/preview/PreviewControls.h"

namespace qv {

using ui::ToQString;

PagePreviewForm::PagePreviewForm(QWidget* parent, std::string_view gbCaption, bool enterPrints)
    : PreviewForm(parent, gbCaption, enterPrints) {
    zFont_ = qv::ui::MakeFont("宋体", -24, qv::ui::fsBold, qv::ui::clBlack);
    fFont_ = qv::ui::MakeFont("宋体", -19, qv::ui::fsBold, qv::ui::clBlack);
    bFont_ = qv::ui::MakeFont("宋体", -13, 0, qv::ui::clBlack);
}

void PagePreviewForm::AddFontEdits() {
    auto ellipsis = [this](const char* name, const char* text, const char* hint, int y, void (PagePreviewForm::*handler)()) {
        return MakeFontEdit(this, name, text, hint, QRect(4, y, 150, 24), [this, handler] { (this->*handler)(); });
    };
    ZFontSet = ellipsis("ZFontSet", "主标题", "主标题字体", 36, &PagePreviewForm::ZFontSetElipsisClick);
    FFontSet = ellipsis("FFontSet", "副标题", "副标题字体", 64, &PagePreviewForm::FFontSetElipsisClick);
    BFontSet = ellipsis("BFontSet", "表体", "表体字体", 92, &PagePreviewForm::BFontSetElipsisClick);
}

void PagePreviewForm::AddDateEdit() {
    DATE = new QLineEdit(this);
    DATE->setObjectName("DATE");
    DATE->setToolTip(ToQString(Gb("当前日期")));
}

void PagePreviewForm::AddOrientation(int y) {
    Hxdy = new QRadioButton(ToQString(Gb("横向")), this);
    Hxdy->setObjectName("Hxdy");
    Zxdy = new QRadioButton(ToQString(Gb("纵向")), this);
    Zxdy->setObjectName("Zxdy");
    Hxdy->setGeometry(4, y, 70, 24);
    Zxdy->setGeometry(80, y, 70, 24);
    // Qt emits `clicked` for a user's click but not for setChecked, so ShowOrientation can set
    // these buttons without starting HxdyClick.
    for (QRadioButton* r : {Hxdy, Zxdy}) {
        connect(r, &QRadioButton::clicked, this, [this] { qv::ui::Guarded([this] { HxdyClick(); }); });
    }
}

void PagePreviewForm::PreSetupClick() {
    if (!qv::print::ChoosePrinter(Canvas().Printer())) return;
    // The printer dialog may have changed the orientation, so the buttons follow the printer
    // before the job is laid out.
    ShowOrientation(Canvas().Printer(), Hxdy, Zxdy);
    Relay();
}

void PagePreviewForm::BBWZChange() {
    // Choosing 居左 drops the sideways shift. The ← and → buttons select the same entry through
    // SelectQuietly, so their shift is not zeroed here.
    if (BBWZ->currentIndex() == kTableLeft) Geometry().leftEdge = 0;
    Redraw();
}

void PagePreviewForm::HxdyClick() {
    Canvas().Printer().setPageOrientation(Zxdy->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    Relay();
}

void PagePreviewForm::ZFontSetElipsisClick() {
    if (qv::ui::FontDialog(zFont_)) Redraw();
}

void PagePreviewForm::FFontSetElipsisClick() {
    if (qv::ui::FontDialog(fFont_)) Redraw();
}

void PagePreviewForm::BFontSetElipsisClick() {
    if (qv::ui::FontDialog(bFont_)) Relay();
}

}  // namespace qv

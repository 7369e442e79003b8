/*
 * Turns a screen's resolution into a ratio and multiplies a form's pixel measures by it. ScaleForm
 * treats the form itself, then ScaleChildren goes down through the panels whose children were
 * placed by hand. The ratio applies to the current values, so a second call would scale them
 * again.
 */
#include "platform/ui/FormScale.h"

#include <cmath>

#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace qv::ui {
namespace {

int Scaled(int pixels, double ratio) { return static_cast<int>(std::lround(pixels * ratio)); }

QSize Scaled(QSize size, double ratio) {
    // QWIDGETSIZE_MAX means "no limit" and must stay exactly that, also when only one dimension is
    // unlimited.
    auto one = [ratio](int v) { return v >= QWIDGETSIZE_MAX ? v : Scaled(v, ratio); };
    return {one(size.width()), one(size.height())};
}

void ScaleFont(QWidget& w, double ratio) {
    // A widget without a font of its own inherits one; setting it here would cut it off from later
    // changes to its parent's font.
    if (!w.testAttribute(Qt::WA_SetFont)) return;
    QFont font = w.font();
    // Point sizes follow the screen's resolution by themselves.
    if (font.pixelSize() <= 0) return;
    font.setPixelSize(std::max(1, Scaled(font.pixelSize(), ratio)));
    w.setFont(font);
}

void ScaleSizeLimits(QWidget& w, double ratio) {
    if (w.minimumSize() != QSize(0, 0)) w.setMinimumSize(Scaled(w.minimumSize(), ratio));
    if (w.maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) w.setMaximumSize(Scaled(w.maximumSize(), ratio));
}

// A plain panel whose children the form placed; a compound control places its own parts.
bool HoldsPlacedControls(const QWidget& w) {
    // Comparing the meta-object exactly keeps out subclasses that declare their own, such as
    // QLabel under QFrame; group boxes count with their subclasses.
    const QMetaObject* meta = w.metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(&w) != nullptr;
}

void ScaleChildren(QWidget& parent, double ratio) {
    const QLayout* layout = parent.layout();
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        ScaleFont(*child, ratio);
        // Limits go before the geometry, because setGeometry clamps to them: a control fixed at
        // 100 pixels could not grow to 125 otherwise.
        ScaleSizeLimits(*child, ratio);
        if (layout == nullptr || layout->indexOf(child) < 0) {
            const QRect g = child->geometry();
            child->setGeometry(Scaled(g.x(), ratio), Scaled(g.y(), ratio), Scaled(g.width(), ratio),
                               Scaled(g.height(), ratio));
        }
        if (HoldsPlacedControls(*child)) ScaleChildren(*child, ratio);
    }
}

}  // namespace

double ScreenScale(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    if (screen == nullptr) return 1.0;
    // In quarters, so a screen that reports 97 dpi is not rescaled by a hair.
    const double ratio = std::round(screen->logicalDotsPerInchY() / kDesignPixelsPerInch * 4.0) / 4.0;
    return ratio > 0 ? ratio : 1.0;
}

void ScaleForm(QWidget& form, double ratio) {
    if (ratio == 1.0) return;
    ScaleFont(form, ratio);
    ScaleSizeLimits(form, ratio);
    ScaleChildren(form, ratio);
    form.resize(Scaled(form.size(), ratio));
}

}  // namespace qv::ui

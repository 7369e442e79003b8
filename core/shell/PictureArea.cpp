#include "core/shell/PictureArea.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

namespace qv {

namespace {

// The image `painter` paints on when its pixels can be written as the backdrop writes them: a
// 32-bit image, this widget's pixels one to one with it. nullptr for anything else (a screen of
// another depth or scale, a printer).
QImage* PlainTarget(QPainter& painter) {
    QPaintDevice* device = painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return nullptr;
    }
    if (image->devicePixelRatio() != 1 || painter.deviceTransform().type() > QTransform::TxTranslate) return nullptr;
    return image;
}

}  // namespace

PictureArea::PictureArea(const orvenda::PlannedPicture* picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    // The picture covers every pixel: no background fill beneath it.
    if (picture_ != nullptr) setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureArea::paintEvent(QPaintEvent* event) {
    if (picture_ == nullptr || size().isEmpty()) return;
    QPainter p(this);
    if (QImage* target = PlainTarget(p)) {
        const QPoint at = p.deviceTransform().map(QPoint(0, 0));
        // Only the region asked for: widgets lying over the area keep their pixels.
        for (const QRect& part : event->region()) orvenda::PaintBackdrop(*picture_, *target, at, size(), part);
        if (picture_->draw == nullptr) return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(static_cast<double>(width()) / picture_->plan.width(),
                static_cast<double>(height()) / picture_->plan.height());
        picture_->draw(p);
        return;
    }
    const qreal ratio = devicePixelRatio();
    QImage picture = orvenda::PaintPicture(*picture_, size() * ratio);
    picture.setDevicePixelRatio(ratio);
    p.drawImage(0, 0, picture);
}

}  // namespace qv

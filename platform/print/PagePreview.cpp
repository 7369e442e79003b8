/*
 * Shows one page of the preview's own canvas through a cached image, shown_. Whatever can alter
 * the picture (the canvas's change callback, SetZoom, SetPageNumber) empties shown_ and asks for a
 * repaint; paintEvent then gets the image from ShownPage, which redraws an empty one through
 * PageImage. Scale turns page pixels into screen pixels for the scroll ranges, the page's place
 * and the image alike, so the three agree.
 */
#include "platform/print/PagePreview.h"

#include <algorithm>
#include <iterator>

#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace qv::print {

PagePreview::PagePreview(QWidget* parent, QPrinter* printer) : QAbstractScrollArea(parent), canvas_(printer) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    canvas_.SetOnChanged([this] {
        shown_ = QImage();
        Relayout();
        viewport()->update();
    });
}

void PagePreview::SetZoom(int percent) {
    zoom_ = std::clamp(percent, 10, 400);
    shown_ = QImage();
    Relayout();
    viewport()->update();
}

namespace {
constexpr int kZoomSteps[] = {100, 75, 50, 25};
}  // namespace

void PagePreview::ZoomOut() {
    // The last step has no successor, so at 25 the loop ends without a change.
    for (std::size_t i = 0; i + 1 < std::size(kZoomSteps); ++i) {
        if (zoom_ == kZoomSteps[i]) {
            SetZoom(kZoomSteps[i + 1]);
            return;
        }
    }
}

void PagePreview::ZoomIn() {
    for (std::size_t i = 1; i < std::size(kZoomSteps); ++i) {
        if (zoom_ == kZoomSteps[i]) {
            SetZoom(kZoomSteps[i - 1]);
            return;
        }
    }
}

void PagePreview::SetPageNumber(int n) {
    // Only the lower end is held: past the last page the canvas gives an empty picture, shown as a
    // blank sheet. The scroll ranges stay, since the size comes from the canvas, not the page.
    pageNumber_ = std::max(n, 1);
    shown_ = QImage();
    viewport()->update();
}

double PagePreview::Scale() const {
    // On a 96 dpi screen with a 600 dpi printer at zoom 50 this is 96 / 600 * 0.5 = 0.08, so 4800
    // page pixels take 384.
    return static_cast<double>(logicalDpiX()) / canvas_.PixelsPerInch() * zoom_ / 100.0;
}

void PagePreview::Relayout() {
    const int w = static_cast<int>(canvas_.PageWidth() * Scale());
    const int h = static_cast<int>(canvas_.PageHeight() * Scale());
    const QSize view = viewport()->size();
    // The 20 is a margin of 10 on either side, as PageRect places it: a 384 wide page in a 300
    // wide view scrolls to 104, which puts its right edge at 290.
    horizontalScrollBar()->setRange(0, std::max(0, w + 20 - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, h + 20 - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void PagePreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

QRect PagePreview::PageRect() const {
    const double scale = Scale();
    const int w = static_cast<int>(canvas_.PageWidth() * scale);
    const int h = static_cast<int>(canvas_.PageHeight() * scale);
    // A page narrower than the view stays centred; a wider one scrolls.
    const int x = w + 20 < viewport()->width() ? (viewport()->width() - w) / 2 : 10 - horizontalScrollBar()->value();
    const int y = 10 - verticalScrollBar()->value();
    return {x, y, w, h};
}

const QImage& PagePreview::ShownPage() {
    const double ratio = viewport()->devicePixelRatioF();
    // Comparing the ratio redraws the page when the window moves to a screen of another density.
    if (shown_.isNull() || shown_.devicePixelRatio() != ratio) shown_ = PageImage(canvas_, pageNumber_, Scale(), ratio);
    return shown_;
}

void PagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.drawImage(PageRect().topLeft(), ShownPage());
}

QImage PageImage(const PageCanvas& canvas, int n, double scale, double devicePixelRatio) {
    // At least one pixel each way, since a painter cannot begin on an empty image.
    const int w = std::max(static_cast<int>(canvas.PageWidth() * scale), 1);
    const int h = std::max(static_cast<int>(canvas.PageHeight() * scale), 1);
    QImage image(static_cast<int>(w * devicePixelRatio), static_cast<int>(h * devicePixelRatio), QImage::Format_RGB32);
    // With the ratio set, the painter counts in logical pixels: at ratio 2 a 384 wide page gets
    // 768 pixels, yet scale is passed on unchanged.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    DrawPage(painter, canvas.Page(n), scale);
    return image;
}

}  // namespace qv::print

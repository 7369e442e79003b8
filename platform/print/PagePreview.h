#pragma once
// The preview of a page canvas: shows one recorded page at a zoom of 100, 75, 50 or 25 percent,
// where 100 percent is the page's real size on the screen. The page is drawn into an image at the
// zoom (PageImage) and the image is shown: a recorded page played straight onto the window lost
// its large texts (the titles, recorded at the printer's resolution in fonts hundreds of pixels
// high), while drawn into an image it keeps them, as printed.

#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include "platform/print/PageCanvas.h"

namespace qv::print {

class PagePreview : public QAbstractScrollArea {
public:
    explicit PagePreview(QWidget* parent = nullptr, QPrinter* printer = nullptr);

    PageCanvas& Canvas() { return canvas_; }

    int Zoom() const { return zoom_; }
    void SetZoom(int percent);
    // 缩小 and 放大: one step along 100 -> 75 -> 50 -> 25 and back; other zooms stay.
    void ZoomOut();
    void ZoomIn();
    // The page shown, from 1 among the canvas's pages.
    int PageNumber() const { return pageNumber_; }
    void SetPageNumber(int n);

    // Page pixels per device pixel at the current zoom.
    double Scale() const;
    // Where the page shown stands in the viewport.
    QRect PageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();
    // The page shown, drawn at the current zoom; drawn again after the pages, the page number or
    // the zoom changed.
    const QImage& ShownPage();

    PageCanvas canvas_;
    QImage shown_;
    int zoom_ = 100;
    int pageNumber_ = 1;
};

// Page `n` of `canvas` drawn on white at `scale` (image pixels per page pixel) for a screen of
// `devicePixelRatio`: what the preview shows of it.
QImage PageImage(const PageCanvas& canvas, int n, double scale, double devicePixelRatio = 1.0);

}  // namespace qv::print

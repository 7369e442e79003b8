#pragma once
// The preview of a page canvas: shows one recorded page at a zoom of 100, 75, 50 or 25 percent,
// where 100 percent is the page's real size on the screen.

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();

    PageCanvas canvas_;
    int zoom_ = 100;
    int pageNumber_ = 1;
};

}  // namespace qv::print

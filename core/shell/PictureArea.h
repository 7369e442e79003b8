#pragma once
// The area under a main window's tool bar, filled by the program's picture.

#include <QtWidgets/QWidget>

#include "core/shell/Pictures.h"

namespace qv {

// Paints its picture at the size the area is shown, straight into the window's pixels: a picture
// made at start at a fixed size and stretched cost the start megabytes of pages (the picture,
// the stretched copy) and a pool of painting threads before the window could show.
class PictureArea : public QWidget {
public:
    // nullptr leaves the area plain.
    PictureArea(const orvenda::PlannedPicture* picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const orvenda::PlannedPicture* picture_;
};

}  // namespace qv

/*
 * Finds the printed page in a grab of the preview and measures ink on it by scanning pixels.
 * ShownPage supplies the cut page; TitleInk takes the row FirstLongRule finds as the lower edge of
 * the band it hands to InkIn.
 */
#include "testing/PageInk.h"

#include <algorithm>

#include <QtWidgets/QAbstractScrollArea>

namespace qv::test {

namespace {

// Grey below 160 counts, so softened edges of strokes are ink too.
bool Dark(QRgb pixel) { return qGray(pixel) < 160; }
// The mask drops alpha; the three colours must all be full.
bool White(QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

}  // namespace

QImage ShownPage(QAbstractScrollArea& preview) {
    const QImage shot = preview.viewport()->grab().toImage();
    // The page is the white area on the view's dark background.
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!White(shot.pixel(x, y))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // The bounds start crossed, so a grab with no white pixel leaves them crossed and yields a
    // null image.
    if (right < left) return {};
    return shot.copy(left, top, right - left + 1, bottom - top + 1);
}

int InkIn(const QImage& image, int top, int bottom, int left, int right) {
    int ink = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x) {
            if (Dark(image.pixel(x, y))) ++ink;
        }
    }
    return ink;
}

int FirstLongRule(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = Dark(image.pixel(x, y)) ? run + 1 : 0;
            // At 600 pixels wide, a run of 100 is enough.
            if (run * 6 >= image.width()) return y;
        }
    }
    return image.height();
}

int TitleInk(const QImage& image) {
    const int third = image.width() / 3;
    return InkIn(image, 0, FirstLongRule(image), third, 2 * third);
}

}  // namespace qv::test

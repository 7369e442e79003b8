// The pictures' backdrop, computed by hand, against the painter's own linear gradient.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include "core/shell/Pictures.h"

namespace qv::orvenda {
namespace {

TEST(PicturesTest, DiagonalGradientShadesAsThePaintersGradient) {
    struct Case {
        QSize size;
        QColor top, bottom;
    };
    // Channels rising and falling, down to 0 and up to 255, on a wide, a tall and a one-pixel picture.
    const Case cases[] = {
        {QSize(1024, 640), QColor(0x0B, 0x2A, 0x55), QColor(0x2C, 0x7F, 0x9E)},
        {QSize(137, 236), QColor(255, 0, 200), QColor(0, 255, 0)},
        {QSize(1, 1), QColor(10, 20, 30), QColor(40, 50, 60)},
    };
    for (const Case& c : cases) {
        const QImage made = DiagonalGradient(c.size, c.top, c.bottom);
        ASSERT_EQ(made.size(), c.size);
        QImage painted(c.size, QImage::Format_RGB32);
        QPainter p(&painted);
        QLinearGradient gradient(painted.rect().topLeft(), painted.rect().bottomRight());
        gradient.setColorAt(0, c.top);
        gradient.setColorAt(1, c.bottom);
        p.fillRect(painted.rect(), gradient);
        p.end();
        int worst = 0;
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                const QRgb a = made.pixel(x, y), b = painted.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 2) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(made.pixelColor(0, 0), c.top);
    }
}

}  // namespace
}  // namespace qv::orvenda

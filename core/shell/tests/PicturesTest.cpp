// The pictures: the backdrop computed by hand against the painter's own gradient and strokes,
// the main window's picture painted at its size against the same picture stretched, and the
// picture area painting any part of itself wherever it is put.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include "core/shell/PictureArea.h"
#include "core/shell/Pictures.h"

namespace qv::orvenda {
namespace {

// How far two images of one size lie apart: the largest difference of a channel, the mean
// difference of a channel, and how many channels differ by more than `far`.
struct Apart {
    int worst = 0;
    double mean = 0;
    int beyond = 0;
};

Apart Compare(const QImage& a, const QImage& b, int far = 32) {
    Apart apart;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))}) {
                apart.worst = std::max(apart.worst, d);
                apart.beyond += d > far ? 1 : 0;
                total += d;
            }
        }
    }
    apart.mean = total / (3.0 * a.width() * a.height());
    return apart;
}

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
        EXPECT_LE(Compare(made, painted).worst, 2) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(made.pixelColor(0, 0), c.top);
    }
}

// The rings computed pixel by pixel against the painter's antialiased strokes of the same
// circles on the plan, stretched alike: at the plan's size, smaller and larger, unevenly.
TEST(PicturesTest, RingsLieWhereThePainterStrokesThem) {
    const QColor top(0x0B, 0x2A, 0x55), bottom(0x2C, 0x7F, 0x9E);
    struct Case {
        QSize plan, shown;
    };
    const Case cases[] = {
        {QSize(1024, 640), QSize(1024, 640)}, {QSize(1024, 640), QSize(800, 534)},
        {QSize(1024, 640), QSize(1366, 705)}, {QSize(1024, 640), QSize(600, 900)},
        {QSize(137, 236), QSize(137, 236)},
    };
    for (const Case& c : cases) {
        const QImage made = PaintPicture(PlannedPicture{c.plan, top, bottom, true, nullptr}, c.shown);
        const QImage plain = PaintPicture(PlannedPicture{c.plan, top, bottom, false, nullptr}, c.shown);
        QImage stroked = plain;
        QPainter p(&stroked);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(static_cast<double>(c.shown.width()) / c.plan.width(),
                static_cast<double>(c.shown.height()) / c.plan.height());
        const QRect r(QPoint(0, 0), c.plan);
        p.setPen(QPen(QColor(255, 255, 255, 28), r.width() / 90.0 + 1));
        for (int i = 1; i <= 6; ++i) {
            const int radius = r.width() * i / 7;
            p.drawEllipse(QPoint(r.right() - r.width() / 5, r.bottom() - r.height() / 6), radius, radius);
        }
        p.end();
        const Apart apart = Compare(made, stroked, 3);
        const Apart unringed = Compare(made, plain, 3);
        SCOPED_TRACE(testing::Message() << c.shown.width() << "x" << c.shown.height());
        // The painter's circles are Bézier curves, a quarter of a pixel off on the largest ring.
        EXPECT_LE(apart.worst, 12);
        EXPECT_LT(apart.beyond * 20, unringed.beyond);  // the rings' pixels nearly all alike
        EXPECT_GT(unringed.worst, 15);                   // and there are rings to see
    }
}

// The main window's picture painted at the size shown against the plan's picture stretched
// smoothly over that size, as the window showed it when the picture was made at start.
TEST(PicturesTest, MainPictureAtItsSizeLooksAsThePlanStretched) {
    const QImage plan = PaintPicture(kMainPicture, kMainPicture.plan);
    ASSERT_EQ(plan.size(), QSize(1024, 640));
    for (const QSize shown : {QSize(800, 534), QSize(1366, 705), QSize(600, 900)}) {
        const QImage made = PaintPicture(kMainPicture, shown);
        ASSERT_EQ(made.size(), shown);
        const Apart apart = Compare(made, plan.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        SCOPED_TRACE(testing::Message() << shown.width() << "x" << shown.height());
        EXPECT_LT(apart.mean, 1.0);
        EXPECT_LT(apart.beyond, shown.width() * shown.height() * 3 / 200);  // text edges, sharper
    }
    EXPECT_TRUE(PaintPicture(kMainPicture, QSize(0, 10)).isNull());
}

// The area painted into an image bigger than itself, at an offset, a part at a time: each part
// lands where it belongs with the picture's pixels, and nothing outside it is touched; an image
// of another depth gets the picture too.
TEST(PicturesTest, PictureAreaPaintsAnyPartWhereverItLies) {
    PictureArea area(&kMainPicture, nullptr);
    area.resize(640, 400);
    const QImage picture = PaintPicture(kMainPicture, area.size());
    const QPoint at(13, 9);
    constexpr QRgb kUntouched = 0xFF123456;
    struct Case {
        QRegion part;  // in the area
        QImage::Format format;
        int worst;  // a 16-bit image keeps 5 or 6 bits a channel
    };
    const Case cases[] = {
        {QRegion(0, 0, 640, 400), QImage::Format_RGB32, 0},
        {QRegion(100, 80, 200, 120), QImage::Format_ARGB32_Premultiplied, 0},
        {QRegion(600, 380, 100, 100), QImage::Format_RGB32, 0},  // past the right and bottom edges
        {QRegion(0, 217, 640, 1), QImage::Format_RGB32, 0},
        // Two pieces: what lies between them is left alone, as a widget over the area would be.
        {QRegion(40, 30, 300, 40) + QRegion(300, 200, 60, 150), QImage::Format_RGB32, 0},
        {QRegion(250, 100, 300, 200), QImage::Format_RGB16, 8},
    };
    for (const Case& c : cases) {
        const QRect bounds = c.part.boundingRect();
        SCOPED_TRACE(testing::Message() << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x"
                                        << bounds.height() << " in " << c.part.rectCount());
        QImage target(700, 460, c.format);
        target.fill(kUntouched);
        const QRgb untouched = target.pixel(0, 0);
        area.render(&target, at + bounds.topLeft(), c.part, {});
        const QRegion painted = c.part & area.rect();
        int wrong = 0, outside = 0, worst = 0;
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const QPoint in = QPoint(x, y) - at;
                const QRgb got = target.pixel(x, y);
                if (!painted.contains(in)) {
                    outside += got != untouched ? 1 : 0;
                    continue;
                }
                const QRgb want = picture.pixel(in);
                const int d = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                        std::abs(qBlue(got) - qBlue(want))});
                worst = std::max(worst, d);
                wrong += d > c.worst ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(wrong, 0) << "worst " << worst;
    }
}

}  // namespace
}  // namespace qv::orvenda

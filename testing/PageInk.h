#pragma once
// What a person sees of a previewed page: the preview's window grabbed as the screen shows it,
// cut to the white page, and where its ink lies. Titles are looked for in the band above the
// first long rule (the table's, the unit box's or the definition's frame), in its middle third,
// where only the centred titles stand.

#include <QtGui/QImage>

class QAbstractScrollArea;

namespace qv::test {

// The page as the preview `preview` shows it now: its viewport grabbed and cut to the white page.
QImage ShownPage(QAbstractScrollArea& preview);

// Dark pixels in rows [top, bottom) and columns [left, right).
int InkIn(const QImage& image, int top, int bottom, int left, int right);

// The first row from the top with a dark run a sixth of the image wide (no text makes one);
// the height when none.
int FirstLongRule(const QImage& image);

// Dark pixels of the centred titles: the middle third of the band above the first long rule.
int TitleInk(const QImage& image);

}  // namespace qv::test

#pragma once
// The first ten buttons of a page preview's tool bar, alike on every preview of a laid-out page
// (report tables, worksheets, the single-unit sheet): 缩小 and 放大 zoom the preview; ← and →
// move the page a step across and leave the table standing on the left (居左); ↑ and ↓ move it
// a line; 横- and 横+ narrow and widen the characters; 纵- and 纵+ the gap between rows. Each
// step redraws the page.

#include <functional>

class QComboBox;
class QToolButton;
class QWidget;

namespace qv::print {
class PagePreview;
}

namespace qv {

struct PageGeometry;

// What the buttons act on, looked up at each click.
struct PageShiftTarget {
    qv::print::PagePreview* Preview = nullptr;
    std::function<PageGeometry&()> Geometry;
    std::function<int()> SideStep;  // how far ← and → move
    std::function<int()> RowGap;    // the gap 纵- narrows
    QComboBox* TablePlace = nullptr;  // BBWZ
    std::function<void()> Redraw;
};

class PageShiftButtons {
public:
    // The buttons on `form`'s tool bar, from the left at the top.
    void Build(QWidget* form);
    void SetTarget(PageShiftTarget target) { target_ = std::move(target); }

    void ZoomOut();
    void ZoomIn();
    void Left();
    void Right();
    void Up();
    void Down();
    void NarrowCharacters();
    void WidenCharacters();
    void NarrowGap();
    void WidenGap();

    QToolButton* ZoomUp = nullptr;
    QToolButton* ZoomDn = nullptr;
    QToolButton* PLeft = nullptr;
    QToolButton* PRight = nullptr;
    QToolButton* PUp = nullptr;
    QToolButton* PDn = nullptr;
    QToolButton* PXmin = nullptr;
    QToolButton* PXmax = nullptr;
    QToolButton* PYmin = nullptr;
    QToolButton* PYmax = nullptr;

private:
    PageShiftTarget target_;
};

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::PageShiftTarget;
using qv::PageShiftButtons;
}  // namespace orvenda

/*
 * Creates the shift and zoom buttons and turns a click into a change of the target's page geometry
 * followed by its Redraw; the two zoom steps go to the preview instead. `target_` is the only link
 * to the form, so SetTarget must run before a click arrives. Build can come earlier, since the
 * handlers read `target_` when clicked.
 */
#include "printing/preview/PageShiftButtons.h"

#include <QtCore/QRect>
#include <QtWidgets/QToolButton>

#include "platform/print/PagePreview.h"
#include "printing/pagelayout/PageGeometry.h"
#include "printing/pagelayout/PrintSettings.h"
#include "printing/preview/PreviewControls.h"

namespace qv {

void PageShiftButtons::Build(QWidget* form) {
    // Each handler holds this object's address, so the object must stay where it is while the
    // buttons can be clicked.
    auto tool = [this, form](const char* name, const char* caption, const char* hint, int x, int w,
                             void (PageShiftButtons::*step)()) {
        return MakePreviewButton(form, name, caption, hint, QRect(x, 4, w, 24), [this, step] { (this->*step)(); });
    };
    // ZoomUp zooms out and ZoomDn zooms in, as their captions say.
    ZoomUp = tool("ZoomUp", "缩小", "缩小", 4, 40, &PageShiftButtons::ZoomOut);
    ZoomDn = tool("ZoomDn", "放大", "放大", 46, 40, &PageShiftButtons::ZoomIn);
    PLeft = tool("PLeft", "←", "左移", 92, 28, &PageShiftButtons::Left);
    PRight = tool("PRight", "→", "右移", 122, 28, &PageShiftButtons::Right);
    PUp = tool("PUp", "↑", "上移", 152, 28, &PageShiftButtons::Up);
    PDn = tool("PDn", "↓", "下移", 182, 28, &PageShiftButtons::Down);
    PXmin = tool("PXmin", "横-", "横向缩小", 216, 36, &PageShiftButtons::NarrowCharacters);
    PXmax = tool("PXmax", "横+", "横向放大", 254, 36, &PageShiftButtons::WidenCharacters);
    PYmin = tool("PYmin", "纵-", "纵向缩小", 292, 36, &PageShiftButtons::NarrowGap);
    PYmax = tool("PYmax", "纵+", "纵向放大", 330, 36, &PageShiftButtons::WidenGap);
}

void PageShiftButtons::ZoomOut() { target_.Preview->ZoomOut(); }

void PageShiftButtons::ZoomIn() { target_.Preview->ZoomIn(); }

void PageShiftButtons::Left() {
    target_.Geometry().ShiftLeft(target_.SideStep());
    // Selected without signals: BBWZChange would set leftEdge back to 0 and lose the step just
    // taken.
    SelectQuietly(target_.TablePlace, kTableLeft);
    target_.Redraw();
}

void PageShiftButtons::Right() {
    target_.Geometry().ShiftRight(target_.SideStep());
    SelectQuietly(target_.TablePlace, kTableLeft);
    target_.Redraw();
}

void PageShiftButtons::Up() {
    target_.Geometry().ShiftUp();
    target_.Redraw();
}

void PageShiftButtons::Down() {
    target_.Geometry().ShiftDown();
    target_.Redraw();
}

void PageShiftButtons::NarrowCharacters() {
    target_.Geometry().NarrowCharacters();
    target_.Redraw();
}

void PageShiftButtons::WidenCharacters() {
    target_.Geometry().WidenCharacters();
    target_.Redraw();
}

void PageShiftButtons::NarrowGap() {
    if (target_.Geometry().NarrowGap(target_.RowGap())) target_.Redraw();
}

// WidenGap is given Redraw to call, so the drawing is decided there and not repeated here.
void PageShiftButtons::WidenGap() { target_.Geometry().WidenGap(target_.Redraw); }

}  // namespace qv

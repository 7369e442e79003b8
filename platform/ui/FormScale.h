#pragma once
// Forms are laid out in design pixels, 96 to the inch: their sizes, their controls' places and
// their pixel fonts. Where Qt scales a high-density screen itself (a device pixel ratio of 2),
// logical pixels stay at 96 to the inch and nothing needs doing. Where it does not (scaling
// switched off, or a ratio rounded down), the screen's logical resolution is higher, and this
// one helper scales each form by the same ratio so that it keeps its proportions and its texts
// still fit. TForm applies it once, before the form's creation handler runs.

class QWidget;

namespace qv::ui {

inline constexpr int kDesignPixelsPerInch = 96;

// Logical pixels per design pixel on the screen that shows `widget` (1 on a 96-dpi screen).
double ScreenScale(const QWidget& widget);

// Scales the form's size, the places of the controls it placed itself (not those a layout or a
// compound control places), their fixed sizes and their pixel fonts by `ratio`.
void ScaleForm(QWidget& form, double ratio);

}  // namespace qv::ui

#pragma once
// The base of the custom-painted controls (the grids, the progress bar): a scroll area whose
// viewport is painted through a TCanvas, with the key, mouse, focus, scroll-bar and timer
// virtuals those controls are written against. Coordinates are the client area's (the viewport
// inside the frame and the scroll bars).

#include <map>
#include <string>

#include <QtWidgets/QAbstractScrollArea>

#include "platform/ui/Geometry.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TColor.h"
#include "platform/ui/TFont.h"

class QScrollBar;

namespace qv::ui {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
enum TBorderStyle { bsNoBorder, bsSingleBorder };

// Cursor shapes the controls ask for.
enum TCursor : int {
    crDefault = 0,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNS = -7,
    crSizeWE = -9,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crNo = -18,
    crHandPoint = -21,
};

class TCustomControl : public QAbstractScrollArea {
public:
    explicit TCustomControl(QWidget* parent = nullptr);
    ~TCustomControl() override;

    TCanvas& Canvas() { return canvas_; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    void SetBorderStyle(TBorderStyle style);
    void SetCursor(TCursor cursor);

    int ClientWidth() const;
    int ClientHeight() const;
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

    void Invalidate();
    void InvalidateRect(const TRect& r);
    // Paints what is invalid now; Repaint paints everything now.
    void Update();
    void Repaint();

    bool Focused() const { return hasFocus(); }
    // A tab stop takes the focus by Tab; any control takes it by SetFocus (the grids do on a click).
    void SetTabStop(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // Scroll bars never move by themselves: a bar reports what the person did through Scroll,
    // and the control sets the position it chooses.
    void SetScrollBars(TScrollStyle style);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollRange(TScrollBarKind bar, int min, int max);
    void SetScrollPos(TScrollBarKind bar, int pos);
    int ScrollPos(TScrollBarKind bar) const;

    // A repeating timer that calls TimerTick(id) every `ms` milliseconds until stopped.
    void StartTimer(int id, int ms);
    void StopTimer(int id);

protected:
    virtual void Paint() {}
    // Clearing `key` (or the character) keeps the key from going further.
    virtual void KeyDown(Word& key, TShiftState shift) {}
    virtual void KeyPress(char& key) {}
    // Sees the characters a key types (never empty) before KeyPress does; true when it took them,
    // which consumes the key.
    virtual bool TakeTypedChars(const std::string& chars) { return false; }
    virtual void KeyUp(Word& key, TShiftState shift) {}
    // A double click arrives as a MouseDown with ssDouble.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {}
    virtual void MouseMove(TShiftState shift, int x, int y) {}
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) {}
    // True when the wheel was handled; otherwise it goes to the parent.
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint pos) { return false; }
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint pos) { return false; }
    virtual void DoEnter() {}
    virtual void DoExit() {}
    virtual void Resize() {}
    virtual void Scroll(TScrollBarKind bar, TScrollCode code, int pos) {}
    virtual void TimerTick(int id) {}
    // True to receive Tab (and Shift+Tab) as a key instead of moving the focus.
    virtual bool WantTabs() const { return false; }

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override {}

private:
    QScrollBar* Bar(TScrollBarKind bar) const;
    void BarAction(TScrollBarKind bar, int action);
    void ApplyScrollBarPolicy();

    TCanvas canvas_;
    TColor color_ = clBtnFace;
    TFont font_;
    TScrollStyle scrollBars_ = ssNone;
    std::map<int, int> timers_;  // our id -> Qt timer id
};

}  // namespace qv::ui

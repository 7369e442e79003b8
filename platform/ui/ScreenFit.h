#pragma once
// Forms that show as much of a table as the screen holds take the whole screen.

#include <vector>

#include <QtCore/QMargins>

class QString;
class QWidget;

namespace qv::ui {

// The window frame assumed around a form before one is measured: a usual title bar and border
// at `pixelsPerInch`.
QMargins UsualFrame(int pixelsPerInch);

// The width the window's title bar leaves for its caption, for a window `frameWidth` wide with
// its border: what a title bar of the usual height takes for the window's icon and the
// minimise, maximise and close buttons (a window manager may give all of them to any window,
// a tool window too) and a margin on each side.
int CaptionRoom(int frameWidth, int pixelsPerInch);
// The caption as the title bar writes it: the application's font, bold, as many window
// managers draw titles; its width in pixels.
int CaptionWidth(const QString& caption);
// The client width at which a window shows `caption` whole in its title bar.
int ClientWidthForCaption(const QString& caption, int pixelsPerInch);

// The frame the window manager gives a window now on screen, and whether that window fills the
// screen itself (maximized or full screen), when the manager takes its borders away.
struct ShownFrame {
    QMargins frame;
    bool fillsScreen = false;
};

// The frame to leave room for around a new window: each side as wide as the widest that a shown
// window of the usual kind has, and never narrower than `usual`.
QMargins FrameToAllow(const std::vector<ShownFrame>& shown, const QMargins& usual);

// Makes `form` as large as the screen's work area less its window frame and places it at the
// area's top-left, so that all of it shows. The frame is measured on the windows already on
// screen (FrameToAllow); when the form is shown, its real frame and the place the window manager
// gives it are kept within the work area (the form made smaller where it must), until the person
// first presses a key or a mouse button on it. False, leaving the form as it is, when the work
// area is not taller than `minHeight`.
bool FillScreen(QWidget& form, int minHeight);

}  // namespace qv::ui

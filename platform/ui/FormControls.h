#pragma once
// Small pieces that many forms build the same way: the screen resolution the grids rescale by,
// push and flat tool-bar buttons and shortcut actions wired to guarded handlers, plain panels
// and the sunken panels of a status bar, and the image that marks the current tab.

#include <array>
#include <functional>
#include <string_view>

#include <QtCore/QRect>
#include <QtGui/QKeySequence>
#include <QtGui/QPixmap>

class QAction;
class QComboBox;
class QString;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace qv::ui {

// The primary screen's logical pixels per inch (96 without a screen).
int ScreenPixelsPerInch();

// The width of the field in which a drop-down list `width` pixels wide shows its entry.
int ComboFieldWidth(const QComboBox& combo, int width);
// The width at which a drop-down list shows `text` whole in its field, beside its frame and
// arrow: a list whose entries have one layout is made as wide as its widest entry.
int ComboWidthFor(const QComboBox& combo, const QString& text);

// A button named `name` with the GB2312 caption, placed at `where`, never the default button;
// a click runs `handler` inside Guarded.
QPushButton* AddButton(QWidget* parent, const char* name, std::string_view gbCaption, const QRect& where,
                       std::function<void()> handler);
// A flat tool-bar button named `name` with the GB2312 caption and hint (empty: none), placed at
// `where`; a click runs `handler` inside Guarded.
QToolButton* AddToolButton(QWidget* parent, const char* name, std::string_view gbCaption, std::string_view gbHint,
                           const QRect& where, std::function<void()> handler);
// The same running a handler of `form`.
template <class Form>
QPushButton* AddButton(QWidget* parent, const char* name, std::string_view gbCaption, const QRect& where, Form* form,
                       void (Form::*handler)()) {
    return AddButton(parent, name, gbCaption, where, [form, handler] { (form->*handler)(); });
}
template <class Form>
QToolButton* AddToolButton(QWidget* parent, const char* name, std::string_view gbCaption, std::string_view gbHint,
                           const QRect& where, Form* form, void (Form::*handler)()) {
    return AddToolButton(parent, name, gbCaption, gbHint, where, [form, handler] { (form->*handler)(); });
}

// A shortcut named `name` with the GB2312 text, active while the focus is inside `owner`; it runs
// `handler` inside Guarded.
QAction* AddShortcutAction(QWidget* owner, const char* name, std::string_view gbText, const QKeySequence& keys,
                           std::function<void()> handler);
template <class Form>
QAction* AddShortcutAction(QWidget* owner, const char* name, std::string_view gbText, const QKeySequence& keys,
                           Form* form, void (Form::*handler)()) {
    return AddShortcutAction(owner, name, gbText, keys, [form, handler] { (form->*handler)(); });
}

// A frameless panel named `name` that groups controls shown and hidden together.
QFrame* AddPanel(QWidget* parent, const char* name, const QRect& where);
// The three sunken panels of a status bar ("StatusPanel1" to 3), of these widths from the left
// with `gap` pixels between them, as high as the bar.
std::array<QLabel*, 3> AddStatusPanels(QWidget* bar, const std::array<int, 3>& widths, int gap);

// Image 1 (current) and 0 (any other) of a tab control's image list.
QPixmap TabMarkImage(bool current);

}  // namespace qv::ui

#pragma once
// Small pieces that many forms build the same way: the screen resolution the grids rescale by,
// push and flat tool-bar buttons wired to guarded handlers, and the image that marks the
// current tab.

#include <functional>
#include <string_view>

#include <QtCore/QRect>
#include <QtGui/QPixmap>

class QPushButton;
class QToolButton;
class QWidget;

namespace qv::ui {

// The primary screen's logical pixels per inch (96 without a screen).
int ScreenPixelsPerInch();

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

// Image 1 (current) and 0 (any other) of a tab control's image list.
QPixmap TabMarkImage(bool current);

}  // namespace qv::ui

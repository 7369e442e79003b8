#pragma once
// The frame of a table editor's window, as every table editor of both programs builds it: sunken
// panels for the title, the money unit and the status line under the grid, and the spread over a
// full screen that keeps the grid between the tool rows and the status line.

#include <initializer_list>

class QLabel;
class QRect;
class QWidget;

namespace qv {

// A sunken panel named `name` on `form`.
QLabel* AddSunkenPanel(QWidget* form, const char* name);

// The status line under the grid: "DqMc" at `placeAt`, "DqDat" at `valueAt` with its text at
// the right.
void AddStatusLine(QWidget* form, QLabel*& place, QLabel*& value, const QRect& placeAt, const QRect& valueAt);

struct TableEditorFrame {
    QWidget* title = nullptr;  // centred over the form
    QWidget* arrow = nullptr;  // the entry-direction button, at the right
    QWidget* money = nullptr;  // the money unit, left of the arrow
    QWidget* place = nullptr;  // the status line's left panel; none: the grid goes to the bottom
    QWidget* value = nullptr;  // the status line's right panel, taking the rest of the width

    // Spreads the frame over a client `width` by `height` pixels: the status line along the
    // bottom, each of `grids` stretched down to it, keeping its top.
    void Spread(int width, int height, std::initializer_list<QWidget*> grids) const;
};

}  // namespace qv

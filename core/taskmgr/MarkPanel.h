#pragma once
// The buttons of the forms that mark several tasks in a list grid: the selection panel and the
// dialog buttons beside it.

#include <functional>

#include <QtCore/QRect>

class QCheckBox;
class QPushButton;
class QWidget;

namespace qv {
class TMyStringGrid;
}

namespace qv::orvenda {

// A dialog button with a caption that runs `click` (its exceptions shown in the exception box).
QPushButton* MakePushButton(QWidget* parent, const char* name, const char* utf8Caption, const QRect& where,
                            std::function<void()> click);

// The check box "Ctrl+" (`CtMark`, plain clicks toggle marks) and the buttons 全选 (`AllChiose`)
// and 全清 (`AllClear`), acting on one grid.
struct MarkPanel {
    QCheckBox* CtMark = nullptr;
    QPushButton* AllChiose = nullptr;
    QPushButton* AllClear = nullptr;

    // Usable only while the grid takes several marks.
    void Enable(const TMyStringGrid& grid) const;
};

// The panel from `left` on the line at `top`.
MarkPanel MakeMarkPanel(QWidget* parent, TMyStringGrid& grid, int left, int top);

}  // namespace qv::orvenda

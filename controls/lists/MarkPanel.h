#pragma once
// The panel of the forms that mark several rows of a list grid: the check box "Ctrl+" (`CtMark`,
// plain clicks toggle marks) and the buttons 全选 (`AllChiose`) and 全清 (`AllClear`).

#include <functional>

#include <QtCore/QRect>

class QCheckBox;
class QPushButton;
class QWidget;

namespace qv {

class TMyStringGrid;

struct MarkPanel {
    QCheckBox* CtMark = nullptr;
    QPushButton* AllChiose = nullptr;
    QPushButton* AllClear = nullptr;

    // Usable only while the grid takes several marks.
    void Enable(const TMyStringGrid& grid) const;
};

// Where the three controls stand in their parent.
struct MarkPanelPlaces {
    QRect CtMark;
    QRect AllChiose;
    QRect AllClear;
};

// The three side by side from `x`, the buttons' tops at `top` (a manager's lists).
MarkPanelPlaces MarkPanelRow(int x, int top);

// The panel on `parent` acting on `grid`. `afterMarks`, when given, runs after 全选 (true) or
// 全清 (false) changed the marks: a form counts them or gives the grid the focus back.
MarkPanel MakeMarkPanel(QWidget* parent, TMyStringGrid& grid, const MarkPanelPlaces& places,
                        std::function<void(bool all)> afterMarks = {});
// A panel acting on the grid `grid` gives at each click (the list of the tab shown), its
// controls named with `suffix` ("CtMark1"); the grid takes the focus after 全选 and 全清.
MarkPanel MakeMarkPanel(QWidget* parent, std::function<TMyStringGrid&()> grid, const MarkPanelPlaces& places,
                        const char* suffix);

}  // namespace qv

/*
 * Creates the check box and two buttons that control marking in a list grid. Both public makers
 * end in MakePanel, which takes a function that gives the grid; it is called at each click, so one
 * panel can serve a grid that changes.
 */
#include "controls/lists/MarkPanel.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <string>

#include "controls/lists/TMyStringGrid.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/TApplication.h"

namespace qv {

void MarkPanel::Enable(const TMyStringGrid& grid) const {
    for (QWidget* control : {static_cast<QWidget*>(CtMark), static_cast<QWidget*>(AllChiose),
                             static_cast<QWidget*>(AllClear)}) {
        control->setEnabled(grid.MultiSelect);
    }
}

namespace {

MarkPanel MakePanel(QWidget* parent, const std::function<TMyStringGrid&()>& grid, const MarkPanelPlaces& places,
                    const std::string& suffix, const std::function<void(bool all)>& afterMarks) {
    MarkPanel panel;
    panel.CtMark = new QCheckBox(QStringLiteral("Ctrl+"), parent);
    panel.CtMark->setObjectName(QString::fromStdString("CtMark" + suffix));
    panel.CtMark->setGeometry(places.CtMark);
    QCheckBox* box = panel.CtMark;
    // The box is also the context object, so the connection ends with it and the captured pointer
    // is not used after its deletion.
    QObject::connect(box, &QCheckBox::clicked, box, [grid, box] { ui::Guarded([&] { grid().CtrlPress = box->isChecked(); }); });
    panel.AllChiose = ui::AddButton(parent, ("AllChiose" + suffix).c_str(), Gb("全选"), places.AllChiose, [grid, afterMarks] {
        grid().SetMark();
        if (afterMarks) afterMarks(true);
    });
    panel.AllClear = ui::AddButton(parent, ("AllClear" + suffix).c_str(), Gb("全清"), places.AllClear, [grid, afterMarks] {
        grid().ClearMark();
        if (afterMarks) afterMarks(false);
    });
    return panel;
}

}  // namespace

MarkPanelPlaces MarkPanelRow(int x, int top) {
    // From x = 10 and top = 5 the box stands at (10, 7) and the buttons at (70, 5) and (134, 5),
    // with gaps of 4. The box is 4 lower in height than the buttons, so the 2 added to its top
    // centres it.
    return {QRect(x, top + 2, 56, 24), QRect(x + 60, top, 60, 28), QRect(x + 124, top, 60, 28)};
}

MarkPanel MakeMarkPanel(QWidget* parent, TMyStringGrid& grid, const MarkPanelPlaces& places,
                        std::function<void(bool all)> afterMarks) {
    // Only a reference is held, so the grid must live as long as the panel can be clicked.
    return MakePanel(parent, [&grid]() -> TMyStringGrid& { return grid; }, places, "", afterMarks);
}

MarkPanel MakeMarkPanel(QWidget* parent, std::function<TMyStringGrid&()> grid, const MarkPanelPlaces& places,
                        const char* suffix) {
    return MakePanel(parent, grid, places, suffix, [grid](bool) { grid().setFocus(); });
}

}  // namespace qv

/*
 * Builds dialog buttons and the three controls that mark rows in a list grid. Each click acts on
 * the grid through a lambda that holds a reference to it, so the grid must outlive the controls.
 */
#include "core/taskmgr/MarkPanel.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

QPushButton* MakePushButton(QWidget* parent, const char* name, const char* utf8Caption, const QRect& where,
                            std::function<void()> click) {
    auto* button = new QPushButton(ToQString(Gb(utf8Caption)), parent);
    button->setObjectName(name);
    button->setGeometry(where);
    // Qt makes push buttons in a dialog auto-default, so without this Enter could click the
    // button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, parent, [click = std::move(click)] { Guarded(click); });
    return button;
}

// Takes MultiSelect as it is at the call, so it has to be called again after the grid's mode
// changes.
void MarkPanel::Enable(const TMyStringGrid& grid) const {
    for (QWidget* control : {static_cast<QWidget*>(CtMark), static_cast<QWidget*>(AllChiose),
                             static_cast<QWidget*>(AllClear)}) {
        control->setEnabled(grid.MultiSelect);
    }
}

MarkPanel MakeMarkPanel(QWidget* parent, TMyStringGrid& grid, int left, int top) {
    MarkPanel panel;
    panel.CtMark = new QCheckBox(QStringLiteral("Ctrl+"), parent);
    panel.CtMark->setObjectName("CtMark");
    panel.CtMark->setGeometry(left, top + 2, 64, 24);
    QCheckBox* box = panel.CtMark;
    // The box has already toggled when `clicked` arrives, so isChecked gives the new state. A
    // setChecked from code emits no `clicked` and leaves CtrlPress as it was.
    QObject::connect(box, &QCheckBox::clicked, parent, [&grid, box] { grid.CtrlPress = box->isChecked(); });
    panel.AllChiose = MakePushButton(parent, "AllChiose", "全选", QRect(left + 72, top, 72, 28), [&grid] { grid.SetMark(); });
    panel.AllClear = MakePushButton(parent, "AllClear", "全清", QRect(left + 152, top, 72, 28), [&grid] { grid.ClearMark(); });
    return panel;
}

}  // namespace qv::orvenda

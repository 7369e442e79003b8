#include "controls/lists/MarkPanel.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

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

MarkPanel MakeMarkPanel(QWidget* parent, TMyStringGrid& grid, const MarkPanelPlaces& places,
                        std::function<void(bool all)> afterMarks) {
    MarkPanel panel;
    panel.CtMark = new QCheckBox(QStringLiteral("Ctrl+"), parent);
    panel.CtMark->setObjectName("CtMark");
    panel.CtMark->setGeometry(places.CtMark);
    QCheckBox* box = panel.CtMark;
    QObject::connect(box, &QCheckBox::clicked, box, [&grid, box] { ui::Guarded([&] { grid.CtrlPress = box->isChecked(); }); });
    panel.AllChiose = ui::AddButton(parent, "AllChiose", Gb("全选"), places.AllChiose, [&grid, afterMarks] {
        grid.SetMark();
        if (afterMarks) afterMarks(true);
    });
    panel.AllClear = ui::AddButton(parent, "AllClear", Gb("全清"), places.AllClear, [&grid, afterMarks] {
        grid.ClearMark();
        if (afterMarks) afterMarks(false);
    });
    return panel;
}

}  // namespace qv

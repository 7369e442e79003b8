/*
 * Builds the sunken panels of an editor window and places its title, grids and status line for a
 * given client size.
 */
#include "core/tablegrid/TableEditorFrame.h"

#include <QtWidgets/QLabel>

namespace qv {

QLabel* AddSunkenPanel(QWidget* form, const char* name) {
    auto* panel = new QLabel(form);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

void AddStatusLine(QWidget* form, QLabel*& place, QLabel*& value, const QRect& placeAt, const QRect& valueAt) {
    place = AddSunkenPanel(form, "DqMc");
    place->setGeometry(placeAt);
    value = AddSunkenPanel(form, "DqDat");
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setGeometry(valueAt);
}

void TableEditorFrame::Spread(int width, int height, std::initializer_list<QWidget*> grids) const {
    // Without a status line the grids reach down to the form's own bottom margin.
    int bottom = height;
    if (place != nullptr) {
        place->move(1, height - 4 - place->height());
        // value must be set whenever place is. At width 800 with place 300 wide, it starts at 304
        // and ends at 798.
        value->setGeometry(place->width() + 4, height - 4 - value->height(), width - place->width() - 6, value->height());
        bottom = place->y();
    }
    for (QWidget* grid : grids) grid->setGeometry(1, grid->y(), width - 2, bottom - 4 - grid->y());
    title->move((width - title->width()) / 2, title->y());
    arrow->move(width - 2 - arrow->width(), arrow->y());
    // Placed from the arrow's new position, so the arrow has to move first.
    money->move(arrow->x() - 2 - money->width(), money->y());
}

}  // namespace qv

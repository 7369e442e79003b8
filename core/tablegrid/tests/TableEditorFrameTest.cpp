// A table editor's frame spread over a full screen: the status line along the bottom, the grids
// stretched down to it (or to the bottom without one), the title centred, the arrow and the money
// unit at the right.

#include "core/tablegrid/TableEditorFrame.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace qv {
namespace {

TEST(TableEditorFrameTest, TheStatusLineTakesTheBottomAndTheGridsReachDownToIt) {
    QWidget form;
    TableEditorFrame frame;
    frame.title = AddSunkenPanel(&form, "Zbt");
    frame.title->setGeometry(150, 4, 330, 24);
    auto* arrow = new QWidget(&form);
    arrow->setGeometry(606, 4, 24, 24);
    frame.arrow = arrow;
    frame.money = AddSunkenPanel(&form, "Je");
    frame.money->setGeometry(484, 4, 120, 24);
    QWidget top(&form);
    top.setGeometry(1, 60, 630, 334);
    QWidget other(&form);
    other.setGeometry(1, 60, 630, 334);

    struct Case {
        const char* name;
        bool statusLine;
        int gridHeight;
    } const cases[] = {
        {"with a status line", true, 1000 - 4 - 22 - 4 - 60},
        {"without one", false, 1000 - 4 - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* place = AddSunkenPanel(&form, "DqMc");
        place->setGeometry(1, 397, 300, 22);
        QLabel* value = AddSunkenPanel(&form, "DqDat");
        value->setGeometry(304, 397, 326, 22);
        frame.place = c.statusLine ? place : nullptr;
        frame.value = c.statusLine ? value : nullptr;
        frame.Spread(1280, 1000, {&top, &other});
        if (c.statusLine) {
            EXPECT_EQ(place->geometry(), QRect(1, 1000 - 4 - 22, 300, 22));
            EXPECT_EQ(value->geometry(), QRect(304, 1000 - 4 - 22, 1280 - 300 - 6, 22));
        }
        for (const QWidget* grid : {&top, &other}) EXPECT_EQ(grid->geometry(), QRect(1, 60, 1280 - 2, c.gridHeight));
        EXPECT_EQ(frame.title->x(), (1280 - 330) / 2);
        EXPECT_EQ(arrow->x(), 1280 - 2 - 24);
        EXPECT_EQ(frame.money->x(), arrow->x() - 2 - 120);
        EXPECT_EQ(frame.money->y(), 4);
        delete place;
        delete value;
    }
}

}  // namespace
}  // namespace qv

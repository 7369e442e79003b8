#pragma once
// The definition grid alone in an active window, typed into as a person would: for the tests
// of the pages bound to it.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "controls/lists/ParaEditGrid.h"

namespace qv::test {

class DefinitionGridWindow {
public:
    DefinitionGridWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&grid);
        window.resize(640, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid.SetFocus();
    }
    ~DefinitionGridWindow() { grid.setParent(nullptr); }

    QWidget* Focus() {
        QWidget* w = QApplication::focusWidget();
        return w != nullptr ? w : &grid;
    }
    // Types `keys` into cell (col, row) and ends it with Enter.
    void Type(int col, int row, std::string_view keys) {
        grid.FocusCell(col, row, true);
        for (char ch : keys) QTest::keyClicks(Focus(), QString(QChar(ch)));
        QTest::keyClick(Focus(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Types the cells of one row from column 1.
    void TypeRow(int row, const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c) Type(static_cast<int>(c) + 1, row, cells[c]);
    }
    std::vector<std::string> Row(int row) const {
        std::vector<std::string> texts;
        for (int c = 1; c < grid.ColCount(); ++c) texts.push_back(grid.GetCells(c, row));
        return texts;
    }

    QWidget window;
    ParaEditGrid grid;
};

}  // namespace qv::test

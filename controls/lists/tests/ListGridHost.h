#pragma once
// A grid of the list family alone in an active, focused window offscreen, driven as a person
// would: clicks at cell centres, keys to whatever has the focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace qv::test {

template <class G>
class ListGridHost {
public:
    explicit ListGridHost(int width = 480, int height = 400) {
        grid.setObjectName("Grid");
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&grid);
        layout->addWidget(&other);
        window.resize(width, height);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid.SetFocus();
        QCoreApplication::processEvents();
    }
    ~ListGridHost() {
        grid.setParent(nullptr);
        other.setParent(nullptr);
    }

    QWidget* Focus() {
        QWidget* w = QApplication::focusWidget();
        return w != nullptr ? w : &grid;
    }
    QPoint CellCentre(int col, int row) const {
        const ui::TRect r = grid.CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A click, with any modifier let go afterwards.
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, CellCentre(col, row));
        LetGo(mods);
    }
    void RightClick(int col, int row) { QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, CellCentre(col, row)); }
    // A key pressed and released with its modifiers, which are let go afterwards.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focus(), Qt::Key(key), mods); }
    // Modifier keys let go (a release carries the modifier it ends, as the platform reports it).
    void LetGo(Qt::KeyboardModifiers mods) {
        if (mods & Qt::ShiftModifier) QTest::keyRelease(Focus(), Qt::Key_Shift, Qt::ShiftModifier);
        if (mods & Qt::ControlModifier) QTest::keyRelease(Focus(), Qt::Key_Control, Qt::ControlModifier);
    }
    // Types ASCII text into whatever has the focus, character by character.
    void Type(const char* text) {
        for (const char* c = text; *c != 0; ++c) QTest::keyClicks(Focus(), QString(QChar(*c)));
    }
    // Runs what the grid posted to itself.
    static void Settle() { QCoreApplication::processEvents(); }

    // Column `col` of rows first .. last.
    std::vector<std::string> Column(int col, int first, int last) const {
        std::vector<std::string> texts;
        for (int r = first; r <= last; ++r) texts.push_back(grid.GetCells(col, r));
        return texts;
    }

    QWidget window;
    G grid;
    QLineEdit other;  // somewhere else for the focus to go
};

}  // namespace qv::test

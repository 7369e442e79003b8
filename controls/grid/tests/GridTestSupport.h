/*
 * Wraps a string grid so that tests can drive it and watch what it does. ProbeGrid overrides the
 * repaint, text and drawing hooks, notes each call and hands it on to the base class, so the grid
 * still behaves as usual. GridWindow shows that grid, gives it the focus and sends keys to the
 * focus widget, which may be the grid or its in-place editor. Nothing here resets the log or the
 * counters, so a test clears them just before the step it measures.
 */
#pragma once
// Driving a grid as a person would, offscreen: the grid in a window of its own, active and
// focused, keys sent to whatever has the focus, clicks at cell centres.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "controls/grid/TKvlInplaceEdit.h"
#include "controls/grid/TKvlStringGrid.h"
#include "platform/ui/QtText.h"

namespace qv::test {

// A string grid that shows what the protected side of the family does.
class ProbeGrid : public TKvlStringGrid {
public:
    using TKvlStringGrid::TKvlStringGrid;
    using TKvlStringGrid::ModifyScrollBar;
    std::vector<std::string> log;
    int drawCalls = 0;
    std::vector<TGridCoord> drawn;
    int cellRepaints = 0;

    // Goes through the override below, so a commit made this way is logged as well as carried out.
    void CommitText(int col, int row, const std::string& value) { SetEditText(col, row, value); }

protected:
    void InvalidateGridRect(const TGridRect& cells) override {
        ++cellRepaints;
        TKvlStringGrid::InvalidateGridRect(cells);
    }
    void SetEditText(int col, int row, const std::string& value) override {
        // Logged before the base call, so whatever an owner's handler logs during that call comes
        // after it.
        log.push_back("set " + std::to_string(col) + "," + std::to_string(row) + " " + value);
        TKvlStringGrid::SetEditText(col, row, value);
    }
    void DrawCell(int col, int row, const ui::TRect& rect, TGridDrawState state) override {
        ++drawCalls;
        drawn.push_back({col, row});
        TKvlStringGrid::DrawCell(col, row, rect, state);
    }
};

// The grid alone in an active window, focused.
class GridWindow {
public:
    explicit GridWindow(int width = 400, int height = 300) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&grid);
        window.resize(width, height);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid.SetFocus();
        QCoreApplication::processEvents();
    }
    // The layout made the grid a child of window although it is a member here; detached, it cannot
    // be deleted by its parent.
    ~GridWindow() { grid.setParent(nullptr); }

    QWidget* Focus() const {
        QWidget* w = QApplication::focusWidget();
        // With no focus widget the events go to the grid, so the senders have a receiver in either
        // case.
        return w != nullptr ? w : const_cast<ProbeGrid*>(&grid);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focus(), Qt::Key(key), mods); }
    // Types text (Chinese included) into whatever has the focus.
    void Type(const QString& text) {
        for (QChar ch : text) {
            // ASCII letters and digits carry the upper-case character as key code ('x' gives
            // Qt::Key_X); other characters go with key 0 and their text alone.
            QKeyEvent press(QEvent::KeyPress, ch.isLetterOrNumber() && ch.unicode() < 128 ? ch.toUpper().unicode() : 0,
                            Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Focus(), &press);
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
            // The focus is looked up again for the release, because the press may have opened the
            // editor.
            QApplication::sendEvent(Focus(), &release);
        }
    }
    QPoint CellCentre(int col, int row) const {
        const ui::TRect r = grid.CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, CellCentre(col, row));
    }
    TKvlInplaceEdit* Editor() const { return grid.InplaceEditor(); }
    bool EditorShown() const { return Editor() != nullptr && Editor()->isVisible(); }
    std::string EditorText() const { return Editor() != nullptr ? Editor()->Text() : std::string(); }

    QWidget window;
    ProbeGrid grid;
};

}  // namespace qv::test

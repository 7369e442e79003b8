#pragma once
// A current task with its folders, the scripted seam for the pickers' forms, and a person's
// clicks on a list grid.

#include <string>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "controls/lists/TMyStringGrid.h"
#include "core/picklists/tests/PickListFixture.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

class PickerFixture : public PickListFixture {
protected:
    // A click on data row i (from 0) of the form's list.
    static void ClickRow(ui::TForm& form, const char* grid, int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        auto& list = Find<TMyStringGrid>(form, grid);
        const int row = list.FixedRows() + i;
        if (row < list.TopRow() || row >= list.TopRow() + list.VisibleRowCount()) list.SetTopRow(row);
        const ui::TRect r = list.CellRect(1, row);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, mods, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        if (mods & Qt::ControlModifier) QTest::keyRelease(&list, Qt::Key_Control, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // Column `col` of every data row.
    static std::vector<std::string> Column(ui::TForm& form, const char* grid, int col) {
        auto& list = Find<TMyStringGrid>(form, grid);
        std::vector<std::string> texts;
        for (int i = 0; i < list.AvRow(); ++i) texts.push_back(text::ToUtf8(list.GetCells(col, list.FixedRows() + i)));
        return texts;
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : messages.Shown()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }

    ScriptedDialogs dialogs;
};

}  // namespace qv::test

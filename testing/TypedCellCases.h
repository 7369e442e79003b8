#pragma once
// Typing into a table editor's cells as a person does and reading what each cell shows once
// left: the cell is made current with the keyboard on the grid (as a click on it does), the text
// typed with keys to whatever has the keyboard then, the cell left with a key (Enter, an arrow),
// and its text compared.

#include <span>
#include <string>

#include <QtCore/Qt>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include "controls/grid/TKvlCustomGrid.h"
#include "testing/Keyboard.h"

namespace qv::test {

struct TypedCellCase {
    int col, row;
    const char* typed;
    int leave;            // the key that leaves the cell
    const char* shown;    // the cell's text once left
    bool erase = false;   // Backspace after typing: the cell is left empty
};

inline void TypeCellCases(QWidget& form, TKvlCustomGrid& grid, std::span<const TypedCellCase> cases) {
    for (const TypedCellCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.col) + "," + std::to_string(c.row));
        grid.setFocus();
        grid.FocusCell(c.col, c.row, true);
        TypeOnForm(form, c.typed);
        if (c.erase) PressOnForm(form, Qt::Key_Backspace);
        PressOnForm(form, c.leave);
        EXPECT_EQ(grid.GetCells(c.col, c.row), c.shown);
    }
}

}  // namespace qv::test

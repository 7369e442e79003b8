/*
 * Lets the user edit a table of values by whole rows, whole columns or single strips of cells,
 * from a pop-up menu or from keys. Both routes end in the same click methods; the row and column
 * ones pass through LineOperation, which either hands the work to the owner (Bbfd) or moves the
 * texts with Shift, once per line. Whatever may have changed a cell finishes with Changed. A copy
 * writes the selected numbers to the exchange file, whose presence decides whether the menu offers
 * a paste.
 */
#include "controls/lists/TKvlDataGrid.h"

#include <vector>

#include <QtWidgets/QMenu>

#include "core/clipfiles/DataGridClipFile.h"
#include "core/clipfiles/ExchangeFile.h"
#include "controls/lists/GridPopupMenu.h"
#include "core/context/TaskContext.h"

namespace qv {

using namespace ui;

// The path is put together once here, so Context() must have its TempFolder before a grid is made.
TKvlDataGrid::TKvlDataGrid(QWidget* parent)
    : TKvlAutoStringGrid(parent), FileName(Context().TempFolder + kDataGridClipFileName) {}

bool TKvlDataGrid::MyMenuClick(TMenuValue value) {
    bool canClip = true;
    if (OnMenuClick) OnMenuClick(value, Row(), Col(), canClip);
    return canClip;
}

// Every operation that may have changed cells, the owner's included, tells the owner.
void TKvlDataGrid::Changed() {
    SetMyModify(true);
    Modify();
}

// Gathers the editable positions first and then treats them as if they lay side by side. With rows
// 2 to 5, row 3 locked and p = 2, a remove puts 4 into 2 and 5 into 4 and empties 5; an insert
// puts 4 into 5 and 2 into 4 and empties 2, so the old text of row 5 is lost.
void TKvlDataGrid::Shift(Axis along, int line, int p, bool remove) {
    const bool rows = along == Axis::Rows;
    if (!(rows ? GetEditCol(line) : GetEditRow(line))) return;
    std::vector<int> places;  // the editable positions from p on
    const int last = rows ? RowCount() - 1 : ColCount() - 1;
    for (int pos = p; pos <= last; ++pos) {
        if (rows ? GetEditRow(pos) : GetEditCol(pos)) places.push_back(pos);
    }
    if (places.empty()) return;
    auto get = [&](int pos) { return rows ? GetCells(line, pos) : GetCells(pos, line); };
    auto put = [&](int pos, const std::string& text) {
        if (rows) {
            SetCells(line, pos, text);
        } else {
            SetCells(pos, line, text);
        }
    };
    const std::size_t n = places.size();
    if (remove) {
        for (std::size_t k = 0; k + 1 < n; ++k) put(places[k], get(places[k + 1]));
        put(places[n - 1], "");
    } else {
        // Runs from the far end, so that each text is read before its cell is overwritten.
        for (std::size_t k = n - 1; k > 0; --k) put(places[k], get(places[k - 1]));
        put(places[0], "");
    }
}

// Does nothing when the current row or column is locked. The argument value matters only when the
// owner does the work; remove and allLines steer the grid's own.
void TKvlDataGrid::LineOperation(TMenuValue value, Axis along, bool remove, bool allLines) {
    const bool rows = along == Axis::Rows;
    if (!(rows ? GetEditRow(Row()) : GetEditCol(Col()))) return;
    if (Bbfd) {
        MyMenuClick(value);
        Changed();
        return;
    }
    const int p = rows ? Row() : Col();
    if (!allLines) {
        Shift(along, rows ? Col() : Row(), p, remove);
    } else if (rows) {
        for (int c = FixedCols(); c < ColCount(); ++c) Shift(along, c, p, remove);
    } else {
        for (int r = FixedRows(); r < RowCount(); ++r) Shift(along, r, p, remove);
    }
    Changed();
}

void TKvlDataGrid::DelLineClick() { LineOperation(mvDelLine, Axis::Rows, true, true); }
void TKvlDataGrid::InsLineClick() { LineOperation(mvInsLine, Axis::Rows, false, true); }
void TKvlDataGrid::DelColClick() { LineOperation(mvDelCol, Axis::Cols, true, true); }
void TKvlDataGrid::InsColClick() { LineOperation(mvInsCol, Axis::Cols, false, true); }
// The four moves are the same shifts on a single strip: up and left overwrite the current cell
// with its next editable neighbour, down and right leave it empty and drop the last text.
void TKvlDataGrid::MoveUpClick() { LineOperation(mvMoveUp, Axis::Rows, true, false); }
void TKvlDataGrid::MoveDownClick() { LineOperation(mvMoveDown, Axis::Rows, false, false); }
void TKvlDataGrid::MoveLeftClick() { LineOperation(mvMoveLeft, Axis::Cols, true, false); }
void TKvlDataGrid::MoveRightClick() { LineOperation(mvMoveRight, Axis::Cols, false, false); }

void TKvlDataGrid::CopyClick() {
    if (Bbfd) {
        MyMenuClick(mvCopy);
    } else {
        WriteBlock();
    }
}

void TKvlDataGrid::WriteBlock() {
    const TGridRect sel = GetSelection();
    std::vector<int> rows;
    std::vector<int> cols;
    for (int r = sel.Top; r <= sel.Bottom; ++r) {
        if (GetEditRow(r)) rows.push_back(r);
    }
    for (int c = sel.Left; c <= sel.Right; ++c) {
        if (GetEditCol(c)) cols.push_back(c);
    }
    // Values go row by row, and rows times cols equals their number, with locked lines left out of
    // all three. A selection of 3 rows by 2 columns with one locked row gives 2 rows, 2 columns
    // and 4 values.
    DataGridClip block;
    block.rows = static_cast<std::int32_t>(rows.size());
    block.cols = static_cast<std::int32_t>(cols.size());
    for (int r : rows) {
        for (int c : cols) block.values.push_back(CellLeadingNumber(GetCells(c, r)));
    }
    WriteExchangeFile(FileName, EncodeDataGridClip(block));
}

// The owner places the block (it reads the exchange file) and runs the row/column command.
void TKvlDataGrid::PasteClick() {
    MyMenuClick(mvPaste);
    Changed();
}

void TKvlDataGrid::HLYSClick() {
    MyMenuClick(mvHLYS);
    Changed();
}

void TKvlDataGrid::AllClearClick() {
    if (Bbfd) {
        MyMenuClick(mvAllClear);
        Changed();
        return;
    }
    // Goes over all cells outside the fixed rows and columns without asking the edit rules.
    for (int r = FixedRows(); r < RowCount(); ++r) {
        for (int c = FixedCols(); c < ColCount(); ++c) {
            if (!GetCells(c, r).empty()) SetCells(c, r, "");
        }
    }
    Changed();
}

void TKvlDataGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TKvlAutoStringGrid::MouseUp(button, shift, x, y);
    if (button != mbRight) return;
    // Must come first: it makes the menu on first use, and the next line dereferences it.
    UpdateMenu();
    PopupGridMenu(*menu_, *viewport(), x, y);
}

void TKvlDataGrid::UpdateMenu() {
    // Built once; the entries keep this grid's address, which holds since the menu is a child of
    // the grid and goes with it.
    if (menu_ == nullptr) {
        menu_ = BuildGridMenu(*this, {
                                         {"撤消", "Undo", nullptr},
                                         {"-", "Sp1", nullptr},
                                         {"删除一行", "DelLine", [this] { DelLineClick(); }, QKeySequence("Ctrl+Y")},
                                         {"插入一行", "InsLine", [this] { InsLineClick(); }, QKeySequence("Ctrl+N")},
                                         {"删除一栏", "DelCol", [this] { DelColClick(); }, QKeySequence("Ctrl+L")},
                                         {"插入一栏", "InsCol", [this] { InsColClick(); }, QKeySequence("Ctrl+R")},
                                         {"-", "Sp2", nullptr},
                                         {"单栏上移", "Up", [this] { MoveUpClick(); }},
                                         {"单栏下移", "Down", [this] { MoveDownClick(); }},
                                         {"单行左移", "Left", [this] { MoveLeftClick(); }},
                                         {"单行右移", "Right", [this] { MoveRightClick(); }},
                                         {"-", "Sp3", nullptr},
                                         {"块复制", "Copy", [this] { CopyClick(); }, QKeySequence("Ctrl+C")},
                                         {"块粘贴", "Paste", [this] { PasteClick(); }, QKeySequence("Ctrl+V")},
                                         {"-", "Sp4", nullptr},
                                         {"行栏运算", "HLYS", [this] { HLYSClick(); }, QKeySequence("F12")},
                                         {"全清", "AllClear", [this] { AllClearClick(); }},
                                     });
        GridMenuAction(*menu_, *this, "Undo")->setEnabled(false);
    }
    // Looked up at every release: another grid may have written the exchange file since.
    GridMenuAction(*menu_, *this, "Paste")->setEnabled(ExchangeFileExists(FileName));
}

void TKvlDataGrid::KeyDown(Word& key, TShiftState shift) {
    TKvlAutoStringGrid::KeyDown(key, shift);
    if (key == VK_F12) {
        HLYSClick();
        return;
    }
    // Ctrl is tested first, so Ctrl+Shift+Insert copies. The capitals serve as key codes, since a
    // letter key's virtual code equals its capital.
    if (shift.Contains(ssCtrl)) {
        switch (key) {
        case VK_INSERT:
        case 'C': CopyClick(); break;
        case 'L': DelColClick(); break;
        case 'N': InsLineClick(); break;
        case 'R': InsColClick(); break;
        case 'V': PasteClick(); break;
        case 'Y': DelLineClick(); break;
        default: break;
        }
    } else if (shift.Contains(ssShift) && key == VK_INSERT) {
        PasteClick();
    }
}

}  // namespace qv

#pragma once
// The grid in which a report table's values are typed. Which rows and columns may be edited comes
// from the table's definition through the per-row and per-column edit rules (the forms set
// FixedGrid so that they apply). A pop-up menu and keys insert and delete a line or a column,
// move one column or row of cells, copy the editable part of the selection as numbers to the
// exchange file DataGrid.@@@ (DataGridClipFile.h), clear the table, and hand the paste and the
// row/column command to the owner through OnMenuClick. With Bbfd the owner does every
// operation and the grid changes no cell and writes no file itself.
//
// The shifts move values only between cells that may be edited: a cell of a row or column that
// may not be edited is skipped and never written.

#include <functional>
#include <string>

#include "controls/lists/TKvlAutoStringGrid.h"

class QMenu;

namespace qv {

// The operation OnMenuClick is told.
enum TMenuValue : int {
    mvDelLine = 1,    // 删除一行
    mvInsLine = 2,    // 插入一行
    mvDelCol = 3,     // 删除一栏
    mvInsCol = 4,     // 插入一栏
    mvMoveUp = 5,     // 单栏上移
    mvMoveDown = 6,   // 单栏下移
    mvMoveLeft = 7,   // 单行左移
    mvMoveRight = 8,  // 单行右移
    mvCopy = 9,       // 块复制
    mvPaste = 10,     // 块粘贴
    mvAllClear = 11,  // 全清
    mvHLYS = 12,      // 行栏运算
};

class TKvlDataGrid : public TKvlAutoStringGrid {
public:
    explicit TKvlDataGrid(QWidget* parent = nullptr);

    // Told each operation with the current cell; canClip starts true and is handed back.
    std::function<void(TMenuValue value, int row, int col, bool& canClip)> OnMenuClick;
    // Every operation, the copy included, is left to OnMenuClick.
    bool Bbfd = false;
    // The exchange file; TEMP of the install root + "DataGrid.@@@" unless the form sets another.
    std::string FileName;

    // Calls OnMenuClick with the current cell; returns canClip.
    bool MyMenuClick(TMenuValue value);

    void UndoClick() {}
    void DelLineClick();
    void InsLineClick();
    void DelColClick();
    void InsColClick();
    void MoveUpClick();
    void MoveDownClick();
    void MoveLeftClick();
    void MoveRightClick();
    void CopyClick();
    void PasteClick();
    void HLYSClick();
    void AllClearClick();

    // The pop-up menu; nullptr until the first right-button release.
    QMenu* PopupMenu() const { return menu_; }

protected:
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void KeyDown(ui::Word& key, ui::TShiftState shift) override;

private:
    enum class Axis { Rows, Cols };
    // Moves the values of the editable positions after p one editable slot towards p (remove)
    // or from p away from it (insert), along the column `line` (Axis::Rows) or the row `line`.
    void Shift(Axis along, int line, int p, bool remove);
    // A row operation (along every column, or the current one) or a column operation.
    void LineOperation(TMenuValue value, Axis along, bool remove, bool allLines);
    void Changed();
    void WriteBlock();
    void UpdateMenu();

    QMenu* menu_ = nullptr;  // a child of the grid
};

}  // namespace qv

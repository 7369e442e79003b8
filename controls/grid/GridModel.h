#pragma once
// What a grid of the family knows without a window: its counts and limits, column widths and
// row heights, the current cell, selection and visible window, the per-column and per-row
// editing rules and colours with their fallbacks, the paged mode's window, and the geometry and
// keyboard arithmetic over them. The window (TKvlCustomGrid) fills in the hooks: repainting,
// scroll bars, the in-place editor, and the cell texts.

#include <functional>
#include <vector>

#include "controls/grid/AttributeList.h"
#include "controls/grid/GridTypes.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TColor.h"

namespace qv {

// The painted layout of one axis (Horz: columns, Vert: rows) for the client size.
struct GridAxisDrawInfo {
    int EffectiveLineWidth = 0;   // GridLineWidth when a line option of the axis is set, else 0
    int FixedBoundary = 0;        // end of the fixed cells, lines included
    int GridBoundary = 0;         // end of the last visible cell, at most GridExtent
    int GridExtent = 0;           // client width or height
    int LastFullVisibleCell = 0;
    int FullVisBoundary = 0;      // end of the fully visible cells
    int FixedCellCount = 0;
    int FirstGridCell = 0;        // LeftCol or TopRow
    int GridCellCount = 0;        // ColCount or RowCount
};

struct GridDrawInfo {
    GridAxisDrawInfo Horz;
    GridAxisDrawInfo Vert;
};

// A sizing grip under a point: state gsNormal when there is none.
struct SizingHit {
    TGridState State = gsNormal;
    int Index = -1;   // the column or row whose far edge is grabbed
    int Pos = 0;      // position of that edge
    int Offset = 0;   // edge - pointer
};

class GridModel {
public:
    GridModel();
    virtual ~GridModel();
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    // ---- counts and limits
    int ColCount() const { return colCount_; }
    // Below 1 becomes 1; at most FixedCols lowers FixedCols to value - 1; more data columns than
    // MaxCol (when set) is refused silently and changes nothing.
    void SetColCount(int value);
    int RowCount() const { return rowCount_; }
    // Below FixedRows + 1 becomes FixedRows + 1; more data rows than MaxRow (when set) is refused
    // silently and changes nothing.
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);
    int MaxCol() const { return maxCol_; }
    void SetMaxCol(int value);
    int MaxRow() const { return maxRow_; }
    void SetMaxRow(int value);
    int MinColCount() const { return minColCount_; }
    void SetMinColCount(int value);
    int MinFixedCols() const { return minFixedCols_; }
    void SetMinFixedCols(int value);
    // Columns the keyboard reaches: MinColCount when set, else ColCount.
    int NavigableColCount() const;
    // Leading columns painted as fixed: MinFixedCols when set, else FixedCols.
    int PaintedFixedCols() const { return minFixedCols_ != 0 ? minFixedCols_ : fixedCols_; }

    // ---- extents
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);
    int GetColWidths(int col) const;
    void SetColWidths(int col, int width);
    int GetRowHeights(int row) const;
    void SetRowHeights(int row, int height);
    bool GetTabStops(int col) const;
    void SetTabStops(int col, bool on);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);
    ui::TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(ui::TColor color);

    // ---- modes
    bool FixedGrid() const { return fixedGrid_; }
    void SetFixedGrid(bool on) { fixedGrid_ = on; }
    bool FileGrid() const { return fileGrid_; }
    void SetFileGrid(bool on) { fileGrid_ = on; }
    // True for a row inside the paged mode's window (TopRow .. TopRow + 39).
    bool InFileWindow(int row) const;

    // ---- current cell, selection and visible window
    int Col() const { return current_.X; }
    void SetCol(int col);
    int Row() const { return current_.Y; }
    void SetRow(int row);
    int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int col);
    int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int row);
    TGridCoord Anchor() const { return anchor_; }
    TGridRect GetSelection() const;
    void SetSelection(const TGridRect& selection);
    bool EditorMode() const { return editorMode_; }

    void MoveCurrent(int col, int row, bool moveAnchor, bool show);
    void MoveColRow(int col, int row, bool moveAnchor, bool show) { MoveCurrent(col, row, moveAnchor, show); }
    void MoveAnchor(TGridCoord cell);
    void FocusCell(int col, int row, bool moveAnchor);
    void ClampInView(TGridCoord cell);
    void MoveTopLeft(int left, int top);
    // Moves a column's (row's) width and tab stop (height) entry and whatever cell refers to it.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    virtual void DeleteColumn(int col);
    virtual void DeleteRow(int row);
    // Inserts (amount > 0) or removes rows or columns at `index` in the extent tables.
    void AdjustSize(int index, int amount, bool rows);

    // ---- per-column and per-row editing rules
    bool GetEditCol(int col) const;
    void SetEditCol(int col, bool on);
    void ClearEditCol();
    bool GetEditRow(int row) const;
    void SetEditRow(int row, bool on);
    void ClearEditRow();
    int GetColMaxLen(int col) const;
    void SetColMaxLen(int col, int length);
    void ClearColMaxLen();
    int GetRowMaxLen(int row) const;
    void SetRowMaxLen(int row, int length);
    void ClearRowMaxLen();
    TMyEditMask GetColEditMask(int col) const;
    void SetColEditMask(int col, TMyEditMask mask);
    void ClearColEditMask();
    TMyEditMask GetRowEditMask(int row) const;
    void SetRowEditMask(int row, TMyEditMask mask);
    void ClearRowEditMask();
    TEditCharCase GetColCharCase(int col) const;
    void SetColCharCase(int col, TEditCharCase charCase);
    void ClearColCharCase();
    TEditCharCase GetRowCharCase(int row) const;
    void SetRowCharCase(int row, TEditCharCase charCase);
    void ClearRowCharCase();
    TMyAlign GetAlignCol(int col) const;
    void SetAlignCol(int col, TMyAlign align);
    // Clears the eight edit lists; alignment and colours stay.
    void ClearMyPara();

    int DefaultMaxLen() const { return defaultMaxLen_; }
    void SetDefaultMaxLen(int value) { defaultMaxLen_ = value; }
    TMyEditMask DefaultEditMask() const { return defaultEditMask_; }
    void SetDefaultEditMask(TMyEditMask value) { defaultEditMask_ = value; }
    TEditCharCase DefaultCharCase() const { return defaultCharCase_; }
    void SetDefaultCharCase(TEditCharCase value) { defaultCharCase_ = value; }
    TMyAlign Alignment() const { return alignment_; }
    void SetAlignment(TMyAlign value);
    TMyAlign AlignCell() const { return alignCell_; }
    void SetAlignCell(TMyAlign value) { alignCell_ = value; }
    bool CellAlignMark() const { return cellAlignMark_; }
    void SetCellAlignMark(bool on) { cellAlignMark_ = on; }

    // Column entry, else row entry, else the default; editing is always allowed while
    // FixedGrid is clear.
    bool GetEditCell(int col, int row) const;
    int GetCellMaxLen(int col, int row) const;
    TMyEditMask GetCellEditMask(int col, int row) const;
    TEditCharCase GetCellCharCase(int col, int row) const;
    // Painted and treated as fixed.
    bool is_fixed(int col, int row) const;

    // ---- colours
    void SetColorRow(int row, ui::TColor color);
    void ResetColorRow(int row);
    ui::TColor GetColorRow(int row) const;
    void SetColorCol(int col, ui::TColor color);
    void ResetColorCol(int col);
    ui::TColor GetColorCol(int col) const;
    void SetColorCell(int col, int row, ui::TColor color);
    void ResetColorCell(int col, int row);
    ui::TColor GetColorCell(int col, int row) const;
    ui::TColor GetColorCellComplete(int col, int row) const;
    ui::TColor GetFontColorCellComplete(int col, int row) const;
    ui::TColor SelectColor() const { return selectColor_; }
    void SetSelectColor(ui::TColor color) { selectColor_ = color; }
    ui::TColor SelectFontColor() const { return selectFontColor_; }
    void SetSelectFontColor(ui::TColor color) { selectFontColor_ = color; }

    // ---- the modified flag
    bool MyModify() const { return myModify_; }
    virtual void SetMyModify(bool value);
    // Tells the owner the grid was changed.
    void Modify();
    std::function<void()> OnModify;
    std::function<void()> OnColSizeModified;

    // ---- geometry for the client size
    GridDrawInfo CalcDrawInfo() const;
    // The top-left at which `cell` is the last fully visible cell.
    TGridCoord CalcMaxTopLeft(TGridCoord cell, const GridDrawInfo& info) const;
    int VisibleColCount() const;
    int VisibleRowCount() const;
    int GridWidth() const;
    int GridHeight() const;
    // Client rectangle of a cell or block without grid lines; empty when it is not shown.
    ui::TRect CellRect(int col, int row) const;
    ui::TRect BoxRect(int left, int top, int right, int bottom) const;
    // The cell under a client point; (-1, -1) when either coordinate is outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    SizingHit CalcSizingState(int x, int y) const;
    // Start of a column (row) on screen, lines of the cells before it included, skipping the
    // data cells scrolled out; -1 when it is scrolled out or lies past the client area.
    int CellStart(bool horizontal, int index, const GridDrawInfo& info) const;

    // For use without a window: the client size the geometry works with.
    void SetGridClientSize(int width, int height);

protected:
    // ---- hooks filled in by the window
    virtual int GridClientWidth() const { return clientWidth_; }
    virtual int GridClientHeight() const { return clientHeight_; }
    virtual ui::TColor ControlColor() const { return ui::clWindow; }
    virtual ui::TColor ControlFontColor() const { return ui::clWindowText; }
    virtual void InvalidateGrid() {}
    virtual void InvalidateGridRect(const TGridRect& cells) {}
    virtual void UpdateScrollRange() {}
    virtual void ShowEditor() { editorMode_ = true; }
    virtual void HideEditor() { editorMode_ = false; }
    virtual void UpdateEdit() {}
    virtual void Click() {}
    // Between the two values of the top-left: the editor's text reaches the old window.
    virtual void WindowMoving(TGridCoord newTopLeft) {}
    // After the top-left changed: scroll bars and the picture follow.
    virtual void WindowMoved(TGridCoord oldTopLeft) {}

    // ---- overridable operations of the grid family
    virtual bool SelectCell(int col, int row) { return true; }
    virtual bool SelectRow(int startRow, int endRow) { return true; }
    virtual void SizeChanged(int oldColCount, int oldRowCount) {}
    virtual void ColWidthsChanged() {}
    virtual void RowHeightsChanged() {}
    virtual void ColumnMoved(int from, int to) {}
    virtual void RowMoved(int from, int to) {}
    virtual void TopLeftChangeding() {}
    virtual void TopLeftChanged() {}
    virtual void SelectionMoved(const TGridRect& oldSelection);
    virtual void ColSizeModified();
    virtual int GetEditLimit() { return GetCellMaxLen(Col(), Row()); }

    void InvalidateCell(int col, int row) { InvalidateGridRect({col, row, col, row}); }
    void InvalidateCol(int col) { InvalidateGridRect({col, 0, col, rowCount_ - 1}); }
    void InvalidateRow(int row) { InvalidateGridRect({0, row, colCount_ - 1, row}); }
    // After LeftCol and TopRow took new values: the owner hears of the move with the old values
    // still in effect, then with the new ones.
    void TopLeftMoved(TGridCoord oldTopLeft);
    // Keyboard navigation (arrows, pages, Home, End, Tab and their Ctrl forms) limited to the
    // navigable columns.
    void MoveByKey(ui::Word key, ui::TShiftState shift);

    void ChangeSize(int newColCount, int newRowCount);
    int Extent(bool horizontal, int index) const;

    // For the derived grids that insert rows and columns.
    AttributeList<bool>& EditColList() { return editCol_; }
    AttributeList<bool>& EditRowList() { return editRow_; }
    AttributeList<TMyAlign>& AlignColList() { return alignCol_; }

    TGridCoord editorCell_{-1, -1};  // the cell the in-place editor is bound to
    bool editorMode_ = false;
    int colOffset_ = 0;  // pixel offset of a single column wider than the view

private:
    void ResetCurrent();
    void CalcAxis(GridAxisDrawInfo& axis, bool horizontal, int extent) const;
    int AxisStart(bool horizontal, const GridAxisDrawInfo& axis, int index) const;
    int MaxFirstCell(bool horizontal, const GridAxisDrawInfo& axis, int start) const;
    bool AxisSpan(bool horizontal, const GridAxisDrawInfo& axis, int first, int last, int& from, int& to) const;
    int AxisCellAt(bool horizontal, const GridAxisDrawInfo& axis, int pos) const;
    SizingHit FindGrip(bool horizontal, const GridAxisDrawInfo& axis, int pos) const;

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    std::vector<int> colWidths_;   // empty until a width is set
    std::vector<int> rowHeights_;  // empty until a height is set
    std::vector<char> tabStops_;   // empty until a tab stop is set
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    ui::TColor fixedColor_ = ui::clBtnFace;
    int maxRow_ = 0;
    int maxCol_ = 0;
    int minColCount_ = 0;
    int minFixedCols_ = 0;
    bool fixedGrid_ = false;
    bool fileGrid_ = false;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};
    int clientWidth_ = 320;
    int clientHeight_ = 120;

    AttributeList<int> colMaxLen_;
    AttributeList<int> rowMaxLen_;
    AttributeList<TMyEditMask> colEditMask_;
    AttributeList<TMyEditMask> rowEditMask_;
    AttributeList<TEditCharCase> colCharCase_;
    AttributeList<TEditCharCase> rowCharCase_;
    AttributeList<bool> editCol_;
    AttributeList<bool> editRow_;
    AttributeList<TMyAlign> alignCol_;
    AttributeList<ui::TColor> rowColor_;
    AttributeList<ui::TColor> colColor_;
    AttributeList<AttributeList<ui::TColor>> cellColor_;  // by column, then by row
    int defaultMaxLen_ = 0;
    TMyEditMask defaultEditMask_ = myNoCare;
    TEditCharCase defaultCharCase_ = ecNormal;
    TMyAlign alignment_ = myLeft;
    TMyAlign alignCell_ = myLeft;
    bool cellAlignMark_ = false;
    ui::TColor selectColor_ = 0x00FFFF;
    ui::TColor selectFontColor_ = 0;
    bool myModify_ = false;
};

}  // namespace qv

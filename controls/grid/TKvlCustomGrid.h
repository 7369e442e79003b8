#pragma once
// The base of every grid in the system: the grid model of GridModel on a custom-painted control.
// It paints the five regions (fixed corner, column titles, fixed columns, locked data columns,
// data) with their grid lines and the multi-level header, and moves its state by keyboard,
// mouse, scroll bars and a 60 ms drag timer; an in-place editor (TKvlInplaceEdit) lies over the
// current cell while it is edited. Cell texts come from the derived grids (GetCells, DrawCell).

#include <functional>
#include <string>

#include "controls/grid/GridModel.h"
#include "platform/ui/TCustomControl.h"

class QFocusEvent;
class QKeyEvent;

namespace qv {

class TKvlInplaceEdit;

class TKvlCustomGrid : public ui::TCustomControl, public GridModel {
public:
    explicit TKvlCustomGrid(QWidget* parent = nullptr);
    ~TKvlCustomGrid() override;

    // The text of a cell (HeaderCellText for the cells of a multi-level header).
    virtual std::string GetCells(int col, int row) const = 0;

    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool on);
    // Whether the rows go on below the last one as empty rows (the default) or the grid ends
    // with its last row and the space below is left blank.
    bool RowsPastEnd() const { return rowsPastEnd_; }
    void SetRowsPastEnd(bool on);
    // After a click that selected no cell, typed characters are dropped until a cell is chosen
    // again, so that they never land in a current cell the person did not aim at.
    bool TypingHeld() const { return typingHeld_; }
    void SetScrollBars(ui::TScrollStyle style);
    // The client width the columns have once the scroll bars follow the rows the grid holds now
    // (`horizontalBar`: a horizontal bar will show): the width without a vertical bar, less that
    // bar's width where the rows will not fit the height left. Columns fitted to the width as it
    // is before the grid shows would end under the vertical bar of a long table.
    int ClientWidthBesideBars(bool horizontalBar) const;
    void SetEditorMode(bool on);
    TGridState GridState() const { return gridState_; }
    TKvlInplaceEdit* InplaceEditor() const { return editor_; }
    // The cell the editor is bound to; (-1, -1) when none.
    TGridCoord EditorCell() const { return editorCell_; }
    // Rescales row heights (ssHorizontal), column widths (ssVertical) or both from the 96
    // pixels per inch the forms are laid out for.
    void ModifyScaled(int pixelsPerInch, ui::TScrollStyle kind);
    void SetMyModify(bool value) override;
    // The grid itself or its editor has the focus of its window.
    bool IsActiveControl() const;
    // Whether a client point is over a sizing grip, or a sizing is under way.
    bool Sizing(int x, int y) const;

    void ShowEditor() override;
    void HideEditor() override;
    // Shows the editor and types `gbChars` into it.
    void ShowEditorChar(const std::string& gbChars);
    // Refills the editor from the current cell.
    void InvalidateEditor();
    void UpdateEdit() override;

    std::function<void(ui::Word& key, ui::TShiftState shift)> OnKeyDown;
    std::function<void(char& key)> OnKeyPress;
    std::function<void(ui::Word& key, ui::TShiftState shift)> OnKeyUp;
    std::function<void(ui::TMouseButton button, ui::TShiftState shift, int x, int y)> OnMouseDown;
    std::function<void(ui::TShiftState shift, int x, int y)> OnMouseMove;
    std::function<void(ui::TMouseButton button, ui::TShiftState shift, int x, int y)> OnMouseUp;
    std::function<void(ui::TShiftState shift, ui::TPoint pos, bool& handled)> OnMouseWheelDown;
    std::function<void(ui::TShiftState shift, ui::TPoint pos, bool& handled)> OnMouseWheelUp;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    // The editor left a cell whose text it changed: the form may show the typed text in the
    // cell's own form (a number with its decimals), or put back EditStartText.
    std::function<void(int col, int row)> OnCellEdited;
    // The text the cell held when the editor took it (in OnCellEdited: what the typing replaced).
    const std::string& EditStartText() const { return editorStart_; }
    // When set, a number cell (a float or digits mask) takes no keystroke its mask refuses and
    // no inserted text its rules would change (a character dropped, a text cut): the editor
    // keeps what it held and this is told the text the cell would have held, so that a number
    // is never changed into another without a word. Without it such input keeps what the rules
    // allow.
    std::function<void(const std::string& refused)> OnInputRefused;

protected:
    friend class TKvlInplaceEdit;

    virtual void DrawCell(int col, int row, const ui::TRect& rect, TGridDrawState state) = 0;
    virtual TKvlInplaceEdit* CreateEditor();
    virtual bool CanEditShow();
    virtual bool CanEditAcceptKey(char key) { return true; }
    virtual bool CanGridAcceptKey(ui::Word key, ui::TShiftState shift) { return true; }
    virtual bool CanEditModify() { return canEditModify_; }
    virtual std::string GetEditText(int col, int row) { return {}; }
    virtual void SetEditText(int col, int row, const std::string& value) {}
    virtual std::string GetEditMask(int col, int row) { return {}; }
    virtual void TimedScroll(TScrollDirections directions);
    virtual bool BeginColumnDrag(int& origin, int& destination, ui::TPoint mouse) { return true; }
    virtual bool BeginRowDrag(int& origin, int& destination, ui::TPoint mouse) { return true; }
    virtual bool CheckColumnDrag(int& origin, int& destination, ui::TPoint mouse) { return true; }
    virtual bool CheckRowDrag(int& origin, int& destination, ui::TPoint mouse) { return true; }
    virtual bool EndColumnDrag(int& origin, int& destination, ui::TPoint mouse) { return true; }
    virtual bool EndRowDrag(int& origin, int& destination, ui::TPoint mouse) { return true; }
    virtual void DblClick();
    void Click() override;

    // The editor: commits its text into the cell it is bound to, then unbinds and hides it.
    void HideEdit();
    // Stores the editor's text (inside the paged window only) and raises the modified flag.
    void UpdateText();

    // Key, mouse and focus handling of the control.
    void KeyDown(ui::Word& key, ui::TShiftState shift) override;
    void KeyPress(char& key) override;
    bool TakeTypedChars(const std::string& chars) override;
    void KeyUp(ui::Word& key, ui::TShiftState shift) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(ui::TShiftState shift, ui::TPoint pos) override;
    bool DoMouseWheelUp(ui::TShiftState shift, ui::TPoint pos) override;
    void DoEnter() override;
    void DoExit() override;
    bool WantTabs() const override { return Options().Contains(goTabs); }

    void Paint() override;
    void Resize() override;
    void Scroll(ui::TScrollBarKind bar, ui::TScrollCode code, int pos) override;
    void TimerTick(int id) override;
    void ModifyScrollBar(ui::TScrollBarKind bar, ui::TScrollCode code, int pos);
    void UpdateScrollPos();
    // Ends a mouse operation and returns to the normal state.
    void CancelMode();

    // The model's hooks.
    int GridClientWidth() const override;
    int GridClientHeight() const override;
    ui::TColor ControlColor() const override { return Color(); }
    ui::TColor ControlFontColor() const override { return Font().Color; }
    void InvalidateGrid() override;
    void InvalidateGridRect(const TGridRect& cells) override;
    void UpdateScrollRange() override;
    void WindowMoving(TGridCoord newTopLeft) override;
    void WindowMoved(TGridCoord oldTopLeft) override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void SelectionMoved(const TGridRect& oldSelection) override;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PaintRegion;

    void BindEditor();
    bool OfferedToForm(QKeyEvent* event);
    void FocusArrived(QFocusEvent* event);
    void FocusLeft(QFocusEvent* event);
    void InvalidateSelection() { InvalidateGridRect(GetSelection()); }
    void LayoutNow();
    int ScrollDistance(bool horizontal, int from, int to, const GridAxisDrawInfo& axis) const;
    void MoveAndScroll(int mouse, int cellHit, bool horizontal, ui::TPoint pt);
    ui::TRect DragLineRect() const;
    void InvalidateDragLine();

    void DrawLines(const PaintRegion& region, const GridDrawInfo& info, int headerLevels);
    void PaintCells(const PaintRegion& region, const GridDrawInfo& info);
    void PaintHeader(const PaintRegion& region, const GridDrawInfo& info);
    void FillCell(int col, int row, const ui::TRect& rect, TGridDrawState state);
    void FillEmptyCell(int col, const ui::TRect& rect);
    void FinishCell(const ui::TRect& rect, TGridDrawState state, const GridDrawInfo& info);
    TGridDrawState CellState(int col, int row, TGridDrawState regionState) const;
    bool CoveredByEditor(TGridDrawState state) const;
    int BandHeight(int row) const;

    TKvlInplaceEdit* editor_ = nullptr;  // a child of the viewport, made on first use
    std::string editorStart_;            // the text the editor took from its cell
    bool defaultDrawing_ = true;
    bool canEditModify_ = true;
    TGridState gridState_ = gsNormal;
    SizingHit sizing_;          // the grip being dragged
    int movingIndex_ = -1;      // the row or column being moved
    int movingPos_ = -1;        // and where it would land
    bool focusInside_ = false;  // the grid or its editor has the window's focus
    bool focusFromEditor_ = false;
    bool inScrollRange_ = false;
    bool rowsPastEnd_ = true;
    bool typingHeld_ = false;
};

}  // namespace qv

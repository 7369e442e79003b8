/*
 * Draws a cell grid in a scrolling viewport and turns keys, mouse, wheel and scroll bars into
 * moves of the current cell, the anchor or the first visible cell. When the first visible cell
 * changes, WindowMoving stores edited text under the old position, WindowMoved shifts the pixels
 * and TopLeftChanged brings the editor along. One editor widget serves the cells: editorCell_
 * names the cell it is bound to, or -1, -1, and UpdateEdit stores its text through HideEdit before
 * binding it to another cell. gridState_ tells which mouse drag is running; the mouse handlers,
 * the timer and Paint go by it.
 */
#include "controls/grid/TKvlCustomGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "controls/grid/GridHeaderLayout.h"
#include "controls/grid/TKvlInplaceEdit.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

namespace {

constexpr int kDragTimer = 1;
// About 16 ticks a second, which keep a drag scrolling while the pointer rests outside the cells.
constexpr int kDragTimerMs = 60;
// The resolution at which ModifyScaled keeps sizes as they are. At 120 the ratio is 1.25 and a row
// height of 20 becomes 25.
constexpr int kDesignResolution = 96;
constexpr int kScrollScale = 127;  // scroll bars run from 0 to this

// Right and Bottom are exclusive, so rectangles that merely share an edge do not intersect.
bool Intersects(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool HorizontalBar(TScrollStyle style) { return style == ssHorizontal || style == ssBoth; }
bool VerticalBar(TScrollStyle style) { return style == ssVertical || style == ssBoth; }

// The scroll-bar position of a first visible cell on the 0..127 scale.
int ScaledPos(int first, int fixed, int max) {
    // Nothing can scroll here, and the division below would be by zero when max equals fixed.
    if (max <= fixed) return 0;
    // Multiplied in 64 bits before dividing, so large row numbers do not overflow. With one fixed
    // row, first 11 and max 21 the result is 10 * 127 / 20 = 63.
    return static_cast<int>(static_cast<long long>(first - fixed) * kScrollScale / (max - fixed));
}

}  // namespace

// One of the five painted areas: fixed corner, column titles, fixed columns, locked data
// columns and data.
struct TKvlCustomGrid::PaintRegion {
    int Col;                // first column
    int Row;                // first row
    int Left;               // x range
    int Right;
    int Top;                // y range
    int Bottom;
    int CellsLeft;          // where the first column starts (Left less the column offset)
    bool FixedLines;        // lined by the fixed-line options
    TGridDrawState State;   // gdFixed or nothing
    bool Header;            // the multi-level header painter draws it
};

TKvlCustomGrid::TKvlCustomGrid(QWidget* parent) : TCustomControl(parent) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBorderStyle(bsSingleBorder);
    // The base is called directly, without the range calculation of the grid's own SetScrollBars.
    // That calculation does nothing before the grid is visible, and showEvent makes up for it.
    TCustomControl::SetScrollBars(ssBoth);
    resize(ColCount() * DefaultColWidth(), RowCount() * DefaultRowHeight());
}

TKvlCustomGrid::~TKvlCustomGrid() {
    // The editor is a child of the viewport, which Qt would delete after this class's members are
    // gone. It is cut off from the grid and deleted here, while the grid is still whole.
    if (editor_ != nullptr) {
        editor_->SetGrid(nullptr);
        delete editor_;
    }
}

void TKvlCustomGrid::SetDefaultDrawing(bool on) {
    defaultDrawing_ = on;
    Invalidate();
}

// With this on, Paint carries empty rows down to the bottom of the client; with it off, it stops
// at the last row and fills the rest with the grid's colour.
void TKvlCustomGrid::SetRowsPastEnd(bool on) {
    rowsPastEnd_ = on;
    Invalidate();
}

void TKvlCustomGrid::SetScrollBars(TScrollStyle style) {
    if (style == ScrollBars()) return;
    TCustomControl::SetScrollBars(style);
    UpdateScrollRange();
}

bool TKvlCustomGrid::IsActiveControl() const {
    // The window's own focus widget stays set while another window is active, unlike
    // QApplication::focusWidget(), so the grid still counts as active then.
    const QWidget* focus = window()->focusWidget();
    return focus == this || (editor_ != nullptr && focus == editor_);
}

bool TKvlCustomGrid::Sizing(int x, int y) const {
    return gridState_ == gsRowSizing || gridState_ == gsColSizing || CalcSizingState(x, y).State != gsNormal;
}

// ---------------------------------------------------------------- client size and scrolling

// Lays the frame, scroll bars and viewport out now, so that the client size is known before
// the control is shown and right after a scroll bar appeared or vanished.
void TKvlCustomGrid::LayoutNow() {
    // Cleared first, so that GridClientWidth and GridClientHeight see no resize outstanding and do
    // not come back here. The event carries the same size twice: the outer size stays, just the
    // inside is laid out.
    setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent event(size(), size());
    QCoreApplication::sendEvent(this, &event);
}

int TKvlCustomGrid::GridClientWidth() const {
    // Qt holds back the resize of a widget not shown yet and marks it pending. Without the layout
    // the width read here would not yet allow for the frame and the bars.
    if (testAttribute(Qt::WA_PendingResizeEvent)) const_cast<TKvlCustomGrid*>(this)->LayoutNow();
    return ClientWidth();
}

int TKvlCustomGrid::GridClientHeight() const {
    if (testAttribute(Qt::WA_PendingResizeEvent)) const_cast<TKvlCustomGrid*>(this)->LayoutNow();
    return ClientHeight();
}

void TKvlCustomGrid::InvalidateGrid() { Invalidate(); }

void TKvlCustomGrid::InvalidateGridRect(const TGridRect& cells) {
    const GridDrawInfo info = CalcDrawInfo();
    TRect r = BoxRect(cells.Left, cells.Top, cells.Right, cells.Bottom);
    if (r.IsEmpty()) return;
    // The grid lines right of and below the block are repainted with it.
    r.Right += info.Horz.EffectiveLineWidth;
    r.Bottom += info.Vert.EffectiveLineWidth;
    InvalidateRect(r);
}

void TKvlCustomGrid::UpdateScrollRange() {
    const TScrollStyle bars = ScrollBars();
    // Hidden grids are left to showEvent. inScrollRange_ turns away a nested call, such as one
    // Resize would make while LayoutNow is at work below.
    if (bars == ssNone || !isVisible() || inScrollRange_) return;
    inScrollRange_ = true;
    const TGridCoord last{ColCount() - 1, RowCount() - 1};
    // A bar that appears or vanishes changes the client size: once more with the new one.
    for (int pass = 0; pass < 2; ++pass) {
        const int width = ClientWidth();
        const int height = ClientHeight();
        const TGridCoord maxTopLeft = CalcMaxTopLeft(last, CalcDrawInfo());
        if (HorizontalBar(bars)) {
            // A single column scrolls by pixels, so its range is what sticks out: 500 wide in a
            // client of 300 gives 200. With more columns the range is the fixed 0..127 scale, or 0
            // when everything fits.
            const int range = ColCount() == 1 ? std::max(0, GetColWidths(0) - width)
                                              : (maxTopLeft.X > FixedCols() ? kScrollScale : 0);
            SetScrollRange(sbHorizontal, 0, range);
        }
        if (VerticalBar(bars)) SetScrollRange(sbVertical, 0, maxTopLeft.Y > FixedRows() ? kScrollScale : 0);
        LayoutNow();
        // The client kept its size, so the ranges just set agree with it and a second pass would
        // change nothing.
        if (ClientWidth() == width && ClientHeight() == height) break;
    }
    const TGridCoord maxTopLeft = CalcMaxTopLeft(last, CalcDrawInfo());
    // A client that has grown leaves less to scroll. With a column of 500 and an offset of 200,
    // growing from 300 to 400 cuts the offset to 100.
    if (ColCount() == 1) colOffset_ = std::min(colOffset_, std::max(0, GetColWidths(0) - ClientWidth()));
    // The first visible cell is drawn back in the same way, so no needless empty space is left
    // after the last one.
    const TGridCoord topLeft{std::min(LeftCol(), maxTopLeft.X), std::min(TopRow(), maxTopLeft.Y)};
    UpdateScrollPos();
    inScrollRange_ = false;
    MoveTopLeft(topLeft.X, topLeft.Y);
}

// Foretells the client width for a horizontal bar shown or hidden, without touching the real bars.
// The room of the bars now visible is added back first; then the vertical bar's width is taken off
// if the rows would not fit the height.
int TKvlCustomGrid::ClientWidthBesideBars(bool horizontalBar) const {
    const QScrollBar& vertical = *verticalScrollBar();
    const QScrollBar& horizontal = *horizontalScrollBar();
    const int barWidth = vertical.sizeHint().width();
    const int barHeight = horizontal.sizeHint().height();
    const int width = ClientWidth() + (vertical.isVisibleTo(this) ? barWidth : 0);
    const TScrollStyle bars = ScrollBars();
    if (!VerticalBar(bars)) return width;
    int height = ClientHeight() + (horizontal.isVisibleTo(this) ? barHeight : 0);
    if (horizontalBar && HorizontalBar(bars)) height -= barHeight;
    const int lw = CalcDrawInfo().Vert.EffectiveLineWidth;
    // As the bar's range is worked out: the last row shown whole, its grid line may fall outside.
    int rows = 0;
    // Stops as soon as the rows are too high, so a long grid is not summed to its end. Hidden rows
    // take no room, not even for a line. Five rows of 20 with lines of 1 make 105: they fit a
    // height of 104 but not 103.
    for (int r = 0; r < RowCount() && rows <= height + lw; ++r) {
        if (GetRowHeights(r) > 0) rows += GetRowHeights(r) + lw;
    }
    return rows > height + lw ? width - barWidth : width;
}

void TKvlCustomGrid::UpdateScrollPos() {
    const TScrollStyle bars = ScrollBars();
    if (bars == ssNone) return;
    const TGridCoord maxTopLeft = CalcMaxTopLeft({ColCount() - 1, RowCount() - 1}, CalcDrawInfo());
    if (HorizontalBar(bars)) {
        // The position has to be in the unit UpdateScrollRange chose for the range: pixels for a
        // single column, the 0..127 scale otherwise.
        SetScrollPos(sbHorizontal, ColCount() == 1 ? colOffset_ : ScaledPos(LeftCol(), FixedCols(), maxTopLeft.X));
    }
    if (VerticalBar(bars)) SetScrollPos(sbVertical, ScaledPos(TopRow(), FixedRows(), maxTopLeft.Y));
}

void TKvlCustomGrid::Scroll(TScrollBarKind bar, TScrollCode code, int pos) {
    if (code != scEndScroll) ModifyScrollBar(bar, code, pos);
}

void TKvlCustomGrid::ModifyScrollBar(TScrollBarKind bar, TScrollCode code, int pos) {
    if (isVisible() && (focusPolicy() & Qt::TabFocus) != 0) SetFocus();
    const bool tracking = Options().Contains(goThumbTracking);
    // Without goThumbTracking the view stands still while the thumb is dragged and moves when
    // scPosition arrives.
    if (code == scTrack && !tracking) return;
    const GridDrawInfo info = CalcDrawInfo();
    const bool horizontal = bar == sbHorizontal;
    if (horizontal && ColCount() == 1) {
        // One column wider than the view scrolls by pixels.
        const int max = std::max(0, GetColWidths(0) - ClientWidth());
        // A line step is the width of a "0"; a page is the client width right of the fixed
        // columns.
        const int line = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
        const int page = ClientWidth() - info.Horz.FixedBoundary;
        int offset = colOffset_;
        switch (code) {
        case scLineUp: offset -= line; break;
        case scLineDown: offset += line; break;
        case scPageUp: offset -= page; break;
        case scPageDown: offset += page; break;
        case scPosition:
        case scTrack: offset = pos; break;
        case scTop: offset = 0; break;
        case scBottom: offset = max; break;
        default: break;
        }
        // Held to 0..max before the comparison, so a step against either end returns without any
        // painting.
        offset = std::max(0, std::min(offset, max));
        if (offset == colOffset_) return;
        // A larger offset moves the contents left: from 50 to 80 gives -30. The rectangle scrolled
        // leaves the fixed part alone, and Qt repaints the strip laid bare.
        const int dx = colOffset_ - offset;
        colOffset_ = offset;
        const int hfb = info.Horz.FixedBoundary;
        viewport()->scroll(dx, 0, QRect(hfb, 0, ClientWidth() - hfb, ClientHeight()));
        UpdateScrollPos();
        TopLeftChanged();
        return;
    }
    const GridAxisDrawInfo& axis = horizontal ? info.Horz : info.Vert;
    const int fixed = axis.FixedCellCount;
    const int first = axis.FirstGridCell;
    // The furthest first cell that still brings the last one into view; every target below is held
    // between the fixed cells and this.
    const TGridCoord maxTopLeft = CalcMaxTopLeft({ColCount() - 1, RowCount() - 1}, info);
    const int max = horizontal ? maxTopLeft.X : maxTopLeft.Y;
    int target = first;
    int step = 0;  // direction in which cells of zero extent are passed over
    switch (code) {
    case scLineUp:
        target = first - 1;
        step = -1;
        break;
    case scLineDown:
        target = first + 1;
        step = 1;
        break;
    case scPageUp: {
        const TGridCoord pageTop = CalcMaxTopLeft({first, first}, info);
        // With first 20 and a page top of 12 the target is 20 - max(1, 8) = 12. The max makes sure
        // of one cell of movement where a single cell fills the page.
        target = first - std::max(1, first - (horizontal ? pageTop.X : pageTop.Y));
        step = -1;
        break;
    }
    case scPageDown:
        // The last cell shown whole becomes the first: from first 5 and last 14 to 14. A cell
        // larger than the view still gives way to the next one, thanks to the max.
        target = first + std::max(1, axis.LastFullVisibleCell - first);
        step = 1;
        break;
    case scPosition:
    // The reverse of ScaledPos: with fixed 1 and max 21, position 64 gives 1 + 64 * 20 / 127 = 11.
    // On long grids one position stands for several rows; with 1270 to scroll over it is 10.
    case scTrack: target = fixed + static_cast<int>(static_cast<long long>(pos) * (max - fixed) / kScrollScale); break;
    case scTop: target = fixed; break;
    case scBottom: target = max; break;
    default: return;
    }
    while (step != 0 && target > fixed && target < max && Extent(horizontal, target) <= 0) target += step;
    target = std::max(fixed, std::min(target, max));
    if (target == first) return;
    MoveTopLeft(horizontal ? target : LeftCol(), horizontal ? TopRow() : target);
}

void TKvlCustomGrid::WindowMoving(TGridCoord newTopLeft) {
    // The text being edited reaches the window's storage while it still holds the old rows.
    if (editor_ != nullptr && editorCell_.X >= 0 && FileGrid() && InFileWindow(editorCell_.Y) &&
        newTopLeft.Y != TopRow()) {
        SetEditText(editorCell_.X, editorCell_.Y, editor_->Text());
    }
}

// Pixels the contents move when the first visible cell goes from `from` to `to`; a value past
// the data area when they move further than it.
int TKvlCustomGrid::ScrollDistance(bool horizontal, int from, int to, const GridAxisDrawInfo& axis) const {
    const int area = axis.GridBoundary - axis.FixedBoundary;
    int distance = 0;
    // The sum is given up once it passes the data area, so a jump over many thousand rows costs no
    // more than a screenful.
    for (int i = std::min(from, to); i < std::max(from, to) && distance <= area; ++i) {
        distance += Extent(horizontal, i) + axis.EffectiveLineWidth;
    }
    // Going forward moves the contents up or left, hence the minus: from row 10 to 12 with heights
    // of 20 and lines of 1 the result is -42.
    return to > from ? -distance : distance;
}

void TKvlCustomGrid::WindowMoved(TGridCoord oldTopLeft) {
    UpdateScrollPos();
    const GridDrawInfo info = CalcDrawInfo();
    const int dx = ScrollDistance(true, oldTopLeft.X, LeftCol(), info.Horz);
    const int dy = ScrollDistance(false, oldTopLeft.Y, TopRow(), info.Vert);
    // Moved by more than the data area, none of the old pixels can be used again, so everything is
    // repainted.
    if (std::abs(dx) > info.Horz.GridBoundary - info.Horz.FixedBoundary ||
        std::abs(dy) > info.Vert.GridBoundary - info.Vert.FixedBoundary) {
        InvalidateGrid();
        return;
    }
    const int hfb = info.Horz.FixedBoundary;
    const int vfb = info.Vert.FixedBoundary;
    // Each shift takes in the fixed cells that travel with it: sideways the column titles, up and
    // down the fixed columns.
    if (dx != 0) viewport()->scroll(dx, 0, QRect(hfb, 0, ClientWidth() - hfb, ClientHeight()));
    if (dy != 0) viewport()->scroll(0, dy, QRect(0, vfb, ClientWidth(), ClientHeight() - vfb));
    // Merged header cells change with the columns shown.
    if (dx != 0) InvalidateRect({0, 0, ClientWidth(), GetRowHeights(0)});
    // Paint frames the shown part of the selected row, so shifted pixels would carry pieces of the
    // old frame along.
    if (Options().Contains(goRowSelect)) InvalidateSelection();
}

void TKvlCustomGrid::TopLeftChanged() {
    if (editor_ == nullptr || editorCell_.X < 0) return;
    // The row being edited has left the rows that the storage holds. The editor is unbound without
    // another write, which would land in the wrong row.
    if (FileGrid() && !InFileWindow(editorCell_.Y)) {
        // Its text reached the window it belonged to before the window moved.
        editorCell_ = {-1, -1};
        editor_->Hide();
        return;
    }
    // Scrolling a rectangle of a Qt widget does not move its child widgets, so the editor has to
    // be put back over its cell.
    if (EditorMode()) editor_->UpdateLoc(CellRect(Col(), Row()));
}

void TKvlCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    UpdateEdit();
}

void TKvlCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    UpdateEdit();
}

void TKvlCustomGrid::Resize() { UpdateScrollRange(); }

void TKvlCustomGrid::SelectionMoved(const TGridRect& oldSelection) {
    // typingHeld_ is set by a click that chose no cell and keeps F2 and typed characters from
    // opening the editor. A moved selection means a cell was chosen, which ends the hold.
    typingHeld_ = false;
    GridModel::SelectionMoved(oldSelection);
}

void TKvlCustomGrid::showEvent(QShowEvent* event) {
    TCustomControl::showEvent(event);
    // Calls made while the grid was hidden returned at once, so the ranges are worked out now.
    Guarded([this] { UpdateScrollRange(); });
}

// ---------------------------------------------------------------- the editor

TKvlInplaceEdit* TKvlCustomGrid::CreateEditor() { return new TKvlInplaceEdit(viewport()); }

bool TKvlCustomGrid::CanEditShow() {
    const TGridOptions o = Options();
    // Row selection rules out editing. Unless the editor is to be shown at all times, the grid or
    // its editor must also have the focus.
    return o.Contains(goEditing) && !o.Contains(goRowSelect) && EditorMode() &&
           (o.Contains(goAlwaysShowEditor) || IsActiveControl());
}

void TKvlCustomGrid::BindEditor() {
    editorCell_ = {Col(), Row()};
    editor_->UpdateContents();
    // HideEdit compares the text with this copy to decide whether OnCellEdited is due. It is taken
    // after UpdateContents, so it is the text as loaded.
    editorStart_ = editor_->Text();
    // A maximum length of -1 marks a cell whose text may not be modified.
    canEditModify_ = editor_->MaxLength() != -1;
    editor_->selectAll();
}

void TKvlCustomGrid::UpdateEdit() {
    if (!CanEditShow()) return;
    // In the paged mode the editor is bound only inside the window the storage holds.
    if (FileGrid() && !InFileWindow(Row())) {
        HideEdit();
        return;
    }
    const TMyAlign align = CellAlignMark() ? AlignCell() : GetAlignCol(Col());
    if (editor_ == nullptr) {
        editor_ = CreateEditor();
        editor_->setParent(viewport());
        editor_->SetGrid(this);
        editor_->SetAlignment(align);
        BindEditor();
    } else if (!(editorCell_ == TGridCoord{Col(), Row()})) {
        // The old cell's text is stored, and its OnCellEdited raised, before BindEditor overwrites
        // the editor's contents with the new cell's.
        HideEdit();
        editor_->SetAlignment(align);
        BindEditor();
    }
    // Asked a second time because the OnCellEdited handler run by HideEdit may have closed the
    // editor or moved the focus.
    if (CanEditShow()) editor_->Move(CellRect(Col(), Row()));
}

void TKvlCustomGrid::UpdateText() {
    if (editor_ == nullptr || editorCell_.X < 0 || editorCell_.Y < 0) return;
    // In the paged mode a row outside the window has no place in the storage, so nothing is
    // written for it.
    if (!FileGrid() || InFileWindow(editorCell_.Y)) SetEditText(editorCell_.X, editorCell_.Y, editor_->Text());
    // Modify is called at the first change; while MyModify stays set, later writes do not call it
    // again.
    if (editor_->Modified() && !MyModify()) {
        SetMyModify(true);
        Modify();
    }
}

void TKvlCustomGrid::HideEdit() {
    if (editor_ == nullptr) return;
    // Kept for the event at the end, because editorCell_ is cleared before that.
    const TGridCoord left = editorCell_;
    try {
        UpdateText();
    } catch (...) {
        // When storing fails, the editor is unbound and hidden all the same. Otherwise the next
        // HideEdit would try the same text again and fail again.
        editorCell_ = {-1, -1};
        editor_->Hide();
        throw;
    }
    const bool typed = left.X >= 0 && left.Y >= 0 && editor_->Text() != editorStart_;
    // Cleared before Hide, so that a HideEdit nested in it finds no cell to write to and reports
    // no edit.
    editorCell_ = {-1, -1};
    editor_->Hide();
    // Comes last: the handler meets a grid whose editor is already closed and unbound, and may
    // move the current cell or open the editor again.
    if (typed && OnCellEdited) OnCellEdited(left.X, left.Y);
}

void TKvlCustomGrid::ShowEditor() {
    // Set before UpdateEdit, since CanEditShow asks for the editor mode.
    editorMode_ = true;
    // A current row outside the paged window is brought into view first.
    if (FileGrid() && !InFileWindow(Row())) ClampInView({Col(), Row()});
    UpdateEdit();
}

void TKvlCustomGrid::HideEditor() {
    // Turned off before HideEdit, so that an UpdateEdit set off while the editor closes does not
    // open it again.
    editorMode_ = false;
    HideEdit();
}

void TKvlCustomGrid::SetEditorMode(bool on) {
    if (on) {
        ShowEditor();
        // BindEditor selects the whole text. Here the selection is dropped, whereas ShowEditorChar
        // leaves it for the typed characters.
        if (editor_ != nullptr) editor_->Deselect();
    } else {
        HideEditor();
    }
}

void TKvlCustomGrid::ShowEditorChar(const std::string& gbChars) {
    ShowEditor();
    if (editor_ != nullptr && editor_->Visible()) editor_->TypeChars(gbChars);
}

// Takes up a cell text that was changed behind the editor. Since no cell is bound any more,
// HideEdit inside UpdateEdit writes nothing, and BindEditor then loads the current text. What was
// typed but not stored is lost.
void TKvlCustomGrid::InvalidateEditor() {
    editorCell_ = {-1, -1};
    UpdateEdit();
}

void TKvlCustomGrid::SetMyModify(bool value) {
    GridModel::SetMyModify(value);
    // Set only when the flags differ, so an editor that passes its flag on to the grid does not
    // start an endless exchange.
    if (editor_ != nullptr && editor_->Modified() != value) editor_->SetModified(value);
}

// ---------------------------------------------------------------- keyboard

void TKvlCustomGrid::KeyDown(Word& key, TShiftState shift) {
    // The handler comes first and may set key to 0 to swallow it, or change it; CanGridAcceptKey
    // and MoveByKey work with what it leaves.
    if (OnKeyDown) OnKeyDown(key, shift);
    if (key == 0) return;
    if (!CanGridAcceptKey(key, shift)) {
        key = 0;
        return;
    }
    if (key == VK_F2 && !shift.Contains(ssCtrl)) {
        if (!typingHeld_) SetEditorMode(true);
        return;
    }
    MoveByKey(key, shift);
}

void TKvlCustomGrid::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(key);
    // Enter neither opens nor closes the editor.
    if (!Options().Contains(goAlwaysShowEditor) && key == '\r') key = 0;
}

void TKvlCustomGrid::KeyUp(Word& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(key, shift);
}

// Enter (unless the grid edits) and Esc go to the form first, for its default and cancel
// buttons; true when the form took the key.
bool TKvlCustomGrid::OfferedToForm(QKeyEvent* event) {
    const int k = event->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (!(enter && !Options().Contains(goEditing)) && k != Qt::Key_Escape) return false;
    QWidget* form = window();
    // A grid that is its own window would be sent the key again and again from here.
    if (form == this) return false;
    // A separate event is offered, so the original is marked accepted only if the form really took
    // the key.
    QKeyEvent offered(QEvent::KeyPress, k, event->modifiers(), event->text());
    QCoreApplication::sendEvent(form, &offered);
    if (!offered.isAccepted()) return false;
    event->accept();
    return true;
}

void TKvlCustomGrid::keyPressEvent(QKeyEvent* event) {
    // A key the editor has routed already goes on to the form.
    if (editor_ != nullptr && QApplication::focusWidget() == editor_) {
        event->ignore();
        return;
    }
    if (OfferedToForm(event)) return;
    TCustomControl::keyPressEvent(event);
}

bool TKvlCustomGrid::TakeTypedChars(const std::string& chars) {
    // A character typed on an editable grid opens the editor with it.
    const auto first = static_cast<unsigned char>(chars[0]);
    // Backspace (8) opens the editor like a printable character; other control characters do not.
    // The cast to unsigned matters for Chinese text, whose bytes lie above 127 and could otherwise
    // be negative. An empty string reads as 0 and is refused.
    if (!Options().Contains(goEditing) || (first != 8 && first < 32)) return false;
    // The characters count as taken, yet nothing opens: the last click chose no cell.
    if (typingHeld_) return true;
    ShowEditorChar(chars);
    return true;
}

// ---------------------------------------------------------------- focus

void TKvlCustomGrid::FocusArrived(QFocusEvent* event) {
    // Grid and editor count as one place. DoEnter runs when the focus comes from outside, not when
    // it passes between the two or when the window is activated again.
    if (focusInside_) return;
    focusInside_ = true;
    if (event->reason() != Qt::ActiveWindowFocusReason) DoEnter();
}

void TKvlCustomGrid::FocusLeft(QFocusEvent* event) {
    const QWidget* now = QApplication::focusWidget();
    if (now == this || (editor_ != nullptr && now == editor_)) return;
    // Another window was activated: the grid stays its form's active control.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    focusInside_ = false;
    DoExit();
}

void TKvlCustomGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    const bool fromEditor = focusFromEditor_;
    // Used up at once, so that it applies to this arrival alone.
    focusFromEditor_ = false;
    Guarded([&] {
        FocusArrived(event);
        // With the focus coming back from the editor, UpdateEdit is left out, as it could open the
        // editor once more.
        if (fromEditor) return;
        InvalidateSelection();
        UpdateEdit();
    });
}

void TKvlCustomGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    Guarded([&] {
        InvalidateSelection();
        // The focus went to the grid's own editor: neither the drag nor the edit is to end.
        if (editor_ != nullptr && QApplication::focusWidget() == editor_) return;
        CancelMode();
        // Runs before FocusLeft, so the edited text is in its cell when OnExit is called.
        HideEdit();
        FocusLeft(event);
    });
}

void TKvlCustomGrid::DoEnter() {
    if (OnEnter) OnEnter();
}

void TKvlCustomGrid::DoExit() {
    if (OnExit) OnExit();
    if (!Options().Contains(goAlwaysShowEditor)) HideEditor();
}

// ---------------------------------------------------------------- mouse

void TKvlCustomGrid::Click() {
    if (OnClick) OnClick();
}

void TKvlCustomGrid::DblClick() {
    if (OnDblClick) OnDblClick();
}

void TKvlCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Text being edited is stored under its own cell before the click can move the current one.
    HideEdit();
    if (button == mbLeft && Options().Contains(goEditing) && !Options().Contains(goAlwaysShowEditor)) {
        const TGridCoord hit = MouseCoord(x, y);
        const bool onCell = hit.X >= FixedCols() && hit.Y >= FixedRows();
        if (onCell) {
            typingHeld_ = false;
        } else if (CalcSizingState(x, y).State == gsNormal) {
            // Nothing was chosen: the editor stays closed, also when the focus comes back.
            typingHeld_ = true;
            HideEditor();
        }
    }
    SetFocus();
    // The focus could not be taken, for instance because a handler moved it on. The click then has
    // no effect, and OnMouseDown is not called.
    if (!IsActiveControl()) return;
    if (button == mbLeft && shift.Contains(ssDouble)) {
        // Only over a cell: not right of the last column or below the last row.
        if (MouseCoord(x, y).X >= 0) DblClick();
    } else if (button == mbLeft) {
        const SizingHit hit = CalcSizingState(x, y);
        const TGridCoord cell = MouseCoord(x, y);
        if (hit.State != gsNormal) {
            // DragLineRect works from sizing_ and gridState_, so both have to be set before the
            // line is marked for painting.
            sizing_ = hit;
            gridState_ = hit.State;
            InvalidateDragLine();
        } else if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
            // On an editing grid a click on the current cell opens the editor, and a click
            // elsewhere moves there; neither starts a range. Without editing the press begins a
            // selection, which Shift extends from the present one.
            if (Options().Contains(goEditing)) {
                if (cell == TGridCoord{Col(), Row()}) {
                    ShowEditor();
                } else {
                    MoveCurrent(cell.X, cell.Y, true, true);
                    UpdateEdit();
                }
                Click();
            } else {
                gridState_ = gsSelecting;
                StartTimer(kDragTimer, kDragTimerMs);
                if (shift.Contains(ssShift)) {
                    MoveAnchor(cell);
                } else {
                    MoveCurrent(cell.X, cell.Y, true, true);
                }
            }
        } else if (Options().Contains(goRowMoving) && cell.X >= 0 && cell.X < FixedCols() && cell.Y >= FixedRows()) {
            // movingIndex_ is the row taken hold of and movingPos_ the one where it would land.
            // They start equal, and MouseUp moves nothing if they end equal.
            movingIndex_ = movingPos_ = cell.Y;
            if (BeginRowDrag(movingIndex_, movingPos_, {x, y})) {
                gridState_ = gsRowMoving;
                InvalidateDragLine();
                StartTimer(kDragTimer, kDragTimerMs);
            }
        } else if (Options().Contains(goColMoving) && cell.Y >= 0 && cell.Y < FixedRows() && cell.X >= FixedCols()) {
            movingIndex_ = movingPos_ = cell.X;
            if (BeginColumnDrag(movingIndex_, movingPos_, {x, y})) {
                gridState_ = gsColMoving;
                InvalidateDragLine();
                StartTimer(kDragTimer, kDragTimerMs);
            }
        }
    }
    try {
        if (OnMouseDown) OnMouseDown(button, shift, x, y);
    } catch (...) {
        // A handler that throws ends a row or column drag. The line is invalidated while
        // gridState_ still tells where it is, and the timer is stopped so that no tick carries on.
        if (gridState_ == gsRowMoving || gridState_ == gsColMoving) {
            InvalidateDragLine();
            StopTimer(kDragTimer);
            gridState_ = gsNormal;
        }
        throw;
    }
    if (button == mbLeft && editor_ != nullptr) editor_->RecordClick();
}

void TKvlCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    switch (gridState_) {
    case gsSelecting:
    case gsRowMoving:
    case gsColMoving: {
        const GridDrawInfo info = CalcDrawInfo();
        const TGridCoord cell = MouseCoord(x, y);
        // One cell past the last whole one is let in, so a partly shown cell can be reached: with
        // 10 the last whole row, 11 counts and 12 does not. Over the fixed cells the test fails,
        // and a moving drag is then carried on by TimerTick, which lacks this test.
        if (cell.X >= FixedCols() && cell.Y >= FixedRows() && cell.X <= info.Horz.LastFullVisibleCell + 1 &&
            cell.Y <= info.Vert.LastFullVisibleCell + 1) {
            if (gridState_ == gsSelecting) {
                if (!(cell == Anchor())) MoveAnchor(cell);
            } else if (gridState_ == gsRowMoving) {
                MoveAndScroll(y, cell.Y, false, {x, y});
            } else {
                MoveAndScroll(x, cell.X, true, {x, y});
            }
        }
        break;
    }
    case gsRowSizing:
    case gsColSizing:
        // Marked twice: once where the line was, and once where it is after Pos has changed.
        InvalidateDragLine();
        // Offset keeps the line at the cell's edge although the grip was caught beside it: pointer
        // 148 and offset 2 give 150.
        sizing_.Pos = (gridState_ == gsColSizing ? x : y) + sizing_.Offset;
        InvalidateDragLine();
        break;
    default: {
        const TGridState grip = CalcSizingState(x, y).State;
        SetCursor(grip == gsRowSizing ? crVSplit : grip == gsColSizing ? crHSplit : crDefault);
        break;
    }
    }
    if (OnMouseMove) OnMouseMove(shift, x, y);
}

void TKvlCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The state is needed to the end of the switch, while handlers called on the way may change
    // gridState_.
    const TGridState state = gridState_;
    try {
        switch (state) {
        case gsSelecting:
            // Takes the selection to the point of release, which may lie beyond the last move
            // reported.
            MouseMove(shift, x, y);
            StopTimer(kDragTimer);
            UpdateEdit();
            Click();
            break;
        case gsRowSizing:
        case gsColSizing: {
            InvalidateDragLine();
            const bool columns = state == gsColSizing;
            const GridDrawInfo info = CalcDrawInfo();
            const GridAxisDrawInfo& axis = columns ? info.Horz : info.Vert;
            // The cells before the sized one as shown: fixed ones and the visible data ones.
            int start = 0;
            for (int i = 0; i < sizing_.Index; ++i) {
                // Leaps over the data cells scrolled out of view. With two fixed columns, first
                // visible 7 and column 8 being sized, the widths of 0, 1 and 7 are summed. The
                // test below is repeated because the leap may land on the sized cell itself.
                if (i == axis.FixedCellCount && axis.FirstGridCell > i) i = axis.FirstGridCell;
                if (i >= sizing_.Index) break;
                start += Extent(columns, i) + axis.EffectiveLineWidth;
            }
            const int size = sizing_.Pos - start;
            // A size of 1 or less is dropped and the cell keeps its old one, so dragging cannot
            // make it vanish. The index is checked in case the grid has lost cells since the drag
            // began.
            if (size > 1 && sizing_.Index < axis.GridCellCount) {
                if (columns) {
                    SetColWidths(sizing_.Index, size);
                    ColSizeModified();
                } else {
                    SetRowHeights(sizing_.Index, size);
                }
            }
            break;
        }
        case gsRowMoving:
        case gsColMoving: {
            InvalidateDragLine();
            StopTimer(kDragTimer);
            const bool rows = state == gsRowMoving;
            int from = movingIndex_;
            int to = movingPos_;
            // EndRowDrag or EndColumnDrag can still refuse the move. They are given copies, so the
            // drag's own fields stay as they are.
            if ((rows ? EndRowDrag(from, to, {x, y}) : EndColumnDrag(from, to, {x, y})) && from != to) {
                if (rows) {
                    MoveRow(from, to);
                } else {
                    MoveColumn(from, to);
                }
            }
            UpdateEdit();
            break;
        }
        default: UpdateEdit(); break;
        }
        // Reset before OnMouseUp, so the handler finds no drag in progress; the catch block does
        // the same when a step fails.
        gridState_ = gsNormal;
        if (OnMouseUp) OnMouseUp(button, shift, x, y);
    } catch (...) {
        gridState_ = gsNormal;
        throw;
    }
}

bool TKvlCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint pos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(shift, pos, handled);
    // The wheel moves the current row, not merely the view. The handler can prevent it through
    // handled, and true is returned in any case, even on the last row.
    if (!handled && Row() < RowCount() - 1) SetRow(Row() + 1);
    return true;
}

bool TKvlCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint pos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(shift, pos, handled);
    if (!handled && Row() > FixedRows()) SetRow(Row() - 1);
    return true;
}

void TKvlCustomGrid::TimerTick(int id) {
    if (id != kDragTimer) return;
    // A tick may still arrive after the drag has ended.
    if (gridState_ != gsSelecting && gridState_ != gsRowMoving && gridState_ != gsColMoving) return;
    // Read from the screen, because a pointer at rest sends no move events, and the scrolling has
    // to go on then.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    const GridDrawInfo info = CalcDrawInfo();
    if (gridState_ == gsSelecting) {
        TScrollDirections directions = 0;
        if (p.x() < info.Horz.FixedBoundary) {
            directions |= sdLeft;
        } else if (p.x() > info.Horz.FullVisBoundary) {
            directions |= sdRight;
        }
        if (p.y() < info.Vert.FixedBoundary) {
            directions |= sdUp;
        } else if (p.y() > info.Vert.FullVisBoundary) {
            directions |= sdDown;
        }
        if (directions != 0) TimedScroll(directions);
    } else {
        const TGridCoord cell = MouseCoord(p.x(), p.y());
        const bool rows = gridState_ == gsRowMoving;
        MoveAndScroll(rows ? p.y() : p.x(), rows ? cell.Y : cell.X, !rows, {p.x(), p.y()});
    }
}

void TKvlCustomGrid::TimedScroll(TScrollDirections directions) {
    // Goes one cell along each axis per tick, so a pointer beyond a corner moves diagonally. The
    // limits keep the anchor among the data cells; at the end it stays put and MoveAnchor is not
    // called.
    TGridCoord anchor = Anchor();
    if ((directions & sdLeft) && anchor.X > FixedCols()) --anchor.X;
    if ((directions & sdRight) && anchor.X < ColCount() - 1) ++anchor.X;
    if ((directions & sdUp) && anchor.Y > FixedRows()) --anchor.Y;
    if ((directions & sdDown) && anchor.Y < RowCount() - 1) ++anchor.Y;
    if (!(anchor == Anchor())) MoveAnchor(anchor);
}

// While a row (column) is dragged: past the data area's ends the grid scrolls a cell, and the
// target follows the pointer when CheckRowDrag (CheckColumnDrag) agrees.
void TKvlCustomGrid::MoveAndScroll(int mouse, int cellHit, bool horizontal, TPoint pt) {
    GridDrawInfo info = CalcDrawInfo();
    // A reference into info, so each new info = CalcDrawInfo() below also renews what axis shows.
    // Making it a copy would leave the targets at the positions before the scroll.
    const GridAxisDrawInfo& axis = horizontal ? info.Horz : info.Vert;
    if (cellHit == movingPos_) return;
    // The target already stands at the first data cell, or in the next line at the last one, and
    // the pointer is still beyond it.
    if (movingPos_ == axis.FixedCellCount && mouse < axis.FixedBoundary) return;
    if (movingPos_ == axis.GridCellCount - 1 && mouse > axis.GridBoundary) return;
    const TScrollBarKind bar = horizontal ? sbHorizontal : sbVertical;
    int target = cellHit;
    if (mouse < axis.FixedBoundary) {
        if (movingPos_ > axis.FixedCellCount) {
            ModifyScrollBar(bar, scLineUp, 0);
            info = CalcDrawInfo();
        }
        target = axis.FirstGridCell;
    } else if (mouse >= axis.FullVisBoundary) {
        // Scrolls only when the target is already the last cell shown whole. The first call past
        // the edge therefore brings the target there, and later ones scroll a cell each.
        if (movingPos_ == axis.LastFullVisibleCell && movingPos_ < axis.GridCellCount - 1) {
            ModifyScrollBar(bar, scLineDown, 0);
            info = CalcDrawInfo();
        }
        target = axis.LastFullVisibleCell;
    } else if (target < 0) {
        // The pointer is over no cell at all, so the target stays where it was.
        target = movingPos_;
    }
    int origin = movingIndex_;
    if (target == movingPos_ || !(horizontal ? CheckColumnDrag(origin, target, pt) : CheckRowDrag(origin, target, pt))) {
        return;
    }
    // The line is marked at its old place before movingPos_ changes and at its new place after.
    InvalidateDragLine();
    movingPos_ = target;
    InvalidateDragLine();
}

// Gives up a drag without carrying it out: no size is set and nothing is moved. The line is
// invalidated before gridState_ is reset, because DragLineRect returns an empty rectangle for
// gsNormal.
void TKvlCustomGrid::CancelMode() {
    switch (gridState_) {
    case gsSelecting: StopTimer(kDragTimer); break;
    case gsRowSizing:
    case gsColSizing: InvalidateDragLine(); break;
    case gsRowMoving:
    case gsColMoving:
        InvalidateDragLine();
        StopTimer(kDragTimer);
        break;
    default: break;
    }
    gridState_ = gsNormal;
}

// The line shown while sizing (1 pixel at the new edge) or moving (5 pixels at the edge where
// the row or column would land).
TRect TKvlCustomGrid::DragLineRect() const {
    const int w = ClientWidth();
    const int h = ClientHeight();
    switch (gridState_) {
    case gsColSizing: return {sizing_.Pos, 0, sizing_.Pos + 1, h};
    case gsRowSizing: return {0, sizing_.Pos, w, sizing_.Pos + 1};
    case gsRowMoving: {
        const TRect cell = BoxRect(0, movingPos_, 0, movingPos_);
        if (cell.IsEmpty()) return {};
        // A row dragged down lands below its target, one dragged up above it: from 3 to 6 the line
        // is at the bottom of 6, from 6 to 3 at the top of 3. With the edge at 100 it covers 98 to
        // 102.
        const int edge = movingPos_ > movingIndex_ ? cell.Bottom : cell.Top;
        return {0, edge - 2, w, edge + 3};
    }
    case gsColMoving: {
        const TRect cell = BoxRect(movingPos_, 0, movingPos_, 0);
        if (cell.IsEmpty()) return {};
        const int edge = movingPos_ > movingIndex_ ? cell.Right : cell.Left;
        return {edge - 2, 0, edge + 3, h};
    }
    default: return {};
    }
}

void TKvlCustomGrid::InvalidateDragLine() {
    const TRect r = DragLineRect();
    if (!r.IsEmpty()) InvalidateRect({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
}

// ---------------------------------------------------------------- rescaling

void TKvlCustomGrid::ModifyScaled(int pixelsPerInch, TScrollStyle kind) {
    const double ratio = static_cast<double>(pixelsPerInch) / kDesignResolution;
    // A minimum column count of 0 means that none is set, and the present count is used.
    const int columns = MinColCount() != 0 ? MinColCount() : ColCount();
    // Cuts fractions off and does not go below 0: at a ratio of 1.25 a width of 19 gives 23.
    auto scaled = [ratio](int v) { return std::max(0, static_cast<int>(std::trunc(ratio * v))); };
    if (pixelsPerInch != kDesignResolution) {
        TFont font = Font();
        font.SetSize(11);
        SetFont(font);
    }
    if (kind == ssHorizontal || kind == ssBoth) {
        const int rowHeight = scaled(DefaultRowHeight());
        SetDefaultRowHeight(rowHeight);
        // A row takes one pixel more than its height, for its line. Rows of 24 in a client of 245
        // leave 245 % 25 = 20.
        const int rest = GridClientHeight() % (rowHeight + 1);
        const int lack = rowHeight - rest;
        resize(width(), height() - (std::abs(lack) < 4 ? lack : rest));
    }
    if (kind == ssVertical || kind == ssBoth) {
        // Column 0 absorbs what the columns that fit leave of the client width.
        int used = 0;
        for (int i = 0; i < columns; ++i) {
            const int w = scaled(GetColWidths(i));
            SetColWidths(i, w);
            // A column up to 8 pixels too wide still counts as fitting, and column 0 makes up for
            // it below. In a client of 300 with 202 used, a column of 104 passes (300 >= 298);
            // used becomes 307 and column 0 loses 7. The client width is asked each time, as new
            // widths can bring up a scroll bar.
            if (GridClientWidth() >= used + w - 8) used += w + 1;
        }
        // When no other column fits, column 0 keeps its width: grown to the whole client it would
        // hide every other column, fixed columns never scrolling aside.
        if (columns == 1 || used > GetColWidths(0) + 1) SetColWidths(0, GetColWidths(0) + GridClientWidth() - used);
    }
}

// ---------------------------------------------------------------- painting

int TKvlCustomGrid::BandHeight(int row) const { return GetRowHeights(std::min(row, RowCount() - 1)); }

TGridDrawState TKvlCustomGrid::CellState(int col, int row, TGridDrawState regionState) const {
    TGridDrawState state = regionState;
    // The focused state needs the focus in the grid or its editor, while the selected state stays
    // without it.
    if (col == Col() && row == Row() && IsActiveControl()) state |= gdFocused;
    if (GetSelection().Contains(col, row)) state |= gdSelected;
    return state;
}

// A focused cell under the open editor is left to the editor.
bool TKvlCustomGrid::CoveredByEditor(TGridDrawState state) const {
    return (state & gdFocused) && Options().Contains(goEditing) && EditorMode() && editor_ != nullptr &&
           editor_->Visible();
}

void TKvlCustomGrid::FillCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas& canvas = Canvas();
    const TGridOptions o = Options();
    // The focused cell keeps its own colours inside a selection, so that it stands out, unless one
    // of the two options asks for the highlight there too.
    const bool highlight = (state & gdSelected) &&
                           (!(state & gdFocused) || o.Contains(goDrawFocusSelected) || o.Contains(goRowSelect));
    // Font and brush are set anew for each cell, so what the drawing of one cell changed does not
    // carry over to the next.
    canvas.Font = Font();
    canvas.Brush = {highlight ? clHighlight : GetColorCellComplete(col, row), bsSolid};
    canvas.Font.Color = highlight ? clHighlightText : GetFontColorCellComplete(col, row);
    canvas.FillRect(rect);
}

// A cell of the empty rows below the last: the grid's own colours, since a row's or a column's
// colour marks what a row holds.
void TKvlCustomGrid::FillEmptyCell(int col, const TRect& rect) {
    TCanvas& canvas = Canvas();
    canvas.Brush = {col < FixedCols() ? FixedColor() : ControlColor(), bsSolid};
    canvas.FillRect(rect);
}

// Raised edges of a fixed cell and the focus frame of the current one.
void TKvlCustomGrid::FinishCell(const TRect& rect, TGridDrawState state, const GridDrawInfo& info) {
    TCanvas& canvas = Canvas();
    const TGridOptions o = Options();
    const unsigned vert = o.Contains(goFixedVertLine) ? 1u : 0u;
    const unsigned horz = o.Contains(goFixedHorzLine) ? 1u : 0u;
    const unsigned farEdges = (vert ? BF_RIGHT : 0u) | (horz ? BF_BOTTOM : 0u);
    const unsigned nearEdges = (vert ? BF_LEFT : 0u) | (horz ? BF_TOP : 0u);
    if ((state & gdFixed) && (farEdges | nearEdges) != 0) {
        TRect r = rect;
        // With fixed lines in one direction only, the cell is stretched over the gap left for the
        // line that is not drawn, so the raised edges run on without a break.
        if (!(farEdges & BF_RIGHT)) {
            r.Right += info.Horz.EffectiveLineWidth;
        } else if (!(farEdges & BF_BOTTOM)) {
            r.Bottom += info.Vert.EffectiveLineWidth;
        }
        canvas.DrawEdge(r, BDR_RAISEDINNER, farEdges);
        canvas.DrawEdge(r, BDR_RAISEDINNER, nearEdges);
    }
    // No frame where the editor covers the cell at all times, nor with row selection, for which
    // Paint draws a single frame around the row.
    if ((state & gdFocused) && !(o.Contains(goEditing) && o.Contains(goAlwaysShowEditor)) && !o.Contains(goRowSelect)) {
        canvas.DrawFocusRect(rect);
    }
}

void TKvlCustomGrid::DrawLines(const PaintRegion& region, const GridDrawInfo& info, int headerLevels) {
    if (region.Right <= region.Left || region.Bottom <= region.Top) return;
    TCanvas& canvas = Canvas();
    const TGridOptions o = Options();
    // Silver lines would vanish on a silver grid, so they are gray there.
    const TColor lineColor = ColorToRGB(Color()) == clSilver ? clGray : clSilver;
    auto colour = [&](TGridOption fixedOption, TGridOption dataOption) {
        // An option that is off still has its line drawn, in the background colour: the gap
        // between the cells exists either way and PaintCells does not fill it.
        if (region.FixedLines) return o.Contains(fixedOption) ? clBlack : FixedColor();
        return o.Contains(dataOption) ? lineColor : Color();
    };
    auto stroke = [&](const std::vector<TPoint>& points, TColor color) {
        if (points.empty()) return;
        canvas.Pen = {color, GridLineWidth(), psSolid, pmCopy};
        // The points come in pairs, each a line of its own, so the list of counts holds a 2 for
        // every pair.
        canvas.PolyPolyline(points, std::vector<int>(points.size() / 2, 2));
    };
    const int hlw = info.Horz.EffectiveLineWidth;
    const int vlw = info.Vert.EffectiveLineWidth;
    if (hlw > 0) {
        std::vector<TPoint> points;
        int col = region.Col;
        for (int x = region.CellsLeft + hlw / 2 + GetColWidths(col); x <= region.Right + hlw;
             x += GetColWidths(++col) + hlw) {
            points.push_back({x, region.Top});
            points.push_back({x, region.Bottom});
        }
        stroke(points, colour(goFixedVertLine, goVertLine));
    }
    if (vlw > 0) {
        std::vector<TPoint> points;
        int row = region.Row;
        const int first = region.Top + vlw / 2 + BandHeight(row);
        // For a default height of 20, lines of 1 and three levels, a first row of 62 is divided at
        // 20 and 41, with its closing line at 62.
        if (region.Row == 0 && headerLevels > 1) {
            // The levels of a multi-level header divide the first row.
            for (int y = first - (DefaultRowHeight() + vlw) * (headerLevels - 1); y <= first;
                 y += DefaultRowHeight() + vlw) {
                points.push_back({region.Left, y});
                points.push_back({region.Right, y});
            }
        }
        // BandHeight keeps to the last row's height once row runs past the end, so the lines go on
        // through the empty rows.
        for (int y = first; y <= region.Bottom + vlw; y += BandHeight(++row) + vlw) {
            points.push_back({region.Left, y});
            points.push_back({region.Right, y});
        }
        stroke(points, colour(goFixedHorzLine, goHorzLine));
    }
}

// Cells band by band down to the region's bottom: below the last row the grid goes on with
// empty rows of the last row's height, which are filled but not drawn.
void TKvlCustomGrid::PaintCells(const PaintRegion& region, const GridDrawInfo& info) {
    const TRect clip = Canvas().ClipRect();
    const int hlw = info.Horz.EffectiveLineWidth;
    const int vlw = info.Vert.EffectiveLineWidth;
    const int lastRow = RowCount() - 1;
    int row = region.Row;
    // Runs along with row but stops at the last one. While the two are equal the band is a real
    // row; after that it is an empty one with the last row's height.
    int heightRow = region.Row;
    for (int y = region.Top; y < region.Bottom;) {
        const int height = GetRowHeights(heightRow);
        int x = region.CellsLeft;
        for (int col = region.Col; x < region.Right && col < ColCount(); ++col) {
            const int width = GetColWidths(col);
            const TRect rect{x, y, x + width, y + height};
            x += width + hlw;
            // Hidden columns and cells outside the area to repaint are passed over, after x has
            // been moved on for the next one.
            if (width <= 0 || !Intersects(rect, clip)) continue;
            const TGridDrawState state = CellState(col, row, region.State);
            if (CoveredByEditor(state)) continue;
            if (defaultDrawing_) {
                if (row == heightRow) {
                    FillCell(col, row, rect, state);
                } else {
                    FillEmptyCell(col, rect);
                }
            }
            if (row == heightRow) DrawCell(col, row, rect, state);
            if (defaultDrawing_) FinishCell(rect, state, info);
        }
        // A last row without height or line would no longer move y forward, and the loop would not
        // end.
        if (height + vlw <= 0 && heightRow == lastRow) break;
        y += height + vlw;
        ++row;
        if (heightRow < lastRow) ++heightRow;
    }
}

void TKvlCustomGrid::PaintHeader(const PaintRegion& region, const GridDrawInfo& info) {
    if (!defaultDrawing_) return;
    TCanvas& canvas = Canvas();
    // Set before the layout, because the TextWidth callback measures with the canvas and its
    // current font.
    canvas.Font = Font();
    HeaderGeometry geometry;
    geometry.ColCount = ColCount();
    geometry.FixedRows = FixedRows();
    geometry.DefaultRowHeight = DefaultRowHeight();
    geometry.HorzLineWidth = info.Horz.EffectiveLineWidth;
    geometry.VertLineWidth = info.Vert.EffectiveLineWidth;
    geometry.ColWidth = [this](int col) { return GetColWidths(col); };
    geometry.RowHeight = [this](int row) { return GetRowHeights(row); };
    geometry.Cells = [this](int col, int row) { return GetCells(col, row); };
    geometry.TextWidth = [&canvas](std::string_view line) { return canvas.TextWidth(line); };
    const TRect clip = canvas.ClipRect();
    const std::vector<HeaderCell> cells =
        LayoutHeader(geometry, region.Col, region.Row, region.CellsLeft, region.Right, region.Top);
    for (const HeaderCell& cell : cells) {
        if (!Intersects(cell.Rect, clip)) continue;
        const TGridDrawState state = CellState(cell.Col, cell.Row, region.State);
        if (CoveredByEditor(state)) continue;
        FillCell(cell.Col, cell.Row, cell.Rect, state);
        std::vector<std::string_view> lines;
        for (const std::string& line : cell.Lines) {
            // Empty lines are dropped before the tops are worked out, so they take up no room in
            // the cell.
            if (!line.empty()) lines.push_back(line);
        }
        const std::vector<int> tops =
            HeaderLineTops(cell.Rect, static_cast<int>(lines.size()), canvas.TextHeight("0"));
        // Text is drawn without a background, leaving FillCell's colour in place. The solid style
        // is put back afterwards.
        canvas.Brush.Style = bsClear;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int w = canvas.TextWidth(lines[i]);
            const TRect& r = cell.Rect;
            // For a cell from 10 to 110 and a text 40 wide, x is 67 on the right, 13 on the left
            // and 40 in the middle.
            const int x = cell.Align == myRight  ? r.Right - w - 3
                          : cell.Align == myLeft ? r.Left + 3
                                                 : r.Left + (r.Right - r.Left - w) / 2;
            canvas.TextRect(r, x, tops[i], lines[i]);
        }
        canvas.Brush.Style = bsSolid;
        FinishCell(cell.Rect, state, info);
    }
}

void TKvlCustomGrid::Paint() {
    TCanvas& canvas = Canvas();
    GridDrawInfo info = CalcDrawInfo();
    const int bottom = rowsPastEnd_ ? ClientHeight() : std::min(ClientHeight(), info.Vert.GridBoundary);
    // From here on the boundary in info means the lowest pixel row the cells are painted to, empty
    // rows included.
    info.Vert.GridBoundary = bottom;
    const int hlw = info.Horz.EffectiveLineWidth;
    // The first row's height decides how many header levels there are, rounded down: 45 over a
    // default of 20 makes 2. From 2 on, PaintHeader draws the titles in place of PaintCells.
    const int levels = DefaultRowHeight() > 0 ? GetRowHeights(0) / DefaultRowHeight() : 1;
    const bool header = levels > 1;
    const int hfb = info.Horz.FixedBoundary;
    const int vfb = info.Vert.FixedBoundary;
    const int hgb = info.Horz.GridBoundary;
    int paintedBoundary = hfb;
    // With a minimum set, just that many columns look fixed. The other fixed columns, up to hfb,
    // are painted like data but do not scroll.
    if (MinFixedCols() != 0) {
        paintedBoundary = 0;
        for (int c = 0; c < MinFixedCols(); ++c) paintedBoundary += GetColWidths(c) + hlw;
    }
    const PaintRegion regions[] = {
        {0, 0, 0, hfb, 0, vfb, 0, true, gdFixed, header},
        {LeftCol(), 0, hfb, hgb, 0, vfb, hfb - colOffset_, true, gdFixed, header},
        {0, TopRow(), 0, paintedBoundary, vfb, bottom, 0, true, gdFixed, false},
        {PaintedFixedCols(), TopRow(), paintedBoundary, hfb, vfb, bottom, paintedBoundary, false, 0, false},
        {LeftCol(), TopRow(), hfb, hgb, vfb, bottom, hfb - colOffset_, false, 0, false},
    };
    if (header) {
        // Levels a column does not describe show as empty fixed cells.
        canvas.Brush = {FixedColor(), bsSolid};
        canvas.FillRect({0, 0, hgb, vfb});
    }
    // The lines come before the cells, since FinishCell can stretch a fixed cell's edges over
    // them.
    if (hlw > 0 || info.Vert.EffectiveLineWidth > 0) {
        for (const PaintRegion& region : regions) DrawLines(region, info, levels);
    }
    for (const PaintRegion& region : regions) {
        // Areas without extent are usual: with no locked data columns paintedBoundary equals hfb.
        if (region.Right <= region.Left || region.Bottom <= region.Top) continue;
        if (region.Header) {
            PaintHeader(region, info);
        } else {
            PaintCells(region, info);
        }
    }
    if (Options().Contains(goRowSelect) && defaultDrawing_ && IsActiveControl()) {
        const TGridRect s = GetSelection();
        canvas.DrawFocusRect(BoxRect(s.Left, s.Top, s.Right, s.Bottom));
    }
    canvas.Brush = {Color(), bsSolid};
    // What the cells leave free, right of the last column and below the painted rows, gets the
    // grid's colour.
    canvas.FillRect({hgb, 0, ClientWidth(), bottom});
    if (bottom < ClientHeight()) canvas.FillRect({0, bottom, ClientWidth(), ClientHeight()});
    // Painted last, so that the line lies over the cells.
    const TRect line = DragLineRect();
    if (!line.IsEmpty()) {
        const bool vertical = line.Width() < line.Height();
        // The pen is as wide as the thinner side and is centred on its path, hence the half width
        // added: a moving line from 98 to 103 is 5 wide and drawn along 100.
        const int width = vertical ? line.Width() : line.Height();
        canvas.Pen = {clBlack, width, psDot, pmCopy};
        if (vertical) {
            canvas.MoveTo(line.Left + width / 2, line.Top);
            canvas.LineTo(line.Left + width / 2, line.Bottom);
        } else {
            canvas.MoveTo(line.Left, line.Top + width / 2);
            canvas.LineTo(line.Right, line.Top + width / 2);
        }
    }
}

}  // namespace qv

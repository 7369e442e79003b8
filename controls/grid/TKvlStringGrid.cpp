/*
 * Stores and draws a grid's cell texts and exposes its rows and columns as string lists. Cell
 * access by grid row passes through StorageRowOf, which maps a data row into the paged window,
 * while the views work in storage rows and are translated back only to repaint. Both routes write
 * to the one store and then call Update, which invalidates the cell or, during a bulk change,
 * marks the grid for a single repaint. Views hold no text of their own, just a reference to the
 * grid and an index, so they show whatever the store holds now.
 */
#include "controls/grid/TKvlStringGrid.h"

#include <algorithm>

#include "controls/grid/TKvlInplaceEdit.h"

namespace qv {

using namespace ui;

// The view of no cells gets index 0, which the encoding used by EnsureColRow leaves free.
TKvlStringGrid::TKvlStringGrid(QWidget* parent)
    : TKvlDrawGrid(parent), noCells_(std::make_unique<TKvlStringGridStrings>(*this, 0)) {}

TKvlStringGrid::~TKvlStringGrid() = default;

// With one fixed row and TopRow 50, grid row 52 maps to storage row 52 - 50 + 1 = 3. Fixed rows
// keep their number, since they do not scroll.
std::optional<int> TKvlStringGrid::StorageRowOf(int row) const {
    if (!FileGrid() || row < FixedRows()) return row;
    if (!InFileWindow(row)) return std::nullopt;
    return row - TopRow() + FixedRows();
}

// Inverse of StorageRowOf: in the same example storage row 3 gives 3 - 1 + 50 = 52.
int TKvlStringGrid::GridRowOf(int storageRow) const {
    if (!FileGrid() || storageRow < FixedRows()) return storageRow;
    return storageRow - FixedRows() + TopRow();
}

std::string TKvlStringGrid::GetCells(int col, int row) const {
    const std::optional<int> stored = StorageRowOf(row);
    return stored ? store_.Text(col, *stored) : std::string();
}

void TKvlStringGrid::SetCells(int col, int row, std::string_view text) {
    const std::optional<int> stored = StorageRowOf(row);
    if (!stored) return;
    store_.SetText(col, *stored, text);
    Update(col, row);
}

void* TKvlStringGrid::GetObjects(int col, int row) const { return store_.Object(col, row); }

void TKvlStringGrid::SetObjects(int col, int row, void* object) { SetStoredObject(col, row, object); }

// Writes by storage row, so no window check applies; the row is translated back because Update
// compares and repaints by grid row.
void TKvlStringGrid::SetStoredText(int col, int storageRow, std::string_view text) {
    store_.SetText(col, storageRow, text);
    Update(col, GridRowOf(storageRow));
}

void TKvlStringGrid::SetStoredObject(int col, int storageRow, void* object) {
    store_.SetObject(col, storageRow, object);
    Update(col, GridRowOf(storageRow));
}

TKvlStringGridStrings& TKvlStringGrid::EnsureColRow(int index, bool isColumn) {
    // Checked before the map lookup, which would otherwise leave an entry for the bad index.
    if (index < 0) throw EListError(index);
    auto& views = isColumn ? colViews_ : rowViews_;
    std::unique_ptr<TKvlStringGridStrings>& view = views[index];
    // Row 0 becomes index 1 and column 0 becomes -1, so the sign alone tells rows from columns.
    if (!view) view = std::make_unique<TKvlStringGridStrings>(*this, isColumn ? -index - 1 : index + 1);
    return *view;
}

// The view is tied to the storage row, not the data row: one kept across a change of TopRow then
// shows another data row.
TKvlStringGridStrings& TKvlStringGrid::GetRows(int row) {
    const std::optional<int> stored = StorageRowOf(row);
    return stored ? EnsureColRow(*stored, false) : *noCells_;
}

TKvlStringGridStrings& TKvlStringGrid::GetCols(int col) { return EnsureColRow(col, true); }

// Goes through Assign, so the objects of the overwritten items are cleared too.
void TKvlStringGrid::SetRows(int row, const std::vector<std::string>& strings) { GetRows(row).Assign(strings); }

void TKvlStringGrid::SetCols(int col, const std::vector<std::string>& strings) { GetCols(col).Assign(strings); }

void TKvlStringGrid::Update(int col, int row) {
    if (updating_) {
        needsRepaint_ = true;
    } else {
        InvalidateCell(col, row);
    }
    // The editor reload is not deferred by updating_; just the edit-update counter holds it back.
    if (col == Col() && row == Row() && editUpdate_ == 0) InvalidateEditor();
}

void TKvlStringGrid::SetUpdateState(bool updating) {
    updating_ = updating;
    // An update that changed no cell ends without a repaint.
    if (!updating && needsRepaint_) {
        InvalidateGrid();
        needsRepaint_ = false;
    }
}

std::string TKvlStringGrid::GetEditText(int col, int row) {
    // The handler works on a local copy, so nothing it does to the string alters the stored text.
    std::string value = GetCells(col, row);
    if (OnGetEditText) OnGetEditText(col, row, value);
    return value;
}

void TKvlStringGrid::SetEditText(int col, int row, const std::string& value) {
    // Storing the current cell would make Update reload the editor from which this text comes. The
    // counter must be restored on the exception path as well, or later changes would no longer
    // reach the editor.
    DisableEditUpdate();
    try {
        if (value != GetCells(col, row)) SetCells(col, row, value);
    } catch (...) {
        EnableEditUpdate();
        throw;
    }
    EnableEditUpdate();
    TKvlDrawGrid::SetEditText(col, row, value);
}

void TKvlStringGrid::ColumnMoved(int from, int to) {
    store_.MoveColumn(from, to);
    InvalidateGrid();
    TKvlDrawGrid::ColumnMoved(from, to);
}

void TKvlStringGrid::RowMoved(int from, int to) {
    store_.MoveRow(from, to);
    InvalidateGrid();
    TKvlDrawGrid::RowMoved(from, to);
}

// The text's lines (carriage return, with or without a line feed after it) one below the other,
// the first centred vertically as if it were alone; fixed rows centred, others aligned by column.
void TKvlStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (DefaultDrawing()) {
        TCanvas& canvas = Canvas();
        // The marked cell's own alignment replaces the column's, but the fixed-row rule below
        // overrides both.
        TMyAlign align = col == Col() && row == Row() && CellAlignMark() ? AlignCell() : GetAlignCol(col);
        if (row < FixedRows()) align = myCenter;
        // The added terminator guarantees that find succeeds for the last line. "ab\r\ncd" yields
        // "ab" at 0 to 2, skips the line feed at 3, then yields "cd" at 4 to 6 and stops at 7, the
        // size.
        const std::string text = GetCells(col, row) + '\r';
        int y = rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight("0")) / 2;
        canvas.Brush.Style = bsClear;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t end = text.find('\r', pos);
            const std::string_view line = std::string_view(text).substr(pos, end - pos);
            if (!line.empty()) {
                const int w = canvas.TextWidth(line);
                const int x = align == myRight    ? rect.Right - w - 3
                              : align == myCenter ? rect.Left + (rect.Right - rect.Left - w) / 2
                                                  : rect.Left + 3;
                canvas.TextRect(rect, x, y, line);
            }
            y += canvas.TextHeight(line);
            pos = end + 1;
            if (pos < text.size() && text[pos] == '\n') ++pos;
        }
        // Set to solid outright; the style in force before the drawing is not saved.
        canvas.Brush.Style = bsSolid;
    }
    TKvlDrawGrid::DrawCell(col, row, rect, state);
}

// ---------------------------------------------------------------- views

TKvlStringGridStrings::TKvlStringGridStrings(TKvlStringGrid& grid, int index) : grid_(grid), index_(index) {}

int TKvlStringGridStrings::GetCount() const {
    if (index_ == 0) return 0;
    return IsRow() ? grid_.ColCount() : grid_.RowCount();
}

std::string TKvlStringGridStrings::Get(int i) const {
    if (index_ == 0) return {};
    if (i < 0) throw EListError(i);
    return grid_.store_.Text(Col(i), StorageRow(i));
}

void TKvlStringGridStrings::Put(int i, std::string_view text) {
    if (index_ == 0) return;
    grid_.SetStoredText(Col(i), StorageRow(i), text);
}

void* TKvlStringGridStrings::GetObject(int i) const {
    if (index_ == 0) return nullptr;
    if (i < 0) throw EListError(i);
    return grid_.store_.Object(Col(i), StorageRow(i));
}

void TKvlStringGridStrings::PutObject(int i, void* object) {
    if (index_ == 0) return;
    grid_.SetStoredObject(Col(i), StorageRow(i), object);
}

// An item holding just an object counts as empty and keeps that object. Adding an empty text
// returns the first empty index and leaves the texts as they were.
int TKvlStringGridStrings::Add(std::string_view text) {
    for (int i = 0; i < GetCount(); ++i) {
        if (Get(i).empty()) {
            Put(i, text);
            return i;
        }
    }
    return -1;
}

void TKvlStringGridStrings::Insert(int, std::string_view) {
    throw EKvlInvalidGridOperation(grid_messages::kCannotInsertDelete);
}

void TKvlStringGridStrings::Delete(int) { throw EKvlInvalidGridOperation(grid_messages::kCannotInsertDelete); }

void TKvlStringGridStrings::Clear() {
    if (index_ == 0) return;
    BeginUpdate();
    // The bound comes from the store's extent rather than GetCount, and is taken once before
    // anything is removed.
    const int last = IsRow() ? grid_.store_.ColumnSpan(StorageRow(0)) : grid_.store_.RowSpan();
    for (int i = last - 1; i >= 0; --i) {
        // Items already empty are skipped, so clearing an empty view does not mark the grid for
        // repaint.
        if (GetObject(i) != nullptr) PutObject(i, nullptr);
        if (!Get(i).empty()) Put(i, {});
    }
    EndUpdate();
}

void TKvlStringGridStrings::Assign(const std::vector<std::string>& source) {
    BeginUpdate();
    const int n = std::min(static_cast<int>(source.size()), GetCount());
    for (int i = 0; i < n; ++i) {
        Put(i, source[static_cast<std::size_t>(i)]);
        PutObject(i, nullptr);
    }
    EndUpdate();
}

// Copies item by item, so a row may be assigned to a column. Object pointers are copied as they
// are, leaving both cells referring to the same object.
void TKvlStringGridStrings::Assign(const TKvlStringGridStrings& source) {
    BeginUpdate();
    const int n = std::min(source.GetCount(), GetCount());
    for (int i = 0; i < n; ++i) {
        Put(i, source.Get(i));
        PutObject(i, source.GetObject(i));
    }
    EndUpdate();
}

std::vector<std::string> TKvlStringGridStrings::Strings() const {
    std::vector<std::string> items;
    for (int i = 0; i < GetCount(); ++i) items.push_back(Get(i));
    return items;
}

void TKvlStringGridStrings::BeginUpdate() {
    // Just the outermost pair on this view switches the grid's state, so Clear or Assign inside a
    // caller's BeginUpdate does not end the update early. Each call needs its EndUpdate.
    if (updateCount_++ == 0) grid_.SetUpdateState(true);
}

void TKvlStringGridStrings::EndUpdate() {
    if (--updateCount_ == 0) grid_.SetUpdateState(false);
}

}  // namespace qv

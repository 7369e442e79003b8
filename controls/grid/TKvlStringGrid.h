#pragma once
// A grid that keeps a text and an object reference for every cell (CellStore), offers each row
// and column as a list of strings (TKvlStringGridStrings), and draws cell texts itself: several
// lines, aligned by column, fixed rows centred.
//
// In the paged mode (FileGrid) the storage holds the fixed rows and a window of 40 data rows
// from TopRow: grid row r >= FixedRows lives in storage row r - TopRow + FixedRows. The owning
// form writes the window back in OnTopLeftChangeding (old TopRow still in effect) and loads the
// new one in OnTopLeftChanged. A data row outside the window reads as empty and refuses writes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/grid/CellStore.h"
#include "controls/grid/TKvlDrawGrid.h"

namespace qv {

class TKvlStringGridStrings;

class TKvlStringGrid : public TKvlDrawGrid {
public:
    explicit TKvlStringGrid(QWidget* parent = nullptr);
    ~TKvlStringGrid() override;

    std::string GetCells(int col, int row) const override;
    // A negative column or row raises EListError; a data row outside the paged window is
    // refused and nothing changes.
    void SetCells(int col, int row, std::string_view text);
    // Object references are addressed by storage row, without the paged translation.
    void* GetObjects(int col, int row) const;
    void SetObjects(int col, int row, void* object);
    // The row's (column's) view, made on first use and kept with the grid. A data row outside
    // the paged window has a view of no cells.
    TKvlStringGridStrings& GetRows(int row);
    TKvlStringGridStrings& GetCols(int col);
    void SetRows(int row, const std::vector<std::string>& strings);
    void SetCols(int col, const std::vector<std::string>& strings);
    // The view of a storage row (a column), made when absent.
    TKvlStringGridStrings& EnsureColRow(int index, bool isColumn);

    // The storage row of a grid row: itself, or its place in the paged window; nullopt for a data
    // row outside the window.
    std::optional<int> StorageRowOf(int row) const;
    const CellStore& Store() const { return store_; }

    // Repaints a cell (deferred while the grid is updating) and reloads the editor when it is
    // the current cell and edit updates are not disabled.
    using TKvlDrawGrid::Update;
    void Update(int col, int row);
    // While updating, cell changes only mark the grid for one repaint at the end.
    void SetUpdateState(bool updating);
    // While disabled, writing the current cell does not reload the editor.
    void DisableEditUpdate() { ++editUpdate_; }
    void EnableEditUpdate() { --editUpdate_; }

protected:
    void DrawCell(int col, int row, const ui::TRect& rect, TGridDrawState state) override;
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;

private:
    friend class TKvlStringGridStrings;

    // The storage access of the views, by storage row.
    void SetStoredText(int col, int storageRow, std::string_view text);
    void SetStoredObject(int col, int storageRow, void* object);
    int GridRowOf(int storageRow) const;

    CellStore store_;
    std::map<int, std::unique_ptr<TKvlStringGridStrings>> rowViews_;  // by storage row
    std::map<int, std::unique_ptr<TKvlStringGridStrings>> colViews_;  // by column
    std::unique_ptr<TKvlStringGridStrings> noCells_;
    bool updating_ = false;
    bool needsRepaint_ = false;
    int editUpdate_ = 0;
};

// One row or column of a string grid as a list of strings: item i is column i of the row, or
// row i (a storage row) of the column.
class TKvlStringGridStrings {
public:
    // index > 0: storage row index - 1; index < 0: column -index - 1; 0: no cells.
    TKvlStringGridStrings(TKvlStringGrid& grid, int index);

    int Index() const { return index_; }
    // ColCount for a row, RowCount for a column, 0 for no cells.
    int GetCount() const;
    std::string Get(int i) const;
    void Put(int i, std::string_view text);
    void* GetObject(int i) const;
    void PutObject(int i, void* object);
    // Stores the text in the first empty item; -1 when every item has text.
    int Add(std::string_view text);
    // Rows and columns of a grid are neither inserted nor deleted through a view.
    [[noreturn]] void Insert(int i, std::string_view text);
    [[noreturn]] void Delete(int i);
    // Every item becomes the empty text without object.
    void Clear();
    // Items 0 .. min(source count, count) - 1 take the source's texts (and objects, from a
    // view); the later items keep theirs.
    void Assign(const std::vector<std::string>& source);
    void Assign(const TKvlStringGridStrings& source);
    std::vector<std::string> Strings() const;
    void BeginUpdate();
    void EndUpdate();

private:
    bool IsRow() const { return index_ > 0; }
    int Col(int i) const { return IsRow() ? i : -index_ - 1; }
    int StorageRow(int i) const { return IsRow() ? index_ - 1 : i; }

    TKvlStringGrid& grid_;
    int index_;
    int updateCount_ = 0;
};

}  // namespace qv

/*
 * Reads go through Find, which yields nullptr for an absent cell; writes go through Ensure, which
 * grows the jagged row table, and then Tidy, which trims it again. Trimming keeps one rule: no row
 * ends in an empty cell and the table does not end in an empty row. Spans and the emptiness of a
 * row are read straight from the vector sizes, so a new mutator has to restore that rule before it
 * returns.
 */
#include "controls/grid/CellStore.h"

#include <algorithm>
#include <utility>

#include "controls/grid/GridTypes.h"

namespace qv {
namespace {

// Moves item `from` to `to` in a list that reads as empty items past its end.
template <class T, class EmptyFn>
void MoveItem(std::vector<T>& items, int from, int to, EmptyFn empty) {
    if (from < 0) throw EListError(from);
    if (to < 0) throw EListError(to);
    T item{};
    if (from < static_cast<int>(items.size())) {
        item = std::move(items[static_cast<std::size_t>(from)]);
        items.erase(items.begin() + from);
    }
    // `to` counts places after the item has been taken out: moving 1 to 3 in A B C D leaves A C D,
    // pads to four items and puts B last. An empty item aimed past the end is dropped, since
    // padding for it would only be trimmed again.
    if (to < static_cast<int>(items.size())) {
        items.insert(items.begin() + to, std::move(item));
    } else if (!empty(item)) {
        items.resize(static_cast<std::size_t>(to) + 1);
        items[static_cast<std::size_t>(to)] = std::move(item);
    }
    while (!items.empty() && empty(items.back())) items.pop_back();
}

// Text returns a reference, so absent cells need a string that outlives the call.
const std::string kEmpty;

}  // namespace

const CellStore::Cell* CellStore::Find(int col, int row) const {
    if (row < 0 || col < 0 || row >= RowSpan()) return nullptr;
    const Row& cells = rows_[static_cast<std::size_t>(row)];
    return col < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(col)] : nullptr;
}

// The reference holds only until rows_ or this row is resized, so the setters assign through it
// before they call Tidy.
CellStore::Cell& CellStore::Ensure(int col, int row) {
    if (row < 0) throw EListError(row);
    if (col < 0) throw EListError(col);
    if (row >= RowSpan()) rows_.resize(static_cast<std::size_t>(row) + 1);
    Row& cells = rows_[static_cast<std::size_t>(row)];
    if (col >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(col) + 1);
    return cells[static_cast<std::size_t>(col)];
}

// Drops the empty cells at the end of a row and the empty rows at the end.
void CellStore::Tidy(int row) {
    Row& cells = rows_[static_cast<std::size_t>(row)];
    while (!cells.empty() && cells.back().Empty()) cells.pop_back();
    while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
}

const std::string& CellStore::Text(int col, int row) const {
    const Cell* cell = Find(col, row);
    return cell != nullptr ? cell->Text : kEmpty;
}

void* CellStore::Object(int col, int row) const {
    const Cell* cell = Find(col, row);
    return cell != nullptr ? cell->Object : nullptr;
}

void CellStore::SetText(int col, int row, std::string_view text) {
    // Clearing an absent cell must not allocate its row, yet a negative index still raises as it
    // would in Ensure.
    if (text.empty() && Find(col, row) == nullptr) {
        if (row < 0) throw EListError(row);
        if (col < 0) throw EListError(col);
        return;  // nothing to store
    }
    Ensure(col, row).Text = text;
    Tidy(row);
}

void CellStore::SetObject(int col, int row, void* object) {
    if (object == nullptr && Find(col, row) == nullptr) {
        if (row < 0) throw EListError(row);
        if (col < 0) throw EListError(col);
        return;
    }
    Ensure(col, row).Object = object;
    Tidy(row);
}

void CellStore::MoveColumn(int from, int to) {
    if (from == to) return;
    for (Row& cells : rows_) MoveItem(cells, from, to, [](const Cell& c) { return c.Empty(); });
    while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
}

void CellStore::MoveRow(int from, int to) {
    if (from == to) return;
    MoveItem(rows_, from, to, [](const Row& r) { return r.empty(); });
}

int CellStore::ColumnSpan(int row) const {
    return row >= 0 && row < RowSpan() ? static_cast<int>(rows_[static_cast<std::size_t>(row)].size()) : 0;
}

int CellStore::StoredRows() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return !r.empty(); }));
}

}  // namespace qv

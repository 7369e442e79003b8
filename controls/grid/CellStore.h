#pragma once
// The texts and object references of a string grid's cells, kept only where there is something
// to keep: a row takes memory once one of its cells is written, and an empty cell without an
// object is no cell at all. Rows and columns are storage indexes from 0; absent cells read as
// the empty text and no object.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

class CellStore {
public:
    // The empty text for an absent cell or a negative index.
    const std::string& Text(int col, int row) const;
    void* Object(int col, int row) const;
    // A negative index raises EListError.
    void SetText(int col, int row, std::string_view text);
    void SetObject(int col, int row, void* object);

    // Moves the cell at `from` to `to` in every stored row; the cells between shift by one.
    void MoveColumn(int from, int to);
    // Moves a whole row; the rows between shift by one.
    void MoveRow(int from, int to);

    // One past the highest stored row, and one past the highest stored cell of a row.
    int RowSpan() const { return static_cast<int>(rows_.size()); }
    int ColumnSpan(int row) const;
    // Rows that hold at least one cell.
    int StoredRows() const;

private:
    struct Cell {
        std::string Text;
        void* Object = nullptr;
        bool Empty() const { return Text.empty() && Object == nullptr; }
    };
    using Row = std::vector<Cell>;

    const Cell* Find(int col, int row) const;
    Cell& Ensure(int col, int row);
    void Tidy(int row);

    std::vector<Row> rows_;
};

}  // namespace qv

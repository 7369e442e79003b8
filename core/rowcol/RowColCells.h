#pragma once
// The cells a row/column command works on: the editable data cells of a table editor's grid,
// rows and columns counted from 1. The grid family implements it; tests use cells in memory.

#include <cstdint>
#include <span>

namespace qv {

class RowColCells {
public:
    virtual ~RowColCells() = default;

    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    // The cell's number (0 for a cell that holds none).
    virtual double Value(int row, int column) const = 0;
    // Stores a computed number, to be shown with `decimals` decimals.
    virtual void SetValue(int row, int column, double value, int decimals) = 0;
    // The decimals of every row and of every column; empty where the grid has none by row or
    // by column (one of the two is given).
    virtual std::span<const std::int8_t> RowDecimals() const = 0;
    virtual std::span<const std::int8_t> ColumnDecimals() const = 0;
};

}  // namespace qv

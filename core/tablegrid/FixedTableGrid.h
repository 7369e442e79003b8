#pragma once
// A fixed table's values on a table data grid, as every fixed-table editor lays them out: the
// data rows are the grid's editable rows below the fixed rows (a heading row takes no values),
// the data columns a run of grid columns, each cell shown with the larger of its row's and its
// column's decimals. The grid menu's block paste (块粘贴) and row/column command (行栏运算) work
// through it, so the per-unit editor, the aggregation editors and the 3-D editor place a block
// and run a command the same way.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tablegrid/TypedCells.h"

namespace qv {

class THLYS;
class TKvlDataGrid;

// A number as a table cell shows it: rounded to `decimals` (0 to the field limit), fixed-point.
std::string FixedTableCellText(double value, int decimals);
// A row's title as the grid shows it: its caption without up to two leading marks ('!', '#', '@').
std::string FixedTableRowTitle(std::string_view caption);
// A caption as the print shows it: without the leading '!' that marks a criteria group (for a
// row also one after a leading '#' or '@').
std::string PrintedHeaderCaption(std::string caption, bool row);

// A computed or pasted value that the field of its cell cannot hold.
struct RefusedValue {
    int dataRow = 0;     // from 1
    int dataColumn = 0;  // from 1
    std::string shown;   // the value as the cell would show it
    std::string reason;  // why (GB2312), as a typed value is refused
};

class FixedTableGrid {
public:
    // `rowDecimals` holds one entry per data row (its size is the table's data-row count),
    // `columnDecimals` one per data column; either may be empty where the table has none.
    // `dataRows`, when given, names the grid rows of the data rows; otherwise they are the
    // editable rows below the fixed rows.
    FixedTableGrid(TKvlDataGrid& grid, int firstColumn, int columns, std::vector<std::int8_t> rowDecimals,
                   std::vector<std::int8_t> columnDecimals, std::vector<int> dataRows = {});

    // The grid rows of the data rows, in order (no more than the table's data rows).
    std::vector<int> DataRows() const;
    // The decimals of data row `row` and data column `column` (both from 0).
    int Decimals(std::size_t row, std::size_t column) const;
    // The values on screen, row after row of the data rows (0 for a cell that holds no number).
    std::vector<double> Values() const;
    // Shows `values` (as Values gives them) with each cell's decimals; missing values stay.
    void ShowValues(std::span<const double> values);
    // What cell (`col`, `row`) of the grid holds: a data cell a number with the cell's decimals,
    // any other cell text.
    TypedCell TypedCellAt(int col, int row) const;
    // What the editor knows of its cells' fields (a scaled field's limits), in place of
    // TypedCellAt, for the values a command or a paste would put there.
    void DescribeCells(std::function<TypedCell(int col, int row)> cellOf) { cellOf_ = std::move(cellOf); }

    // Shows computed `values` (as Values gives them) when the field of every cell can hold the
    // value as it would show; otherwise shows none and gives the first that does not fit: a
    // figure on screen is always one a save can store.
    std::optional<RefusedValue> ShowComputedValues(std::span<const double> values);
    // The refusal of the last paste or command that changed nothing for it.
    const std::optional<RefusedValue>& Refused() const { return refused_; }

    // 块粘贴: places the block of the grid's exchange file (FileName) from the current cell.
    // Block rows go to the data rows from the current row down (a heading row, or a data row
    // that may not be edited, takes none and the block reaches one row further), while the block and the table's data rows last; in a row
    // the block's values go to the editable columns from the current column (a column that may
    // not be edited takes none), and values right of the table's last data column are passed
    // over. A value that is no number is passed over, its cell kept. A value that the field of
    // its cell cannot hold places none of the block (Refused says which). False when there was
    // no usable block or it was refused.
    bool PasteBlock();

    enum class CommandOutcome {
        Nothing,   // the command is empty
        Refused,   // the command does not fit the table; nothing changed
        Done,
        NoMemory,  // nothing changed
        Unfit,     // a result does not fit its cell's field (Refused); nothing changed
    };
    // 行栏运算: `command` with every blank removed, checked by `thlys` against the data rows and
    // columns (mode 2) and run over the values on screen; every data cell is then written back
    // with its decimals, the ones the command left included, when all of them fit.
    CommandOutcome RunRowColCommand(THLYS& thlys, std::string command);

    // Asks for the command with the row/column command dialog; empty when none was given.
    static std::string AskRowColCommand();

private:
    // The refusal of `value` in data cell (`dataRow`, `dataColumn`), both from 0, or none.
    std::optional<RefusedValue> RefusalAt(std::size_t dataRow, std::size_t dataColumn, int row, double value) const;

    TKvlDataGrid& grid_;
    int firstColumn_;
    int columns_;
    std::vector<std::int8_t> rowDecimals_;
    std::vector<std::int8_t> columnDecimals_;
    std::vector<int> dataRows_;
    std::function<TypedCell(int col, int row)> cellOf_;
    std::optional<RefusedValue> refused_;
};

}  // namespace qv

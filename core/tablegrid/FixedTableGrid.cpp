/*
 * Maps a flat run of numbers onto the data cells of a grid and back. DataRows decides which grid
 * rows take part, and every other step counts rows by position in that list, so reading, showing,
 * pasting and commands agree on the order: row after row, left to right. Numbers pass through
 * FixedTableCellText on their way to the screen. Pasted and computed values are first checked by
 * RefusalAt, and the grid is written only after all of them pass. A refusal from a paste or a
 * command is kept in refused_ for the caller to report.
 */
#include "core/tablegrid/FixedTableGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>

#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/TGET_HLYSGS.h"
#include "core/rowcol/RowColCells.h"
#include "core/rowcol/THLYS.h"
#include "core/text/TextHelpers.h"
#include "platform/ui/TForm.h"

namespace qv {

namespace fixedtablegrid_detail {

// The data cells' values as the row/column command sees them, rows and columns from 1: the
// command runs on a copy, which the grid shows only when every result fits.
class DataCells : public RowColCells {
public:
    // The decimals are only viewed, not copied, so the vectors behind the spans must outlive this
    // object. `values` must hold rows times columns entries, as Index does no range check.
    DataCells(std::vector<double> values, int rows, int columns, std::span<const std::int8_t> rowDecimals,
              std::span<const std::int8_t> columnDecimals)
        : values_(std::move(values)), rows_(rows), columns_(columns), rowDecimals_(rowDecimals),
          columnDecimals_(columnDecimals) {}

    int RowCount() const override { return rows_; }
    int ColumnCount() const override { return columns_; }
    double Value(int row, int column) const override { return values_[Index(row, column)]; }
    // Held as the cell would show it, so that what a later step of the command reads is what
    // the grid would have given it.
    void SetValue(int row, int column, double value, int decimals) override {
        // With 1 decimal, 1.26 becomes the text 1.3 and is stored as 1.3, so a later step that
        // multiplies it by 10 gets 13 and not 12.6.
        values_[Index(row, column)] = CellLeadingNumber(FixedTableCellText(value, decimals));
    }
    std::span<const std::int8_t> RowDecimals() const override { return rowDecimals_; }
    std::span<const std::int8_t> ColumnDecimals() const override { return columnDecimals_; }

    const std::vector<double>& Values() const { return values_; }

private:
    std::size_t Index(int row, int column) const {
        // With 4 columns, row 2 and column 3 give 1 * 4 + 2 = 6, the seventh value.
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column - 1);
    }

    std::vector<double> values_;
    int rows_;
    int columns_;
    std::span<const std::int8_t> rowDecimals_;
    std::span<const std::int8_t> columnDecimals_;
};

}  // namespace fixedtablegrid_detail

std::string FixedTableCellText(double value, int decimals) {
    char buffer[400];
    // Decimals outside the range are pulled to its nearest end, so -1 shows a whole number.
    const int d = std::clamp(decimals, 0, kMaxValueDecimals);
    std::snprintf(buffer, sizeof buffer, "%.*f", d, RoundToDecimals(value, d));
    return buffer;
}

std::string FixedTableRowTitle(std::string_view caption) {
    std::size_t from = 0;
    // Stops after two marks or at the first other character: \"#!A\" gives \"A\", while \"!!!A\"
    // keeps its third mark and gives \"!A\".
    for (int k = 0; k < 2 && from < caption.size(); ++k) {
        const char c = caption[from];
        if (c != '!' && c != '#' && c != '@') break;
        ++from;
    }
    return std::string(caption.substr(from));
}

std::string PrintedHeaderCaption(std::string caption, bool row) {
    if (!caption.empty() && caption[0] == '!') {
        caption.erase(0, 1);
    } else if (row && caption.size() >= 2 && (caption[0] == '#' || caption[0] == '@') && caption[1] == '!') {
        // Only the second character goes: a row's \"#!A\" prints as \"#A\", while the same column
        // caption stays as it is.
        caption.erase(1, 1);
    }
    return caption;
}

FixedTableGrid::FixedTableGrid(TKvlDataGrid& grid, int firstColumn, int columns, std::vector<std::int8_t> rowDecimals,
                               std::vector<std::int8_t> columnDecimals, std::vector<int> dataRows)
    : grid_(grid), firstColumn_(firstColumn), columns_(std::max(columns, 0)), rowDecimals_(std::move(rowDecimals)),
      columnDecimals_(std::move(columnDecimals)), dataRows_(std::move(dataRows)) {}

// The number of row decimals caps the list in both branches, so an empty rowDecimals_ gives no
// data rows. With 2 fixed rows, row 4 locked and 4 entries, the result is rows 2, 3, 5 and 6 of a
// grid that has at least 7 rows.
std::vector<int> FixedTableGrid::DataRows() const {
    if (!dataRows_.empty()) {
        std::vector<int> rows;
        for (int r : dataRows_) {
            // Named rows are checked against the grid's bounds but not for being editable, which
            // is why PasteBlock tests that again.
            if (r >= grid_.FixedRows() && r < grid_.RowCount() && rows.size() < rowDecimals_.size()) rows.push_back(r);
        }
        return rows;
    }
    std::vector<int> rows;
    for (int r = grid_.FixedRows(); r < grid_.RowCount() && rows.size() < rowDecimals_.size(); ++r) {
        if (grid_.GetEditRow(r)) rows.push_back(r);
    }
    return rows;
}

// Both indexes are positions among the data cells, not grid coordinates. A missing entry counts as
// 0, so a column with 2 decimals and a row with none show 2.
int FixedTableGrid::Decimals(std::size_t row, std::size_t column) const {
    const int byColumn = column < columnDecimals_.size() ? columnDecimals_[column] : 0;
    const int byRow = row < rowDecimals_.size() ? rowDecimals_[row] : 0;
    return std::max(byColumn, byRow);
}

std::vector<double> FixedTableGrid::Values() const {
    std::vector<double> values;
    for (int r : DataRows()) {
        for (int c = 0; c < columns_; ++c) values.push_back(CellLeadingNumber(grid_.GetCells(firstColumn_ + c, r)));
    }
    return values;
}

void FixedTableGrid::ShowValues(std::span<const double> values) {
    std::size_t k = 0;
    const std::vector<int> rows = DataRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The value index runs on across rows. A short list leaves the remaining cells alone, and
        // surplus values are ignored.
        for (int c = 0; c < columns_ && k < values.size(); ++c, ++k) {
            grid_.SetCells(firstColumn_ + c, rows[i], FixedTableCellText(values[k], Decimals(i, static_cast<std::size_t>(c))));
        }
    }
}

TypedCell FixedTableGrid::TypedCellAt(int col, int row) const {
    const int column = col - firstColumn_;
    if (column < 0 || column >= columns_) return TypedCell::Text();
    const std::vector<int> rows = DataRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    if (at == rows.end()) return TypedCell::Text();
    // The position in the list picks the decimals: with data rows 2, 3, 5 and 6, grid row 5 is
    // data row 2 counted from 0.
    return TypedCell::Number(Decimals(static_cast<std::size_t>(at - rows.begin()), static_cast<std::size_t>(column)));
}

// `row` must be the grid row of `dataRow`, since the first finds the cell's description and the
// second its decimals and reported number.
std::optional<RefusedValue> FixedTableGrid::RefusalAt(std::size_t dataRow, std::size_t dataColumn, int row,
                                                      double value) const {
    const int col = firstColumn_ + static_cast<int>(dataColumn);
    const TypedCell cell = cellOf_ ? cellOf_(col, row) : TypedCellAt(col, row);
    RefusedValue refused{static_cast<int>(dataRow) + 1, static_cast<int>(dataColumn) + 1,
                         FixedTableCellText(value, Decimals(dataRow, dataColumn)), {}};
    // The text is judged, not the raw number: 99.996 with 2 decimals is tested as 100.00. A value
    // that is not finite gets its own message without a field check, and an empty reason means the
    // value fits.
    refused.reason = std::isfinite(value) ? TypedCellRefusal(refused.shown, cell) : WrongValueMessage(refused.shown);
    if (refused.reason.empty()) return std::nullopt;
    return refused;
}

// This pass walks the cells in the same order as ShowValues, so each value is tested against the
// cell it will land in. The first refusal returns before anything is written.
std::optional<RefusedValue> FixedTableGrid::ShowComputedValues(std::span<const double> values) {
    const std::vector<int> rows = DataRows();
    std::size_t k = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < columns_ && k < values.size(); ++c, ++k) {
            if (std::optional<RefusedValue> refused = RefusalAt(i, static_cast<std::size_t>(c), rows[i], values[k])) {
                return refused;
            }
        }
    }
    ShowValues(values);
    return std::nullopt;
}

bool FixedTableGrid::PasteBlock() {
    bool unread = false;
    bool damaged = false;
    const std::optional<DataGridClip> block = ReadDataGridClip(grid_.FileName, &unread, &damaged);
    // A clip that is there but did not read, or is damaged, pastes nothing, said with its name.
    if (unread) ShowFileReadFault(grid_.FileName);
    if (damaged) ShowFileStructureFault(grid_.FileName);
    if (!block || block->rows <= 0 || block->cols <= 0) return false;
    const std::vector<int> rows = DataRows();
    const int originRow = grid_.Row();
    // A cursor left of the data, such as on a row title, starts the block in the first data
    // column.
    const int originColumn = std::max(grid_.Col(), firstColumn_);
    const int lastColumn = std::min(firstColumn_ + columns_, grid_.ColCount());  // one past
    // The block is placed whole or not at all: every value is looked at before one is shown.
    struct Placed {
        int col;
        int row;
        std::string text;
    };
    std::vector<Placed> placed;
    refused_.reset();
    // The first data row at or below the current row.
    std::size_t dataRow = 0;
    while (dataRow < rows.size() && rows[dataRow] < originRow) ++dataRow;
    // With data rows 2, 3, 5 and 6 and the cursor on row 4, the first block row goes to row 5, the
    // second to row 6 and a third is dropped. Skipping a locked row advances only dataRow, so no
    // block row is lost to it.
    for (int blockRow = 0; blockRow < block->rows && dataRow < rows.size(); ++blockRow, ++dataRow) {
        while (dataRow < rows.size() && !grid_.GetEditRow(rows[dataRow])) ++dataRow;  // a locked row takes no value
        if (dataRow >= rows.size()) break;
        const int r = rows[dataRow];
        int c = originColumn;
        // With data columns 1 to 4, column 2 locked and the cursor on 1, three values land in
        // columns 1, 3 and 4, and a fourth is passed over.
        for (int j = 0; j < block->cols; ++j, ++c) {
            while (c < lastColumn && !grid_.GetEditCol(c)) ++c;  // a locked column takes no value
            if (c >= lastColumn) break;
            const double v = block->At(blockRow, j);
            // The loop still advances both the value and the column, so the values after the gap
            // keep their places.
            if (!std::isfinite(v)) continue;
            const std::size_t dataColumn = static_cast<std::size_t>(c - firstColumn_);
            // Returning here leaves the grid unchanged, as accepted values have only been
            // collected in `placed`. Each accepted value sets refused_ to empty again.
            if ((refused_ = RefusalAt(dataRow, dataColumn, r, v))) return false;
            placed.push_back({c, r, FixedTableCellText(v, Decimals(dataRow, dataColumn))});
        }
    }
    for (const Placed& cell : placed) grid_.SetCells(cell.col, cell.row, cell.text);
    // Also true when no cell was written, for example with the cursor below the last data row.
    return true;
}

FixedTableGrid::CommandOutcome FixedTableGrid::RunRowColCommand(THLYS& thlys, std::string command) {
    // Blanks go first, so the length limit below counts only what remains. `command` is the
    // method's own copy, and the caller's text is not altered.
    if (NormaliseBlanks(command, kBlanksRemoveAll) == 0) return CommandOutcome::Nothing;
    if (command.size() > static_cast<std::size_t>(TGET_HLYSGS::kMaxCommandLength)) return CommandOutcome::Refused;
    try {
        std::vector<int> rows = DataRows();
        std::string compiled;
        // Has to come before ExecuteOnCells, which is given only the cells and no command. The row
        // count comes from DataRows, the same list that Values reads.
        if (!thlys.PrepareOperation(command, compiled, columns_, static_cast<int>(rows.size()), kRowColAssign)) {
            return CommandOutcome::Refused;
        }
        fixedtablegrid_detail::DataCells cells(Values(), static_cast<int>(rows.size()), columns_, rowDecimals_,
                                               columnDecimals_);
        // Works on the copy in `cells`; the grid is first written by ShowComputedValues, once
        // every result has been accepted.
        thlys.ExecuteOnCells(cells);
        // The cells the command left show their values as they will be saved, as the others do.
        if ((refused_ = ShowComputedValues(cells.Values()))) return CommandOutcome::Unfit;
    } catch (const std::bad_alloc&) {
        return CommandOutcome::NoMemory;
    }
    return CommandOutcome::Done;
}

std::string FixedTableGrid::AskRowColCommand() {
    auto dialog = ui::NewForm<TGET_HLYSGS>();
    dialog->ShowModal();
    // The modal result is not examined. An empty command needs no special case in the caller, as
    // RunRowColCommand answers Nothing for it.
    return dialog->Command();
}

}  // namespace qv

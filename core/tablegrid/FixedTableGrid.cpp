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

// The data cells of the grid as the row/column command sees them, rows and columns from 1.
class DataCells : public RowColCells {
public:
    DataCells(TKvlDataGrid& grid, std::vector<int> rows, int firstColumn, int columns,
              std::span<const std::int8_t> rowDecimals, std::span<const std::int8_t> columnDecimals)
        : grid_(grid), rows_(std::move(rows)), firstColumn_(firstColumn), columns_(columns), rowDecimals_(rowDecimals),
          columnDecimals_(columnDecimals) {}

    int RowCount() const override { return static_cast<int>(rows_.size()); }
    int ColumnCount() const override { return columns_; }
    double Value(int row, int column) const override {
        return CellLeadingNumber(grid_.GetCells(firstColumn_ + column - 1, rows_[static_cast<std::size_t>(row - 1)]));
    }
    void SetValue(int row, int column, double value, int decimals) override {
        grid_.SetCells(firstColumn_ + column - 1, rows_[static_cast<std::size_t>(row - 1)],
                       FixedTableCellText(value, decimals));
    }
    std::span<const std::int8_t> RowDecimals() const override { return rowDecimals_; }
    std::span<const std::int8_t> ColumnDecimals() const override { return columnDecimals_; }

private:
    TKvlDataGrid& grid_;
    std::vector<int> rows_;
    int firstColumn_;
    int columns_;
    std::span<const std::int8_t> rowDecimals_;
    std::span<const std::int8_t> columnDecimals_;
};

}  // namespace fixedtablegrid_detail

std::string FixedTableCellText(double value, int decimals) {
    char buffer[400];
    const int d = std::clamp(decimals, 0, kMaxValueDecimals);
    std::snprintf(buffer, sizeof buffer, "%.*f", d, RoundToDecimals(value, d));
    return buffer;
}

std::string FixedTableRowTitle(std::string_view caption) {
    std::size_t from = 0;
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
        caption.erase(1, 1);
    }
    return caption;
}

FixedTableGrid::FixedTableGrid(TKvlDataGrid& grid, int firstColumn, int columns, std::vector<std::int8_t> rowDecimals,
                               std::vector<std::int8_t> columnDecimals, std::vector<int> dataRows)
    : grid_(grid), firstColumn_(firstColumn), columns_(std::max(columns, 0)), rowDecimals_(std::move(rowDecimals)),
      columnDecimals_(std::move(columnDecimals)), dataRows_(std::move(dataRows)) {}

std::vector<int> FixedTableGrid::DataRows() const {
    if (!dataRows_.empty()) {
        std::vector<int> rows;
        for (int r : dataRows_) {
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
    return TypedCell::Number(Decimals(static_cast<std::size_t>(at - rows.begin()), static_cast<std::size_t>(column)));
}

bool FixedTableGrid::PasteBlock() {
    bool unread = false;
    const std::optional<DataGridClip> block = ReadDataGridClip(grid_.FileName, &unread);
    // A clip that is there but did not read pastes nothing, said with its name.
    if (unread) ShowFileReadFault(grid_.FileName);
    if (!block || block->rows <= 0 || block->cols <= 0) return false;
    const std::vector<int> rows = DataRows();
    const int originRow = grid_.Row();
    const int originColumn = std::max(grid_.Col(), firstColumn_);
    const int lastColumn = std::min(firstColumn_ + columns_, grid_.ColCount());  // one past
    // The first data row at or below the current row.
    std::size_t dataRow = 0;
    while (dataRow < rows.size() && rows[dataRow] < originRow) ++dataRow;
    for (int blockRow = 0; blockRow < block->rows && dataRow < rows.size(); ++blockRow, ++dataRow) {
        while (dataRow < rows.size() && !grid_.GetEditRow(rows[dataRow])) ++dataRow;  // a locked row takes no value
        if (dataRow >= rows.size()) break;
        const int r = rows[dataRow];
        int c = originColumn;
        for (int j = 0; j < block->cols; ++j, ++c) {
            while (c < lastColumn && !grid_.GetEditCol(c)) ++c;  // a locked column takes no value
            if (c >= lastColumn) break;
            const double v = block->At(blockRow, j);
            if (!std::isfinite(v)) continue;
            grid_.SetCells(c, r, FixedTableCellText(v, Decimals(dataRow, static_cast<std::size_t>(c - firstColumn_))));
        }
    }
    return true;
}

FixedTableGrid::CommandOutcome FixedTableGrid::RunRowColCommand(THLYS& thlys, std::string command) {
    if (NormaliseBlanks(command, kBlanksRemoveAll) == 0) return CommandOutcome::Nothing;
    if (command.size() > static_cast<std::size_t>(TGET_HLYSGS::kMaxCommandLength)) return CommandOutcome::Refused;
    try {
        std::vector<int> rows = DataRows();
        std::string compiled;
        if (!thlys.PrepareOperation(command, compiled, columns_, static_cast<int>(rows.size()), kRowColAssign)) {
            return CommandOutcome::Refused;
        }
        fixedtablegrid_detail::DataCells cells(grid_, std::move(rows), firstColumn_, columns_, rowDecimals_,
                                               columnDecimals_);
        thlys.ExecuteOnCells(cells);
        // The cells the command left show their values as they will be saved, as the others do.
        ShowValues(Values());
    } catch (const std::bad_alloc&) {
        return CommandOutcome::NoMemory;
    }
    return CommandOutcome::Done;
}

std::string FixedTableGrid::AskRowColCommand() {
    auto dialog = ui::NewForm<TGET_HLYSGS>();
    dialog->ShowModal();
    return dialog->Command();
}

}  // namespace qv

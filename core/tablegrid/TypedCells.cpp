#include "core/tablegrid/TypedCells.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/layout/FieldValue.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/text/TextHelpers.h"

namespace qv {

std::string TypedCellText(std::string_view typed, const TypedCell& cell) {
    std::string bare(typed);
    NormaliseBlanks(bare, kBlanksRemoveAll);
    if (cell.kind == TypedCell::Kind::Text || bare.empty()) return std::string(typed);
    if (cell.kind == TypedCell::Kind::Whole) {
        const long long value = std::strtoll(bare.c_str(), nullptr, 10);
        return std::to_string(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
    }
    double value = CellLeadingNumber(typed);
    if (cell.saved >= 0 && cell.saved < cell.decimals) value = RoundToDecimals(value, cell.saved);
    return FixedTableCellText(value, cell.decimals);
}

void ShowTypedCellsAsSaved(TKvlAutoStringGrid& grid, std::function<TypedCell(int col, int row)> cellOf) {
    grid.OnCellEdited = [&grid, cellOf = std::move(cellOf)](int col, int row) {
        const std::string typed = grid.GetCells(col, row);
        const std::string shown = TypedCellText(typed, cellOf(col, row));
        if (shown != typed) grid.SetCells(col, row, shown);
    };
}

}  // namespace qv

/*
 * Reads page cells as blank-free text or numbers, finds the last row in use, and narrows integers
 * by limiting them.
 */
#include "core/defpages/PageCellText.h"

#include <algorithm>

#include "core/formula/FormulaNumbers.h"
#include "core/text/TextHelpers.h"

namespace qv {

std::string NormalisedCell(const PageCells& cells, int col, int row) {
    std::string text = cells.Cell(col, row);
    NormaliseBlanks(text, kBlanksRemoveAll);
    return text;
}

int CellNumber(const PageCells& cells, int col, int row) { return formula::LeadingInt(NormalisedCell(cells, col, row)); }

int LastUsedRow(const PageCells& cells, int lastCol) {
    for (int row = cells.RowCount() - 1; row >= 1; --row) {
        for (int col = 1; col <= lastCol; ++col) {
            const std::string text = NormalisedCell(cells, col, row);
            // A cell holding just "0" counts as unused. The result 0 for no used row lets loops
            // from row 1 run zero times.
            if (!text.empty() && text != "0") return row;
        }
    }
    return 0;
}

// Limits first, because a bare cast would wrap: 40000 becomes 32767, not -25536.
std::int16_t ClampInt16(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }
std::int8_t ClampInt8(int value) { return static_cast<std::int8_t>(std::clamp(value, -128, 127)); }

}  // namespace qv

#pragma once
// Reading the typed cells of a grid page: blanks removed, numbers as typed (a text that is no
// number reads 0), values kept within the fields they go to.

#include <cstdint>
#include <string>

#include "core/defpages/PageCells.h"

namespace qv {

// The cell with every blank removed.
std::string NormalisedCell(const PageCells& cells, int col, int row);
// The leading whole number of NormalisedCell; 0 when none. Saturates instead of overflowing.
int CellNumber(const PageCells& cells, int col, int row);
// The last row (from 1) in which one of the columns 1..lastCol is neither empty nor "0"; 0 when
// none is.
int LastUsedRow(const PageCells& cells, int lastCol);

std::int16_t ClampInt16(int value);
std::int8_t ClampInt8(int value);
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace qv

#pragma once
// DataGrid.@@@ in TEMP: the block a table data grid copied, as numbers, for the owner of any data
// grid to paste at its current cell. Written anew by every copy, little-endian:
//
//   offset          size  content
//   0               4     R: rows of the block, signed 32-bit
//   4               4     C: columns of the block, signed 32-bit
//   8 + 8 (iC + j)  8     value of block row i, block column j (both from 0), IEEE double
//
// The block is the editable part of the selection; texts are not kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr const char* kDataGridClipFileName = "DataGrid.@@@";
inline constexpr int kDataGridClipHeaderSize = 8;
inline constexpr int kDataGridClipValueSize = 8;

struct DataGridClip {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<double> values;  // row by row, rows * cols of them
    double At(int row, int col) const { return values[static_cast<std::size_t>(row) * cols + col]; }
};

std::string EncodeDataGridClip(const DataGridClip& block);

// The block in the file at `winPath`; nullopt when the file is absent, unreadable or damaged (a
// negative count, or fewer values than R x C; bytes after the block are ignored). `unread`, when
// given, tells a file that is there but did not open or whose read failed; `damaged` one that
// read but holds no whole block.
[[nodiscard]] std::optional<DataGridClip> ReadDataGridClip(const std::string& winPath, bool* unread = nullptr,
                                                           bool* damaged = nullptr);

// A cell text read as a number: blanks skipped, then an optional sign, digits with an optional
// decimal point and an optional exponent, as far as they go; 0 when the text does not begin
// with a number (or the number is beyond a double).
double CellLeadingNumber(std::string_view text);

}  // namespace qv

#pragma once
// A fixed table's values of one running unit as plain text for other software, and such text
// read back: one line per table row ending in a line feed. Written lines hold the row's values
// in fields of w characters, right-aligned, with the larger of 2 and the cell's decimals (so a
// value keeps its digits on a round trip). A line read back that holds a "," is comma-separated,
// any other one is read in fields of w characters. No window code, no files.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

inline constexpr int kMinTextWidth = 8;
inline constexpr int kMaxTextWidth = 20;
inline constexpr int kDefaultTextWidth = 18;

// Where a conversion stopped: the row and column (from 1) of the value that did not fit or the
// field that is not a number; 0 and 0 when it went through.
struct ValueTextStop {
    int Row = 0;
    int Column = 0;
    bool Stopped() const { return Row != 0; }
};

// The text of rows x columns `values` (row by row) with fields `width` wide; `decimals` holds a
// cell's decimals (rows x columns, or empty for 2 everywhere). A value wider than the field stops
// the text at that cell: `text` is then left empty.
ValueTextStop FormatValueText(int rows, int columns, std::span<const double> values, std::span<const std::int8_t> decimals,
                              int width, std::string& text);

// Reads `text` into `values` (rows x columns, row by row). Line r is row r; lines beyond the rows
// are not read and a row or column the text does not reach keeps its value, as does a field of
// blanks only. A field holding anything else than blanks around one finite decimal number stops
// the reading: `values` is then as it was.
ValueTextStop ParseValueText(std::string_view text, int rows, int columns, int width, std::span<double> values);

// The line (from 1) of a text file that was cut: its last line has no line end (a CR or a DOS
// end-of-file mark aside); 0 when every line ends. Written texts end every line, so a figure at
// the end of an unended line may have lost its last digits.
int UnendedValueTextLine(std::string_view text);

}  // namespace qv

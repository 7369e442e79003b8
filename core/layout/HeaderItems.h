#pragma once
// The items of a table's horizontal header (columns) and vertical header (rows), one record each
// in the header files, and the names of a base table's header files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr int kHeaderColumnItemLength = 48;
inline constexpr int kHeaderRowItemLength = 71;

// HeaderColumnItem, 48 bytes:
//   0 41  HBT caption, GB2312, at most 40 bytes, zero-terminated; may start with '@', '#', '!'
//  41  2  LAYER, level 1..9 in the low byte
//  43  2  DEC, int16: decimals of an F or N data column (0..6); sub-columns in type-C estimation
//         tables; 0 for other attributes. The editors keep it in the low byte as a signed byte
//         (ConvertHeaderItemNumber).
//  45  1  ATTRIB, attribute letter: Z, W, L, N, F, X, C, V
//  46  2  WIDTH, int16, column width in characters; 0 for group heads
struct HeaderColumnItem {
    static constexpr int kCaptionWidth = 41;

    std::string Caption;
    std::int16_t Layer = 0;
    std::int16_t Dec = 0;
    char Attrib = 0;
    std::int16_t Width = 0;

    // The decimals as the layout reads them: the signed low byte of DEC.
    int Decimals() const { return static_cast<std::int8_t>(Dec & 0xFF); }
    // 'F' and 'N' columns hold the values of a base table.
    bool IsValueColumn() const { return Attrib == 'F' || Attrib == 'N'; }

    static HeaderColumnItem Decode(const std::uint8_t* bytes);  // kHeaderColumnItemLength bytes
    void Encode(std::uint8_t* bytes) const;                     // kHeaderColumnItemLength bytes
};

// HeaderRowItem, 71 bytes:
//   0 61  ZBT row caption, GB2312, at most 60 bytes, zero-terminated
//  61  7  NUM row number as text, at most 6 characters; "0" marks a caption row without values
//         (type-F tables: the row's level)
//  68  2  DEC, int16: decimals of the row's values (0..4); type-F tables: the child rows
//  70  1  LEV, signed byte: base tables the precision (below 2 whole numbers, stored as scaled
//         32-bit integers; otherwise doubles); estimation tables a print attribute 0..3
struct HeaderRowItem {
    static constexpr int kCaptionWidth = 61;
    static constexpr int kNumberWidth = 7;

    std::string Caption;
    std::string Number;
    std::int16_t Dec = 0;
    std::int8_t Lev = 0;

    bool IsCaptionRow() const { return Number == "0"; }

    static HeaderRowItem Decode(const std::uint8_t* bytes);  // kHeaderRowItemLength bytes
    void Encode(std::uint8_t* bytes) const;                  // kHeaderRowItemLength bytes
};

// Switches DEC between its stored 16-bit form and the one-byte form the editors use: with
// `toByteForm` only the low byte is kept (the high byte cleared), otherwise that byte is widened
// with its sign.
void ConvertHeaderItemNumber(HeaderColumnItem& item, bool toByteForm);

// Every item of a header file in `folder`, in order. Empty when the file is missing, holds
// records of another length, or does not read whole (cut short, or a read failed): never the
// items before a record that did not read. `whole`, when given, is false when the file is there
// but did not read to its count (or is of another length).
[[nodiscard]] std::vector<HeaderColumnItem> ReadHeaderColumnItems(std::string_view name, std::string_view folder,
                                                                  bool* whole = nullptr);
[[nodiscard]] std::vector<HeaderRowItem> ReadHeaderRowItems(std::string_view name, std::string_view folder, bool* whole = nullptr);

// The same saying why it is empty: Missing (no such file, or records of another length) or
// Unread (there but not read whole: a caller names the file).
enum class [[nodiscard]] HeaderRead { Read, Missing, Unread };
HeaderRead ReadHeaderColumnItems(std::string_view name, std::string_view folder, std::vector<HeaderColumnItem>& items);
HeaderRead ReadHeaderRowItems(std::string_view name, std::string_view folder, std::vector<HeaderRowItem>& items);

// "FHBHBT.04A" and "FHBZBT.04A": the horizontal and vertical header files of base table
// `letter`, for the year's last two digits.
std::string BaseColumnHeaderName(std::string_view yearDigits, char letter);
std::string BaseRowHeaderName(std::string_view yearDigits, char letter);

// The last two digits of the current task's year ("04"); empty without a task.
std::string CurrentYearDigits();

}  // namespace qv

#pragma once
// The files of an aggregation task that more than one program writes: Orvenda passes estimation
// results into them, Sumbrant's aggregation tables read and write them. In the task's PARA the
// running units YXDW.QVH and the table directory BT.HZB (kAggregationTableDirectory); in its DATA
// a fixed table's value file and a floating table's file per running unit. T is table n's
// letter 'A' + n - 1, MM the period in two digits (left out in tasks without periods, period 0),
// nnn the running unit's number (record n of YXDW.QVH).
//
// FloatingTableFile, DATA\HZBF<nnn>.<MM><T> (F tables) or HZBC<nnn>.<MM><T> (C tables), a plain
// record file ("V1.0", type code 10, no field descriptors) of 65 + 8 x v bytes a record, v the
// values a row (F: the table's columns) or column (C: its rows) holds:
//        0  61  text, zero-terminated: a subtotal record's header text (F at most 60 bytes, C 40),
//               an enterprise record's name
//       61   4  group field, int32: -g for the subtotal record of group g (from 1), an enterprise
//               record's position within its group (1, 2, ...)
//       65 8xv  the v values, doubles
// Header user integers: F 3 = v and 2 = 0; C 2 = v and 3 = 0.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

namespace files {
class ReplaceFile;
}

inline constexpr std::string_view kRunningUnitFile = "YXDW.QVH";

// A value file's record (rows x columns doubles) is at most 65528 bytes: 8191 cells.
inline constexpr int kMaxAggValueCells = 8191;

// The letter of aggregation table n (1 = 'A'); 0 outside 1 to 26.
char AggTableLetter(int n);

// The value file of a fixed table: "HZBDATA.T" for period 0, else "HZBDATA.MMT".
std::string AggValueFileName(int period, char letter);
// A running unit's file of a floating table of type 'F' or 'C': "HZBF005.B" for period 0, else
// "HZBF005.02B"; empty for another type, a unit outside 1 to 999 or a period outside 0 to 12.
std::string FloatingTableFileName(char type, int unit, int period, char letter);

struct FloatingTableLayout {
    static constexpr int kTextWidth = 61;
    static constexpr int kGroupOffset = 61;
    static constexpr int kValuesOffset = 65;
    static constexpr int RecordLength(int values) { return kValuesOffset + 8 * values; }
    // The most values a record can hold (record lengths are 16-bit).
    static constexpr int kMaxValues = (0xFFFF - kValuesOffset) / 8;
    // An estimation result passed into an aggregation task keeps the zero bytes its records end
    // with; read, they are passed over.
    static constexpr int kResultTail = 4;
    static constexpr bool HoldsValues(int recordLength, int values) {
        return recordLength == RecordLength(values) || recordLength == RecordLength(values) + kResultTail;
    }
};

// The header user integers 1 to 4 of a floating table file of type 'F' or 'C' with v values.
std::array<std::int32_t, 4> FloatingTableUserInts(char type, int values);

// Writes the file whole through a work file beside it, replacing the old one only when every
// record was written: `records` holds the records one after the other, `stride` bytes apart,
// of which the first RecordLength(values) are written. False (old file kept) when a step failed.
bool WriteFloatingTableFile(std::string_view name, std::string_view folder, char type, int values,
                            std::span<const std::uint8_t> records, std::size_t stride);
// The same file written into the work file of `replace` and closed, not put in place: a run
// that writes several files puts them in place together.
bool WriteFloatingTableWork(files::ReplaceFile& replace, char type, int values, std::span<const std::uint8_t> records,
                            std::size_t stride);
// The same with the records in pieces written one after another, each piece's records one after
// the other: a file put together from parts is written without joining them first.
bool WriteFloatingTableFile(std::string_view name, std::string_view folder, char type, int values,
                            std::span<const std::span<const std::uint8_t>> pieces);
bool WriteFloatingTableWork(files::ReplaceFile& replace, char type, int values,
                            std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace qv

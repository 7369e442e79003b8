#pragma once
// The table directories: one TableParamRecord per table of a kind, record n describing table n.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class r_open;

inline constexpr int kTableParamLength = 185;

// Directory names. Base tables live in PARA (record n is the table with letter 'A' + n - 1),
// estimation tables in ANAL, simple tables in JSTJ; the aggregation program keeps the last two.
inline constexpr std::string_view kBaseTableDirectory = "BT.FHB";
inline constexpr std::string_view kEstimationTableDirectory = "BT.CSB";
inline constexpr std::string_view kSimpleTableDirectory = "BT.JBB";
inline constexpr std::string_view kAggregationTableDirectory = "BT.HZB";
inline constexpr std::string_view kAggregationSingleDirectory = "BT.DBB";

// BT.FHB's user integer 2: the number of code fields for which values A and B were computed.
inline constexpr int kComputedCodeFieldsUserInt = 2;

// The letter of base table n (1 = 'A').
inline char BaseTableLetter(int n) { return static_cast<char>('A' + n - 1); }

// TableParamRecord, 185 bytes:
//    0 51  main title, zero-terminated, at most 50 characters
//   51 41  subtitle, at most 40 characters
//   92 21  report number, at most 20 characters
//  113 41  compiling unit, at most 40 characters
//  154 21  money unit, at most 20 characters
//  175  1  structure letter ('Y', 'N', 'B', 'K'); 0: the table is not defined
//  176  1  type letter (estimation tables 'X', 'L', 'H', 'C', 'F', 'V', 'U'; other directories
//          keep their own letters)
//  177  2  number of rows, int16
//  179  2  number of columns, int16
//  181  2  value A, int16: in BT.FHB the sequence number of the table's first value field;
//          elsewhere a scope code
//  183  2  value B, int16: in BT.FHB the field number of that field in the database record;
//          elsewhere a scope code
struct TableParamRecord {
    static constexpr int kMainTitleWidth = 51;
    static constexpr int kSubtitleWidth = 41;
    static constexpr int kReportNumberWidth = 21;
    static constexpr int kCompilingUnitWidth = 41;
    static constexpr int kMoneyUnitWidth = 21;

    std::string MainTitle;
    std::string Subtitle;
    std::string ReportNumber;
    std::string CompilingUnit;
    std::string MoneyUnit;
    char Structure = 0;
    char Type = 0;
    std::int16_t Rows = 0;
    std::int16_t Columns = 0;
    std::int16_t ValueA = 0;
    std::int16_t ValueB = 0;

    bool IsDefined() const { return Structure != 0; }
    bool operator==(const TableParamRecord&) const = default;

    static TableParamRecord Decode(const std::uint8_t* bytes);  // kTableParamLength bytes
    void Encode(std::uint8_t* bytes) const;                     // kTableParamLength bytes
    // Encode over `bytes`, which hold a record as read: a field that reads there as this record's
    // keeps its bytes (and the bytes after a text's end stay), so that a rewrite changes only
    // what it set.
    void EncodeOver(std::uint8_t* bytes) const;
};

// Clears `record` and reads table n of an open directory into it; 1, or 0 when the record cannot
// be read (or the file's records are not directory records). Shows nothing.
[[nodiscard]] int ReadTableParams(r_open& directory, int n, TableParamRecord& record);

// Writes `record` as table n (unused bytes zero); 1, or 0 when the write failed.
int WriteTableParams(r_open& directory, int n, const TableParamRecord& record);

}  // namespace qv

#pragma once
// The results of an estimation table in ANAL: "<stem>.%03d", one record file each. A fixed table
// (types X, H, L, U, V) stores one record per valued row; a floating table (types F and C) one
// head record per group followed by the group's enterprise records. Also the settings of a run
// and the names results get.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/conditions/ConditionRecord.h"

namespace qv {

namespace files {
class ReplaceFile;
}
class DatabaseWriter;

// The settings of a result run, kept in <name>.TJK like a retrieval's condition set: condition
// (during a run the compiled one), result name, units kept per criterion, comment.
using ResultSettingsRecord = ConditionRecord;

// The stem a run gives its result for a typed name: an empty name or "CSJG" (any case) gives
// "CSJG" in an annual task and "CSJG%02d" with the current period otherwise; any other name is
// kept.
std::string DefaultResultStem(std::string_view typed, int period);

// Table n's result of `stem`: "CSJG03.007".
std::string ResultFileName(std::string_view stem, int table);
// In by-database mode a database's result: its name with the extension replaced ("QYMC.99D",
// table 5: "QYMC.005").
std::string DatabaseResultName(std::string_view database, int table);

// Whether `stem` may name a result: 1 to 8 of 'A'-'Z', '0'-'9', '+', '-', a name the shared
// outside-name check takes, and not beginning with a definition prefix (so a result never
// replaces CSBGET.005 or another definition file).
bool IsValidResultStem(std::string_view stem);

// Fixed result: record length 8 x columns, record r = the values of table row r (doubles, column
// by column); header user integers 2 = rows, 3 = columns, 4 = 0.
struct FixedResult {
    int Rows = 0;
    int Columns = 0;
    std::vector<double> Values;  // Rows x Columns, row by row

    double& At(int row, int column) { return Values[static_cast<std::size_t>(row) * Columns + column]; }
    double At(int row, int column) const { return Values[static_cast<std::size_t>(row) * Columns + column]; }
};

// Reads a fixed result (read-only). Nothing when it is missing, cannot be read, is marked
// floating (user integer 4 = 1) or its record length is not a whole number of doubles.
// `unread`, when given, is set when the file is there but did not read whole (a read failed, or it
// is cut short of its records), apart from a file of another kind.
std::optional<FixedResult> ReadFixedResult(std::string_view name, std::string_view folder, bool* unread = nullptr);
// Writes it whole through a work file; the old result is replaced only when every record was
// written. False when a write failed.
bool WriteFixedResult(std::string_view name, std::string_view folder, const FixedResult& result);
// The same written whole into `work`'s work file, which its caller puts in place.
bool WriteFixedResult(files::ReplaceFile& work, const FixedResult& result);

// FloatingResultRecord, 8 x n + 69 bytes:
//        0  61  text, zero-terminated: a head record's group text, an enterprise record's name
//       61   4  group number, int32: -g for the head record of group g (from 1), an enterprise
//               record's ordinal within its group (1, 2, ...)
//       65 8xn  the n values, doubles
//   65+8xn   4  zero
// Files saved by the floating editors may lack the last four bytes (8 x n + 65).
struct FloatingResultRecord {
    static constexpr int kTextWidth = 61;
    static constexpr int kGroupOffset = 61;
    static constexpr int kValuesOffset = 65;
    static constexpr int Length(int n) { return 8 * n + 69; }

    std::string Text;  // at most 60 bytes
    std::int32_t Group = 0;
    std::vector<double> Values;

    bool IsHead() const { return Group < 0; }

    // `n` values are written (missing ones as 0) into Length(n) bytes; the text is cut on a
    // character boundary.
    void Encode(std::uint8_t* bytes, int n) const;
    static FloatingResultRecord Decode(const std::uint8_t* bytes, int n);
};

// A floating result: header user integers 2 = n (type C) or 3 = n (type F), 4 = 1.
struct FloatingResult {
    char Type = 'F';  // 'F': n = the columns; 'C': n = the rows
    int ValueCount = 0;
    std::vector<FloatingResultRecord> Records;
};

// Reads a floating result: n from user integer 3 (type F) or 2 (type C), records of 8 x n + 69
// or 8 x n + 65 bytes. Nothing when it is missing, not marked floating, or its header does not
// agree with its records.
std::optional<FloatingResult> ReadFloatingResult(std::string_view name, std::string_view folder);
// The same; `unread` says that nothing came because the file is there but did not read (a
// failing disk), not because it is missing or of another shape.
std::optional<FloatingResult> ReadFloatingResult(std::string_view name, std::string_view folder, bool& unread);
// Writes it whole (8 x n + 69-byte records) through a work file. False when a write failed.
bool WriteFloatingResult(std::string_view name, std::string_view folder, const FloatingResult& result);

// A floating result written a record at a time into a work file beside `name`, which replaces
// the old result only on a successful Commit (the old one stays whole otherwise). `savedShape`
// gives the editors' 8 x n + 65-byte records, else generation's 8 x n + 69.
class FloatingResultWriter {
public:
    FloatingResultWriter(std::string_view name, std::string_view folder, char type, int n, bool savedShape);
    ~FloatingResultWriter();
    FloatingResultWriter(const FloatingResultWriter&) = delete;
    FloatingResultWriter& operator=(const FloatingResultWriter&) = delete;

    bool Ok() const;
    void Put(const FloatingResultRecord& record);
    // The same record from its parts as they lie in files: the name, the group number and n
    // values already in their 8-byte stored form (the editors' work files keep them so).
    void Put(std::string_view text, std::int32_t group, std::span<const std::uint8_t> storedValues);
    bool Commit();

private:
    int n_ = 0;
    std::unique_ptr<DatabaseWriter> writer_;
    std::vector<std::uint8_t> bytes_;
};

// The largest n a result record can hold (record lengths are 16-bit).
inline constexpr int kMaxResultValues = (0xFFFF - 69) / 8;

}  // namespace qv

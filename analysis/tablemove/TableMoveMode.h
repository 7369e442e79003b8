#pragma once
// The tables of the current task as one unit of moving and deleting: estimation tables (mode 30)
// in ANAL under BT.CSB, simple tables (mode 20) in JSTJ under BT.JBB, and an aggregation task's
// single tables (mode 50) in SING under BT.DBB. A table is its directory record with every file
// "*.%03d" of its number; its definition files travel without its results when asked. No window
// code.

#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/RecordFileIo.h"
#include "core/layout/TableParamRecord.h"

namespace qv::files {
class ReplaceFile;
}

namespace qv {

// What follows the tables' numbers in the directory (the single tables' cell positions), written
// into `workPath`, the whole new directory, before the commit of a delete or load puts it in
// place: true when written, else false with `fault` (GB2312) naming the directory. `from` is the
// first table whose place may have changed: the records before it are left as they are.
using DirectoryFollow = std::function<bool(const std::string& workPath, int from, std::string& fault)>;

inline constexpr int kMoveSimpleTables = 20;
inline constexpr int kMoveEstimationTables = 30;
inline constexpr int kMoveSingleTables = 50;

// Table numbers are three digits.
inline constexpr int kMostAnalysisTables = 999;

struct TableMoveMode {
    int Mode = kMoveEstimationTables;
    std::string Folder;          // ANAL, JSTJ or SING of the current task
    std::string_view Directory;  // "BT.CSB", "BT.JBB", "BT.DBB"
    std::string_view Prefix;     // "QF3ANAL", "QF3JSTJ", "QH3SING"
};

// The mode of the current task; an unknown mode is 30.
TableMoveMode TableMoveModeOf(int mode);

// True for a table's definition file: a name beginning "BT.", or whose 3rd to 6th characters
// are BHBT, BZBT, BGET, BSTT, BBDS, BCMP or BRWB (CSBHBT.001, JBBGETJG.002); for single tables
// a name beginning with one of their six definition stems (DBBHBT.001, DBBRLT.002). Every other
// file of a table is one of its results.
bool IsMovedDefinitionFile(const TableMoveMode& mode, std::string_view name);

// Whether a file of the mode may arrive under `name` from a set: always for analysis tables;
// single tables take only their definition files and results of a valid result stem, so no
// file of the program's own (BT.DBB, LSDAT.$$$) is ever replaced by one from a disk.
bool IsMovableTableFileName(const TableMoveMode& mode, std::string_view name);

// The files of table n in the mode's folder, sorted by name: all of them with `withResults`,
// else its definition files. Nothing (nullopt) when the folder did not list: never a table
// without files, whose files a move or renumbering would leave behind or overwrite.
[[nodiscard]] std::optional<std::vector<std::string>> ListTableFiles(const TableMoveMode& mode, int table,
                                                                     bool withResults);

// The mode's directory as read: its records, and their bytes and the file's that a rewrite keeps.
struct TableDirectoryAsRead {
    std::vector<TableParamRecord> Records;
    RecordFileRead Read;  // the records' bytes and the whole file (none for a missing directory)
    // The file is there but is not a directory (another record length, more than 999 records,
    // unreadable); `Damaged` with it: the file is damaged, not a read that failed.
    bool Refused = false;
    bool Damaged = false;

    // The bytes of table n (from 1) as read.
    std::span<const std::uint8_t> Bytes(int n) const {
        return {Read.Record(static_cast<std::size_t>(n - 1)), static_cast<std::size_t>(kTableParamLength)};
    }
};
// `keepFile`: with the file's bytes (a run that writes the directory back); else the records
// alone (a list).
TableDirectoryAsRead ReadTableDirectoryAsRead(const TableMoveMode& mode, bool keepFile = true);

// The records of the mode's directory (ReadTableDirectoryAsRead's). `refused` is set when the file is
// there but is not a directory; a missing one is empty. `damaged`, with `refused`: the file is
// damaged, not a read that failed.
std::vector<TableParamRecord> ReadTableRecords(const TableMoveMode& mode, bool* refused = nullptr,
                                               bool* damaged = nullptr);

// What a refused directory is said as, naming it: "(<path>)文件已损坏" or "<path>读文件错!".
std::string TableDirectoryFaultText(const TableMoveMode& mode, bool damaged);

// Writes the directory with `records` (185 bytes each, in table order) into `work`, to be put in
// place with the tables' files: over `asRead`, the directory as the run read it, its header and
// what followed its records kept (WriteRecordFileOver); without one (or over none there) a new
// file ("V1.0", type code 10). False when it could not.
bool WriteTableDirectoryWork(files::ReplaceFile& work, const std::vector<std::uint8_t>& records,
                             const TableDirectoryAsRead* asRead = nullptr);

// The rows of the table list: "%03d.%s %s" (number, report number, title: the subtitle, else
// the main title, macros expanded for the current year and period); the number alone for an
// undefined slot.
std::vector<std::string> TableRows(const std::vector<TableParamRecord>& records);

// `name` with its extension replaced by `table` as three digits ("CSBHBT.005" -> "CSBHBT.002").
std::string RenumberedName(std::string_view name, int table);

}  // namespace qv

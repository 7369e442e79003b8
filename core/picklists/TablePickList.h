#pragma once
// What the table picker offers: the tables of one table directory of the current task as list
// entries, and the upload files of a folder by unit code and name. No window code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

// Table kinds.
inline constexpr int kPickBaseTables = 10;
inline constexpr int kPickBaseTablesWithInterTable = 11;  // " @.表间" first
inline constexpr int kPickSimpleTables = 20;
inline constexpr int kPickEstimationTables = 30;
inline constexpr int kPickAggTables = 40;  // BT.HZB of the current aggregation task, lettered
inline constexpr int kPickAggTablesWithInterTable = 41;  // the same, " @.表间" first
inline constexpr int kPickSingleTables = 50;             // BT.DBB in SING of the aggregation task, numbered

// The entries of a table list and the table each row stands for (rows from 1).
struct TableList {
    std::vector<std::string> entries;  // GB2312
    std::vector<int> tables;           // by row - 1: the table number; 0 the inter-table entry
    int tableCount = 0;                // records of the directory
    bool newEntry = false;             // the last entry is one for a new table (tableCount + 1)
    bool unread = false;               // the directory is there but did not open, is cut short of
                                       // its count, or a table's record did not read: the list
                                       // is not the directory's
    bool damaged = false;              // of those, its header refused, its count below 0 or the
                                       // file cut short of its count
    std::string directory;             // the directory's Windows path ("" without a task)
    int opened = 0;                    // what its open gave (0: its header or signature refused)
};

// The tables of a kind in the order of their directory: " %c.%s %s" (base and aggregation
// tables) or
// " %03d.%s %s" with the report number and the title (title macros expanded for the current
// year and period), the number alone for a table not defined. A directory that is missing
// counts as empty (one that did not read sets `unread`: its list is not to be offered); an empty one offers no inter-table entry either. With
// `withNewEntry`, an entry for the next table follows: for lettered tables (base and
// aggregation) only while there are fewer than 24.
TableList ListTables(int kind, bool withNewEntry);
// The Windows path of the kind's table directory ("" when the task has no folder for it): what
// a list that did not read names.
std::string TableDirectoryPath(int kind);

// The entry of table n: " %c.%s %s" (`lettered`) or " %03d.%s %s" with the report number and
// the title (the subtitle, else the main title, macros expanded for `yearText` and `period`);
// the letter or number alone for a table not defined.
std::string TableEntry(bool lettered, int table, const TableParamRecord& record, std::string_view yearText,
                       int period);

// The records a directory really holds: a damaged count beyond the file's end lists no more.
int RecordsOnDisk(const r_open& directory);

// Clears `record` and reads table n of the kind's directory into it; 0 when it cannot be read.
// `unread`, when given, names the directory when it is there but table n did not read.
int ReadPickedTable(int kind, int table, TableParamRecord& record, std::string* unread = nullptr);

// The upload files of a folder for the current period: <name>.<MM>Z, or <name>.Z for annual
// tasks; sorted by name. Nothing for an empty folder (or none given); nullopt, said naming the
// folder, when it did not list.
std::optional<std::vector<FileFindRecord>> ListUploadFiles(std::string_view folder);
// The unit's code and name from the first two lines of an upload file, blanks removed: None
// when the file is not there or is empty, Unread (code and name empty) when it is there and did
// not open or a read of it failed, Damaged (code and name empty) when it holds a code and ends
// before its name line begins (cut short).
enum class UploadHeaderRead { Read, None, Unread, Damaged };
// The entry of an upload file: its first line (the unit's code) and second line (its name),
// each without blanks, joined by one blank; the file's name when it cannot be opened or read or
// is damaged. `state`, when given, is what ReadUploadHeader gave, for the picker to say.
std::string UploadFileEntry(std::string_view folder, const std::string& name, UploadHeaderRead* state = nullptr);
[[nodiscard]] UploadHeaderRead ReadUploadHeader(std::string_view folder, std::string_view name, std::string& code, std::string& unit);

}  // namespace qv

/*
 * Lists the tables of each kind and the upload files for the pickers, and reads back what was
 * picked. A kind decides the folder and directory name; ListTables opens that directory and fills
 * `entries` and `tables` side by side, so a row's text and its table number share an index.
 * ReadPickedTable opens the directory again for one table. Upload files go another way:
 * ListUploadFiles finds them, and UploadFileEntry makes a row from the first two lines of each.
 */
#include "core/picklists/TablePickList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/context/TaskContext.h"
#include "core/picklists/FilePickList.h"
#include "core/layout/TitleMacros.h"
#include "core/store/r_fopen.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kMaxLetteredTablesForNew = 24;  // A to X
constexpr std::size_t kUnitCodeLength = 49;
constexpr std::size_t kUnitNameLength = 59;

bool IsBaseKind(int kind) { return kind == kPickBaseTables || kind == kPickBaseTablesWithInterTable; }

bool IsAggKind(int kind) { return kind == kPickAggTables || kind == kPickAggTablesWithInterTable; }

// Lettered kinds show " B." for table 2 and are limited in new entries; the others show " 002."
// and are not.
bool IsLettered(int kind) { return IsBaseKind(kind) || IsAggKind(kind); }

bool HasInterTableEntry(int kind) {
    return kind == kPickBaseTablesWithInterTable || kind == kPickAggTablesWithInterTable;
}

// The folder and directory name of a kind; an empty folder without a current task.
std::string DirectoryFolder(int kind) {
    const TaskContext& context = Context();
    if (context.CurrentTaskNumber == 0) return {};
    switch (kind) {
        case kPickBaseTables:
        case kPickBaseTablesWithInterTable:
        case kPickAggTables:
        case kPickAggTablesWithInterTable: return context.ParaFolder;
        case kPickSingleTables: return context.SingFolder;
        case kPickSimpleTables: return context.JstjFolder;
        case kPickEstimationTables: return context.AnalFolder;
        default: return {};
    }
}

std::string_view DirectoryName(int kind) {
    if (IsBaseKind(kind)) return kBaseTableDirectory;
    if (IsAggKind(kind)) return kAggregationTableDirectory;
    if (kind == kPickSingleTables) return kAggregationSingleDirectory;
    // Unknown kinds would fall through to the estimation directory, but DirectoryFolder gives them
    // no folder, and the callers stop on that first.
    return kind == kPickSimpleTables ? kSimpleTableDirectory : kEstimationTableDirectory;
}

std::string EntryOf(int kind, int table, const TableParamRecord& record) {
    return TableEntry(IsLettered(kind), table, record, Context().CurrentYearText, Context().CurrentPeriod);
}

// One line of an upload file (the rest of a long line skipped), cut at `limit` bytes on a
// character boundary, without blanks. `state` becomes None when the line begins at the end of
// the file, and Unread when a read failed (the line is then empty).
std::string UploadLine(r_fopen& file, std::size_t limit, UploadHeaderRead& state) {
    std::string line;
    char c = 0;
    long got = file.Read(&c, 1);
    // Judged by the first byte alone: a line holding just a line feed has begun. A second call
    // after None leaves it at None.
    if (got == 0 && state == UploadHeaderRead::Read) state = UploadHeaderRead::None;
    for (; got == 1 && c != '\n'; got = file.Read(&c, 1)) {
        // One byte past `limit` is kept so that the cut below sees the line is too long; further
        // bytes are read and dropped, which leaves the file at the start of the next line.
        if (line.size() <= limit) line.push_back(c);
    }
    if (got < 0) {
        state = UploadHeaderRead::Unread;
        return {};
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The text ends at a NUL, if there is one. Blanks are removed after the cut, so they still
    // count towards `limit`.
    line = text::CutAt(line.substr(0, line.find('\0')), limit);
    NormaliseBlanks(line, kBlanksRemoveAll);
    return line;
}

}  // namespace

std::string TableDirectoryPath(int kind) {
    const std::string folder = DirectoryFolder(kind);
    return folder.empty() ? std::string() : folder + std::string(DirectoryName(kind));
}

int RecordsOnDisk(const r_open& directory) {
    // A count of 5 with 3 records on disk gives 3, and a count of -1 gives 0, so a loop up to this
    // number stays within the file.
    return static_cast<int>(std::clamp<std::int64_t>(directory.RecordCount(), 0, directory.RecordsOnDisk()));
}

std::string TableEntry(bool lettered, int table, const TableParamRecord& record, std::string_view yearText,
                       int period) {
    std::string entry = lettered ? FormatText(" %c.", BaseTableLetter(table)) : FormatText(" %03d.", table);
    if (!record.IsDefined()) return entry;
    std::string title;
    // The subtitle goes before the main title when there is one. Year and period are filled into
    // the title's macros, so the same record can read differently in another period.
    ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, title, yearText, period);
    return entry + record.ReportNumber + " " + title;
}

TableList ListTables(int kind, bool withNewEntry) {
    TableList list;
    const std::string folder = DirectoryFolder(kind);
    if (folder.empty()) return list;
    list.directory = folder + std::string(DirectoryName(kind));
    r_open directory;
    // Above 0 the directory is open, 0 means damaged, and a negative value is an error code.
    const int opened = directory.Open(DirectoryName(kind), folder, kAccessRead);
    list.directory = folder + std::string(DirectoryName(kind));
    list.opened = opened;
    if (opened > 0) list.tableCount = RecordsOnDisk(directory);
    // A directory cut short of its count, or with a count below 0, lists the tables it holds
    // whole, and is said: the tables after the cut are not left out unsaid.
    list.damaged = opened == 0 || (opened > 0 && (directory.RecordCount() < 0 || !directory.HoldsItsRecords()));
    // A missing directory is neither damaged nor unread: it is a task that has no tables yet.
    list.unread = list.damaged || (opened < 0 && opened != -ENOENT);
    if (HasInterTableEntry(kind) && (list.tableCount > 0 || withNewEntry)) {
        list.entries.push_back(Gb(" @.表间"));
        // Table 0 stands for the inter-table entry. It shifts the tables by one row, so callers
        // must take the number from `tables` and not from the row.
        list.tables.push_back(0);
    }
    for (int t = 1; t <= list.tableCount; ++t) {
        TableParamRecord record;
        // A record that did not read keeps its row, and the whole list is marked unread; dropping
        // the row would hide the table.
        if (ReadTableParams(directory, t, record) != 1) list.unread = true;
        list.entries.push_back(EntryOf(kind, t, record));
        list.tables.push_back(t);
    }
    // With 23 lettered tables the new entry is " X."; with 24 it is left out. Numbered kinds get
    // it at any count.
    if (withNewEntry && (!IsLettered(kind) || list.tableCount < kMaxLetteredTablesForNew)) {
        list.entries.push_back(EntryOf(kind, list.tableCount + 1, TableParamRecord{}));
        list.tables.push_back(list.tableCount + 1);
        list.newEntry = true;
    }
    return list;
}

int ReadPickedTable(int kind, int table, TableParamRecord& record, std::string* unread) {
    // Emptied before anything can fail, so an early return does not leave the caller the previous
    // table's record.
    record = TableParamRecord{};
    const std::string folder = DirectoryFolder(kind);
    if (folder.empty() || table < 1) return 0;
    r_open directory;
    const int opened = directory.Open(DirectoryName(kind), folder, kAccessRead);
    if (opened > 0 && ReadTableParams(directory, table, record) == 1) return 1;
    // Tells a fault from a table that is simply not there. With a count of 3, asking for table 4,
    // the new entry, gives 0 and leaves `unread` alone; a failure on table 2 names the directory.
    // A missing directory is no fault either.
    if (unread != nullptr && opened != -ENOENT && (opened <= 0 || table <= directory.RecordCount())) {
        *unread = folder + std::string(DirectoryName(kind));
    }
    return 0;
}

std::optional<std::vector<FileFindRecord>> ListUploadFiles(std::string_view folder) {
    if (folder.empty()) return std::vector<FileFindRecord>{};
    const int period = Context().CurrentPeriod;
    // Period 3 searches "*.03Z", and a task without a period "*.Z".
    const std::string pattern =
        std::string(folder) + (period != 0 ? FormatText("*.%02dZ", period) : std::string("*.Z"));
    return ListFilesOrSay(pattern, std::numeric_limits<std::size_t>::max());
}

UploadHeaderRead ReadUploadHeader(std::string_view folder, std::string_view name, std::string& code, std::string& unit) {
    code.clear();
    unit.clear();
    r_fopen file;
    if (!file.Open(name, folder, "rb")) {
        // One that is there and did not open is no upload without a code: it did not read.
        return files::LookUpPath(files::JoinWindowsPath(folder, name)).Missing() ? UploadHeaderRead::None
                                                                                 : UploadHeaderRead::Unread;
    }
    UploadHeaderRead state = UploadHeaderRead::Read;
    code = UploadLine(file, kUnitCodeLength, state);
    // Skipped after a failed read, since the file no longer stands at a known line.
    if (state != UploadHeaderRead::Unread) unit = UploadLine(file, kUnitNameLength, state);
    // A code whose name line never begins: the file ends inside the two lines it is written
    // with, cut short.
    if (state == UploadHeaderRead::None && !code.empty()) state = UploadHeaderRead::Damaged;
    if (state == UploadHeaderRead::Unread || state == UploadHeaderRead::Damaged) {
        code.clear();
        unit.clear();
        return state;
    }
    return state == UploadHeaderRead::Read ? UploadHeaderRead::Read : UploadHeaderRead::None;
}

std::string UploadFileEntry(std::string_view folder, const std::string& name, UploadHeaderRead* state) {
    std::string code;
    std::string unit;
    const UploadHeaderRead read = ReadUploadHeader(folder, name, code, unit);
    if (state != nullptr) *state = read;
    // The file name stands in for any header that did not read; `state` lets the caller tell a
    // file without a code, which may be offered, from a damaged or unread one.
    if (read != UploadHeaderRead::Read) return name;
    return code + " " + unit;
}

}  // namespace qv

/*
 * Turns a mode number into a folder, directory file and prefix, and gives the table operations
 * their shared view of both: which files carry a table's number, which are definitions, and what
 * the directory records hold. An unload or load gets its TableMoveMode first, reads the directory
 * through it, lists or renames files by number, then writes the new directory into a work file.
 * Nothing is cached here, so each read or listing goes to the disk again.
 */
#include "analysis/tablemove/TableMoveMode.h"

#include <array>
#include <limits>
#include <utility>

#include "core/picklists/SingleTableFiles.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/RecordFileIo.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/TablePickList.h"
#include "core/text/FormatText.h"
#include "exchange/floppy/FloppyVolumeSet.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::array<std::string_view, 7> kDefinitionParts = {"BHBT", "BZBT", "BGET", "BSTT", "BBDS", "BCMP", "BRWB"};

}  // namespace

// The folder is copied out of the task context at the call, so a TableMoveMode kept across a
// change of task still points at the earlier task's folder.
TableMoveMode TableMoveModeOf(int mode) {
    const TaskContext& context = Context();
    TableMoveMode m;
    if (mode == kMoveSimpleTables) {
        m.Mode = kMoveSimpleTables;
        m.Folder = context.JstjFolder;
        m.Directory = kSimpleTableDirectory;
        m.Prefix = kJstjSetPrefix;
    } else if (mode == kMoveSingleTables) {
        m.Mode = kMoveSingleTables;
        m.Folder = context.SingFolder;
        m.Directory = kAggregationSingleDirectory;
        m.Prefix = kAggSingSetPrefix;
    } else {
        m.Folder = context.AnalFolder;
        m.Directory = kEstimationTableDirectory;
        m.Prefix = kAnalSetPrefix;
    }
    return m;
}

bool IsMovedDefinitionFile(const TableMoveMode& mode, std::string_view name) {
    const std::string upper = text::UpperCase(name);
    if (upper.starts_with("BT.")) return true;
    if (mode.Mode == kMoveSingleTables) return sumbrant::IsSingleDefinitionName(upper);
    // The four letters compared start at the third character, so a name needs at least six:
    // "CSBHBT.001" gives "BHBT".
    if (upper.size() < 6) return false;
    const std::string_view part = std::string_view(upper).substr(2, 4);
    for (const std::string_view definition : kDefinitionParts) {
        if (part == definition) return true;
    }
    return false;
}

std::optional<std::vector<std::string>> ListTableFiles(const TableMoveMode& mode, int table, bool withResults) {
    std::vector<std::string> names;
    // An empty list here means no files, unlike nullopt, which UnloadTables reports as a read
    // fault and stops on.
    if (mode.Folder.empty() || table < 1 || table > kMostAnalysisTables) return names;
    // Table 7 is searched as "*.007"; the listing limit is lifted so that no file of the table is
    // dropped.
    const FileListing listed =
        ListFileRecords(JoinPath(FormatText("*.%03d", table), mode.Folder), std::numeric_limits<std::size_t>::max());
    if (listed.Failed()) return std::nullopt;
    for (const FileFindRecord& file : listed.files) {
        if (withResults || IsMovedDefinitionFile(mode, file.name)) names.push_back(file.name);
    }
    return names;
}

// LoadTables turns a false answer into an empty destination, which refuses the whole set and not
// just this file.
bool IsMovableTableFileName(const TableMoveMode& mode, std::string_view name) {
    if (mode.Mode != kMoveSingleTables) return true;
    if (sumbrant::IsSingleDefinitionName(name)) return true;
    const std::size_t dot = name.find('.');
    return sumbrant::IsValidSingleResultStem(name.substr(0, dot));
}

TableDirectoryAsRead ReadTableDirectoryAsRead(const TableMoveMode& mode, bool keepFile) {
    TableDirectoryAsRead directory;
    if (mode.Folder.empty()) return directory;
    // The file's own bytes with the records: a rewrite keeps what no record carries.
    directory.Read = ReadWholeRecordFile(mode.Directory, mode.Folder, kTableParamLength, kMostAnalysisTables, keepFile);
    const RecordFileRead& read = directory.Read;
    // A directory that is there but does not open as a record file is refused, never taken for
    // a missing one: the tables it numbers still have their files.
    if (read.State == CodeFileState::Refused ||
        (read.State == CodeFileState::Missing && FileExistsIn(mode.Directory, mode.Folder))) {
        // Records stays empty on this path, so callers must test Refused before they take an empty
        // list for a directory without tables.
        directory.Refused = true;
        directory.Damaged = read.Damaged;
        return directory;
    }
    // Records[n] and Bytes(n + 1) are the same table, so the order must stay that of the file.
    for (std::size_t n = 0; n < read.Count(); ++n) directory.Records.push_back(TableParamRecord::Decode(read.Record(n)));
    return directory;
}

std::vector<TableParamRecord> ReadTableRecords(const TableMoveMode& mode, bool* refused, bool* damaged) {
    TableDirectoryAsRead directory = ReadTableDirectoryAsRead(mode, false);
    if (refused != nullptr) *refused = directory.Refused;
    // Damaged is reported only together with a refusal.
    if (damaged != nullptr) *damaged = directory.Refused && directory.Damaged;
    return std::move(directory.Records);
}

std::string TableDirectoryFaultText(const TableMoveMode& mode, bool damaged) {
    const std::string path = JoinPath(mode.Directory, mode.Folder);
    return damaged ? FileDamagedText(path) : FileReadFaultText(path);
}

// Fills the work file only; putting it in place is left to the caller. An `asRead` given here
// should come from a read with `keepFile`, because the rewrite is made over those bytes.
bool WriteTableDirectoryWork(files::ReplaceFile& work, const std::vector<std::uint8_t>& records,
                             const TableDirectoryAsRead* asRead) {
    // UnloadTables passes no `asRead` and gets a new file for the disk; LoadTables passes the
    // directory it is extending.
    if (asRead == nullptr || asRead->Read.State != CodeFileState::Read) {
        return WriteWholeRecordWork(work, kTableParamLength, records);
    }
    return WriteRecordFileOver(work, asRead->Read, records);
}

std::vector<std::string> TableRows(const std::vector<TableParamRecord>& records) {
    const TaskContext& context = Context();
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The picker's entry begins with a blank that this list does not show.
        const std::string entry =
            TableEntry(false, static_cast<int>(i + 1), records[i], context.CurrentYearText, context.CurrentPeriod);
        rows.push_back(entry.substr(1));
    }
    return rows;
}

std::string RenumberedName(std::string_view name, int table) {
    // A name without a dot is kept whole and gets the number appended.
    return std::string(name.substr(0, name.find('.'))) + FormatText(".%03d", table);
}

}  // namespace qv

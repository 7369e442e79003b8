#include "aggregation/single/SingleTableDirectoryFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "core/picklists/SingleTableFiles.h"
#include "core/helpers/FileList.h"
#include "core/helpers/ShownFile.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableDirectory.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv::sumbrant {

namespace {

constexpr std::string_view kDirectory = kAggregationSingleDirectory;
constexpr int kCellEndUserInt = 2;
constexpr std::size_t kMostFiles = 5000;

bool IsDirectory(const r_open& file) { return file.IsOpen() && file.RecordLength() == kTableParamLength; }

std::string PathOf(std::string_view folder, std::string_view name) { return files::JoinWindowsPath(folder, name); }

void Say(std::string* fault, std::string text) {
    if (fault != nullptr) *fault = std::move(text);
}

}  // namespace

std::optional<std::vector<TableParamRecord>> ReadSingleTables(std::string_view folder, std::string* fault) {
    std::vector<TableParamRecord> tables;
    const std::string path = PathOf(folder, kDirectory);
    if (!files::FileExists(path)) return tables;
    r_open directory;
    const int opened = directory.Open(kDirectory, folder, kAccessRead);
    if (opened <= 0 || !IsDirectory(directory)) {
        Say(fault, opened <= 0 ? FileOpenFaultText(path, opened) : FileDamagedText(path));
        return std::nullopt;
    }
    for (int n = 1; n <= directory.RecordCount(); ++n) {
        TableParamRecord record;
        if (ReadTableParams(directory, n, record) == 0) {
            Say(fault, FileReadFaultText(path));
            return std::nullopt;
        }
        tables.push_back(std::move(record));
    }
    return tables;
}

bool WriteSingleTable(std::string_view folder, int n, const TableParamRecord& record, std::string* fault,
                      const TableParamRecord* shown) {
    // Through a whole copy: written in place, a process ended part way left it part new.
    WorkCopies work;
    const std::string path = PathOf(folder, kDirectory);
    // Over record n as shown only: another program's save of it since is said.
    switch (WriteDirectoryRecord(kDirectory, folder, n, record, work, false, {}, shown)) {
    case DirectoryRecordWrite::Written: break;
    case DirectoryRecordWrite::Changed: Say(fault, ShownFile::ChangedText(path, false)); return false;
    case DirectoryRecordWrite::Refused: Say(fault, FileDamagedText(path)); return false;
    case DirectoryRecordWrite::Unread: Say(fault, FileReadFaultText(path)); return false;
    case DirectoryRecordWrite::NotWritten: Say(fault, FileWriteFaultText(path)); return false;
    }
    if (work.Commit()) return true;
    Say(fault, FileWriteFaultText(work.FailedTarget()));
    return false;
}

namespace {

// The running positions written into `copy`, a whole copy of the directory `path` (the file a
// message names).
bool RewriteCellPositionsOf(const std::string& copy, const std::string& path, int n, TableParamRecord* working,
                            std::string* fault, int from = 1) {
    r_open directory;
    const int opened = directory.Open(copy, "", kAccessUpdate);
    if (opened == 0 || (opened > 0 && !IsDirectory(directory))) {
        Say(fault, FileDamagedText(path));
        return false;
    }
    if (opened < 0) {
        // The copy made a moment ago did not open to be written.
        Say(fault, FileWriteFaultText(path));
        return false;
    }
    const std::int32_t offset = directory.GetUserInt(kCellEndUserInt);
    std::int64_t position = 1;
    bool written = true;
    for (int i = 1; written && i <= directory.RecordCount(); ++i) {
        std::array<std::uint8_t, kTableParamLength> bytes{};
        if (directory.ReadRecord(i, bytes.data()) != kTableParamLength) {
            Say(fault, FileReadFaultText(path));
            return false;
        }
        TableParamRecord record = TableParamRecord::Decode(bytes.data());
        if (i < from) {
            position += static_cast<std::int64_t>(record.Rows) * record.Columns;
            continue;
        }
        // The fields are 16-bit: a position past them wraps as the stored field would.
        record.ValueA = static_cast<std::int16_t>(position);
        record.ValueB = static_cast<std::int16_t>(position + offset);
        // Over the record's bytes: only the two positions change.
        record.EncodeOver(bytes.data());
        written = directory.WriteRecord(i, bytes.data()) == kTableParamLength;
        if (i == n && working != nullptr) {
            working->ValueA = record.ValueA;
            working->ValueB = record.ValueB;
        }
        position += static_cast<std::int64_t>(record.Rows) * record.Columns;
    }
    if (directory.Close() == 0 && written) return true;
    Say(fault, FileWriteFaultText(path));
    return false;
}

}  // namespace

bool RewriteSingleCellPositions(std::string_view folder, WorkCopies& work, int n, TableParamRecord* working,
                                std::string* fault) {
    // Every record is rewritten in a whole copy: written in place, a process ended part way
    // left the later tables on their old positions.
    const std::string path = PathOf(folder, kDirectory);
    std::string copy;
    switch (work.CopyOf(path, copy)) {
    case WorkCopies::Made::Ready: break;
    case WorkCopies::Made::Missing: Say(fault, FileOpenFaultText(path, -ENOENT)); return false;
    case WorkCopies::Made::Unread: Say(fault, FileReadFaultText(path)); return false;
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held: Say(fault, FileWriteFaultText(path)); return false;
    }
    return RewriteCellPositionsOf(copy, path, n, working, fault);
}

bool RewriteSingleCellPositionsIn(const std::string& workPath, std::string_view folder, int from, std::string& fault) {
    return RewriteCellPositionsOf(workPath, PathOf(folder, kDirectory), 0, nullptr, &fault, from);
}

bool RewriteSingleCellPositions(std::string_view folder, std::string& fault) {
    WorkCopies work;
    if (!RewriteSingleCellPositions(folder, work, 0, nullptr, &fault)) return false;
    if (work.Commit()) return true;
    fault = FileWriteFaultText(work.FailedTarget().empty() ? PathOf(folder, kDirectory) : work.FailedTarget());
    return false;
}

bool DeleteSingleTable(std::string_view folder, int n) {
    return RemoveTableWithFiles(kDirectory, folder, n, SingleTablePattern(n));
}

bool CompactSingleTables(std::string_view folder, const std::vector<int>& removed, std::string& failed) {
    failed.clear();
    const std::optional<std::vector<TableParamRecord>> tables = ReadSingleTables(folder);
    if (!tables) {
        failed = std::string(kDirectory);
        return false;
    }
    auto isRemoved = [&removed](int n) { return std::find(removed.begin(), removed.end(), n) != removed.end(); };
    for (int n : removed) {
        if (n >= 1 && n <= static_cast<int>(tables->size())) DeleteFiles(SingleTablePattern(n), folder);
    }
    std::vector<TableParamRecord> kept;
    std::vector<std::pair<std::string, std::string>> renamed;  // (from, to), to undo
    bool ok = true;
    for (int n = 1; ok && n <= static_cast<int>(tables->size()); ++n) {
        if (isRemoved(n)) continue;
        kept.push_back((*tables)[static_cast<std::size_t>(n - 1)]);
        const int to = static_cast<int>(kept.size());
        if (to == n) continue;
        // The numbers below n are free now: their tables were removed or have moved down.
        DeleteFiles(SingleTablePattern(to), folder);
        // A folder that does not list would leave table n's files under its old number.
        const FileListing listed = ListFileRecords(PathOf(folder, SingleTablePattern(n)), kMostFiles);
        if (listed.Failed()) {
            failed = SingleTablePattern(n);
            ok = false;
            break;
        }
        for (const FileFindRecord& file : listed.files) {
            if (file.IsFolder()) continue;
            const std::string stem = file.name.substr(0, file.name.rfind('.'));
            const std::string from = PathOf(folder, file.name);
            const std::string target = PathOf(folder, stem + SingleTablePattern(to).substr(1));
            if (!files::RenamePath(from, target)) {
                failed = file.name;
                ok = false;
                break;
            }
            renamed.emplace_back(from, target);
        }
    }
    if (ok) {
        if (kept.empty()) {
            DeleteFiles("BT.*", folder);
            return true;
        }
        // The new directory is written whole beside the old one and moved over it.
        files::ReplaceFile replace(PathOf(folder, kDirectory));
        const std::string work = replace.WorkPath();
        const std::string workName = work.substr(work.find_last_of('\\') + 1);
        {
            r_open directory(workName, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, folder);
            ok = directory.IsOpen();
            for (int n = 1; ok && n <= static_cast<int>(kept.size()); ++n) {
                ok = WriteTableParams(directory, n, kept[static_cast<std::size_t>(n - 1)]) != 0;
            }
            if (directory.IsOpen() && directory.Close() != 0) ok = false;
        }
        if (ok && replace.Commit()) return true;
        failed = std::string(kDirectory);
    }
    // Put back as far as the disk lets: the first failure is the one the caller says.
    for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) (void)files::RenamePath(it->second, it->first);
    return false;
}

}  // namespace qv::sumbrant

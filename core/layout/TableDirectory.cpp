#include "core/layout/TableDirectory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/helpers/ShownFile.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

int RemoveTableParams(r_open& directory, int n, bool* unread) {
    bool done = true;
    if (n >= directory.RecordCount()) {
        // Bytes past the counted records are no table's: they stay after the records left.
        const std::optional<std::string> after = directory.ReadToEnd(directory.EndOfRecords());
        if (!after) {
            if (unread != nullptr) *unread = true;
            return -1;
        }
        done = directory.Truncate(n - 1) != 0;
        for (int last = directory.RecordCount(); done && last >= 1; --last) {
            TableParamRecord slot;
            if (ReadTableParams(directory, last, slot) == 0 || slot.IsDefined()) break;
            done = directory.Truncate(last - 1) != 0;
        }
        if (done && !after->empty() && directory.RecordCount() > 0) {
            done = files::WriteAt(directory.Descriptor(), after->data(), after->size(),
                                  static_cast<off_t>(directory.EndOfRecords())) == static_cast<ssize_t>(after->size());
        }
    } else {
        done = WriteTableParams(directory, n, TableParamRecord{}) != 0;
    }
    return done ? directory.RecordCount() : -1;
}

bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n, WorkCopies& work) {
    const std::string path = files::JoinWindowsPath(folder, name);
    std::string copy;
    int left = -1;
    bool unread = false;
    bool damaged = false;
    // Held from this read to the commit (another program holding it refuses the run, said so).
    switch (work.CopyOf(path, copy)) {
    case WorkCopies::Made::Ready: {
        r_open directory;
        const int opened = directory.Open(copy, "", kAccessUpdate);
        unread = opened < 0;
        // A header the store refuses, or records of another length: damage, not a write that failed.
        damaged = opened == 0 || (opened > 0 && directory.RecordLength() != kTableParamLength);
        if (opened > 0 && directory.RecordLength() == kTableParamLength) {
            left = RemoveTableParams(directory, n, &unread);
            if (directory.Close() != 0) left = -1;
        }
        break;
    }
    case WorkCopies::Made::Unread: unread = true; break;
    case WorkCopies::Made::Missing:
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held: break;
    }
    if (unread) {
        // A directory that did not read is no write that failed: said as the read, naming it.
        ShowFileReadFault(path);
        return false;
    }
    if (damaged) {
        ShowFileStructureFault(path);
        return false;
    }
    if (left < 0) {
        ShowFileWriteFault(path);
        return false;
    }
    // A directory left with no records lists no tables, as a missing one does.
    if (left == 0) work.Remove(path);
    return true;
}

bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n) {
    WorkCopies work;
    if (!RemoveTableFromDirectory(name, folder, n, work)) return false;
    if (!work.Commit()) {
        ShowFileWriteFault(work.FailedTarget());
        return false;
    }
    return true;
}

DirectoryRecordWrite WriteDirectoryRecord(std::string_view name, std::string_view folder, int n, const TableParamRecord& record,
                                          WorkCopies& work, bool fillSlots, const std::function<bool(r_open&)>& made,
                                          const TableParamRecord* shown) {
    if (n < 1) return DirectoryRecordWrite::Refused;
    const std::string path = files::JoinWindowsPath(folder, name);
    std::string copy;
    r_open directory;
    switch (work.CopyOf(path, copy)) {
    case WorkCopies::Made::Ready: {
        // A header the store refuses is damage, not a read that failed.
        const int opened = directory.Open(copy, "", kAccessUpdate);
        if (opened == 0) return DirectoryRecordWrite::Refused;
        if (opened < 0) return DirectoryRecordWrite::Unread;
        break;
    }
    case WorkCopies::Made::Missing:
        // Removed since a show of the table's record: not made again under the other program.
        if (shown != nullptr && *shown != TableParamRecord{}) return DirectoryRecordWrite::Changed;
        copy = work.Fresh(path).WorkPath();
        if (directory.Create(copy, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, "") <= 0 ||
            (made && !made(directory))) {
            return DirectoryRecordWrite::NotWritten;
        }
        break;
    case WorkCopies::Made::Unread: return DirectoryRecordWrite::Unread;
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held: return DirectoryRecordWrite::NotWritten;  // the caller's FileWriteFaultText says which
    }
    if (directory.RecordLength() != kTableParamLength || (!fillSlots && n > directory.RecordCount() + 1)) {
        return DirectoryRecordWrite::Refused;
    }
    // Record n as read (all zero for a table not there yet), to be written over: the bytes no
    // field the save changes carries (after a text's end, what another program keeps there) stay.
    std::array<std::uint8_t, kTableParamLength> bytes{};
    // A record a flagged directory marks absent is no table's: read as all zero.
    if (n <= directory.RecordCount() && directory.ReadRecord(n, bytes.data()) != kTableParamLength && !directory.MarkedAbsent(n)) {
        return DirectoryRecordWrite::Unread;
    }
    // The copy was read under the run's hold: what stands now until the commit.
    if (shown != nullptr && TableParamRecord::Decode(bytes.data()) != *shown) return DirectoryRecordWrite::Changed;
    // Bytes past the counted records are no table's: a table added goes before them, they stay.
    std::optional<std::string> after;
    if (n > directory.RecordCount()) {
        after = directory.ReadToEnd(directory.EndOfRecords());
        if (!after) return DirectoryRecordWrite::Unread;
    }
    bool written = true;
    // Slots between the old end and table n stay undefined (all zero).
    for (int slot = directory.RecordCount() + 1; written && slot < n; ++slot) {
        written = WriteTableParams(directory, slot, TableParamRecord{}) != 0;
    }
    record.EncodeOver(bytes.data());
    written = written && directory.WriteRecord(n, bytes.data()) == kTableParamLength;
    if (written && after && !after->empty()) {
        written = files::WriteAt(directory.Descriptor(), after->data(), after->size(),
                                 static_cast<off_t>(directory.EndOfRecords())) == static_cast<ssize_t>(after->size());
    }
    written = directory.Close() == 0 && written;
    return written ? DirectoryRecordWrite::Written : DirectoryRecordWrite::NotWritten;
}

void ShowDirectoryRecordFault(DirectoryRecordWrite how, std::string_view path) {
    switch (how) {
    case DirectoryRecordWrite::Written: break;
    // A directory that did not read is said as such, not as a write that failed.
    case DirectoryRecordWrite::Refused: ShowFileStructureFault(path); break;
    case DirectoryRecordWrite::Unread: ShowFileReadFault(path); break;
    case DirectoryRecordWrite::NotWritten: ShowFileWriteFault(path); break;
    case DirectoryRecordWrite::Changed:
        ShowCodedMessage(kMsgNone, kMessageError, "%s", ShownFile::ChangedText(path, false).c_str());
        break;
    }
}

bool HoldTableDirectory(std::string_view name, std::string_view folder, int n, WorkCopies& work, bool& holdsTable,
                        const TableParamRecord* shown) {
    const std::string path = files::JoinWindowsPath(folder, name);
    // One that is there but does not open is said by the rewrite, not taken for one without the
    // table: its files would go and its record stay. Held from this read to the commit: another
    // program's save of it meanwhile is refused rather than put under.
    holdsTable = false;
    switch (work.Keep(path)) {
    case WorkCopies::Made::Missing: break;
    case WorkCopies::Made::Held:
        ShowFileWriteFault(path);
        return false;
    case WorkCopies::Made::Ready: {
        r_open stored(name, folder, kAccessRead);
        holdsTable = !stored.IsOpen() || n <= stored.RecordCount();
        // Read under the hold: the record as the form showed it, or another program's save of it
        // since, which the delete does not take.
        TableParamRecord now;
        if (shown != nullptr && stored.IsOpen() && n <= stored.RecordCount() && ReadTableParams(stored, n, now) != 0 &&
            now != *shown) {
            ShowDirectoryRecordFault(DirectoryRecordWrite::Changed, path);
            return false;
        }
        break;
    }
    case WorkCopies::Made::Unread:
    case WorkCopies::Made::NotWritten: holdsTable = true; break;
    }
    return true;
}

bool CommitTableRemoval(std::string_view name, std::string_view folder, int n, WorkCopies& work, bool holdsTable) {
    if (holdsTable && !RemoveTableFromDirectory(name, folder, n, work)) return false;
    if (!work.Commit()) {
        // A file whose look-up failed may be there: a read that failed, not a write.
        if (work.LookUpFailed()) {
            ShowFileReadFault(work.FailedTarget());
        } else {
            ShowFileWriteFault(work.FailedTarget());
        }
        return false;
    }
    return true;
}

bool RemoveTableWithFiles(std::string_view name, std::string_view folder, int n, std::string_view filesPattern) {
    WorkCopies work;
    if (!work.RemoveMatching(folder, filesPattern)) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", (std::string(folder) + Gb("读文件错!")).c_str());
        return false;
    }
    bool holdsTable = false;
    return HoldTableDirectory(name, folder, n, work, holdsTable) && CommitTableRemoval(name, folder, n, work, holdsTable);
}

}  // namespace qv

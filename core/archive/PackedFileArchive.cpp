/*
 * Packs files into a single archive and unpacks them. Record 1 of the archive is a task record,
 * each further record gives a member's name, offset and size, and the members' bytes follow the
 * records. PackFiles fixes all offsets first, writes the records to a work file, appends the
 * sources in the same order and commits only if the length comes out as computed. UnpackFiles and
 * CheckPackage share ReadArchive, which refuses the whole archive for one bad entry. Unpacked
 * members go through a work folder and are moved into place in one commit.
 */
#include "core/archive/PackedFileArchive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>

#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_fopen.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Byte positions of the fields in a member record. Decode and Encode share them, and existing
// archives depend on them.
constexpr int kMemberName = 0;
constexpr int kMemberOffset = 40;
constexpr int kMemberSize = 44;
// Offsets and sizes are stored as signed 32-bit numbers, so no member may end beyond byte
// 2147483647.
constexpr std::int64_t kMaxArchiveBytes = std::numeric_limits<std::int32_t>::max();

// A member name as UnpackFiles accepts it; `seen` holds the upper-cased names met so far.
bool AcceptableName(const std::string& name, std::set<std::string>& seen) {
    // The order matters: a name enters `seen` only after it passed the length and safety checks.
    // As the call records the name, asking twice about the same one gives false the second time,
    // and so does "a.TXT" after "A.txt".
    return name.size() <= static_cast<std::size_t>(kMaxMemberNameLength) && files::IsSafeOutsideName(name) &&
           seen.insert(text::UpperCase(name)).second;
}

// Reads and checks the directory of an archive: the task record and the member entries.
bool ReadArchive(std::string_view archiveName, std::string_view archiveFolder, TaskRecord& task,
                 std::vector<ArchiveMember>& members) {
    members.clear();
    const auto info = files::GetFileInfo(files::JoinWindowsPath(archiveFolder, archiveName));
    r_open archive(archiveName, archiveFolder, kAccessRead);
    // The record count includes the task record, hence the limit of one more than the members. A
    // count of 1, an archive without members, passes here; UnpackFiles turns it away itself.
    if (!info || info->isDirectory || !archive.IsOpen() || archive.IsFlagged() ||
        archive.RecordLength() != kArchiveRecordLength || archive.RecordCount() < 1 ||
        archive.RecordCount() > kMaxArchiveMembers + 1) {
        return false;
    }
    const auto length = static_cast<std::int64_t>(info->size);
    // The first byte after the records. No member may start before it, or its contents would
    // overlap the directory.
    const std::int64_t recordsEnd =
        std::int64_t{archive.Header().DataOffset} + std::int64_t{kArchiveRecordLength} * archive.RecordCount();
    if (archive.Header().DataOffset < kRecordHeaderSize || recordsEnd > length) {
        return false;
    }
    std::array<std::uint8_t, kArchiveRecordLength> bytes{};
    if (archive.ReadRecord(1, bytes.data()) != kArchiveRecordLength) {
        return false;
    }
    // Filled before the members are checked, and `members` grows entry by entry, so both mean
    // something only when the result is true.
    task = TaskRecord::Decode(bytes.data());
    std::set<std::string> seen;
    std::int64_t total = 0;
    for (std::int32_t n = 2; n <= archive.RecordCount(); ++n) {
        if (archive.ReadRecord(n, bytes.data()) != kArchiveRecordLength) {
            return false;
        }
        ArchiveMember member = ArchiveMember::Decode(bytes.data());
        // Added in 64 bits: an offset of 2147483000 and a size of 1000 would overflow 32 bits and
        // could slip past the length check.
        const std::int64_t end = std::int64_t{member.Offset} + member.Size;
        // Entries may not share bytes to inflate the output. With 1000 bytes and records ending at
        // 400, two members at offset 400 of size 400 each end in time at 800, but their total of
        // 800 is more than the 600 bytes there are.
        total += member.Size;
        // The bytes of all members together fit in the archive, so no damaged directory makes
        // the unpacking write more than the archive holds.
        if (!AcceptableName(member.Name, seen) || member.Offset < recordsEnd || member.Size < 0 || end > length ||
            total > length - recordsEnd) {
            return false;
        }
        members.push_back(std::move(member));
    }
    return true;
}

// Writes every member into the work folder, each checked to be whole; `unwritten` the member
// whose copy did not write (the archive read whole up to it), `unlooked` the copy (its path)
// whose look-up failed once written.
bool WriteMembers(std::string_view archiveName, std::string_view archiveFolder,
                  const std::vector<ArchiveMember>& members, const files::WorkFolder& work, std::string& unwritten,
                  std::string& unlooked) {
    for (const ArchiveMember& member : members) {
        const std::string target = files::JoinWindowsPath(work.Path(), member.Name);
        const CopyOutcome copied = CopyFilePartWhole(files::JoinWindowsPath(archiveFolder, archiveName), target, member.Offset, member.Size);
        if (copied != CopyOutcome::Copied) {
            // Any other failure leaves `unwritten` empty, which tells the caller that the archive
            // and not the target was the trouble.
            if (copied == CopyOutcome::NotWritten) unwritten = member.Name;
            return false;
        }
        const files::PathLookup written = files::LookUpPath(target);
        if (written.Failed()) {
            unwritten = member.Name;
            unlooked = target;
            return false;
        }
        // The copy reported success, but the file has to be there with the size the directory
        // gives before it counts as written.
        if (!written.Found() || written.info.size != static_cast<std::uint64_t>(member.Size)) {
            unwritten = member.Name;
            return false;
        }
    }
    return true;
}

// Moves the unpacked members (each flushed as it was written) into the target, replacing files
// of their names (in any case), as one commit: all or none, a process ended part way too.
bool MoveMembers(const std::vector<ArchiveMember>& members, const files::WorkFolder& work, std::string_view targetFolder,
                 std::string& unwritten) {
    files::FileCommit commit;
    // Kept in step with `members`, one entry for each, so that the position of a failed target is
    // also the position of its member.
    std::vector<fs::path> targets;
    for (const ArchiveMember& member : members) {
        const files::HostPath from = files::ToHostPath(files::JoinWindowsPath(work.Path(), member.Name));
        const files::HostPath to = files::ToHostPath(files::JoinWindowsPath(targetFolder, member.Name));
        // A look-up that fails here is met again by the commit's own, which then stops it.
        if (!from || !to || files::LookUpHostPath(to.path, false).IsFolder()) {
            unwritten = member.Name;
            return false;
        }
        commit.Replace(to.path, from.path);
        targets.push_back(to.path);
    }
    if (!commit.Run()) {
        const auto failed = std::find(targets.begin(), targets.end(), commit.FailedTarget());
        // A failed target that is not in the list is put down to the first member. Index 0 exists
        // because UnpackFiles turns away an archive without members.
        unwritten = members[failed == targets.end() ? 0 : static_cast<std::size_t>(failed - targets.begin())].Name;
        return false;
    }
    return true;
}

}  // namespace

ArchiveMember ArchiveMember::Decode(const std::uint8_t* bytes) {
    return {le::GetText(bytes + kMemberName, kNameWidth), le::GetInt32(bytes + kMemberOffset),
            le::GetInt32(bytes + kMemberSize)};
}

void ArchiveMember::Encode(std::uint8_t* bytes) const {
    // PackFiles reuses one buffer for the task record and all members, so clearing it keeps bytes
    // of the previous record out of the gaps between the fields.
    std::memset(bytes, 0, kArchiveRecordLength);
    le::PutText(bytes + kMemberName, kNameWidth, Name);
    le::PutInt32(bytes + kMemberOffset, Offset);
    le::PutInt32(bytes + kMemberSize, Size);
}

int PackFiles(std::span<const std::string> names, std::string_view sourceFolder, std::string_view archiveName,
              std::string_view archiveFolder) {
    return PackFiles(names, sourceFolder, archiveName, archiveFolder, Context().CurrentTask);
}

int PackFiles(std::span<const std::string> names, std::string_view sourceFolder, std::string_view archiveName,
              std::string_view archiveFolder, const TaskRecord& task, std::string* unread) {
    // Returns 0, so that a failing step can name the file and leave the pack in one statement.
    const auto notRead = [&](const std::string& name) {
        if (unread) *unread = files::JoinWindowsPath(sourceFolder, name);
        return 0;
    };
    std::vector<ArchiveMember> members;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // A name that is not acceptable, or that repeats an earlier one in another case, is passed
        // over, and the rest are still packed.
        if (!AcceptableName(name, seen)) continue;
        r_fopen file(name, sourceFolder, "rb");
        // A name not there is left out; one there that did not open or read stops the pack.
        if (!file.IsOpen() && files::LookUpPath(files::JoinWindowsPath(sourceFolder, name)).Missing()) continue;
        // -1 covers a file that is there but did not open; it is then handled like a length that
        // could not be read.
        const long size = file.IsOpen() ? file.Length() : -1;
        if (size < 0) return notRead(name);
        // The offset stays 0 until the number of members is known, since that number decides where
        // their bytes begin.
        if (size <= kMaxArchiveBytes) members.push_back({name, 0, static_cast<std::int32_t>(size)});
    }
    const auto count = static_cast<std::int32_t>(members.size());
    if (count == 0 || count > kMaxArchiveMembers) {
        return 0;
    }
    // The bytes start after the header, the task record and one record for each member. With two
    // members of 100 and 50 bytes, the first starts at header plus three records, the second 100
    // later, and `offset` ends 150 past the start, the length the finished file must have.
    std::int64_t offset = kRecordHeaderSize + std::int64_t{kArchiveRecordLength} * (count + 1);
    for (ArchiveMember& member : members) {
        if (offset + member.Size > kMaxArchiveBytes) {
            return 0;
        }
        member.Offset = static_cast<std::int32_t>(offset);
        offset += member.Size;
    }

    // All writing goes to the work path; the archive's own name is not touched before Commit, so a
    // return on the way does not replace an existing archive.
    files::ReplaceFile replace(files::JoinWindowsPath(archiveFolder, archiveName));
    {
        r_open archive(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kArchiveRecordLength, "");
        std::array<std::uint8_t, kArchiveRecordLength> bytes{};
        task.Encode(bytes.data());
        if (!archive.IsOpen() || archive.WriteRecord(1, bytes.data()) != kArchiveRecordLength) {
            return 0;
        }
        for (std::int32_t n = 0; n < count; ++n) {
            members[static_cast<std::size_t>(n)].Encode(bytes.data());
            // Records are numbered from 1 and the first holds the task, so member 0 goes to record
            // 2.
            if (archive.WriteRecord(n + 2, bytes.data()) != kArchiveRecordLength) {
                return 0;
            }
        }
        // Closed here to learn whether it succeeded, and before the members are appended to the
        // same path by other means.
        if (archive.Close() != 0) {
            return 0;
        }
    }
    // Has to run in the order in which the offsets were given out, as each file simply lands at
    // the current end.
    for (const ArchiveMember& member : members) {
        const CopyOutcome appended = AppendFileWhole(files::JoinWindowsPath(sourceFolder, member.Name), replace.WorkPath());
        // Only a source that could not be read is named to the caller; a failure to write the
        // archive returns 0 and leaves `unread` as it was.
        if (appended == CopyOutcome::SourceUnread) return notRead(member.Name);
        if (appended != CopyOutcome::Copied) return 0;
    }
    // A member that changed size while it was packed would leave every later offset wrong.
    const auto written = files::GetFileInfo(replace.WorkPath());
    if (!written || written->size != static_cast<std::uint64_t>(offset)) {
        return 0;
    }
    return replace.Commit() ? 1 : 0;
}

int UnpackFiles(std::string_view archiveName, std::string_view archiveFolder, std::vector<std::string>& names,
                std::string_view targetFolder, std::string* unwritten, std::string* unlooked) {
    names.clear();
    TaskRecord task;
    std::vector<ArchiveMember> members;
    // An archive refused here leaves `unwritten` and `unlooked` untouched, so a caller that reads
    // them has to set them beforehand.
    if (!ReadArchive(archiveName, archiveFolder, task, members) || members.empty()) {
        return 0;
    }
    std::string failed;
    std::string notLooked;
    const files::WorkFolder work(targetFolder);
    // Each step runs only when the one before succeeded: nothing is moved into the target folder
    // until all members are whole in the work folder.
    const bool whole = work.Made() && WriteMembers(archiveName, archiveFolder, members, work, failed, notLooked) &&
                       MoveMembers(members, work, targetFolder, failed);
    if (!whole) {
        // A work folder not made stops the first member from being written.
        if (!work.Made()) failed = members.front().Name;
        if (unwritten != nullptr) *unwritten = failed;
        if (unlooked != nullptr) *unlooked = notLooked;
        return 0;
    }
    // The names are handed out only after the commit, so a failed call leaves the list empty.
    for (const ArchiveMember& member : members) {
        names.push_back(member.Name);
    }
    return static_cast<int>(members.size());
}

int CheckPackage(std::string_view archiveName, std::string_view archiveFolder, TaskRecord& task) {
    std::vector<ArchiveMember> members;
    TaskRecord packed;
    // The task record is judged only here; UnpackFiles reads it but does not check it.
    if (!ReadArchive(archiveName, archiveFolder, packed, members) || !IsValidTaskRecord(packed)) {
        return 0;
    }
    // The caller's record changes only when the package is accepted, as ReadArchive may fill its
    // own before it fails.
    task = packed;
    return 1;
}

}  // namespace qv

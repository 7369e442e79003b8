#pragma once
// Parameter packages: a list of files of one folder packed into one record file, stamped with
// the current task's record, and written back as files of their own.
//
// PackedFileArchive, n members (1 to 1000):
//   0                     96  record-file header: file type 1, record count n + 1, record length
//                             72, no fields, version "V1.0"; keyed only inside a task's DATA folder
//   96                    72  record 1: the TaskRecord of the task current when it was packed
//   168                72 x n records 2 .. n + 1: one ArchiveMember each, in packing order
//   96 + 72 x (n + 1)         the members' bytes, back to back in entry order

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct TaskRecord;

inline constexpr int kArchiveRecordLength = 72;
inline constexpr int kMaxArchiveMembers = 1000;
inline constexpr int kMaxMemberNameLength = 29;

// ArchiveMember, 72 bytes:
//   0 40  member file name, zero-terminated, at most 29 characters, without folder
//  40  4  offset of the member's first byte in the archive, int32
//  44  4  member size in bytes, int32
//  48 24  zero
struct ArchiveMember {
    static constexpr int kNameWidth = 40;

    std::string Name;
    std::int32_t Offset = 0;
    std::int32_t Size = 0;

    static ArchiveMember Decode(const std::uint8_t* bytes);  // kArchiveRecordLength bytes
    void Encode(std::uint8_t* bytes) const;                  // kArchiveRecordLength bytes
};

// Packs the files `names` of `sourceFolder` into the archive `archiveName` in `archiveFolder`,
// record 1 the current task. A file not there, or whose name UnpackFiles would refuse (not a bare
// 8.3 name, or a name already packed), is left out; one there that does not open or read stops
// the pack, never left out of a package that would then look whole. The archive is written beside its place and put
// there only when whole. 1; 0 when no file could be packed, a file did not open or read (`unread`,
// where given, names it) or the archive could not be written (an older archive of that name is
// then left as it was).
int PackFiles(std::span<const std::string> names, std::string_view sourceFolder, std::string_view archiveName,
              std::string_view archiveFolder);
// The same with `task` as record 1 (the aggregation program's packages carry its task's record).
int PackFiles(std::span<const std::string> names, std::string_view sourceFolder, std::string_view archiveName,
              std::string_view archiveFolder, const TaskRecord& task, std::string* unread = nullptr);

// Writes every member of the archive into `targetFolder` under its name (replacing a file of that
// name) and lists the names in `names`. Every member is checked first: its name is a bare 8.3
// name (IsSafeOutsideName) that no other member has, its bytes lie inside the archive after the
// records. The members are written into a work folder inside the target (a fresh work name) and
// moved into the target as one commit only when all are whole. Returns the number of members; 0,
// `names` empty and nothing written, when the archive cannot be opened, is damaged, holds no
// member or a member cannot be written (then its name in `unwritten`, when given: the archive
// itself read whole), or when a written copy could not be looked up (its name in `unwritten`
// too, and its Windows path in `unlooked`, when given).
int UnpackFiles(std::string_view archiveName, std::string_view archiveFolder, std::vector<std::string>& names,
                std::string_view targetFolder, std::string* unwritten = nullptr, std::string* unlooked = nullptr);

// The check a package passes before it is loaded into a task and anything of the task is
// touched: it opens, every member passes UnpackFiles's checks, and its task record (record 1)
// passes IsValidTaskRecord, so its year is four digits. 1 with the packed task in `task`, else 0.
int CheckPackage(std::string_view archiveName, std::string_view archiveFolder, TaskRecord& task);

}  // namespace qv

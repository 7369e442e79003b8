#pragma once
// The task list's records (CONFIG.QVF, CONFIG.QVH, a task folder's CONFIG.OLD, record 1 of a
// parameter package) and the task-set list's records (SET.QVF). In memory the texts are
// std::string of GB2312 bytes; Decode and Encode move them to and from the fixed on-disk layout,
// field by field. Decode reads every text only up to its width, so a record without terminators
// cannot run past its field.

#include <cstdint>
#include <string>

namespace qv {

inline constexpr int kTaskRecordLength = 72;
inline constexpr int kTaskSetRecordLength = 32;

// Period kinds of a task and of a task set.
inline constexpr char kPeriodMonthly = 'Y';
inline constexpr char kPeriodQuarterly = 'J';
inline constexpr char kPeriodAnnual = 'N';

// Locations of a task folder.
inline constexpr std::int16_t kLocationDriveRoot = 0;    // d:\id.QF3\ .
inline constexpr std::int16_t kLocationInstallRoot = 1;  // <root on d>分户任务\id.QF3\ .

// TaskRecord, 72 bytes:
//   0  1  0
//   1 31  task name, zero-terminated, at most 30 characters
//  32  1  drive letter of the task folder (0 in the cleared record: no current task)
//  33  9  folder identifier, zero-terminated, at most 8 characters, upper case; unique in the
//         list (ignoring case); names the task folder
//  42  1  period kind: 'Y' monthly, 'J' quarterly, 'N' annual
//  43  5  year, four digits and a zero; offsets 45-46 (the last two digits) name the task's files
//  48 15  identifier of the task's set, zero-terminated; empty when in no set
//  63  3  transfer mark, zero-terminated: empty or two letters
//  66  2  location, int16: 0 drive root, 1 the install root's task folder on that drive
//  68  4  0
struct TaskRecord {
    static constexpr int kNameWidth = 31;
    static constexpr int kFolderIdWidth = 9;
    static constexpr int kYearWidth = 5;
    static constexpr int kSetIdWidth = 15;
    static constexpr int kTransferMarkWidth = 3;

    std::string Name;          // at most 30 bytes
    char Drive = 0;            // 'A'..'Z'; 0 when cleared
    std::string FolderId;      // at most 8 bytes
    char PeriodKind = 0;       // kPeriodMonthly, kPeriodQuarterly, kPeriodAnnual
    std::string Year;          // "2004"; at most 4 bytes
    std::string SetId;         // at most 14 bytes
    std::string TransferMark;  // at most 2 bytes
    std::int16_t Location = kLocationDriveRoot;

    bool operator==(const TaskRecord&) const = default;

    // The year as a number (leading digits only; 0 when there are none).
    int YearNumber() const;
    // The year's last two digits ("04"); empty when the year is shorter.
    std::string YearSuffix() const;

    static TaskRecord Decode(const std::uint8_t* bytes);  // kTaskRecordLength bytes
    void Encode(std::uint8_t* bytes) const;               // kTaskRecordLength bytes; texts cut to their width
    // Encode over `bytes`, which hold a record as read: a field that reads there as this record's
    // keeps its bytes (and the bytes of no field stay), so that a rewrite changes only what it set.
    void EncodeOver(std::uint8_t* bytes) const;
};

// TaskSetRecord, 32 bytes:
//   0 21  set name, zero-terminated, at most 20 characters
//  21  9  set identifier, zero-terminated, upper case, unique among the sets
//  30  1  period kind 'Y', 'J' or 'N': only tasks of this kind join the set
//  31  1  'K': at most one task of each year; another letter: tasks of one and the same year
struct TaskSetRecord {
    static constexpr int kNameWidth = 21;
    static constexpr int kSetIdWidth = 9;
    static constexpr char kOnePerYear = 'K';

    std::string Name;   // at most 20 bytes
    std::string SetId;  // at most 8 bytes
    char PeriodKind = 0;
    char Mark = 0;

    bool operator==(const TaskSetRecord&) const = default;

    static TaskSetRecord Decode(const std::uint8_t* bytes);  // kTaskSetRecordLength bytes
    void Encode(std::uint8_t* bytes) const;                  // kTaskSetRecordLength bytes
};

}  // namespace qv

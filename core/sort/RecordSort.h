#pragma once
// Sorting record files larger than memory: the key bytes of each record and its number are
// sorted in runs as large as a memory budget allows, the runs (when there is more than one) are
// merged in one pass, and the records are then gathered in key order by sequential reads of the
// file, or the sorted key entries are handed to the caller.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

class Progress;

// One key of a sort: bytes First..Last of the record (from 1) holding a field of `Type` (the
// record-file field types). Keys compare in list order; a later key decides only between records
// whose earlier keys are equal. `IgnoreCase` compares a text key without regard to ASCII letter
// case (the order of units' main codes); GB2312 bytes still compare as bytes.
struct SortKey {
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
    std::uint8_t Type = 0;
    bool IgnoreCase = false;
};

inline constexpr int kSortAscending = 0;
inline constexpr int kSortDescending = 1;

// Results of SortRecordFile.
inline constexpr int kSortFailed = 0;    // memory lacking, a bad key list, a write or a work file's read failed
inline constexpr int kSortDone = 1;
inline constexpr int kSortUnread = 2;    // the file being sorted did not read (its records or fields)
inline constexpr int kSortStopped = 100;

// Records between two looks at the stop key.
inline constexpr int kSortRunLength = 1000;
// Memory a sort may use for its key entries and for the records it gathers.
inline constexpr std::size_t kSortMemoryBudget = std::size_t{256} << 20;
// Work files in the folder of the file being sorted, present only during a sort: sorted runs of
// work entries (when the keys exceed the budget), and the sorted key entries handed to a caller
// (a record file of key length + 4 bytes per record: the key bytes in key order, then the
// record's number as an int32).
inline constexpr std::string_view kSortKeyWorkFile = "MFIL.001";
inline constexpr std::string_view kSortMergeWorkFile = "MFIL.002";

// Sorts the record file `name` in `folder` (closed by the caller) by `keys`, ascending or
// descending; records with equal keys keep their order. With `keyFileName`, the file is left as
// it is and the sorted key entries are stored under that name in the folder; otherwise the file
// is replaced by a copy in key order, unless it was in order already. Looks for a stop at `stop`
// (Step(0): no step counted) every kSortRunLength records and between the steps; a caller that
// shows a stop button passes its progress window, so the button reaches the sort.
// The file is replaced only when every read and write succeeded and the copy holds every record;
// a stop (kSortStopped) or a failure (kSortFailed, kSortUnread) leaves it untouched and no work
// files behind.
// Flagged files (with a mark byte before each record) are not sorted (kSortFailed).
// With `failedFile`, a failure (kSortFailed) names the file of the folder that failed: the key
// file where the entries were whole but could not become it, else the sort's own merge file when
// handing entries on, else the file being sorted.
[[nodiscard]] int SortRecordFile(std::string_view name, std::string_view folder, std::string_view keyFileName,
                   std::span<const SortKey> keys, int direction, Progress& stop,
                   std::size_t memoryBudget = kSortMemoryBudget, std::string* failedFile = nullptr);

}  // namespace qv

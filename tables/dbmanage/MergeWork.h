#pragma once
// Merging and splitting databases without windows. The units of the chosen databases are
// gathered into the work file DATA\NEW, one `MergeWorkRecord` each, sorted by main code without
// regard to case, and units sharing a main code are numbered into duplicate groups. The chosen
// units are then written as one database (挑选存盘) or as one database per leading part of the
// main code (按位存盘), each under a work name that replaces its target only when every output
// was written whole.
//
// MergeWorkRecord, L = the last byte of field 2 (the name) of the first database:
//   0      L   the first L bytes of the unit's record (main code and name)
//   L     13   the source database's file name, zero-terminated
//   L+13   4   the unit's record number in its database (int32)
//   L+17   4   duplicate group number, 0 for a main code that occurs once (int32)
// Record length L+21. The file has no field descriptors.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/RecordFileFormat.h"

namespace qv {

class Progress;
class r_open;

inline constexpr std::string_view kMergeWorkFile = "NEW";
inline constexpr int kMergeSourceNameBytes = 13;
inline constexpr int kMergeExtraBytes = kMergeSourceNameBytes + 8;

// Modes of SaveMergeRecords.
inline constexpr int kSaveChosen = 1;    // 挑选存盘
inline constexpr int kSaveByDigits = 2;  // 按位存盘

struct MergeWork {
    FieldDescriptor Code;  // fields 1 and 2 as they lie in a work record
    FieldDescriptor Name;
    std::size_t Length = 0;  // L
    std::int32_t Count = 0;
    std::int32_t Groups = 0;
    int CodeFields = 0;  // user integer 2 that every source holds, and the outputs with it
};

struct MergeRow {
    std::string Code;  // GB2312
    std::string Name;
    std::string Source;
    std::int32_t Record = 0;
    std::int32_t Group = 0;
    bool Read = true;  // false: the work record did not read (the row is blank, and said by the caller)
};

enum class MergeBuild { Built, NotOpened, Stopped, Failed };

// Builds, sorts and groups DATA\NEW from the databases `names` of the DATA folder. NotOpened
// when the first does not open (said, naming it); Failed after a message (a database that does
// not open or read, or is damaged (its number of code fields none, "(<path>)文件已损坏,没有合并"),
// or whose layout or number of code fields differs from the first's, a failed write); Stopped
// by the person. Only Built leaves the work file.
MergeBuild BuildMergeWork(std::span<const std::string> names, Progress& progress, MergeWork& work);

// Work records top .. top+rows-1 (fewer at the end).
std::vector<MergeRow> ReadMergeRows(r_open& file, const MergeWork& work, std::int32_t top, int rows);

// Finds the first taken record whose main code equals the one taken before it without regard to
// case (the first compared with the empty code): Found with its code in `code`. Unread when a
// taken record did not read: its code is none to compare, and the caller names the work file.
enum class [[nodiscard]] TakenDuplicate { None, Found, Unread };
TakenDuplicate FindTakenDuplicate(r_open& file, const MergeWork& work, std::span<const std::int32_t> taken,
                                  std::string& code);

// Writes the taken work records (record numbers in row order): mode kSaveChosen into
// <typed>.<yy><p>, mode kSaveByDigits (typed = the digit count d) into one database per first d
// characters of the main code (a shorter code names its output whole). Asks before replacing
// an existing database and refuses a protected one. A source whose number of code fields is no
// longer the work's is said damaged, and nothing is written. 1 when databases were produced,
// else 0 after a message or a No (mode 1) or when a name fails the outside-name check.
int SaveMergeRecords(r_open& file, const MergeWork& work, std::span<const std::int32_t> taken, int mode,
                     std::string_view typed, Progress& progress);

}  // namespace qv

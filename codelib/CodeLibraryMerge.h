#pragma once
// Merging and splitting code libraries without windows. The units of the chosen libraries are
// gathered into the work library CODE\NEW, sorted by main code without regard to letter case
// (the order libraries keep), and units sharing a main code are numbered into duplicate groups.
// The units are then saved as one library (挑选存盘, the marked ones) or as one library per
// leading part of a code field (按位存盘, all of them), each written whole under a work name and
// moved over its target only at the end; a stop keeps no output.
//
// CODE\NEW, L = the first chosen library's record length:
//   0      L   the unit's record, as in its library (fields as the first library's)
//   L      4   CHBZ, int32 (type 5, width 4): 0 for a main code that occurs once, else the number
//              (from 1, in main-code order) of the group of units sharing it
// Record length L + 4; its field descriptors are the first library's, then CHBZ.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/RecordFileFormat.h"

namespace qv {

class WorkCopies;

class Progress;
class r_open;

inline constexpr std::string_view kCodeMergeWorkFile = "NEW";
// The sorted main codes of NEW while the units to save are checked.
inline constexpr std::string_view kCodeMergeKeyFile = "INX";
inline constexpr std::string_view kCodeMergeGroupField = "CHBZ";
// The most leading characters 按位存盘 cuts: a longer prefix would not make an 8.3 name.
inline constexpr int kMaxSplitDigits = 8;

// Modes of SaveCodeMergeUnits.
inline constexpr int kSaveMarkedUnits = 1;  // 挑选存盘
inline constexpr int kSaveByLeading = 2;    // 按位存盘

struct CodeMerge {
    std::vector<FieldDescriptor> Fields;  // NEW's: the first library's fields, then CHBZ
    std::string FirstLibrary;             // outputs are laid out like it
    std::size_t LibraryLength = 0;        // L
    std::int32_t Count = 0;
    std::int32_t Groups = 0;
    int SortColumn = 1;  // the field (from 1) NEW is in order of

    std::size_t RecordLength() const { return LibraryLength + 4; }
    int CodeFields() const { return static_cast<int>(Fields.size()) - 1; }
    // Field k (from 1) of the library part.
    const FieldDescriptor& Field(int k) const { return Fields[static_cast<std::size_t>(k - 1)]; }
};

enum class CodeMergeBuild { Built, Refused, Stopped, Failed };

// Builds, sorts and groups CODE\NEW from the libraries `names` of the CODE folder, in the given
// order. Refused after a message: a library that does not open, whose record length differs
// from the first's (named), or whose fields are not a library's; Failed after a message when a
// write failed; Stopped by the person (reading, or the sort through the progress). Only Built
// leaves NEW.
CodeMergeBuild BuildCodeMerge(std::span<const std::string> names, Progress& progress, CodeMerge& merge);

// Record n of NEW into `record` (resized to NEW's record length); false when it cannot be read.
[[nodiscard]] bool ReadMergedUnit(r_open& file, const CodeMerge& merge, std::int32_t n, std::vector<std::uint8_t>& record);
std::string_view MainCodeOf(const CodeMerge& merge, std::span<const std::uint8_t> record);
std::int32_t GroupOf(const CodeMerge& merge, std::span<const std::uint8_t> record);
// The text of field k (from 1; "" past the library's fields).
std::string_view FieldTextOf(const CodeMerge& merge, std::span<const std::uint8_t> record, int k);

// Sorts NEW (which `file` holds open and holds again after) by field `column`, ascending, its
// text compared without regard to letter case. kSortDone, kSortUnread or kSortFailed (no window offers a
// stop here); the sort column changes only when it sorted.
int SortCodeMerge(r_open& file, CodeMerge& merge, int column);

// The records first..last of the next run of units sharing a main code after the run that
// record `from` belongs to (上一重户 / 下一重户 look the other way); neighbours are compared,
// so it holds in any sort order. Nullopt with `unread` set when a record looked at did not read:
// its code is none to compare.
std::optional<std::pair<std::int32_t, std::int32_t>> NextDuplicateRun(r_open& file, const CodeMerge& merge,
                                                                      std::int32_t from, bool& unread);
std::optional<std::pair<std::int32_t, std::int32_t>> PreviousDuplicateRun(r_open& file, const CodeMerge& merge,
                                                                          std::int32_t from, bool& unread);

// Of the marked records `marked` (in row order), those whose main code equals that of the
// marked record before them: 剔重户 unmarks them, leaving the first of each run. Nullopt when a
// marked record did not read.
std::optional<std::vector<std::int32_t>> RepeatedMarks(r_open& file, const CodeMerge& merge,
                                                       std::span<const std::int32_t> marked);

enum class SaveCheck { Ready, NothingChosen, Duplicate, Failed };

// Whether the units to save (mode 1: marks[n - 1] != 0; mode 2: all) hold two equal main codes,
// looked for in main-code order whatever the sort column (the first such code in `code`).
// Failed after a message naming the file that did not read or could not be written.
SaveCheck CheckUnitsToSave(r_open& file, CodeMerge& merge, int mode, std::span<const std::uint8_t> marks,
                           std::string& code);

// Writes the units (after CheckUnitsToSave said Ready and the person typed `typed`, blanks
// removed): mode 1 the marked ones into <typed>.<yy>C, mode 2 all of them into one library per
// first n characters of the sort column's text (typed = n), each in main-code order. Names are
// upper-cased and pass the outside-name check; prefixes compare without regard to case. Asks
// before replacing a library. 1 when the run went through (every library in place), 0 after a
// message, a No for the first target or a stop (then nothing is kept).
int SaveCodeMergeUnits(r_open& file, CodeMerge& merge, int mode, std::string_view typed,
                       std::span<const std::uint8_t> marks, Progress& progress);

// Whether the library `target` of CODE may be made or replaced: Yes when there is none (claimed
// in `holds` until the run's commit) or the person answers "(%s)代码库已存在,覆盖吗?" with Yes (held
// in `holds` from before the question until the commit, LookToReplace); Unread after saying that
// it could not be looked up or claimed, that another program holds it or that its hold did not
// read.
enum class MayReplace { Yes, No, Unread };
MayReplace MayReplaceCodeLibrary(const std::string& target, WorkCopies& holds);

}  // namespace qv

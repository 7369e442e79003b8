#pragma once
// A code library of another task whose code structure differs, converted into the current
// task's structure field by field: every current field is left empty or filled from one source
// field, aligned on the right (typed "k") or cut on the right (typed "k-"). The new library is
// written whole under a work name in the current task's CODE folder and replaces a library of
// its name only at the end, without asking. No window code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codelib/CodeLibraryLayout.h"
#include "core/context/TaskRecord.h"

namespace qv {

class Progress;

// The source task's code structure (PARA\DMJG.QVF, at most 50 fields) as a library layout; no
// fields when it is missing or the task gives no folder; nullopt, after naming it, when it is
// there but did not read.
[[nodiscard]] std::optional<CodeLibraryLayout> SourceCodeLayout(const TaskRecord& source);

// The number a mapping text reads as: its leading digits as a decimal number, blanks before them
// skipped and one sign allowed in front; 0 when it starts with no digit. A number too large for
// an int reads as the largest int (out of range like any number above the source's fields).
long ReadMappingNumber(std::string_view text);

struct MappingCheck {
    // By current field: 0 not filled; k > 0 from source field k aligned on the right; -k from
    // source field k cut on the right (a '-' anywhere after the number).
    std::vector<int> Mappings;
    // The first current field (from 1) whose number is below 0 or above the source's field
    // count; 0 when every one is in range (Mappings is then complete).
    int OutOfRangeRow = 0;

    // Nothing is mapped: every number is 0.
    bool Empty() const;
};

// Reads and checks the mapping texts of the current fields in order against `sourceFields`.
MappingCheck CheckFieldMappings(std::span<const std::string> texts, int sourceFields);

// What a target field `targetWidth` wide takes from `value`, the text of a source field
// `sourceWidth` wide. Aligned on the right (`cutRight` false): a wider target gets
// targetWidth - sourceWidth blanks before the value; a narrower or equal one the rightmost
// targetWidth bytes of the value, never starting inside a double-byte character. Cut on the
// right: the first targetWidth bytes of the value, never ending inside one.
std::string MappedFieldText(std::string_view value, int sourceWidth, int targetWidth, bool cutRight);

// Fills `target` (target.RecordLength bytes, cleared first) from the source record `source`
// (source.RecordLength bytes) by `mappings`, one per target field; a mapping naming no source
// field leaves its field empty.
void ConvertCodeRecord(const std::uint8_t* source, const CodeLibraryLayout& sourceLayout, std::uint8_t* target,
                       const CodeLibraryLayout& targetLayout, std::span<const int> mappings);

// "ABC.05C" for the source library "ABC.04C" when the current task's year ends in 05: the name
// up to its first '.' and the current task's two-digit year with 'C'.
std::string BaseCodeLibraryName(std::string_view sourceName);

enum class BaseCodeConversion {
    Done,     // the target was written and replaced any library of its name
    Empty,    // the source holds no unit: nothing written, nothing said
    Refused,  // nothing written, after a message
};

// Converts the library `sourceName` of the source task's CODE folder, laid out as `sourceLayout`
// (the source task's structure), into BaseCodeLibraryName(sourceName) in the current task's CODE
// folder laid out as `currentLayout`, by `mappings` (one per current field). The progress shows
// "正在产生代码库:%s-->%s" over the unit count without a stop. Refused after a message: the
// target's name fails the check for names ("(%s)指定错,没有存盘"), the source does not open
// ("代码库[%s]不存在"), it is damaged (its header refused, or the file short of the records its
// header counts: "(<path>)文件已损坏"), its records are not `sourceLayout` ("代码库与参数不符"),
// or a read or write failed (the file named; any old target kept).
BaseCodeConversion ConvertBaseCodeLibrary(const TaskRecord& source, std::string_view sourceName,
                                          const CodeLibraryLayout& sourceLayout,
                                          const CodeLibraryLayout& currentLayout, std::span<const int> mappings,
                                          Progress& progress);

}  // namespace qv

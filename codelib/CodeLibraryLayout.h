#pragma once
// Where the code fields of the current task stand in a code-library record, from DMJG.QVF: field
// k (from 1) right after the fields before it, as a text of width + 1 bytes with its terminator,
// so the record is Σ (width + 1) bytes long. A database's record begins with the same bytes.
// Also the rows the code editor exchanges through its clip file TEMP\DMBJ.@@@ (the clip format
// of core/clipfiles/ParaClipFile.h): a record's field texts joined by "|".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

inline constexpr std::string_view kCodeEditorClipFile = "DMBJ.@@@";
// The largest code-library record the code editor works with.
inline constexpr int kMaxCodeLibraryRecord = 1000;

struct CodeLibraryLayout {
    std::vector<CodeStructureRecord> Fields;
    std::vector<int> Positions;  // first byte (from 0) of each field
    int RecordLength = 0;

    static CodeLibraryLayout Of(std::vector<CodeStructureRecord> fields);
    // The current task's DMJG.QVF (at most kMaxCodeFields records); no fields when it is missing
    // or did not read (`unread`, when given, set then).
    static CodeLibraryLayout OfCurrentTask(bool* unread = nullptr);
    // OfCurrentTask for what is shown or written from it: a DMJG.QVF there but not read is named
    // ("<path>读文件错!") and answers nullopt; a missing or empty one is no fields.
    [[nodiscard]] static std::optional<CodeLibraryLayout> OfCurrentTaskOrSay();

    int Count() const { return static_cast<int>(Fields.size()); }
    // At least one field, every width from 1 on, and a record a record file can hold.
    bool Usable() const;
    int Width(int k) const { return Fields[static_cast<std::size_t>(k)].Width; }  // k from 0
    // "Z1".."Zn", text, the field's width, placed back to back.
    std::vector<FieldDescriptor> Descriptors() const;
    // True when `fields` begin with this layout's fields: same widths, same places (the names
    // are not compared: other tasks may name their fields otherwise).
    bool BeginsWith(std::span<const FieldDescriptor> fields) const;
};

// How a grid shows the code fields, one column each (the code editor, the merge form).
struct CodeColumn {
    int Chars = 0;        // the width in character units: half the name's length or the field's
                          // width, whichever is larger, raised to even
    std::string Caption;  // the name in one line, or two of Chars bytes (GB2312, "\r" between)
    bool Centred = false; // the field is as wide as its enumerable digits
};
struct CodeColumns {
    std::vector<CodeColumn> Columns;
    bool TwoLines = false;  // some name is longer than its field: every caption takes two lines
};
CodeColumns CodeColumnsOf(const CodeLibraryLayout& layout);

// The text of the field at `position` (from 0) of `width`: up to its terminator, at most width
// bytes.
std::string CodeFieldText(const std::uint8_t* record, int position, int width);
// Puts `text`, cut to `width` bytes on a character boundary, at `position` and zero-fills the
// rest of the field's width + 1 bytes.
void PutCodeFieldText(std::uint8_t* record, int position, int width, std::string_view text);

// Why a row cannot go to the clip file.
enum class ClipRowRefusal { None, Separator, TooLong };

// The row of record `record`: the texts of the fields at `positions` with `widths`, joined by
// "|"; `refusal` says why there is none (a text holding the separator, a row of more than 499
// bytes), which the caller reports: a cut row would paste other codes than were copied.
std::optional<std::string> CodeClipRow(const std::uint8_t* record, std::span<const int> positions,
                                       std::span<const int> widths, ClipRowRefusal& refusal);
// A record (cleared to `length` bytes) from a clip row: piece c goes to column c's position,
// cut to its width; pieces beyond the columns are dropped.
void CodeRecordFromClipRow(std::string_view row, std::span<const int> positions, std::span<const int> widths,
                           std::uint8_t* record, int length);

}  // namespace qv

/*
 * Turns the code structure's list of fields into byte positions in a record, and moves field texts
 * between records and clip rows. Of does the placing, and the two task loaders end in it;
 * Descriptors and BeginsWith then work from those positions. They count from 0 here but from 1 in
 * field descriptors, hence the + 1 wherever the two meet. The clip functions take bare positions
 * and widths, so they also serve columns in another order or selection.
 */
#include "codelib/CodeLibraryLayout.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/clipfiles/ParaClipFile.h"
#include "core/headerlayout/CaptionLines.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {

CodeLibraryLayout CodeLibraryLayout::Of(std::vector<CodeStructureRecord> fields) {
    CodeLibraryLayout layout;
    layout.Fields = std::move(fields);
    for (const CodeStructureRecord& field : layout.Fields) {
        // The length so far is the next field's start: widths 2 and 3 give positions 0 and 3 and a
        // record of 7 bytes. A negative width counts as 0 and still takes its terminator byte.
        layout.Positions.push_back(layout.RecordLength);
        layout.RecordLength += std::max<int>(field.Width, 0) + 1;
    }
    return layout;
}

CodeLibraryLayout CodeLibraryLayout::OfCurrentTask(bool* unread) {
    return Of(ReadCodeStructure(kAccessRead, kMaxCodeFields, unread));
}

std::optional<CodeLibraryLayout> CodeLibraryLayout::OfCurrentTaskOrSay() {
    std::optional<std::vector<CodeStructureRecord>> fields = ReadCodeStructureOrSay(kAccessRead, kMaxCodeFields);
    if (!fields) return std::nullopt;
    return Of(std::move(*fields));
}

bool CodeLibraryLayout::Usable() const {
    // Descriptors holds First and Last in 16 bits, so a longer record would wrap there; check this
    // before relying on them.
    if (Fields.empty() || RecordLength > 0xFFFF) return false;
    return std::all_of(Fields.begin(), Fields.end(), [](const CodeStructureRecord& f) { return f.Width >= 1; });
}

std::vector<FieldDescriptor> CodeLibraryLayout::Descriptors() const {
    std::vector<FieldDescriptor> fields(Fields.size());
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        FieldDescriptor& field = fields[i];
        field.SetName("Z" + std::to_string(i + 1));
        field.Type = kFieldText;
        field.Width = Fields[i].Width;
        field.First = static_cast<std::uint16_t>(Positions[i] + 1);
        // Last takes in the terminator: widths 2 and 3 give bytes 1 to 3 and 4 to 7.
        field.Last = static_cast<std::uint16_t>(Positions[i] + std::max<int>(Fields[i].Width, 0) + 1);
    }
    return fields;
}

// A layout without fields matches anything.
bool CodeLibraryLayout::BeginsWith(std::span<const FieldDescriptor> fields) const {
    if (fields.size() < Fields.size()) return false;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        if (fields[i].Width != Fields[i].Width || fields[i].First != Positions[i] + 1) return false;
    }
    return true;
}

CodeColumns CodeColumnsOf(const CodeLibraryLayout& layout) {
    CodeColumns columns;
    for (const CodeStructureRecord& field : layout.Fields) {
        if (static_cast<int>(field.Name.size()) > field.Width) columns.TwoLines = true;
    }
    for (const CodeStructureRecord& field : layout.Fields) {
        CodeColumn& column = columns.Columns.emplace_back();
        // A 9-byte name over a field of width 4 gives 5, raised to 6; a 5-byte name over width 7
        // gives 4, then the field's 7 raised to 8.
        int w = (static_cast<int>(field.Name.size()) + 1) / 2;
        if (w % 2 != 0) ++w;
        if (field.Width >= w) w = field.Width + (field.Width % 2);
        column.Chars = w;
        SplitCaptionLines(field.Name, column.Caption, columns.TwoLines ? 2 : 1, w);
        column.Centred = field.Width == field.EnumerableDigits;
    }
    return columns;
}

std::string CodeFieldText(const std::uint8_t* record, int position, int width) {
    const char* begin = reinterpret_cast<const char*>(record + position);
    const std::size_t room = static_cast<std::size_t>(std::max(width, 0));
    // The bound matters when a text fills its field without a terminator: reading stops before the
    // next field.
    return std::string(begin, strnlen(begin, room));
}

void PutCodeFieldText(std::uint8_t* record, int position, int width, std::string_view text) {
    const std::string cut = text::CutAt(text, static_cast<std::size_t>(std::max(width, 0)));
    // Clearing first removes the tail of a longer old text and leaves the terminator in place.
    std::memset(record + position, 0, static_cast<std::size_t>(std::max(width, 0)) + 1);
    std::memcpy(record + position, cut.data(), cut.size());
}

std::optional<std::string> CodeClipRow(const std::uint8_t* record, std::span<const int> positions,
                                       std::span<const int> widths, ClipRowRefusal& refusal) {
    refusal = ClipRowRefusal::None;
    std::string row;
    for (std::size_t c = 0; c < positions.size(); ++c) {
        const std::string text = CodeFieldText(record, positions[c], widths[c]);
        // A separator inside a text would split into an extra piece on pasting and shift every
        // later field.
        if (HoldsParaClipSeparator(text)) {
            refusal = ClipRowRefusal::Separator;
            return std::nullopt;
        }
        if (c > 0) row += kParaClipSeparator;
        row += text;
    }
    if (static_cast<int>(row.size()) > kParaClipMaxText) {
        refusal = ClipRowRefusal::TooLong;
        return std::nullopt;
    }
    return row;
}

void CodeRecordFromClipRow(std::string_view row, std::span<const int> positions, std::span<const int> widths,
                           std::uint8_t* record, int length) {
    std::memset(record, 0, static_cast<std::size_t>(length));
    const std::vector<std::string> pieces = SplitParaClipFields(row);
    for (std::size_t c = 0; c < pieces.size() && c < positions.size(); ++c) {
        // The terminator must fit too: position 5 with width 3 needs a length of at least 9.
        // Columns without a piece stay empty from the clearing above.
        if (positions[c] < 0 || positions[c] + widths[c] + 1 > length) continue;
        PutCodeFieldText(record, positions[c], widths[c], pieces[c]);
    }
}

}  // namespace qv

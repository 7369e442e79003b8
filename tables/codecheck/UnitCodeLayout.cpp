/*
 * Turns a list of field widths into byte offsets once, at construction, and then reads, writes and
 * describes the fields of a record through those offsets. Construction ends in a state instead of
 * throwing for a bad structure. In every state but Ready the offsets are empty, so Text and
 * SetText throw from Offset's bounds check, while Descriptors returns an empty list.
 */
#include "tables/codecheck/UnitCodeLayout.h"

#include <algorithm>
#include <cstring>

#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace qv {

UnitCodeLayout::UnitCodeLayout(std::vector<CodeStructureRecord> structure) : structure_(std::move(structure)) {
    if (structure_.empty()) {
        state_ = UnitCodeLayoutState::NoFields;
        return;
    }
    if (structure_.size() > static_cast<std::size_t>(kMaxUnitCodeFields)) {
        state_ = UnitCodeLayoutState::TooManyFields;
        return;
    }
    int offset = 0;
    for (const CodeStructureRecord& field : structure_) {
        if (field.Width < 1) {
            state_ = UnitCodeLayoutState::BadWidth;
            offsets_.clear();
            return;
        }
        // Widths 6, 20, 2 and 6 give offsets 0, 7, 28 and 31, and a code part of 38 bytes.
        offsets_.push_back(offset);
        offset += field.Width + 1;  // at most 40 x 32768: no overflow
    }
    if (offset > kMaxCodeBytes) {
        state_ = UnitCodeLayoutState::TooLong;
        offsets_.clear();
        return;
    }
    codeBytes_ = offset;
}

bool UnitCodeLayout::FullyEnumerable(int k) const {
    const CodeStructureRecord& field = Field(k);
    return (field.Width & 0xFF) == (field.EnumerableDigits & 0xFF);
}

std::string UnitCodeLayout::Text(std::span<const std::uint8_t> record, int k) const {
    const std::size_t offset = static_cast<std::size_t>(Offset(k));
    if (offset >= record.size()) {
        return {};
    }
    // Bounded by both the width and the record's end, so a field without its zero does not run
    // into the next one.
    const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(Width(k)), record.size() - offset);
    const char* start = reinterpret_cast<const char*>(record.data() + offset);
    return std::string(start, ::strnlen(start, room));
}

void UnitCodeLayout::SetText(std::span<std::uint8_t> record, int k, std::string_view gbText) const {
    const std::size_t offset = static_cast<std::size_t>(Offset(k));
    const std::size_t bytes = static_cast<std::size_t>(Width(k)) + 1;
    if (offset + bytes > record.size()) {
        return;
    }
    // Copied before the field is zeroed, so gbText may point into this same record.
    const std::string cut = text::CutAt(gbText, bytes - 1);
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(offset), bytes, std::uint8_t{0});
    std::copy(cut.begin(), cut.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::vector<FieldDescriptor> UnitCodeLayout::Descriptors() const {
    std::vector<FieldDescriptor> fields;
    if (state_ != UnitCodeLayoutState::Ready) {
        return fields;
    }
    for (int k = 1; k <= FieldCount(); ++k) {
        FieldDescriptor field;
        field.SetName(FormatText("Z%d", k));
        field.Type = kFieldText;
        field.Width = Field(k).Width;
        // Positions count from 1 and Last includes the terminating byte: offset 7 with width 20
        // gives 8 to 28. Ready keeps both within 16 bits.
        field.First = static_cast<std::uint16_t>(Offset(k) + 1);
        field.Last = static_cast<std::uint16_t>(Offset(k) + Width(k) + 1);
        fields.push_back(field);
    }
    return fields;
}

}  // namespace qv

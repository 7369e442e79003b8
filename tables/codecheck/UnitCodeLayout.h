#pragma once
// Where the code fields of one unit stand in its record: field i starts after (width + 1) bytes
// of every field before it and holds a zero-terminated text of at most its width. The code part
// is the sum over all fields; a database record carries its values behind it, a code-library
// record is the code part alone.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

// The single-unit code editor has a row for each of at most this many code fields.
inline constexpr int kMaxUnitCodeFields = 40;
// Record positions are 16-bit.
inline constexpr int kMaxCodeBytes = 65535;

enum class UnitCodeLayoutState {
    Ready,
    NoFields,       // the code structure is empty
    TooManyFields,  // more than kMaxUnitCodeFields
    BadWidth,       // a width below 1
    TooLong,        // a code part longer than any record
};

class UnitCodeLayout {
public:
    explicit UnitCodeLayout(std::vector<CodeStructureRecord> structure);

    UnitCodeLayoutState State() const { return state_; }
    int FieldCount() const { return static_cast<int>(structure_.size()); }
    // Bytes of the code part (0 unless Ready).
    int CodeBytes() const { return codeBytes_; }

    // Field k counts from 1 (Z1, the main code).
    const CodeStructureRecord& Field(int k) const { return structure_.at(static_cast<std::size_t>(k - 1)); }
    int Offset(int k) const { return offsets_.at(static_cast<std::size_t>(k - 1)); }
    int Width(int k) const { return Field(k).Width; }
    // A field is fully enumerable when its width equals its enumerable digits, compared on their
    // low bytes, as the code structure page stores them.
    bool FullyEnumerable(int k) const;

    // The field's text in `record` (up to its zero or its width).
    std::string Text(std::span<const std::uint8_t> record, int k) const;
    // Writes `gbText` cut to the field's width on a character boundary, then zeroes the rest of
    // the field and its terminating byte.
    void SetText(std::span<std::uint8_t> record, int k, std::string_view gbText) const;

    // The code fields as text fields Z1 .. Zn at their offsets, for the evaluator and the prints.
    std::vector<FieldDescriptor> Descriptors() const;

private:
    std::vector<CodeStructureRecord> structure_;
    std::vector<int> offsets_;
    int codeBytes_ = 0;
    UnitCodeLayoutState state_ = UnitCodeLayoutState::Ready;
};

}  // namespace qv

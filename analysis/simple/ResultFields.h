#pragma once
// The fields of a simple table's result, laid out from its header items in order: a C (or W)
// column a text of its WIDTH, an F or N column a double with its decimals, an L (or H) column
// a 32-bit row number; every other column has no field. Generation, the editor and the
// manager's print all lay results out by this one function.

#include <optional>
#include <span>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

struct SimpleResultLayout {
    std::vector<FieldDescriptor> Fields;  // positions from 1, back to back
    int RecordLength = 0;
};

// The layout of the result (with `withKey`, a 32-bit key field first: the generation work
// file). Nothing when the header gives no field, or a text column's width is not above 0, or
// the fields would not fit a record.
std::optional<SimpleResultLayout> BuildSimpleResultFields(std::span<const HeaderColumnItem> items, bool withKey);

// The printed columns of a result: the fields of its layout, one per item that has one, and the
// items made ready for the print routine (W printed as C, L and H as V, widths rounded up to
// even numbers, a leading '!' dropped from the captions). Empty when the header gives no layout.
std::vector<FieldDescriptor> SimplePrintFields(std::vector<HeaderColumnItem>& items);

// Whether a field of the layout holds a text, or the row number.
inline bool IsResultTextField(const FieldDescriptor& field) { return field.Type == kFieldText; }
inline bool IsResultRowNumberField(const FieldDescriptor& field) { return field.Type == kFieldScaled32; }

}  // namespace qv

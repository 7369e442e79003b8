#pragma once
// The printed columns of a floating table's record (a floating result or a unit's floating
// file): the 61-byte text at byte 1, the 32-bit group field, then one double per value. Both
// programs print their F tables from such records.

#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

// The fields that the header's items print, in order: a W item (and a C item) prints the text,
// becoming a C item; an L item prints the group field, becoming a V item; F and N items take the
// next double; when the second item is not an L item the group field is passed over. Widths are
// rounded up to even numbers and a leading '!' is dropped from the captions.
std::vector<FieldDescriptor> FloatingPrintFields(std::vector<HeaderColumnItem>& columns);

// The fields among them that label a record (the name and the ordinal, C and V items after the
// conversion): a print numbers the value columns after them from 1, as the editors do.
int FloatingLabelFields(const std::vector<HeaderColumnItem>& columns);

}  // namespace qv

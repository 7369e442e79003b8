#pragma once
// The basic-information sheet "企业基本情况表" of one enterprise: every code field of the task's
// code structure with the enterprise's value (and the meaning of enumerable values), or the
// field names alone on a blank sheet, printed through the preview form.

#include <cstdint>
#include <span>

#include "core/store/RecordFileFormat.h"
#include "printing/pagelayout/PrintSettings.h"

namespace orvenda {

// `record` and `fields`: the enterprise's record and its descriptors, code fields first (empty
// for a blank sheet). With `preview` the sheet is shown and `settings` is overwritten with the
// sheet's own (no page number, two blank characters at the left, 6 blank rows at the top for
// fewer than 15 fields, else 3); without it the sheet is printed with `settings`. Returns the
// number of pages printed: 0 when there is no code structure ("没有代码结构") or the work file
// CODE\DHDMDY.$$$ could not be written. The work file is gone when the call returns.
int PrintUnitBasicInfo(std::span<const std::uint8_t> record, std::span<const qv::FieldDescriptor> fields,
                       PrintSettings& settings, bool blank, bool preview);

}  // namespace orvenda

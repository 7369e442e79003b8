#pragma once
// Whether a unit database fits the task's parameters: its field count, its number of code fields
// (header user integer 2), and field by field the decimals, the storage of values and the widths
// of the code fields. The data collection form shows the first mismatch in its label; the batch
// runs refuse the database with a message naming it.

#include <span>
#include <string>
#include <string_view>

#include "core/store/RecordFileFormat.h"

namespace qv {

class r_open;

enum class LayoutMismatch {
    None,
    FieldCount,      // 数椐库与参数不对应
    CodeFieldCount,  // 数椐库中的代码与代码参数不对应
    Decimals,        // 数椐库与参数小数位不对应
    Precision,       // 数椐库与参数精度不对应
    CodeWidth,       // 数椐库与参数代码宽度不对应
    Unread,          // the descriptors did not read: no layout to compare, "<database>读文件错!"
    Damaged,         // its own code-field count cannot be one: "(<database>)文件已损坏"
};

// True for Unread and Damaged: nothing is known of the database's layout, and the database is
// named (never a mismatch for the user to adjust).
bool LayoutUnknown(LayoutMismatch mismatch);

// Compares the open database with the expected layout. A code-field count that differs is
// reported over a field count that differs; fields are compared only when both counts agree,
// in field order, and the first field that differs decides. Descriptors that did not read are
// Unread, a header whose code-field count cannot be one Damaged, never a mismatch.
LayoutMismatch CheckUnitDatabaseLayout(r_open& database, std::span<const FieldDescriptor> expected,
                                       int expectedCodeFields);

// The label text of a mismatch (GB2312); empty for None, Unread and Damaged (LayoutFaultText).
std::string LayoutMismatchText(LayoutMismatch mismatch);
// The text naming `database` for Unread and Damaged; LayoutMismatchText otherwise.
std::string LayoutFaultText(LayoutMismatch mismatch, std::string_view database);

// Shows "<database> -- <label>,请调整" (stop icon) for a mismatch, LayoutFaultText in an error box
// for Unread and Damaged; false after a message, true when the layout fits.
bool ReportLayoutMismatch(LayoutMismatch mismatch, std::string_view database);

}  // namespace qv

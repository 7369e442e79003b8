#pragma once
// The settings of a multi-table print and the kinds of printed columns, shared by every form
// that prints report tables.

#include <string>

namespace qv {

// PrintSettings: what the multi-table print dialog asks once for a run of tables.
struct PrintSettings {
    static constexpr int kDateWidth = 24;  // 23 characters and the terminating zero

    // The indexes of the dialog's lists (TablePosition, RulingStyle, ... below).
    int tablePosition = 0;
    int copies = 1;
    int rulingStyle = 0;
    int pageNumberPosition = 0;
    // The dialog stores 1 for 页码连续; callers turn it into the number of the first page.
    int pageNumbering = 0;
    int topBlankRows = 0;
    int leftBlankCharacters = 0;  // 0: automatic margin
    int datePosition = 0;
    std::string date;  // GB2312, at most 23 characters
};

// Indexes of the preview form's lists, as the settings record stores them.
enum TablePosition : int { kTableLeft = 0, kTableCentred = 1 };
enum RulingStyle : int {
    kRulingClosed = 0,          // 闭式
    kRulingOpen = 1,            // 开式
    kRulingClosedNoRows = 2,    // 无横线闭式
    kRulingOpenNoRows = 3,      // 无横线开式
    kRulingNone = 4,            // 无表格线
    kRulingDataOnly = 5,        // 仅打印数据: the body values alone, for pre-printed forms
};
enum PageNumberPosition : int { kPageNumberCentre = 0, kPageNumberLeft = 1, kPageNumberRight = 2, kPageNumberNone = 3 };
enum DatePosition : int { kDateNone = 0, kDateTopLeft = 1, kDateBottomLeft = 2, kDateBottomRight = 3 };
enum SecrecyPosition : int { kSecrecyNone = 0, kSecrecyLeft = 1, kSecrecyCentre = 2, kSecrecyRight = 3 };

// The attribute letter of a column item, as the body prints it.
enum class PrintColumnKind : char {
    Text = 'C',       // the field's text (data files only)
    Separated = 'F',  // number with thousands separators when they fit
    Number = 'N',     // number with the column's decimals
    Positive = 'V',   // whole number, only when not negative
    RowNumber = 'L',  // the row item's number, centred
    RowText = 'W',    // the row item's text
    Heading = 'Z',    // a group head: nothing in the body, no width of its own
};

// C, F, N and V columns take the data fields in order.
inline bool TakesDataField(char attrib) { return attrib == 'C' || attrib == 'F' || attrib == 'N' || attrib == 'V'; }

}  // namespace qv

// Orvenda's forms name the shared print settings as their own.
namespace orvenda {
using qv::PrintSettings;
using qv::TablePosition;
using qv::RulingStyle;
using qv::PageNumberPosition;
using qv::DatePosition;
using qv::SecrecyPosition;
using enum qv::TablePosition;
using enum qv::RulingStyle;
using enum qv::PageNumberPosition;
using enum qv::DatePosition;
using enum qv::SecrecyPosition;
using qv::PrintColumnKind;
using qv::TakesDataField;
}  // namespace orvenda

#pragma once
// The layout of a single table's results as the editor and the merge both see it: the header's
// columns as the fitted header list gives them, the fields of a record built from them, and
// the table's rows and columns. Also the conversions of one record: to and from the texts of
// its cells, and from a record of an older layout (the field-pointer rule).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"

namespace qv::sumbrant {

struct SingleResultLayout {
    // The header's columns as fitted (hidden columns left out, at most the table's data
    // columns); in a floating table a row-number column is an integer column ('V').
    std::vector<HeaderColumnItem> Items;
    std::vector<FieldDescriptor> Fields;
    bool Floating = false;
    int Rows = 0;     // the records of a fixed table's result; 0 for a floating table
    int Columns = 0;  // the table's data columns
    int Fitted = 0;   // data columns that fit the line width asked for
    bool Unread = false;  // the header is there but did not read (no Items then)

    int RecordLength() const { return Fields.empty() ? 0 : Fields.back().Last; }
    // Whether the table can hold results: it has a header with at least one value column.
    bool Usable() const { return !Items.empty() && !Fields.empty(); }
};

// Table n's layout from "DBBHBT.%03d" in `folder` and its directory record; `lineWidth` in
// characters decides only Fitted. Items is empty when the header is missing or empty, or did not
// read (Unread).
SingleResultLayout ReadSingleResultLayout(std::string_view folder, int table, const TableParamRecord& record,
                                          int lineWidth);

bool IsSingleTextField(const FieldDescriptor& field);

// A cell's text: a text field up to its terminator, an integer in decimal, a double with
// `decimals` places.
std::string SingleFieldText(const FieldDescriptor& field, std::span<const std::uint8_t> record, int decimals);
// Puts a cell's text into its field: a text cut to the field on a character boundary, an
// integer or a double read from the text without blanks (an empty cell is 0).
void PutSingleFieldText(const FieldDescriptor& field, std::string_view text, std::span<std::uint8_t> record);
// The number of a double field (0 for any other).
double SingleFieldNumber(const FieldDescriptor& field, std::span<const std::uint8_t> record);
void PutSingleFieldNumber(const FieldDescriptor& field, double value, std::span<std::uint8_t> record);

// Fills `to` (zeroed first) from `from`, a record of `fromFields`, field by field in the new
// order with a pointer into the old fields: a text field takes the next old text field at or
// after the pointer (cut to its width); a number field takes the old field at the pointer when
// it has the same type, else stays 0 and the pointer stays. Once the pointer is past the old
// fields the rest stays 0.
void ConvertSingleResultRecord(std::span<const FieldDescriptor> fromFields, std::span<const std::uint8_t> from,
                               std::span<const FieldDescriptor> toFields, std::span<std::uint8_t> to);

// The rule depends on the two field lists only: for each new field the old field it takes, or
// -1. A pair that does not fit its record (a damaged old descriptor) takes nothing.
std::vector<int> MapSingleResultFields(std::span<const FieldDescriptor> fromFields, std::size_t fromLength,
                                       std::span<const FieldDescriptor> toFields, std::size_t toLength);
// ConvertSingleResultRecord with a map made once for many records.
void ConvertSingleResultRecord(std::span<const FieldDescriptor> fromFields, std::span<const std::uint8_t> from,
                               std::span<const FieldDescriptor> toFields, std::span<std::uint8_t> to,
                               std::span<const int> map);

}  // namespace qv::sumbrant

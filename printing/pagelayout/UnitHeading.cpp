/*
 * Builds the box of a unit's codes as a flat list of cells, then turns each cell into the text to
 * print for one unit record. UnitHeadingItems picks one of two fixed layouts by the first code
 * structure record and writes the code cells as short expressions. UnitHeadingText later chooses
 * by an expression's first character whether to look up a meaning, cut the code at its left or
 * right, or give the field whole. The two must agree on how expressions are spelled; no state is
 * kept between calls.
 */
#include "printing/pagelayout/UnitHeading.h"

#include <algorithm>
#include <cstdlib>

#include "core/layout/CodeLibrary.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/FieldValue.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

UnitHeadingItem Label(std::string_view utf8, int row, int cellWidth) {
    return {qv::Gb(utf8), row, cellWidth, 0, 0};
}

UnitHeadingItem Code(std::string text, int row, int cellWidth, int codeWidth, int field) {
    return {std::move(text), row, cellWidth, codeWidth, field};
}

// The text of code field k of the record.
std::string FieldText(int k, std::span<const std::uint8_t> record, std::span<const qv::FieldDescriptor> fields) {
    // k counts from 1. With no fields given, as for a blank form, each code cell gets an empty
    // text here instead of an index outside the span.
    if (k < 1 || k > static_cast<int>(fields.size())) return {};
    return qv::FieldTextAt(fields[static_cast<std::size_t>(k - 1)], record);
}

// The number after the comma of "L$(Z1,6)".
int CountIn(const std::string& text) {
    const std::size_t comma = text.find(',');
    // atoi stops at the closing bracket, so "L$(Z1,6)" gives 6; a negative count becomes 0.
    return comma == std::string::npos ? 0 : std::max(0, std::atoi(text.c_str() + comma + 1));
}

}  // namespace

std::vector<UnitHeadingItem> UnitHeadingItems(std::span<const qv::FieldDescriptor> unitFields,
                                              std::span<const qv::CodeStructureRecord> codes) {
    // An empty `codes` falls through to the nine-cell layout with the defaults 6, 10 and 36.
    if (!codes.empty() && codes[0].EnumerableDigits <= 0) {
        auto width = [&](int k) { return k <= static_cast<int>(unitFields.size()) ? unitFields[k - 1].Width : 0; };
        return {Label("    名    称", 1, 16), Code("Z2", 1, 40, width(2), 2),
                Label("    代    码", 2, 16), Code("Z1", 2, 40, width(1), 1)};
    }
    int e = 6;
    int w = 10;
    int nameWidth = 36;
    if (!codes.empty()) {
        e = codes[0].EnumerableDigits;
        w = codes[0].Width;
        if (codes.size() > 1) nameWidth = codes[1].Width;
    }
    // A code 10 wide with 6 enumerable digits is split into 6 at the left and 4 at the right; max
    // keeps the right count from going below 0.
    return {Label("", 1, 16),
            Label("   隶属地区(部门)", 1, 20),
            Label("           单          位", 1, 36),
            Label("    名    称", 2, 16),
            Code("$Z1", 2, 20, w, 1),
            Code("Z2", 2, 36, nameWidth, 2),
            Label("    代    码", 3, 16),
            Code("L$(Z1," + std::to_string(codes.empty() ? 6 : e) + ")", 3, 20, w, 1),
            Code("R$(Z1," + std::to_string(codes.empty() ? 4 : std::max(0, w - e)) + ")", 3, 36, w, 1)};
}

int UnitHeadingWidth(const std::vector<UnitHeadingItem>& items) {
    int width = 0;
    for (const UnitHeadingItem& item : items) {
        // Nine cells: 16+2 + 20+2 + 36+2 = 78. Four cells: 16+2 + 40+2 = 60.
        if (item.row == 1) width += item.cellWidth + 2;
    }
    return width;
}

std::string UnitHeadingText(const UnitHeadingItem& item, std::span<const std::uint8_t> unitRecord,
                            std::span<const qv::FieldDescriptor> unitFields, int& fault) {
    fault = 0;
    if (item.codeField == 0) return item.text;
    const std::string field = FieldText(item.codeField, unitRecord, unitFields);
    switch (item.text.empty() ? 'Z' : item.text[0]) {
    case '$': {
        std::string meaning;
        const int looked = qv::LookupCodeMeaning(field, item.codeField, meaning);
        if (looked < 0) fault = looked;
        return meaning;
    }
    case 'L':
        return qv::text::CutAt(field, static_cast<std::size_t>(CountIn(item.text)));
    case 'R': {
        // The last n characters of the code as it is, as the formulas take them.
        std::size_t from = field.size() - std::min(field.size(), static_cast<std::size_t>(CountIn(item.text)));
        // A cut that lands on the second byte of a character moves right by one, so the text may
        // be a byte shorter but does not start with half a character.
        if (!qv::text::IsCharBoundary(field, from)) ++from;
        return field.substr(from);
    }
    default:
        return field;
    }
}

}  // namespace qv

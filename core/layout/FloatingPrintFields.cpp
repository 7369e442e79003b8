/*
 * Turns the header items of a floating table into field descriptors that give byte ranges of its
 * record, and counts the items that label a record. The conversion rewrites the letters of the
 * items it is given and the count looks for the rewritten ones, so the count is right only on a
 * vector that has been through the conversion.
 */
#include "core/layout/FloatingPrintFields.h"

#include "core/text/FormatText.h"

namespace qv {

namespace {

constexpr int kFloatingPrintTextBytes = 61;

}  // namespace

std::vector<FieldDescriptor> FloatingPrintFields(std::vector<HeaderColumnItem>& columns) {
    std::vector<FieldDescriptor> fields;
    int at = 1;
    const auto field = [&](std::uint8_t type, int bytes, int width) {
        FieldDescriptor d;
        d.SetName(FormatText("F%d", static_cast<int>(fields.size()) + 1));
        d.Type = type;
        d.Width = static_cast<std::int16_t>(width);
        d.First = static_cast<std::uint16_t>(at);
        d.Last = static_cast<std::uint16_t>(at + bytes - 1);
        fields.push_back(d);
        at += bytes;
    };
    for (std::size_t k = 0; k < columns.size(); ++k) {
        HeaderColumnItem& item = columns[k];
        if (!item.Caption.empty() && item.Caption[0] == '!') item.Caption.erase(0, 1);
        item.Width = static_cast<std::int16_t>((item.Width + 1) / 2 * 2);
        // Without an L item in second place the group field still takes its four bytes: after a
        // text in bytes 1 to 61 the next double starts at 66, not 62.
        if (k == 1 && item.Attrib != 'L') at += 4;
        switch (item.Attrib) {
        case 'F':
        case 'N': field(kFieldDouble, 8, 8); break;
        case 'L':
            item.Attrib = 'V';
            field(kFieldScaled32, 4, 4);
            break;
        case 'W':
            item.Attrib = 'C';
            field(kFieldText, kFloatingPrintTextBytes, kFloatingPrintTextBytes - 1);
            break;
        case 'C': field(kFieldText, kFloatingPrintTextBytes, kFloatingPrintTextBytes - 1); break;
        default: break;
        }
        // First and Last hold 16 bits, so the walk ends once the next start would not fit.
        if (at > 0xFFFF) break;
    }
    return fields;
}

int FloatingLabelFields(const std::vector<HeaderColumnItem>& columns) {
    int count = 0;
    for (const HeaderColumnItem& item : columns) count += item.Attrib == 'C' || item.Attrib == 'V' ? 1 : 0;
    return count;
}

}  // namespace qv

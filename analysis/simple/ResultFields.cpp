/*
 * Packs fields by a running 1-based byte position, and derives the print columns from that same
 * layout. When no layout can be built, the caller's items stay unchanged.
 */
#include "analysis/simple/ResultFields.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/layout/DatabaseLayout.h"
#include "core/text/FormatText.h"

namespace qv {

// With the key, a C column of width 10 and then an N column give bytes 1-4, 5-15 and 16-23, so
// RecordLength is 23.
std::optional<SimpleResultLayout> BuildSimpleResultFields(std::span<const HeaderColumnItem> items, bool withKey) {
    SimpleResultLayout layout;
    long next = 1;
    bool valued = false;
    auto add = [&](std::uint8_t type, int width, int decimals, int bytes) {
        FieldDescriptor field;
        field.SetName(FormatText("F%d", static_cast<int>(layout.Fields.size())));
        field.Type = type;
        field.Width = static_cast<std::int16_t>(width);
        field.Decimals = static_cast<std::int16_t>(decimals);
        field.First = static_cast<std::uint16_t>(next);
        next += bytes;
        field.Last = static_cast<std::uint16_t>(next - 1);
        layout.Fields.push_back(field);
    };
    if (withKey) add(kFieldScaled32, 4, 0, 4);
    for (const HeaderColumnItem& item : items) {
        switch (item.Attrib) {
            case 'C':
            case 'W':
                // A width the record cannot hold is a damaged header, not a column to guess at.
                if (item.Width <= 0) return std::nullopt;
                add(kFieldText, item.Width, 0, item.Width + 1);
                break;
            case 'F':
            case 'N':
                add(kFieldDouble, 8, std::clamp(item.Decimals(), 0, kMaxValueDecimals), 8);
                break;
            case 'L':
            case 'H':
                add(kFieldScaled32, 4, 0, 4);
                break;
            default:
                // Goes on to the next item, so a column without a field does not set valued.
                continue;
        }
        valued = true;
        // The position is kept in a long, so a Last that wrapped in 16 bits is caught here and the
        // whole layout dropped.
        if (next - 1 > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    }
    // The key alone does not count as a result.
    if (!valued) return std::nullopt;
    layout.RecordLength = static_cast<int>(next - 1);
    return layout;
}

std::vector<FieldDescriptor> SimplePrintFields(std::vector<HeaderColumnItem>& items) {
    // Must come before the loop: V has no case in the layout switch, so retyped L and H items
    // would lose their fields.
    const std::optional<SimpleResultLayout> layout = BuildSimpleResultFields(items, false);
    if (!layout) return {};
    for (HeaderColumnItem& item : items) {
        if (item.Attrib == 'W') item.Attrib = 'C';
        if (item.Attrib == 'L' || item.Attrib == 'H') item.Attrib = 'V';
        // 7 becomes 8 and 8 stays 8; the returned fields keep the unrounded width.
        item.Width = static_cast<std::int16_t>((item.Width + 1) / 2 * 2);
        if (!item.Caption.empty() && item.Caption[0] == '!') item.Caption.erase(0, 1);
    }
    return layout->Fields;
}

}  // namespace qv

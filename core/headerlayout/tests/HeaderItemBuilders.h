/*
 * Builds column and row header items from a few values and reads captions and attribute letters
 * back as plain values, so that a test can compare a whole header in one expectation.
 */
#pragma once
// Short ways to write header items in the layout tests.

#include <string>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace qv::test {

inline HeaderColumnItem Col(char attrib, std::string_view caption = "C", int level = 1, int width = 8) {
    HeaderColumnItem item;
    item.Caption = std::string(caption);
    item.Attrib = attrib;
    item.Layer = static_cast<std::int16_t>(level);
    // A head (Z) starts at 0 whatever width is passed, as its width comes from the columns under
    // it.
    item.Width = static_cast<std::int16_t>(attrib == 'Z' ? 0 : width);
    return item;
}

// Pass "0" as the number to get a caption row, which is not counted as a data row.
inline HeaderRowItem Row(std::string_view caption, std::string_view number = "1") {
    HeaderRowItem item;
    item.Caption = std::string(caption);
    item.Number = std::string(number);
    return item;
}

inline std::vector<std::string> Captions(const std::vector<HeaderColumnItem>& items) {
    std::vector<std::string> captions;
    for (const HeaderColumnItem& item : items) captions.push_back(item.Caption);
    return captions;
}

inline std::string Attribs(const std::vector<HeaderColumnItem>& items) {
    std::string attribs;
    for (const HeaderColumnItem& item : items) attribs += item.Attrib;
    return attribs;
}

}  // namespace qv::test

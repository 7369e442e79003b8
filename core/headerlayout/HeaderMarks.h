#pragma once
// The marks at the start of a header item's caption: '@' starts a page, '#' a parallel block
// (a column group), '!' a criterion group. Only the first character counts, and a mark on the
// first item of a division starts nothing new: there is nothing before it to divide from.

#include <string>
#include <string_view>

#include "core/layout/HeaderItems.h"

namespace qv {

inline constexpr char kPageMark = '@';
inline constexpr char kBlockMark = '#';
inline constexpr char kCriterionMark = '!';

// Header files and the pages' item arrays hold at most this many items.
inline constexpr int kMaxHeaderItems = 500;

inline bool StartsWith(std::string_view caption, char mark) { return !caption.empty() && caption[0] == mark; }

// The level as the layout reads it: the signed low byte of LAYER.
inline int ItemLevel(const HeaderColumnItem& item) { return static_cast<signed char>(item.Layer & 0xFF); }

// F, N, C and V hold values.
inline bool IsDataColumn(char attrib) { return attrib == 'F' || attrib == 'N' || attrib == 'C' || attrib == 'V'; }

// Puts `mark` in front of a caption. A caption of 40 bytes gives up its end, at a character
// boundary, so that the mark is never lost.
std::string MarkedCaption(char mark, std::string_view caption);

}  // namespace qv

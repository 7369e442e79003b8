/*
 * Cuts the caption to two bytes below the field's width before putting the mark in front.
 */
#include "core/headerlayout/HeaderMarks.h"

#include "platform/text/Gb2312.h"

namespace qv {

std::string MarkedCaption(char mark, std::string_view caption) {
    constexpr std::size_t kRoom = HeaderColumnItem::kCaptionWidth - 2;
    return std::string(1, mark) + text::CutAt(caption, kRoom);
}

}  // namespace qv

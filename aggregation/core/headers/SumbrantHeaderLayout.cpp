/*
 * Forwards to the shared caption splitter and level layout, fixing the last argument of each to
 * this program's rule; the qv:: prefix selects the shared function over its namesake here.
 */
#include "aggregation/core/headers/SumbrantHeaderLayout.h"

#include "core/headerlayout/CaptionLines.h"
#include "core/headerlayout/HeaderCaptions.h"

namespace qv::sumbrant {

int SplitCaptionLines(std::string_view caption, std::string& out, int lines, int width) {
    return qv::SplitCaptionLines(caption, out, lines, width, CaptionCount::LengthPlusOne);
}

int LayoutHeaderLevels(std::vector<HeaderColumnItem>& items, std::vector<HeaderCellText>& captions, int firstColumn) {
    return qv::LayoutHeaderLevels(items, captions, firstColumn, SpanFollowers::MarkerAlone);
}

}  // namespace qv::sumbrant

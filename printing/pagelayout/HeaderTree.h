#pragma once
// The multi-level horizontal header of a printed page: group heads spanning their children, cell
// texts wrapped over equal-height stacks, and the rules between the cells.

#include <string>
#include <vector>

#include "platform/print/PrintCanvas.h"

namespace qv {

struct HeaderTreeEntry {
    std::string text;  // GB2312, without its leading marks
    int level = 0;
    char attrib = 0;
    int width = 0;     // characters; group heads get the span of their children
    int textRows = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    int topRow = 0;
    int bottomRow = 0;
};

// What the header needs of the page geometry.
struct HeaderMetrics {
    int lineHeight = 0;  // h
    int charWidth = 0;   // cw
    int leftEdge = 0;
    int rowUnitLarge = 0;  // Scale(18), the row unit of headers of 4 rows or more
};

// Draws the entries of one page from y0 and returns the header's bottom, or 0 after "层次错"
// (levels that do not add up, or a level below 1): then nothing is drawn.
int DrawHeaderTree(qv::print::PrintCanvas& canvas, const HeaderMetrics& metrics, std::vector<HeaderTreeEntry>& entries,
                   int y0);

// Wraps `text` into `lineCount` slots of `width` bytes: the lines spread over the slots, each
// centred and padded with blanks; no line splits a double-byte character. A text that cannot
// fit is cut at a character boundary. Empty for a width below 2.
std::vector<std::string> WrapHeaderCellText(const std::string& text, int width, int lineCount);

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::HeaderTreeEntry;
using qv::HeaderMetrics;
using qv::DrawHeaderTree;
using qv::WrapHeaderCellText;
}  // namespace orvenda

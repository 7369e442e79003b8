#pragma once
// The checks of the two print-format pages: the code print format (DMJG.PRN, a column header of
// up to 20 levels) and the single-unit print format (DHDM.PRN). Each normalises the items in
// place (upper-case letters and contents without blanks; in the code print format even widths,
// a name of two blanks for an empty one and W turned into C) and gives the first row at fault
// with its message. No window code.

#include <string>
#include <vector>

#include "core/layout/PrintLayoutItem.h"
#include "core/layout/CodeStructure.h"

namespace qv {

inline constexpr int kMaxCodeFormatLevel = 20;

struct FormatFault {
    int Row = 0;          // from 1; 0 when every item passes
    std::string Message;  // GB2312
};

// `savedFields` is the number of code fields of the saved structure (a reference beyond it is
// refused even when `structure`, the form's table, holds more); widths and enumerable digits
// come from `structure`.
FormatFault CheckCodePrintFormat(std::vector<PrintLayoutItem>& items, int savedFields,
                                 const std::vector<CodeStructureRecord>& structure);
FormatFault CheckUnitPrintFormat(std::vector<PrintLayoutItem>& items, int savedFields,
                                 const std::vector<CodeStructureRecord>& structure);

// The level rules of a column header listed top-down and left to right (group heads: Z): the
// first item on level 1, no group head last, a group head followed by an item one level below,
// an item of level 1 followed by one of level 1, any other item followed by none deeper. The row
// (from 1) breaking a rule, or 0.
struct HeaderLevel {
    int Level = 0;
    bool GroupHead = false;
};
int CheckFormatLevels(const std::vector<HeaderLevel>& items);

}  // namespace qv

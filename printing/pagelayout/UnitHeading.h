#pragma once
// The box of a unit's code items above a unit table: which items, in which cells.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

struct UnitHeadingItem {
    std::string text;      // a label, or a code expression: "$Z1", "Z2", "L$(Z1,6)", "R$(Z1,4)"
    int row = 1;           // box row from 1
    int cellWidth = 0;     // characters
    int codeWidth = 0;
    int codeField = 0;     // 0: a label
};

// Set A (9 items over 3 rows) when the task has no code structure or its code field 1 has an
// enumerable part; set B (4 items over 2 rows) otherwise. `codes`: the first code fields of the
// task's DMJG.QVF, as the caller read them (one that did not read is no structure here).
std::vector<UnitHeadingItem> UnitHeadingItems(std::span<const qv::FieldDescriptor> unitFields,
                                              std::span<const qv::CodeStructureRecord> codes);

// The box's width in characters: its first row's cells with their separators.
int UnitHeadingWidth(const std::vector<UnitHeadingItem>& items);

// The text a code item shows for the unit's code record; labels give their own text. A
// meaning list that is there and did not read, or is damaged, gives no text and sets `fault`
// (kMeaningUnread or kMeaningDamaged): a blank would pass for a code the list does not hold.
std::string UnitHeadingText(const UnitHeadingItem& item, std::span<const std::uint8_t> unitRecord,
                            std::span<const qv::FieldDescriptor> unitFields, int& fault);

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::UnitHeadingItem;
using qv::UnitHeadingItems;
using qv::UnitHeadingWidth;
using qv::UnitHeadingText;
}  // namespace orvenda

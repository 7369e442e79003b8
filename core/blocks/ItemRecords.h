#pragma once
// The records of definition items that the block files and the parameter source dialog carry
// besides the header items (core/layout/HeaderItems.h), the code structure and meanings
// (core/layout/CodeStructure.h) and the print formats (core/layout/PrintLayoutItem.h).

#include <cstdint>
#include <string>

namespace qv {

inline constexpr int kTotalRowItemLength = 244;
inline constexpr int kRunningUnitRecordLength = 52;

// TotalRowItem, 244 bytes, a record of a simple table's total-row file JBBZBT.<nnn>:
//   0  40  HJH, the row text, zero-terminated, at most 39 characters
//  40   4  NUM, int32 (the editor shows "Y" for 0, "N" otherwise)
//  44 200  DEC, zero-terminated, at most 199 characters
struct TotalRowItem {
    static constexpr int kTextWidth = 40;
    static constexpr int kDecWidth = 200;

    std::string Text;
    std::int32_t Num = 0;
    std::string Dec;

    static TotalRowItem Decode(const std::uint8_t* bytes);  // kTotalRowItemLength bytes
    void Encode(std::uint8_t* bytes) const;                 // kTotalRowItemLength bytes
};

// RunningUnitRecord, 52 bytes, a record of the aggregation task's running units YXDW.QVH:
//   0 41  unit name, zero-terminated, at most 40 bytes; lists show the text before the first "["
//  41  9  unit code, zero-terminated, at most 8 characters
//  50  2  CombinationOrder, int16: the unit's place in printed combinations (1, 2, ...), 0 none
struct RunningUnitRecord {
    static constexpr int kNameWidth = 41;
    static constexpr int kCodeOffset = 41;
    static constexpr int kCodeWidth = 9;
    static constexpr int kOrderOffset = 50;

    std::string Name;
    std::string Code;
    std::int16_t CombinationOrder = 0;

    bool operator==(const RunningUnitRecord&) const = default;

    static RunningUnitRecord Decode(const std::uint8_t* bytes);  // kRunningUnitRecordLength bytes
    void Encode(std::uint8_t* bytes) const;                      // kRunningUnitRecordLength bytes
};

}  // namespace qv

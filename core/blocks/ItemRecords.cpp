/*
 * Converts total rows and running units between structs and fixed-layout record bytes; Decode and
 * Encode share their offsets, so a layout change must be made in both.
 */
#include "core/blocks/ItemRecords.h"

#include "platform/text/RecordBytes.h"

namespace qv {

// The last field ends at 44 + 200 = 244, so the buffer needs the full kTotalRowItemLength.
TotalRowItem TotalRowItem::Decode(const std::uint8_t* bytes) {
    TotalRowItem item;
    item.Text = le::GetText(bytes, kTextWidth);
    item.Num = le::GetInt32(bytes + 40);
    item.Dec = le::GetText(bytes + 44, kDecWidth);
    return item;
}

void TotalRowItem::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes, kTextWidth, Text);
    le::PutInt32(bytes + 40, Num);
    le::PutText(bytes + 44, kDecWidth, Dec);
}

// The code ends at 41 + 9 = 50, where the two-byte order begins.
RunningUnitRecord RunningUnitRecord::Decode(const std::uint8_t* bytes) {
    return RunningUnitRecord{le::GetText(bytes, kNameWidth), le::GetText(bytes + kCodeOffset, kCodeWidth),
                             le::GetInt16(bytes + kOrderOffset)};
}

void RunningUnitRecord::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes, kNameWidth, Name);
    le::PutText(bytes + kCodeOffset, kCodeWidth, Code);
    le::PutInt16(bytes + kOrderOffset, CombinationOrder);
}

}  // namespace qv

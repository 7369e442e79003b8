#include "core/blocks/ItemRecords.h"

#include <cstring>

#include "core/store/RecordBytes.h"

namespace qv {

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

RunningUnitRecord RunningUnitRecord::Decode(const std::uint8_t* bytes) {
    return RunningUnitRecord{le::GetText(bytes, kNameWidth), le::GetText(bytes + 41, kCodeWidth)};
}

void RunningUnitRecord::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes, kNameWidth, Name);
    le::PutText(bytes + 41, kCodeWidth, Code);
}

PrintLayoutItem PrintLayoutItem::Decode(const std::uint8_t* bytes) {
    PrintLayoutItem item;
    item.Name = le::GetText(bytes, kNameWidth);
    item.Layer = le::GetInt16(bytes + 41);
    item.Attrib = static_cast<char>(bytes[43]);
    item.Width = le::GetInt16(bytes + 44);
    item.Dynr = le::GetText(bytes + 46, kDynrWidth);
    return item;
}

void PrintLayoutItem::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes, kNameWidth, Name);
    le::PutInt16(bytes + 41, Layer);
    bytes[43] = static_cast<std::uint8_t>(Attrib);
    le::PutInt16(bytes + 44, Width);
    le::PutText(bytes + 46, kDynrWidth, Dynr);
}

}  // namespace qv

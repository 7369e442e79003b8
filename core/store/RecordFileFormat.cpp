#include "core/store/RecordFileFormat.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

template <std::size_t N>
void GetBytes(std::array<char, N>& out, const std::uint8_t* p) {
    std::memcpy(out.data(), p, N);
}

template <std::size_t N>
void PutBytes(std::uint8_t* p, const std::array<char, N>& in) {
    std::memcpy(p, in.data(), N);
}

}  // namespace

int FieldByteCount(int type, int width) {
    if (type >= 1 && type <= 3) {
        return width >= 0 ? width + 1 : 0;
    }
    switch (type) {
    case kFieldInt16: return 2;
    case kFieldScaled32: return 4;
    case kFieldDouble: return 8;
    default: return type >= kFieldByte && type <= kFieldByteLast ? 1 : 0;
    }
}

RecordFileHeader RecordFileHeader::Decode(const std::uint8_t* b) {
    RecordFileHeader h;
    h.FileType = static_cast<std::int16_t>(Get16(b + 0));
    GetBytes(h.Signature, b + 2);
    h.RecordCount = static_cast<std::int32_t>(Get32(b + 13));
    h.RecordLength = Get16(b + 17);
    h.FieldCount = static_cast<std::int16_t>(Get16(b + 19));
    h.DataOffset = static_cast<std::int32_t>(Get32(b + 21));
    h.Reserved = static_cast<std::int16_t>(Get16(b + 25));
    GetBytes(h.Title, b + 27);
    GetBytes(h.Version, b + 57);
    h.RecordLength32 = static_cast<std::int32_t>(Get32(b + 68));
    h.Key = static_cast<std::int32_t>(Get32(b + 72));
    for (int n = 1; n <= 5; ++n) {
        h.UserInts[n - 1] = static_cast<std::int32_t>(Get32(b + kRecordHeaderSize - 4 * n));
    }
    return h;
}

void RecordFileHeader::Encode(std::uint8_t* b) const {
    std::memset(b, 0, kRecordHeaderSize);
    Put16(b + 0, static_cast<std::uint16_t>(FileType));
    PutBytes(b + 2, Signature);
    Put32(b + 13, static_cast<std::uint32_t>(RecordCount));
    Put16(b + 17, RecordLength);
    Put16(b + 19, static_cast<std::uint16_t>(FieldCount));
    Put32(b + 21, static_cast<std::uint32_t>(DataOffset));
    Put16(b + 25, static_cast<std::uint16_t>(Reserved));
    PutBytes(b + 27, Title);
    PutBytes(b + 57, Version);
    Put32(b + 68, static_cast<std::uint32_t>(RecordLength32));
    Put32(b + 72, static_cast<std::uint32_t>(Key));
    for (int n = 1; n <= 5; ++n) {
        Put32(b + kRecordHeaderSize - 4 * n, static_cast<std::uint32_t>(UserInts[n - 1]));
    }
}

std::string FieldDescriptor::NameText() const {
    return std::string(Name.data(), ::strnlen(Name.data(), Name.size()));
}

void FieldDescriptor::SetName(std::string_view name) {
    Name.fill(0);
    std::memcpy(Name.data(), name.data(), std::min(name.size(), Name.size() - 1));
}

FieldDescriptor FieldDescriptor::Decode(const std::uint8_t* b) {
    FieldDescriptor f;
    const auto* name = reinterpret_cast<const char*>(b);
    f.SetName(std::string_view(name, ::strnlen(name, 11)));
    f.Type = b[11];
    f.Width = static_cast<std::int16_t>(Get16(b + 12));
    f.Decimals = static_cast<std::int16_t>(Get16(b + 14));
    f.First = Get16(b + 16);
    f.Last = Get16(b + 18);
    return f;
}

void FieldDescriptor::Encode(std::uint8_t* b) const {
    std::memset(b, 0, kFieldDescriptorSize);
    std::memcpy(b, Name.data(), ::strnlen(Name.data(), Name.size() - 1));
    b[11] = Type;
    Put16(b + 12, static_cast<std::uint16_t>(Width));
    Put16(b + 14, static_cast<std::uint16_t>(Decimals));
    Put16(b + 16, First);
    Put16(b + 18, Last);
}

}  // namespace qv

/*
 * Translates headers and field descriptors between their disk bytes and structs, one field at a
 * time at fixed offsets, so struct padding does not matter. Decode and Encode mirror each other
 * and must change together. Decode checks nothing: it takes the values as they stand, and its
 * caller supplies the full 96 or 32 bytes and judges the result.
 */
#include "core/store/RecordFileFormat.h"

#include <algorithm>
#include <cstring>

#include "platform/text/RecordBytes.h"

namespace qv {

namespace {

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
        // The extra byte holds the terminating zero: width 10 takes 11 bytes, width 0 takes 1. A
        // negative width gives 0, as an unknown type does.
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
    h.FileType = le::GetInt16(b + 0);
    GetBytes(h.Signature, b + 2);
    h.RecordCount = le::GetInt32(b + 13);
    h.RecordLength = le::GetU16(b + 17);
    h.FieldCount = le::GetInt16(b + 19);
    h.DataOffset = le::GetInt32(b + 21);
    h.Reserved = le::GetInt16(b + 25);
    GetBytes(h.Title, b + 27);
    GetBytes(h.Version, b + 57);
    h.RecordLength32 = le::GetInt32(b + 68);
    h.Key = le::GetInt32(b + 72);
    for (int n = 1; n <= 5; ++n) {
        // User integers run backwards from the header's end: n = 1 lies at 92, n = 5 at 76.
        h.UserInts[n - 1] = le::GetInt32(b + kRecordHeaderSize - 4 * n);
    }
    return h;
}

void RecordFileHeader::Encode(std::uint8_t* b) const {
    // Clears byte 12 too, which no field below writes.
    std::memset(b, 0, kRecordHeaderSize);
    le::PutInt16(b + 0, FileType);
    PutBytes(b + 2, Signature);
    le::PutInt32(b + 13, RecordCount);
    le::PutU16(b + 17, RecordLength);
    le::PutInt16(b + 19, FieldCount);
    le::PutInt32(b + 21, DataOffset);
    le::PutInt16(b + 25, Reserved);
    PutBytes(b + 27, Title);
    PutBytes(b + 57, Version);
    le::PutInt32(b + 68, RecordLength32);
    le::PutInt32(b + 72, Key);
    for (int n = 1; n <= 5; ++n) {
        le::PutInt32(b + kRecordHeaderSize - 4 * n, UserInts[n - 1]);
    }
}

std::string FieldDescriptor::NameText() const {
    return std::string(Name.data(), ::strnlen(Name.data(), Name.size()));
}

void FieldDescriptor::SetName(std::string_view name) {
    // Clears what a longer earlier name left, and keeps the seventh byte as terminator after a
    // cut: "AMOUNT01" is stored as "AMOUNT".
    Name.fill(0);
    std::memcpy(Name.data(), name.data(), std::min(name.size(), Name.size() - 1));
}

FieldDescriptor FieldDescriptor::Decode(const std::uint8_t* b) {
    FieldDescriptor f;
    const auto* name = reinterpret_cast<const char*>(b);
    // The name on disk may fill all 11 bytes without a zero, hence the bound; SetName then keeps
    // six.
    f.SetName(std::string_view(name, ::strnlen(name, 11)));
    f.Type = b[11];
    f.Width = le::GetInt16(b + 12);
    f.Decimals = le::GetInt16(b + 14);
    f.First = le::GetU16(b + 16);
    f.Last = le::GetU16(b + 18);
    return f;
}

void FieldDescriptor::Encode(std::uint8_t* b) const {
    // Leaves name bytes 6 to 10 and the tail from byte 20 at zero.
    std::memset(b, 0, kFieldDescriptorSize);
    std::memcpy(b, Name.data(), ::strnlen(Name.data(), Name.size() - 1));
    b[11] = Type;
    le::PutInt16(b + 12, Width);
    le::PutInt16(b + 14, Decimals);
    le::PutU16(b + 16, First);
    le::PutU16(b + 18, Last);
}

}  // namespace qv

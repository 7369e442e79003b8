#pragma once
// The record-file format: a 96-byte header, 32-byte field descriptors, then fixed-length
// records numbered from 1. Little-endian, serialised field by field.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr int kRecordHeaderSize = 96;
inline constexpr int kFieldDescriptorSize = 32;
inline constexpr int kMaxPathLength = 79;
inline constexpr int kMoveBufferBytes = 64000;
inline constexpr int kOpenAttempts = 5;
inline constexpr int kMaxTitleLength = 29;
inline constexpr int kMaxVersionLength = 4;
inline constexpr std::string_view kRecordSignature = "KVLDATALIB";
inline constexpr std::string_view kRecordVersion = "V1.0";

// Field types.
inline constexpr std::uint8_t kFieldText = 1;      // 1..3: width + 1 bytes, zero-terminated
inline constexpr std::uint8_t kFieldInt16 = 4;     // 2 bytes
inline constexpr std::uint8_t kFieldScaled32 = 5;  // 4 bytes, value x 10^decimals
inline constexpr std::uint8_t kFieldDouble = 6;    // 8 bytes
inline constexpr std::uint8_t kFieldByte = 11;     // 11..14: 1 byte
inline constexpr std::uint8_t kFieldByteLast = 14;

// Bytes a field of this type and width takes in a record (0 for unknown types).
int FieldByteCount(int type, int width);

// RecordFileHeader, 96 bytes at offset 0:
//   0  2  file type, int16: 1 plain records; >= 2 flagged (a mark byte before each record)
//   2 10  signature "KVLDATALIB", no terminator
//  12  1  0
//  13  4  record count, int32
//  17  2  record length, uint16 (readers use this one)
//  19  2  field count, int16
//  21  4  data offset, int32: 96 + 32 x field count
//  25  2  reserved, int16, 0; carried over by CreateLike
//  27 30  title, zero-terminated, at most 29 characters
//  57 11  version text, zero-terminated, at most 4 characters ("V1.0")
//  68  4  record length again, int32
//  72  4  scramble key, int32; 0 = stored plain
//  76 20  user integers 5, 4, 3, 2, 1 (user integer n at 96 - 4n)
struct RecordFileHeader {
    std::int16_t FileType = 0;
    std::array<char, 10> Signature{};
    std::int32_t RecordCount = 0;
    std::uint16_t RecordLength = 0;
    std::int16_t FieldCount = 0;
    std::int32_t DataOffset = 0;
    std::int16_t Reserved = 0;
    std::array<char, 30> Title{};
    std::array<char, 11> Version{};
    std::int32_t RecordLength32 = 0;
    std::int32_t Key = 0;
    std::array<std::int32_t, 5> UserInts{};  // UserInts[n - 1] is user integer n

    static RecordFileHeader Decode(const std::uint8_t* bytes);  // 96 bytes
    void Encode(std::uint8_t* bytes) const;                     // 96 bytes
};

// FieldDescriptor on disk, 32 bytes:
//   0 11  name, zero-terminated; the first 6 characters are significant
//  11  1  type
//  12  2  width, int16
//  14  2  decimals, int16
//  16  2  first byte in the record, 16-bit, from 1
//  18  2  last byte in the record, 16-bit
//  20 12  zero
// In memory: the field's bytes in a record buffer start at buffer + First - 1. The positions are
// kept unsigned: records may be up to 65535 bytes long, and a signed position past 32767 would
// point before the buffer.
struct FieldDescriptor {
    std::array<char, 7> Name{};  // up to 6 characters and a terminating zero
    std::uint8_t Type = 0;
    std::int16_t Width = 0;
    std::int16_t Decimals = 0;
    std::uint16_t First = 0;
    std::uint16_t Last = 0;

    std::string NameText() const;
    void SetName(std::string_view name);  // keeps the first 6 bytes

    static FieldDescriptor Decode(const std::uint8_t* bytes);  // 32 bytes
    void Encode(std::uint8_t* bytes) const;                    // 32 bytes
};

}  // namespace qv

#pragma once
// The frames of the modem transfer protocol, byte for byte, and the scanning of a received byte
// stream for them. Stop-and-wait: a 256-byte data frame goes out, a 16-byte reply comes back.
// All integers little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::modem {

// ModemDataFrame, 256 bytes:
//   0  4  start marker 02 02 02 02
//   4  1  type: kHeaderFrame, kMoreFrame (240 bytes, more follow), kLastFrame (0..239 bytes)
//   5  1  check byte: the type XOR the 240 data bytes (length and block are not covered)
//   6  2  signed data length 0..240
//   8  4  block number: 0 for the header, data blocks from 1
//  12 240 data, zero-filled
// 252  4  end marker 0B 0B 0B 0B
inline constexpr std::size_t kDataFrameSize = 256;
inline constexpr std::size_t kFrameDataSize = 240;
inline constexpr std::size_t kDataOffset = 12;
inline constexpr std::uint8_t kHeaderFrame = 1;
inline constexpr std::uint8_t kMoreFrame = 89;
inline constexpr std::uint8_t kLastFrame = 23;

// ModemFileHeader, the data of a header frame:
//   0 4 file size; 4 2 DOS time; 6 2 DOS date; 8 n the name as sent (prefix + name), then zeros.
inline constexpr std::size_t kHeaderNameOffset = 8;
inline constexpr std::size_t kMaxPrefix = 9;        // the sender's prefix
inline constexpr std::size_t kMaxSentName = 231;    // prefix + name
inline constexpr std::size_t kMaxFileName = 79;     // a current file name, a folder

// ModemAckFrame, 16 bytes:
//   0 4 start marker; 4 1 code (kAck, kNak); 5 1 XOR of all 16 bytes taken with this one 0;
//   6 2 zero; 8 4 block number (ACK: the block received, NAK: the block expected); 12 4 end marker.
inline constexpr std::size_t kAckFrameSize = 16;
inline constexpr std::uint8_t kAck = 6;
inline constexpr std::uint8_t kNak = 21;

inline constexpr std::uint8_t kStartByte = 0x02;
inline constexpr std::uint8_t kEndByte = 0x0B;

using DataFrame = std::array<std::uint8_t, kDataFrameSize>;
using AckFrame = std::array<std::uint8_t, kAckFrameSize>;

struct FileHeader {
    std::uint32_t size = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::string name;  // as sent, GB2312
};

// Builds a data frame of `length` (<= 240) bytes of `data`; returns 256.
std::size_t BuildDataFrame(DataFrame& frame, const std::uint8_t* data, std::size_t length, std::uint32_t block, std::uint8_t type);
// The header frame of a file (block 0); the name as sent must be at most 231 bytes.
DataFrame BuildHeaderFrame(const FileHeader& header);
// True when the check byte matches the type and the 240 data bytes.
bool CheckDataFrame(const DataFrame& frame);
std::uint8_t FrameType(const DataFrame& frame);
std::int16_t FrameLength(const DataFrame& frame);
std::uint32_t FrameBlock(const DataFrame& frame);
// The file header a header frame carries; false when its name does not end with a zero byte
// inside the 240 data bytes, is empty, or the length field is not the name's length + 8.
[[nodiscard]] bool ReadFileHeader(const DataFrame& frame, FileHeader& header);

// Builds a reply; returns 16.
std::size_t BuildAckFrame(AckFrame& reply, std::uint8_t code, std::uint32_t block);
// True for a reply with a right check byte, code ACK and block number `block`.
bool CheckAck(const AckFrame& reply, std::uint32_t block);

// Drops what precedes the first run of at least four 0x02 followed by another byte, so that the
// buffer starts at the last four of the run; true when found. Not found: a trailing run of 0x02
// is kept at the start (it may be the head of a marker), everything else is dropped.
bool FindStartMarker(std::vector<std::uint8_t>& buffer);
// On a buffer that starts at a marker: a data frame is complete when 256 bytes are buffered and
// the last four are 0x0B; it is taken out and the buffer emptied.
bool FindDataFrameEnd(std::vector<std::uint8_t>& buffer, DataFrame& frame);
// On a buffer that starts at a marker: a reply is complete when 16 bytes are buffered and
// either bytes 12..15 are 0x0B and no 0x0B follows them, or the buffer ends in four 0x0B;
// the first 16 bytes are taken out.
bool FindAckFrameEnd(std::vector<std::uint8_t>& buffer, AckFrame& reply);

// The receive buffer of one side: appends input, synchronises on start markers and takes whole
// frames out; a buffer holding a whole frame's length without a complete frame drops its first
// four bytes and synchronises again (a false start marker). Bytes dropped outside a frame are
// kept (the last few) so that a modem's text, such as its hang-up notice, can be seen.
class FrameScanner {
public:
    void Append(const std::uint8_t* data, std::size_t count);
    bool TakeDataFrame(DataFrame& frame);
    bool TakeAckFrame(AckFrame& reply);
    std::size_t Buffered() const { return buffer_.size(); }
    bool Synchronised() const { return synced_; }
    // True once a start marker was found since the last Clear.
    bool MarkerSeen() const { return markerSeen_; }
    // True when "NO CARRIER" came among the bytes outside frames.
    bool CarrierLost() const { return carrierLost_; }
    // True when the bytes buffered end with the modem's hang-up notice: after a pause in the
    // input, a frame cut short by the end of the call.
    bool EndsWithCarrierNotice() const;
    void Clear();

private:
    bool Synchronise();

    std::vector<std::uint8_t> buffer_;
    bool synced_ = false;
    bool markerSeen_ = false;
    bool carrierLost_ = false;
    std::string outside_;  // the last bytes seen outside frames
};

}  // namespace qv::modem

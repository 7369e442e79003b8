/*
 * Packs file blocks, file headers and their acknowledgements into fixed-size frames for a modem
 * line, and finds such frames again in a raw byte stream. Received bytes go through
 * FrameScanner::Append into one buffer; the Take methods align it on a start marker and cut out a
 * frame by its end marker. They don't verify the check byte, so a taken frame still has to pass
 * CheckDataFrame or CheckAck before its fields are used. Text found between frames is searched for
 * the modem's hang-up notice.
 */
#include "exchange/modem/ModemFrames.h"

#include <algorithm>
#include <cstring>

namespace qv::modem {

namespace {

constexpr std::size_t kMarkerLength = 4;
constexpr std::size_t kOutsideKept = 16;  // more than a modem's notice cut between reads

// Multi-byte fields go low byte first whatever the host's order: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// XOR of the type byte and the whole data field, so the zero padding after a short block counts
// too.
std::uint8_t DataCheck(const DataFrame& frame) {
    std::uint8_t check = frame[4];
    for (std::size_t i = kDataOffset; i < kDataOffset + kFrameDataSize; ++i) check ^= frame[i];
    return check;
}

std::uint8_t AckCheck(const AckFrame& reply) {
    std::uint8_t check = 0;
    for (std::size_t i = 0; i < kAckFrameSize; ++i) {
        // Skips the check's own place, so the sum is the same before and after the byte is filled
        // in.
        if (i != 5) check ^= reply[i];
    }
    return check;
}

}  // namespace

// The frame has its full size however short the data is; length only records how much of the field
// is used, and anything beyond kFrameDataSize is cut off.
std::size_t BuildDataFrame(DataFrame& frame, const std::uint8_t* data, std::size_t length, std::uint32_t block, std::uint8_t type) {
    length = std::min(length, kFrameDataSize);
    frame.fill(0);
    std::fill_n(frame.begin(), kMarkerLength, kStartByte);
    std::fill_n(frame.end() - kMarkerLength, kMarkerLength, kEndByte);
    frame[4] = type;
    Put16(&frame[6], static_cast<std::uint16_t>(length));
    Put32(&frame[8], block);
    // The guard lets a caller pass a null pointer with length 0.
    if (length > 0) std::memcpy(&frame[kDataOffset], data, length);
    // Must come after the type and data are in place, since the check is computed from them.
    frame[5] = DataCheck(frame);
    return kDataFrameSize;
}

DataFrame BuildHeaderFrame(const FileHeader& header) {
    std::array<std::uint8_t, kFrameDataSize> data{};
    Put32(&data[0], header.size);
    Put16(&data[4], header.dosTime);
    Put16(&data[6], header.dosDate);
    const std::size_t n = std::min(header.name.size(), kMaxSentName);
    std::memcpy(&data[kHeaderNameOffset], header.name.data(), n);
    DataFrame frame;
    // The length leaves out the zero after the name: "A.TXT" gives kHeaderNameOffset + 5, the sum
    // ReadFileHeader compares with. Headers travel as block 0.
    BuildDataFrame(frame, data.data(), n + kHeaderNameOffset, 0, kHeaderFrame);
    return frame;
}

bool CheckDataFrame(const DataFrame& frame) { return frame[5] == DataCheck(frame); }
std::uint8_t FrameType(const DataFrame& frame) { return frame[4]; }
// Signed, so a stored 0xFFFF reads as -1; rule out negative values before using it as a size.
std::int16_t FrameLength(const DataFrame& frame) { return static_cast<std::int16_t>(Get16(&frame[6])); }
std::uint32_t FrameBlock(const DataFrame& frame) { return Get32(&frame[8]); }

// Refuses an unterminated or empty name and a length that disagrees with it. The header is written
// only after these tests, so it is unchanged on failure.
bool ReadFileHeader(const DataFrame& frame, FileHeader& header) {
    const std::uint8_t* data = &frame[kDataOffset];
    const auto* nameStart = data + kHeaderNameOffset;
    const auto* dataEnd = data + kFrameDataSize;
    const auto* zero = std::find(nameStart, dataEnd, 0);
    if (zero == dataEnd || zero == nameStart) return false;
    const std::size_t n = static_cast<std::size_t>(zero - nameStart);
    if (FrameLength(frame) != static_cast<std::int16_t>(n + kHeaderNameOffset)) return false;
    header.size = Get32(data);
    header.dosTime = Get16(data + 4);
    header.dosDate = Get16(data + 6);
    header.name.assign(reinterpret_cast<const char*>(nameStart), n);
    return true;
}

std::size_t BuildAckFrame(AckFrame& reply, std::uint8_t code, std::uint32_t block) {
    reply.fill(0);
    std::fill_n(reply.begin(), kMarkerLength, kStartByte);
    std::fill_n(reply.end() - kMarkerLength, kMarkerLength, kEndByte);
    reply[4] = code;
    Put32(&reply[8], block);
    reply[5] = AckCheck(reply);
    return kAckFrameSize;
}

// The block must match as well, so an intact acknowledgement of another block is refused.
bool CheckAck(const AckFrame& reply, std::uint32_t block) {
    return reply[5] == AckCheck(reply) && reply[4] == kAck && Get32(&reply[8]) == block;
}

bool FindStartMarker(std::vector<std::uint8_t>& buffer) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == kStartByte) {
            ++run;
            continue;
        }
        // A run counts once a different byte ends it, and its last four bytes are kept. With six
        // start bytes, i is 6 and two are erased, which puts the type at index 4.
        if (run >= kMarkerLength) {
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(i - kMarkerLength));
            return true;
        }
        run = 0;
    }
    // The tail may be the head of a marker still arriving.
    buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(run));
    return false;
}

bool FindDataFrameEnd(std::vector<std::uint8_t>& buffer, DataFrame& frame) {
    if (buffer.size() < kDataFrameSize) return false;
    if (!std::all_of(buffer.begin() + kDataFrameSize - kMarkerLength, buffer.begin() + kDataFrameSize,
                     [](std::uint8_t b) { return b == kEndByte; })) {
        return false;
    }
    std::copy_n(buffer.begin(), kDataFrameSize, frame.begin());
    // Drops whatever followed the frame as well, unlike FindAckFrameEnd, which removes just its
    // own 16 bytes.
    buffer.clear();
    return true;
}

bool FindAckFrameEnd(std::vector<std::uint8_t>& buffer, AckFrame& reply) {
    if (buffer.size() < kAckFrameSize) return false;
    const auto isEnd = [](std::uint8_t b) { return b == kEndByte; };
    const bool endsAt16 = std::all_of(buffer.begin() + 12, buffer.begin() + 16, isEnd) &&
                          (buffer.size() == kAckFrameSize || buffer[kAckFrameSize] != kEndByte);
    const bool endsInMarker = std::all_of(buffer.end() - kMarkerLength, buffer.end(), isEnd);
    if (!endsAt16 && !endsInMarker) return false;
    std::copy_n(buffer.begin(), kAckFrameSize, reply.begin());
    buffer.erase(buffer.begin(), buffer.begin() + kAckFrameSize);
    return true;
}

void FrameScanner::Append(const std::uint8_t* data, std::size_t count) { buffer_.insert(buffer_.end(), data, data + count); }

// While synced_ is set, the buffer begins with a start marker and is left alone until a Take
// method resets the flag.
bool FrameScanner::Synchronise() {
    if (synced_) return true;
    const std::size_t before = buffer_.size();
    // What FindStartMarker drops is what lies outside a frame; look at it first.
    std::vector<std::uint8_t> copy = buffer_;
    synced_ = FindStartMarker(buffer_);
    const std::size_t dropped = before - buffer_.size();
    if (dropped > 0) {
        outside_.append(reinterpret_cast<const char*>(copy.data()), dropped);
        // Searched before trimming, so "NO CAR" from one read and "RIER" from the next are joined
        // and found. The flag then stays set until Clear.
        carrierLost_ = carrierLost_ || outside_.find("NO CARRIER") != std::string::npos;
        // The tail is kept: the notice may be cut between two reads.
        if (outside_.size() > kOutsideKept) outside_.erase(0, outside_.size() - kOutsideKept);
    }
    markerSeen_ = markerSeen_ || synced_;
    return synced_;
}

bool FrameScanner::TakeDataFrame(DataFrame& frame) {
    while (Synchronise()) {
        if (FindDataFrameEnd(buffer_, frame)) {
            synced_ = false;
            return true;
        }
        // Too few bytes yet: synced_ stays set, and the next call resumes with the same marker.
        if (buffer_.size() < kDataFrameSize) return false;
        // Each retry removes four bytes, so the loop ends.
        buffer_.erase(buffer_.begin(), buffer_.begin() + kMarkerLength);  // a false start marker
        synced_ = false;
    }
    return false;
}

bool FrameScanner::TakeAckFrame(AckFrame& reply) {
    while (Synchronise()) {
        if (FindAckFrameEnd(buffer_, reply)) {
            synced_ = false;
            return true;
        }
        if (buffer_.size() < kAckFrameSize) return false;
        buffer_.erase(buffer_.begin(), buffer_.begin() + kMarkerLength);
        synced_ = false;
    }
    return false;
}

// Catches a notice that arrives inside an unfinished frame, where Synchronise no longer looks. It
// must stand on its own line, with a line break before it and at least one CR or LF after it.
bool FrameScanner::EndsWithCarrierNotice() const {
    std::string_view tail(reinterpret_cast<const char*>(buffer_.data()), buffer_.size());
    while (!tail.empty() && (tail.back() == '\r' || tail.back() == '\n')) tail.remove_suffix(1);
    return tail.size() < buffer_.size() && tail.ends_with("\r\nNO CARRIER");
}

void FrameScanner::Clear() {
    buffer_.clear();
    synced_ = false;
    markerSeen_ = false;
    carrierLost_ = false;
    outside_.clear();
}

}  // namespace qv::modem

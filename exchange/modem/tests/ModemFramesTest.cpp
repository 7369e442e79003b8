/*
 * Pins the byte layout of the modem transfer's 256-byte data frames and 16-byte replies, then the
 * search that finds them in a noisy stream. The first tests compare built frames with bytes
 * written out by hand, so a change made alike to builder and reader still shows. The later ones
 * feed a scanner in pieces: bytes go in through Append, a take call hands out a frame once it is
 * complete, and the carrier queries follow a take.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/modem/ModemFrames.h"

namespace qv::modem {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
Bytes Of(const DataFrame& f) { return Bytes(f.begin(), f.end()); }
Bytes Of(const AckFrame& f) { return Bytes(f.begin(), f.end()); }

TEST(ModemFrames, DataFrameByteForByte) {
    const std::uint8_t data[3] = {0x41, 0x0F, 0xF0};
    DataFrame frame;
    ASSERT_EQ(BuildDataFrame(frame, data, 3, 0x01020304, kLastFrame), 256u);
    // The check byte is the type XORed with the data: 0x17 ^ 0x41 ^ 0x0F ^ 0xF0 = 0xA9. Length and
    // block go low byte first. Three data bytes and 237 zeros fill the 240-byte field, and the
    // zeros leave the XOR as it is.
    Bytes expected = Join({Repeat(0x02, 4), {23, static_cast<std::uint8_t>(23 ^ 0x41 ^ 0x0F ^ 0xF0), 3, 0, 0x04, 0x03, 0x02, 0x01},
                           {0x41, 0x0F, 0xF0}, Repeat(0, 237), Repeat(0x0B, 4)});
    EXPECT_EQ(Of(frame), expected);
    EXPECT_TRUE(CheckDataFrame(frame));
    EXPECT_EQ(FrameType(frame), kLastFrame);
    EXPECT_EQ(FrameLength(frame), 3);
    EXPECT_EQ(FrameBlock(frame), 0x01020304u);

    // The check byte covers the type and the data, not the length or the block.
    for (std::size_t offset : {4u, 12u, 100u, 251u}) {
        // Offset 4 is the type and 12 the first data byte; 100 and 251 lie in the padding, past
        // the length of 3, so the check has to run over all 240 bytes.
        DataFrame bad = frame;
        bad[offset] ^= 0x10;
        EXPECT_FALSE(CheckDataFrame(bad)) << offset;
    }
    DataFrame relabelled = frame;
    relabelled[6] = 200;
    relabelled[8] = 9;
    EXPECT_TRUE(CheckDataFrame(relabelled));
}

TEST(ModemFrames, HeaderFrameCarriesSizeDosStampAndTheNameAsSent) {
    const DataFrame frame = BuildHeaderFrame(FileHeader{0x00012345, 0x6B27, 0x3061, "BJDATA.04D"});
    EXPECT_EQ(FrameType(frame), kHeaderFrame);
    EXPECT_EQ(FrameBlock(frame), 0u);
    EXPECT_EQ(FrameLength(frame), 18);
    // The length of 18 is 4 bytes of size, 2 of time, 2 of date and 10 of name. The nineteenth
    // byte is the zero that ends the name, which the length leaves out.
    const Bytes data(frame.begin() + 12, frame.begin() + 12 + 19);
    EXPECT_EQ(data, Join({{0x45, 0x23, 0x01, 0x00, 0x27, 0x6B, 0x61, 0x30}, Bytes{'B', 'J', 'D', 'A', 'T', 'A', '.', '0', '4', 'D'}, {0}}));
    FileHeader back;
    ASSERT_TRUE(ReadFileHeader(frame, back));
    EXPECT_EQ(back.size, 0x12345u);
    EXPECT_EQ(back.dosTime, 0x6B27);
    EXPECT_EQ(back.dosDate, 0x3061);
    EXPECT_EQ(back.name, "BJDATA.04D");

    // The longest name as sent still ends with a zero inside the data.
    const DataFrame longest = BuildHeaderFrame(FileHeader{1, 0, 0, std::string(kMaxSentName, 'A')});
    ASSERT_TRUE(ReadFileHeader(longest, back));
    EXPECT_EQ(back.name.size(), kMaxSentName);
}

TEST(ModemFrames, HeaderWithoutAProperNameIsNotRead) {
    std::array<std::uint8_t, 240> data{};
    DataFrame frame;
    FileHeader header;
    BuildDataFrame(frame, data.data(), 8, 0, kHeaderFrame);  // no name
    EXPECT_FALSE(ReadFileHeader(frame, header));
    std::fill(data.begin() + 8, data.end(), 'A');  // no zero inside the data
    BuildDataFrame(frame, data.data(), 240, 0, kHeaderFrame);
    EXPECT_FALSE(ReadFileHeader(frame, header));
    data[20] = 0;  // name of 12 bytes, length field saying otherwise
    // The name starts at offset 8, so the zero at 20 ends it after 12 bytes and the length has to
    // be 8 + 12 = 20; 240 is refused over the same data.
    BuildDataFrame(frame, data.data(), 240, 0, kHeaderFrame);
    EXPECT_FALSE(ReadFileHeader(frame, header));
    BuildDataFrame(frame, data.data(), 20, 0, kHeaderFrame);
    EXPECT_TRUE(ReadFileHeader(frame, header));
    EXPECT_EQ(header.name, std::string(12, 'A'));
}

TEST(ModemFrames, AckFrameByteForByteAndItsCheck) {
    AckFrame reply;
    ASSERT_EQ(BuildAckFrame(reply, kAck, 0x0201), 16u);
    // The four 0x02 cancel out in the XOR, and so do the four 0x0B, which leaves 6 ^ 1 ^ 2 = 5.
    const std::uint8_t check = 0x02 ^ 0x02 ^ 0x02 ^ 0x02 ^ 6 ^ 0x01 ^ 0x02 ^ 0x0B ^ 0x0B ^ 0x0B ^ 0x0B;
    EXPECT_EQ(Of(reply), Join({Repeat(2, 4), {6, check, 0, 0, 0x01, 0x02, 0, 0}, Repeat(0x0B, 4)}));
    EXPECT_TRUE(CheckAck(reply, 0x0201));
    EXPECT_FALSE(CheckAck(reply, 0x0202));  // another block
    AckFrame nak;
    BuildAckFrame(nak, kNak, 0x0201);
    EXPECT_FALSE(CheckAck(nak, 0x0201));
    // One flipped bit is enough to refuse a reply, also in the markers, the check byte itself and
    // the zero bytes.
    for (std::size_t offset = 0; offset < 16; ++offset) {
        AckFrame bad = reply;
        bad[offset] ^= 0x01;
        EXPECT_FALSE(CheckAck(bad, 0x0201)) << offset;
    }
}

TEST(ModemFrames, FindStartMarkerKeepsTheFrameOrAPossibleHead) {
    struct Case {
        const char* what;
        Bytes in;
        bool found;
        // What the buffer must hold after the call, which edits it in place. A run of 0x02 at the
        // very end is kept but reported as not found: more 0x02 may follow, and the marker is the
        // last four of the run.
        Bytes left;
    };
    const std::vector<Case> cases = {
        {"marker at the start", {2, 2, 2, 2, 1, 9}, true, {2, 2, 2, 2, 1, 9}},
        {"garbage before", {7, 8, 2, 2, 2, 2, 89}, true, {2, 2, 2, 2, 89}},
        {"six 0x02: the last four", {9, 2, 2, 2, 2, 2, 2, 23, 5}, true, {2, 2, 2, 2, 23, 5}},
        {"three 0x02 are no marker", {2, 2, 2, 1, 2, 2, 2, 2, 1}, true, {2, 2, 2, 2, 1}},
        {"a run still arriving", {5, 6, 2, 2, 2, 2, 2}, false, {2, 2, 2, 2, 2}},
        {"a run from the first byte", {2, 2}, false, {2, 2}},
        {"noise", {1, 2, 3, 0x0B}, false, {}},
        {"empty", {}, false, {}},
    };
    for (const Case& c : cases) {
        Bytes buffer = c.in;
        EXPECT_EQ(FindStartMarker(buffer), c.found) << c.what;
        EXPECT_EQ(buffer, c.left) << c.what;
    }
}

TEST(ModemFrames, ScannerReassemblesSplitFramesAndSkipsFalseMarkers) {
    const std::uint8_t data[240] = {2, 2, 2, 2, 1};  // a marker inside the data
    DataFrame frame;
    BuildDataFrame(frame, data, 240, 7, kMoreFrame);
    const Bytes whole = Of(frame);
    // Split everywhere, also inside the start marker, with garbage and a long 0x02 run before.
    for (std::size_t cut : {1u, 2u, 3u, 4u, 5u, 128u, 255u}) {
        FrameScanner scanner;
        // The six 0x02 at the end run on into the frame's own four, ten in a row. With a cut of 4
        // that is more than a marker needs, but the byte that ends the run is still to come.
        const Bytes lead = {0x41, 2, 2, 0x0B, 2, 2, 2, 2, 2, 2};
        scanner.Append(lead.data(), lead.size());
        DataFrame out;
        scanner.Append(whole.data(), cut);
        EXPECT_FALSE(scanner.TakeDataFrame(out)) << cut;
        scanner.Append(whole.data() + cut, whole.size() - cut);
        ASSERT_TRUE(scanner.TakeDataFrame(out)) << cut;
        EXPECT_EQ(Of(out), whole) << cut;
        EXPECT_TRUE(scanner.MarkerSeen());
    }
    // A false start: four 0x02 then a frame's length of other bytes; the real frame follows.
    FrameScanner scanner;
    // The false start is 105 bytes long, so a 256-byte candidate taken from it reaches 151 bytes
    // into the real frame. Its last four bytes are then zeros, not 0x0B, and rejecting it must not
    // throw those 151 away.
    const Bytes fake = Join({Repeat(2, 4), {1}, Repeat(0x55, 100)});
    scanner.Append(fake.data(), fake.size());
    scanner.Append(whole.data(), whole.size());
    DataFrame out;
    ASSERT_TRUE(scanner.TakeDataFrame(out));
    EXPECT_EQ(Of(out), whole);
}

TEST(ModemFrames, ScannerTakesRepliesAndSeesTheModemsHangUpNotice) {
    AckFrame reply;
    BuildAckFrame(reply, kAck, 3);
    FrameScanner scanner;
    const Bytes lead = {'x', 2, 2, 2, 2, 2, 2};
    scanner.Append(lead.data(), lead.size());
    // By now 7 + 10 = 17 bytes are in, more than a reply's 16, but counted from the marker there
    // are 10, so the take must wait.
    scanner.Append(reply.data(), 10);
    AckFrame out;
    EXPECT_FALSE(scanner.TakeAckFrame(out));
    scanner.Append(reply.data() + 10, 6);
    ASSERT_TRUE(scanner.TakeAckFrame(out));
    EXPECT_TRUE(CheckAck(out, 3));
    EXPECT_FALSE(scanner.CarrierLost());

    const std::string notice = "\r\nNO CARRIER\r\n";
    scanner.Append(reinterpret_cast<const std::uint8_t*>(notice.data()), notice.size());
    EXPECT_FALSE(scanner.TakeAckFrame(out));
    EXPECT_TRUE(scanner.CarrierLost());
    // Also when the modem's further text follows in the same read, or the notice is cut.
    FrameScanner busy;
    const std::string more = "\r\nNO CAR";
    busy.Append(reinterpret_cast<const std::uint8_t*>(more.data()), more.size());
    // This take finds no frame, yet the half notice must outlast it, or the "RIER" of the next
    // read would have nothing to complete.
    busy.TakeAckFrame(out);
    EXPECT_FALSE(busy.CarrierLost());
    const std::string rest = "RIER\r\n" + std::string(200, 'E') + "\r\nERROR\r\n";
    busy.Append(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    busy.TakeAckFrame(out);
    EXPECT_TRUE(busy.CarrierLost());

    // A frame cut short by the notice: the notice ends what is buffered.
    FrameScanner cut;
    DataFrame partial;
    BuildDataFrame(partial, nullptr, 0, 4, kLastFrame);
    cut.Append(partial.data(), 100);
    cut.Append(reinterpret_cast<const std::uint8_t*>(notice.data()), notice.size());
    EXPECT_FALSE(cut.TakeDataFrame(partial));
    // The 100 bytes begin with a start marker, so the notice after them could still be the frame's
    // data and is not counted as a lost carrier. EndsWithCarrierNotice tells the caller that the
    // buffered bytes end in that text.
    EXPECT_FALSE(cut.CarrierLost());
    EXPECT_TRUE(cut.EndsWithCarrierNotice());

    // The same text inside a frame's data is data.
    std::uint8_t data[240] = {};
    std::copy(notice.begin(), notice.end(), data);
    DataFrame frame;
    BuildDataFrame(frame, data, 240, 1, kMoreFrame);
    FrameScanner inside;
    inside.Append(frame.data(), frame.size());
    DataFrame taken;
    ASSERT_TRUE(inside.TakeDataFrame(taken));
    EXPECT_FALSE(inside.CarrierLost());
}

}  // namespace
}  // namespace qv::modem

/*
 * Checks the modem text handling without a device: single result lines, a byte stream cut at
 * awkward places, and the filter for telephone numbers. One ResultReader serves a whole test, so
 * each chunk meets the state the chunks before it left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/comm/HayesModem.h"

namespace qv::comm {
namespace {

TEST(HayesModem, ResultLinesAndTheirCodes) {
    struct Case {
        std::string line;
        ModemResult result;
    };
    // The result word must stand whole: "CONNECT 33600" counts, "CONNECTED" does not. Blanks
    // around it are dropped.
    for (const Case& c : std::vector<Case>{
             {"OK", ModemResult::Ok},
             {"0", ModemResult::Ok},
             {"CONNECT", ModemResult::Connect},
             {"CONNECT 33600", ModemResult::Connect},
             {"CONNECT 33600/ARQ", ModemResult::Connect},
             {" RING ", ModemResult::Ring},
             {"NO CARRIER", ModemResult::NoCarrier},
             {"ERROR", ModemResult::Error},
             {"NO DIALTONE", ModemResult::NoDialtone},
             {"BUSY", ModemResult::Busy},
             {"NO ANSWER", ModemResult::NoAnswer},
             {"CONNECTED", ModemResult::None},
             {"OKAY", ModemResult::None},
             {"ATDT123", ModemResult::None},
             {"", ModemResult::None},
         }) {
        EXPECT_EQ(ParseResultLine(c.line), c.result) << c.line;
    }
}

TEST(HayesModem, ReaderSplitsLinesAcrossChunksAndStaysBounded) {
    ResultReader reader;
    auto feed = [&](const std::string& text) {
        return reader.Feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    EXPECT_TRUE(feed("\r\nRI").empty());
    // "RI" from the chunk before is completed here, and the empty line gives nothing. The CR
    // already ends the CONNECT line, so the LF opening the next chunk adds no second result.
    EXPECT_EQ(feed("NG\r\n\r\nCONNECT 33600\r"), (std::vector<ModemResult>{ModemResult::Ring, ModemResult::Connect}));
    EXPECT_EQ(feed("\nNO CARRIER\n"), std::vector<ModemResult>{ModemResult::NoCarrier});
    // A long line without an end is cut, not kept whole; what follows its end reads normally.
    EXPECT_TRUE(feed(std::string(100000, 'X')).empty());
    EXPECT_EQ(feed("\r\nBUSY\r\n"), std::vector<ModemResult>{ModemResult::Busy});
    // Binary noise: no result, no crash.
    std::vector<std::uint8_t> noise(5000);
    // As 37 is odd, the low byte runs through all 256 values, line ends included.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 37);
    reader.Feed(noise.data(), noise.size());
}

TEST(HayesModem, OnlyDialCharactersMakeANumber) {
    for (const std::string ok : {"5551234", "0,86-10-6552 1234", "*70W(010)123#", "+86 10 1234", "P9T123"}) {
        EXPECT_TRUE(IsDialableNumber(ok)) << ok;
    }
    // A CR would end the dial command and let "ATH" run as the next one.
    for (const std::string bad : {"", "123\rATH", "123;", "555&F", "12\n3", "ATZ", "123\x02"}) {
        EXPECT_FALSE(IsDialableNumber(bad)) << bad;
    }
}

}  // namespace
}  // namespace qv::comm

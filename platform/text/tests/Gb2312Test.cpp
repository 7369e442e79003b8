/*
 * Tests the conversion between CP936 bytes and UTF-8 together with the functions that walk, change
 * and cut CP936 text. The conversion tests go both ways and pair each throwing function with its
 * Try form, which reports failure by its result. The character tests build their input from
 * two-byte characters whose second byte looks like a letter or like another lead byte, since that
 * is where byte-wise code breaks. Expected values are written as raw bytes or joined from the
 * shared constants, so they do not depend on the functions under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text/Gb2312.h"

namespace qv::text {
namespace {

// GBK characters whose trail byte is an ASCII letter or '@': the places where a naive byte loop
// goes wrong.
const std::string kTrailSmallA = "\x81\x61";  // 乤
const std::string kTrailSmallZ = "\x81\x7A";  // 亃
const std::string kTrailBigA = "\x95\x41";    // 旳
// Both bytes, 0xB0 and 0xA1, lie in the lead range, so neither byte alone tells which half of the
// character it is.
const std::string kAh = "\xB0\xA1";           // 啊

TEST(Gb2312Conversion, RoundTripsChineseAndAscii) {
    const std::string gb = "\xD6\xD0\xCE\xC4 QV3 " + kTrailSmallA + kAh;
    const std::string utf8 = ToUtf8(gb);
    EXPECT_EQ(utf8, "中文 QV3 乤啊");
    EXPECT_EQ(FromUtf8(utf8), gb);
    EXPECT_EQ(ToUtf8(""), "");
    // The explicit length 3 keeps the zero byte inside the string; built from a plain literal it
    // would end after "a".
    EXPECT_EQ(FromUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Gb2312Conversion, GbLiteralGivesTheStoredBytes) {
    EXPECT_EQ(Gb("请等待"), "\xC7\xEB\xB5\xC8\xB4\xFD");
    EXPECT_EQ(Gb("C:\\QV3\\"), "C:\\QV3\\");
    EXPECT_THROW(Gb("😀"), ConversionError);
}

TEST(Gb2312Conversion, UnconvertibleTextIsAnErrorNeverAQuestionMark) {
    struct Case {
        const char* what;
        // The second loop reuses this field for CP936 bytes that cannot become UTF-8.
        std::string utf8;
    };
    for (const Case& c : std::vector<Case>{
             {"emoji", "ab😀"},
             {"Hangul", "한"},
             {"broken UTF-8", "a\xC3"},
             {"stray continuation byte", "\x80"},
         }) {
        SCOPED_TRACE(c.what);
        // The preset value shows whether a failing call wrote a partial result: "ab😀" has a
        // convertible start, yet "ab" must not reach `out`.
        std::string out = "untouched";
        EXPECT_FALSE(TryFromUtf8(c.utf8, out));
        EXPECT_EQ(out, "untouched");
        EXPECT_THROW(FromUtf8(c.utf8), ConversionError);
    }
    for (const Case& c : std::vector<Case>{
             {"lead byte cut off at the end", "ab\xB0"},
             {"0xFF is no CP936 byte", "\xFF"},
             {"lead byte before a control byte", "\xB0\x01"},
         }) {
        SCOPED_TRACE(c.what);
        std::string out = "untouched";
        EXPECT_FALSE(TryToUtf8(c.utf8, out));
        EXPECT_EQ(out, "untouched");
        EXPECT_THROW(ToUtf8(c.utf8), ConversionError);
    }
}

TEST(Gb2312Conversion, LongTextGrowsTheBuffer) {
    std::string gb;
    // 5000 characters make 10000 bytes of CP936 and 15000 of UTF-8, so the output size differs
    // from the input size in both directions.
    for (int i = 0; i < 5000; ++i) {
        gb += kAh;
    }
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "啊";
    }
    EXPECT_EQ(ToUtf8(gb), utf8);
    EXPECT_EQ(FromUtf8(utf8), gb);
}

TEST(Gb2312Conversion, ConvertsOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized while they run; each thread writes just its
    // own element, so no lock is needed.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&good, t] {
            for (int i = 0; i < 200; ++i) {
                good[t] += ToUtf8(Gb("中文") + kAh) == "中文啊" ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        // Joining comes before the counts are read, and a thread object destroyed while still
        // joinable would end the program.
        thread.join();
    }
    EXPECT_EQ(good, std::vector<int>(4, 200));
}

TEST(Gb2312Chars, CharLengthAndBoundaries) {
    const std::string gb = "a" + kTrailSmallA + "b";  // a 乤 b
    EXPECT_EQ(CharLength(gb, 0), 1u);
    EXPECT_EQ(CharLength(gb, 1), 2u);
    EXPECT_EQ(CharLength(gb, 3), 1u);
    EXPECT_EQ(CharLength("a\xB0", 1), 1u);     // lead byte at the very end
    EXPECT_EQ(CharLength("\xB0 x", 0), 1u);    // a blank is never a trail byte
    EXPECT_EQ(CharLength("\x80\x41", 0), 1u);  // 0x80 (euro) is a single byte

    // The bytes are 61, 81 61, 62, so offset 2 falls inside 乤 and offset 4, the end of the text,
    // counts as a boundary.
    const std::vector<bool> boundaries = {true, true, false, true, true};
    for (std::size_t pos = 0; pos <= gb.size(); ++pos) {
        EXPECT_EQ(IsCharBoundary(gb, pos), boundaries[pos]) << "pos " << pos;
    }
    EXPECT_FALSE(IsCharBoundary(gb, gb.size() + 1));
    // A trail byte that is itself in the lead range must not start a new character.
    const std::string twoChars = kAh + kAh;
    // The bytes are B0 A1 B0 A1. Offsets 1 and 3 hold trail bytes, and offset 2 starts the second
    // character.
    EXPECT_FALSE(IsCharBoundary(twoChars, 1));
    EXPECT_TRUE(IsCharBoundary(twoChars, 2));
    EXPECT_FALSE(IsCharBoundary(twoChars, 3));
}

TEST(Gb2312Chars, CaseChangesOnlyAsciiLetters) {
    struct Case {
        std::string in, upper, lower;
    };
    for (const Case& c : std::vector<Case>{
             {"abc.QVF", "ABC.QVF", "abc.qvf"},
             {kTrailSmallA + "x" + kTrailSmallZ, kTrailSmallA + "X" + kTrailSmallZ,
              kTrailSmallA + "x" + kTrailSmallZ},
             {"m" + kTrailBigA + "N", "M" + kTrailBigA + "N", "m" + kTrailBigA + "n"},
             {"\xB0z", "\xB0z", "\xB0z"},  // 'z' after a lead byte is its trail byte
             {"a\xB0", "A\xB0", "a\xB0"},
             {"", "", ""},
         }) {
        SCOPED_TRACE(c.in);
        // Changing every byte that looks like a letter would turn 81 61 into 81 41, which is
        // another character.
        EXPECT_EQ(UpperCase(c.in), c.upper);
        EXPECT_EQ(LowerCase(c.in), c.lower);
    }
}

TEST(Gb2312Chars, TrimsBlanksAtEitherEnd) {
    struct Case {
        std::string in, left, right, both;
    };
    for (const Case& c : std::vector<Case>{
             {" \t a b \r\n", "a b \r\n", " \t a b", "a b"},
             {"  " + kAh + "  ", kAh + "  ", "  " + kAh, kAh},
             {"\xB0 ", "\xB0 ", "\xB0", "\xB0"},  // half a character then padding
             {"   ", "", "", ""},
             {"", "", "", ""},
         }) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TrimLeft(c.in), c.left);
        // For "\xB0 " the blank is padding and not the second half of a character, so it goes and
        // the lone lead byte stays.
        EXPECT_EQ(TrimRight(c.in), c.right);
        EXPECT_EQ(Trim(c.in), c.both);
    }
}

TEST(Gb2312Chars, CutAtNeverSplitsACharacter) {
    const std::string gb = "a" + kAh + kAh + "b";  // bytes: a, 啊(2), 啊(2), b
    struct Case {
        std::size_t max;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {0, ""},
             {1, "a"},
             {2, "a"},
             {3, "a" + kAh},
             {4, "a" + kAh},
             {5, "a" + kAh + kAh},
             {6, gb},
             {100, gb},
         }) {
        // A limit of 2 would take "a" and half of 啊, so the cut falls back to 1 byte; a limit
        // beyond the 6 bytes returns the whole text.
        EXPECT_EQ(CutAt(gb, c.max), c.expected) << "max " << c.max;
    }
    EXPECT_EQ(CutAt("ab\xB0", 3), "ab\xB0");  // a dangling lead byte is one character
}

}  // namespace
}  // namespace qv::text

/*
 * Drives ScanFields with scanf-like formats and checks what the outputs hold afterwards, including
 * those whose field is absent. Numeric outputs mostly start at -1, so a zero that was written can
 * be told from a variable left alone. The scan tidies its text argument in place, so the text is
 * set anew before each call.
 */
#include "core/text/ScanFields.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

TEST(ScanFieldsTest, MissingNumbersAreZero) {
    int n = -1, k = -1, m = -1;
    std::string text = "5,7";
    // The result is 1 although two numbers were found, so it is not a count of the fields read.
    EXPECT_EQ(ScanFields(text, "%d,%d,%d", n, k, m), 1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(k, 7);
    EXPECT_EQ(m, 0);
}

TEST(ScanFieldsTest, NumbersSeparatedByCommasAndBlanks) {
    struct Case {
        std::string text;
        int a, b, c;
        std::string tidied;
    };
    // Commas hold no empty field: ",,9" gives 9 to the first output. "x,1" stops at the x, so the
    // 1 is not reached, and a number too large for an int becomes 2147483647.
    const Case cases[] = {
        {" 1 , 2 ,3 ", 1, 2, 3, "1 2 3 "},
        {"1  2", 1, 2, 0, "1 2"},
        {"5 -7", 5, -7, 0, "5-7"},  // the tidy joins "-7" to the 5; it is still read apart
        {",,9", 9, 0, 0, "9"},
        {"", 0, 0, 0, ""},
        {"   ", 0, 0, 0, ""},
        {"x,1", 0, 0, 0, "x 1"},
        {"99999999999 2", 2147483647, 2, 0, "99999999999 2"},
    };
    for (const Case& c : cases) {
        int a = -1, b = -1, d = -1;
        std::string text = c.text;
        ScanFields(text, "%d %d %d", a, b, d);
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        EXPECT_EQ(d, c.c) << c.text;
        EXPECT_EQ(text, c.tidied) << c.text;
    }
}

TEST(ScanFieldsTest, NameAndNumbers) {
    std::string name = "old";
    long first = -1;
    int last = -1;
    std::string text = Gb("资产表") + ", 3 ,12";
    ScanFields(text, "%s,%ld,%d", name, first, last);
    EXPECT_EQ(name, Gb("资产表"));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 12);

    text = "   ";
    // Blank text empties the name as well as zeroing the numbers, so nothing from the scan before
    // survives.
    ScanFields(text, "%s,%d,%d", name, first, last);
    EXPECT_EQ(name, "");
    EXPECT_EQ(first, 0);
}

TEST(ScanFieldsTest, WidthLimitsAWordWithoutSplittingACharacter) {
    std::string word;
    std::string rest;
    std::string text = "ABCDEFGHIJ";
    ScanFields(text, "%4s%s", word, rest);
    EXPECT_EQ(word, "ABCD");
    EXPECT_EQ(rest, "EFGHIJ");

    text = "A" + Gb("表格");
    // The width counts bytes: 'A' and one double-byte character take 3, a second character would
    // make 5, so it is left for the next field.
    ScanFields(text, "%4s%s", word, rest);
    EXPECT_EQ(word, "A" + Gb("表"));
    EXPECT_EQ(rest, Gb("格"));
}

TEST(ScanFieldsTest, FloatingAndSuppressedFields) {
    double x = -1, y = -1;
    std::string text = "1.5, skip, 2.5e3";
    ScanFields(text, "%lf %*s %lf", x, y);
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_DOUBLE_EQ(y, 2500);
}

TEST(ScanFieldsTest, ConversionsBeyondTheOutputsAreNotRead) {
    int a = -1, b = -1;
    std::string text = "1 2 3 4";
    ScanFields(text, "%d %d %d %d", a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(ScanFieldsTest, LiteralsInTheFormatMustMatch) {
    int a = -1, b = -1;
    std::string text = "3/4";
    ScanFields(text, "%d/%d", a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    text = "3:4";
    ScanFields(text, "%d/%d", a, b);
    EXPECT_EQ(a, 3);
    // After the mismatch b is 0, not the 4 of the scan before.
    EXPECT_EQ(b, 0);
}

TEST(ScanFieldsTest, AConversionThatDoesNotSuitItsOutputThrows) {
    int a = 0;
    std::string word;
    std::string text = "1 2";
    EXPECT_THROW(ScanFields(text, "%s", a), std::invalid_argument);
    text = "1 2";
    EXPECT_THROW(ScanFields(text, "%d", word), std::invalid_argument);
    text = "1 2";
    EXPECT_THROW(ScanFields(text, "%x", a), std::invalid_argument);
}

}  // namespace
}  // namespace qv

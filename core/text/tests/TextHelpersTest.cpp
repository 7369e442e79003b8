/*
 * Checks the text helpers with tables of inputs and expected results. Most of the helpers edit
 * their string in place, so the tests work on a copy and compare both the edited text and the
 * return value. Double-byte characters and 0xFF bytes appear among the inputs because a byte-wise
 * edit could split the first or keep the second.
 */
#include "core/text/TextHelpers.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

struct BlankCase {
    std::string in;
    int mode;
    std::string out;
};

class NormaliseBlanksTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(NormaliseBlanksTest, GivesTheTidiedText) {
    std::string text = GetParam().in;
    // The length is checked against the expected text, so a result that disagrees with the edited
    // string fails even when the text is right.
    const int length = NormaliseBlanks(text, GetParam().mode);
    EXPECT_EQ(text, GetParam().out);
    EXPECT_EQ(length, static_cast<int>(GetParam().out.size()));
}

// A std::string rather than a plain literal, so that + can join it to the literals in the cases.
// The two bytes are the GB2312 full-width blank.
const std::string kFullBlank = "\xA1\xA1";

// A blank before '(' stays after a name, "B (C)", but goes after an operator, "x=(y+z)". Mode 7 is
// no named mode and acts like kBlanksRemoveAll. The literal " \xFF" "a" is in two parts because a
// hex escape would otherwise take the 'a' as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseBlanksTest,
    ::testing::Values(
        BlankCase{"  A  +  B ( C )", kBlanksTidy, "A+B (C)"},
        BlankCase{"SUM ( X ) , Y", kBlanksTidy, "SUM (X),Y"},
        BlankCase{"x = ( y + z )", kBlanksTidy, "x=(y+z)"},
        BlankCase{"a  b   c", kBlanksTidy, "a b c"},
        BlankCase{"ab ", kBlanksTidy, "ab "},
        BlankCase{"ab   ", kBlanksTidy, "ab "},
        BlankCase{"[ a ] ;  b", kBlanksTidy, "[a];b"},
        BlankCase{"f(a)  g", kBlanksTidy, "f(a) g"},
        BlankCase{"a . b", kBlanksTidy, "a . b"},
        BlankCase{" \xFF" "a\xFF b", kBlanksTidy, "a b"},
        BlankCase{kFullBlank + "A" + kFullBlank + kFullBlank + "B", kBlanksTidy, "A B"},
        BlankCase{"  " + kFullBlank + " " + kFullBlank, kBlanksRemoveAll, ""},
        BlankCase{" a b ( c ) d ", kBlanksRemoveAll, "ab(c)d"},
        BlankCase{" a b ", 7, "ab"},
        BlankCase{"AB  ", kBlanksTrimEnd, "AB"},
        BlankCase{" A B \xFF \xFF", kBlanksTrimEnd, " A B"},
        BlankCase{"A" + kFullBlank, kBlanksTrimEnd, "A"},
        // A trail byte that looks like ']' or '}' is part of its character, not an operator.
        BlankCase{"a \x81]", kBlanksTidy, "a \x81]"},
        BlankCase{"\xB0\xA1 \xB0\xA1", kBlanksTidy, "\xB0\xA1 \xB0\xA1"},
        BlankCase{"\xB0\xA1 \xB0\xA1", kBlanksRemoveAll, "\xB0\xA1\xB0\xA1"}));

TEST(TextHelpersTest, CharacterClasses) {
    EXPECT_EQ(NumericCharClass('7'), 1);
    EXPECT_EQ(NumericCharClass('+'), -1);
    EXPECT_EQ(NumericCharClass('-'), -1);
    EXPECT_EQ(NumericCharClass('.'), -1);
    EXPECT_EQ(NumericCharClass('e'), 0);
    EXPECT_EQ(NumericCharClass(' '), 0);
    EXPECT_TRUE(IsLetterAZ('q'));
    EXPECT_TRUE(IsLetterAZ('Z'));
    EXPECT_FALSE(IsLetterAZ('1'));
    // 0xB0 is the lead byte of a GB2312 character and is negative where char is signed; it must
    // not pass as a letter.
    EXPECT_FALSE(IsLetterAZ('\xB0'));
    EXPECT_TRUE(IsNumericText("-12.5"));
    EXPECT_TRUE(IsNumericText(""));
    EXPECT_FALSE(IsNumericText("1.5E3"));
    EXPECT_FALSE(IsNumericText("1 2"));
}

TEST(TextHelpersTest, CheckNameCharacters) {
    struct Case {
        std::string in;
        std::string out;
        int result;
    };
    // The text is blank-free and upper-cased even when the result is -1, so a caller sees the
    // edited name in both outcomes.
    const std::vector<Case> cases = {
        {" ab-1 ", "AB-1", 4},
        {"x+y", "X+Y", 3},
        {"A.B", "A.B", -1},
        {"A_B", "A_B", -1},
        {Gb("名称"), Gb("名称"), -1},
        {"   ", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(CheckNameCharacters(text), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(TextHelpersTest, InsertThousandsSeparators) {
    struct Case {
        std::string in;
        std::string out;
    };
    // "   1234" has 7 characters and gives up one blank for its comma, so it stays 7 wide. "
    // 1234567.5" needs two commas but has one blank, so it grows from 10 to 11. Digits after the
    // point are not grouped, and a text that has its comma already is unchanged.
    const std::vector<Case> cases = {
        {"-1234567.89", "-1,234,567.89"},
        {"   1234", "  1,234"},
        {"    1234567", "  1,234,567"},
        {" 1234567.5", "1,234,567.5"},
        {"123", "123"},
        {"123456", "123,456"},
        {"+1000", "+1,000"},
        {"1234.5678", "1,234.5678"},
        {"1,234", "1,234"},
        {"", ""},
        {".5", ".5"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(InsertThousandsSeparators(text), 1);
        EXPECT_EQ(text, c.out) << "[" << c.in << "]";
    }
}

TEST(TextHelpersTest, StripBangMarks) {
    struct Case {
        char type;
        bool horizontal;
        std::string in;
        std::string out;
        bool removed;
    };
    // In "!#!ABC" the leading mark goes first, which brings '#' to the front, and then the mark
    // behind it goes too. A '!' at the end of the text is no mark and stays.
    const std::vector<Case> cases = {
        {'A', true, "!!ABC", "ABC", true},
        {'A', false, "#!ABC", "#ABC", true},  // the break mark stays
        {'A', true, "@!!ABC", "@ABC", true},
        {'A', true, "#ABC", "#ABC", false},
        {'A', true, "ABC!", "ABC!", false},
        {'A', true, "!#!ABC", "#ABC", true},
        {'A', true, "#!", "#", true},
        {'V', true, "!!ABC", "!!ABC", false},
        {'V', false, "!!ABC", "ABC", true},
        {'U', false, "#!ABC", "#!ABC", false},
        {'U', true, "#!ABC", "#ABC", true},
        {'A', true, "!!!", "", true},
        {'A', true, "", "", false},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(StripBangMarks(c.type, text, c.horizontal), c.removed) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(TextHelpersTest, ParseIndexList) {
    struct Case {
        std::string in;
        std::vector<int> out;
    };
    // An end of 0 and a missing end both mean a single number, whereas "7~2" has a real end below
    // its start and gives nothing.
    const std::vector<Case> cases = {
        {"{1,3~5}", {1, 3, 4, 5}},
        {"7~2", {}},
        {"4~0", {4}},
        {"4~", {4}},
        {"", {}},
        {"{}", {}},
        {"{2,,3}", {2, 3}},
        {"{ 10 , 12~13 }", {10, 12, 13}},
        {"{5~5}", {5}},
    };
    for (const Case& c : cases) {
        // The -99 filling shows up in the comparison if the returned count is larger than the
        // number of integers written.
        std::vector<int> out(20, -99);
        const int n = ParseIndexList(c.in, out);
        out.resize(n);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(TextHelpersTest, ParseIndexListStopsWhenTheArrayIsFull) {
    int out[4] = {};
    EXPECT_EQ(ParseIndexList("{1~100000000}", out), 4);
    EXPECT_EQ(out[3], 4);
    // The span covers three of the four elements, so out[3] must still hold the 4 written by the
    // call before.
    EXPECT_EQ(ParseIndexList("1,2,3,4,5,6", std::span<int>(out, 3)), 3);
    EXPECT_EQ(out[3], 4);
    // The range ends at the largest int: a loop that counts past its end would overflow here
    // instead of going on to the 9.
    EXPECT_EQ(ParseIndexList("{2147483646~2147483647,9}", out), 3);
    EXPECT_EQ(out[1], 2147483647);
    EXPECT_EQ(out[2], 9);
}

}  // namespace
}  // namespace qv

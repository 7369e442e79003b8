/*
 * Checks an edit that shows a 32-bit number in base 2, 10 or 16 and reads it back. Tables cover
 * writing, reading and typing for the bases, and further tests cover a change of base, conversion
 * errors and the static helpers. Hexadecimal and binary texts are the two's complement pattern in
 * full width, so negative numbers have no sign there.
 */
#include "controls/small/TMultiBaseEdit.h"

#include <gtest/gtest.h>

#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

void Type(QWidget& edit, std::string_view chars) {
    for (char c : chars) {
        const int key = c >= 'a' && c <= 'z' ? c - 'a' + Qt::Key_A : c;
        test::SendKey(edit, key, c >= 'A' && c <= 'Z' ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

std::string Shown(const TMultiBaseEdit& edit) { return edit.text().toStdString(); }

TEST(TMultiBaseEditTest, StartsAtZeroInBaseTen) {
    TMultiBaseEdit edit;
    EXPECT_EQ(edit.Base(), bDEC);
    EXPECT_EQ(Shown(edit), "0");
    EXPECT_EQ(edit.Value(), 0);
}

// Full width means 8 hexadecimal or 32 binary digits: 5 in base 2 is 29 zeros and "101", and -1 is
// all ones.
TEST(TMultiBaseEditTest, ValuesAreWrittenInEachBaseAndReadBack) {
    struct Case {
        TBase base;
        std::int32_t value;
        std::string shown;
    };
    const Case cases[] = {
        {bDEC, -5, "-5"},
        {bDEC, 2147483647, "2147483647"},
        {bHEX, 255, "000000FF"},
        {bHEX, -1, "FFFFFFFF"},
        {bHEX, INT32_MIN, "80000000"},
        {bBIN, 5, std::string(29, '0') + "101"},
        {bBIN, -1, std::string(32, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TMultiBaseEdit edit;
        edit.SetBase(c.base);
        edit.SetValue(c.value);
        EXPECT_EQ(Shown(edit), c.shown);
        EXPECT_EQ(edit.Value(), c.value);
    }
}

// Leading zeros go before the length is checked, so "00000000F" is 15 although nine real digits
// give 0. A wrong character keeps its place and counts as 0: "1G" is 1 * 16 + 0 = 16, and "1x1"
// reads like "101".
TEST(TMultiBaseEditTest, TextsReadAsTheirBaseSays) {
    struct Case {
        TBase base;
        std::string text;
        std::int32_t value;
    };
    const Case cases[] = {
        {bDEC, "007", 7},
        {bDEC, "000", 0},
        {bDEC, "", 0},
        {bDEC, "-", 0},  // a number still being written
        {bDEC, "-007", -7},
        {bHEX, "123456789", 0},   // nine digits
        {bHEX, "00000000F", 15},  // nine characters, but the zeros go first
        {bHEX, "ff", 255},
        {bHEX, "1G", 16},  // not a digit: counts as 0
        {bBIN, "101", 5},
        {bBIN, "1x1", 5},
        {bBIN, "1" + std::string(32, '0'), 0},  // 33 digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TMultiBaseEdit edit;
        edit.SetBase(c.base);
        edit.setText(QString::fromStdString(c.text));
        EXPECT_EQ(edit.Value(), c.value);
    }
}

// Base 10 is stricter than the other two: a misplaced sign, or a number one past either end of the
// 32-bit range, throws.
TEST(TMultiBaseEditTest, ABadBaseTenTextIsAConversionError) {
    for (const char* text : {"--", "1-2", "2147483648", "-2147483649"}) {
        SCOPED_TRACE(text);
        TMultiBaseEdit edit;
        edit.setText(text);
        EXPECT_THROW(edit.Value(), EConvertError);
    }
}

TEST(TMultiBaseEditTest, ChangingTheBaseShowsTheSameValue) {
    TMultiBaseEdit edit;
    edit.SetBase(bHEX);
    edit.SetValue(-1);
    edit.SetBase(bBIN);
    EXPECT_EQ(Shown(edit), std::string(32, '1'));
    edit.SetBase(bDEC);
    EXPECT_EQ(Shown(edit), "-1");
    // A lone minus sign reads as 0, so changing the base turns it into eight zeros.
    edit.setText("-");
    edit.SetBase(bHEX);
    EXPECT_EQ(Shown(edit), "00000000");
}

TEST(TMultiBaseEditTest, TypingLetsInOnlyTheDigitsOfTheBase) {
    struct Case {
        TBase base;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {bDEC, "-12a", "-12"},
        {bDEC, "1-2", "12"},  // a minus sign only at the start
        {bHEX, "aG1F.", "a1F"},
        {bBIN, "0121", "011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TMultiBaseEdit edit;
        edit.SetBase(c.base);
        // A new field starts with a 0, which would otherwise mix with the typed digits.
        edit.clear();
        Type(edit, c.keys);
        EXPECT_EQ(Shown(edit), c.shown);
    }
    TMultiBaseEdit edit;
    edit.clear();
    Type(edit, "12");
    // The minus sign is accepted by caret position, not by typing order, so at the start it may
    // come after the digits.
    test::SendKey(edit, Qt::Key_Home);
    Type(edit, "-");
    EXPECT_EQ(Shown(edit), "-12");
    test::SendKey(edit, Qt::Key_End);
    test::SendKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(Shown(edit), "-1");
}

TEST(TMultiBaseEditTest, ConversionHelpers) {
    EXPECT_EQ(TMultiBaseEdit::StripLeadingZeros("0070"), "70");
    EXPECT_EQ(TMultiBaseEdit::StripLeadingZeros("000"), "0");
    EXPECT_EQ(TMultiBaseEdit::GetHexString(0x1A2B), "00001A2B");
    EXPECT_EQ(TMultiBaseEdit::GetBinString(2), std::string(30, '0') + "10");
    EXPECT_EQ(TMultiBaseEdit::HexStrToInt("7fffffff"), INT32_MAX);
    // A 1 with 31 zeros sets just the top bit, which is the lowest signed value.
    EXPECT_EQ(TMultiBaseEdit::BinStrToInt("1" + std::string(31, '0')), INT32_MIN);
}

}  // namespace
}  // namespace qv

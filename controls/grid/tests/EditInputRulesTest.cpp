/*
 * Feeds text straight to the input filter, without a window, and compares what is left after the
 * mask, the letter case and the length limit. Text and limits are in GB2312 bytes, and a limit of
 * -1 cuts nothing.
 */
#include "controls/grid/EditInputRules.h"

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

TEST(EditInputRulesTest, MaskKindsFilterEachCharacter) {
    struct Case {
        TMyEditMask mask;
        const char* utf8;
        const char* kept;
    };
    const Case cases[] = {
        {myNumber, "1a2", "12"},
        {myFloat, "-12.5", "-12.5"},
        {myFloat, "+3", "+3"},
        {myFloat, "1,5e3", "153"},
        {myCharAlpha, "ab1 中Z", "abZ"},
        {myNoCare, "a1 中", "a1 中"},
        {myNoCare, "a\r\nb", "ab"},  // one line: control characters stay out
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterInsertion(Gb(c.utf8), c.mask, ecNormal, -1), Gb(c.kept)) << c.utf8;
    }
    EXPECT_TRUE(MaskAccepts(myNumber, '\b'));
    EXPECT_FALSE(MaskAccepts(myCharAlpha, 0xD6));
}

TEST(EditInputRulesTest, CaseChangesLettersOnlyAndLengthNeverCutsACharacter) {
    EXPECT_EQ(FilterInsertion(Gb("ab中c"), myNoCare, ecUpperCase, -1), Gb("AB中C"));
    EXPECT_EQ(FilterInsertion("AbC", myNoCare, ecLowerCase, -1), "abc");
    // A Chinese character takes two bytes, so 5 bytes hold two of them and the third, ending at
    // byte 6, is dropped whole.
    EXPECT_EQ(FilterInsertion(Gb("中文字"), myNoCare, ecNormal, 5), Gb("中文"));
    EXPECT_EQ(FilterInsertion(Gb("a中"), myNoCare, ecNormal, 2), "a");
    EXPECT_EQ(FilterInsertion("abc", myNoCare, ecNormal, 0), "");
}

}  // namespace
}  // namespace qv

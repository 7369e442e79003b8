// Content references: what each text is taken for, bounded numbers, and the slices of a code
// value on character boundaries.

#include "codelib/CodeMeaningFile.h"
#include "codelib/ContentReference.h"
#include "core/layout/tests/LayoutFixture.h"

namespace qv {
namespace {

using K = ContentKind;

TEST(ContentReferenceTest, TextsAreTakenForTheirReferences) {
    struct Case {
        const char* text;
        ContentReference expected;
    };
    // Members stand in the order Kind, Field, Count, Start, Table, Row, Column, so M$(Z1,2,3) is
    // {Middle, 1, 3, 2}: field 1, three bytes, from byte 2. A cell's letter becomes its place in
    // the alphabet, A to 1 and X to 24, and X(7) without a second number gets column 1. A text
    // that opens like a reference but does not finish as one is Invalid, not Text: ZHANG is
    // refused while ABC is plain text.
    const Case cases[] = {
        {"Z1", {K::Value, 1}},
        {"Z40", {K::Value, 40}},
        {"$Z3", {K::Meaning, 3}},
        {"L$(Z2,4)", {K::Left, 2, 4}},
        {"R$(Z12,3)", {K::Right, 12, 3}},
        {"M$(Z1,2,3)", {K::Middle, 1, 3, 2}},
        {"XRQY", {K::Date}},
        {"R$(RQ,1)", {K::Date}},
        {"A(2,3)", {K::Cell, 0, 0, 0, 1, 2, 3}},
        {"X(7)", {K::Cell, 0, 0, 0, 24, 7, 1}},
        {"", {K::Text}},
        {"ABC", {K::Text}},
        {"Y(1,1)", {K::Text}},
        {"Z", {K::Invalid}},
        {"Z0", {K::Invalid}},
        {"Z-1", {K::Invalid}},
        {"Z+1", {K::Invalid}},
        {"Z1X", {K::Invalid}},
        {"ZHANG", {K::Invalid}},
        {"Z99999", {K::Value, 99999}},
        {"Z100000", {K::Invalid}},
        {"Z99999999999999999999", {K::Invalid}},
        {"$Z", {K::Invalid}},
        {"L$(Z1)", {K::Invalid}},
        {"L$(Z1,)", {K::Invalid}},
        {"L$(Z1,2", {K::Invalid}},
        {"R$(Z1,-2)", {K::Invalid}},
        {"M$(Z1,2)", {K::Invalid}},
        {"L$(Z1,99999999999)", {K::Invalid}},
        {"A(", {K::Invalid}},
        {"A()", {K::Invalid}},
        {"A(-1,2)", {K::Invalid}},
        {"A(1,2,3)", {K::Invalid}},
        {"B(1,99999999999)", {K::Invalid}},
    };
    for (const Case& c : cases) {
        const ContentReference r = ParseContentReference(c.text);
        // Members a row leaves out keep their defaults and are compared too, so a refused text
        // such as L$(Z1,2 may not hand back the field or count read before it broke off.
        const ContentReference& e = c.expected;
        EXPECT_EQ(r.Kind, e.Kind) << c.text;
        EXPECT_EQ(r.Field, e.Field) << c.text;
        EXPECT_EQ(r.Count, e.Count) << c.text;
        EXPECT_EQ(r.Start, e.Start) << c.text;
        EXPECT_EQ(r.Table, e.Table) << c.text;
        EXPECT_EQ(r.Row, e.Row) << c.text;
        EXPECT_EQ(r.Column, e.Column) << c.text;
    }
}

TEST(ContentReferenceTest, SlicesOfACodeValue) {
    const std::string chinese = "A" + Gb("北京") + "B";  // A, two double-byte characters, B
    struct Case {
        const char* reference;
        std::string value;
        std::string expected;
    };
    // Positions count bytes from 1. In the six bytes of chinese, 北 is bytes 2-3 and 京 bytes 4-5.
    // L$ of 2 would end inside 北 and keeps only A; M$ from 3 starts inside 北, moves on to byte 4
    // and takes its two bytes there, giving 京. A start of 0 or past the end gives nothing.
    const Case cases[] = {
        {"Z1", "110105", "110105"},
        {"L$(Z1,2)", "110105", "11"},
        {"L$(Z1,9)", "110105", "110105"},
        {"R$(Z1,2)", "110105", "05"},
        {"R$(Z1,6)", "110105", "110105"},  // exactly k long: the whole value
        {"R$(Z1,9)", "110105", "110105"},
        {"M$(Z1,2,3)", "110105", "101"},
        {"M$(Z1,5,9)", "110105", "05"},
        {"M$(Z1,7,1)", "110105", ""},
        {"M$(Z1,0,1)", "110105", ""},
        {"L$(Z1,2)", chinese, "A"},
        {"R$(Z1,2)", chinese, "B"},  // never half a character
        {"R$(Z1,3)", chinese, Gb("京") + "B"},
        {"M$(Z1,3,2)", chinese, Gb("京")},
        {"A(1,1)", "110105", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeFieldContent(ParseContentReference(c.reference), c.value), c.expected) << c.reference;
    }
}

class ContentMeaningTest : public test::LayoutFixture {};

TEST_F(ContentMeaningTest, AMeaningReferenceLooksTheValueUp) {
    ASSERT_EQ(CodeMeaningFile::Write(3, {{"11", Gb("工业")}, {"12", Gb("商业")}}).Result, CodeMeaningSave::Saved);
    EXPECT_EQ(CodeFieldContent(ParseContentReference("$Z3"), "12"), Gb("商业"));
    // A code missing from list 3, and a list 4 that this test never wrote, both come back as empty
    // text.
    EXPECT_EQ(CodeFieldContent(ParseContentReference("$Z3"), "99"), "");
    EXPECT_EQ(CodeFieldContent(ParseContentReference("$Z4"), "12"), "");
}

}  // namespace
}  // namespace qv

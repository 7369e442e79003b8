// The word processor's stored format: documents written and read back equal, the exact form
// written, RTF from other writers read for what the document keeps, plain text, and damaged or
// hostile input read without harm.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "testing/DamagedFiles.h"
#include "testing/SampleSize.h"

namespace qv::richtext {
namespace {

Run MakeRun(std::string text, std::string font = "宋体", int halfPoints = 24, bool bold = false, bool italic = false,
            bool underline = false) {
    return Run{std::move(text), std::move(font), halfPoints, bold, italic, underline};
}

// The runs come first here but last in Paragraph. The indents are in twips, 1440 to the inch, so
// 720 is half an inch.
Paragraph MakeParagraph(std::vector<Run> runs, Alignment alignment = Alignment::Left, int fi = 0, int li = 0,
                        int ri = 0) {
    return Paragraph{alignment, fi, li, ri, std::move(runs)};
}

struct RoundTripCase {
    const char* name;
    Document document;
};

TEST(RtfTest, DocumentsWrittenReadBackEqual) {
    // Neighbouring runs in each case differ in font, size or style, so they stay distinct runs
    // whether or not a reader joins equal ones. The bytes E2 80 A8 are U+2028, which the writer
    // stores as \line.
    const std::vector<RoundTripCase> cases = {
        {"bold centred Chinese", {{MakeParagraph({MakeRun("统计报表说明", "宋体", 32, true)}, Alignment::Center)}}},
        {"every style and alignment",
         {{MakeParagraph({MakeRun("左", "宋体", 24, false, true), MakeRun("under", "Arial", 20, false, false, true)}),
           MakeParagraph({MakeRun("右对齐", "黑体", 28, true, true, true)}, Alignment::Right),
           MakeParagraph({MakeRun("两端 justified")}, Alignment::Justify)}}},
        {"indents in twips, the first line hanging",
         {{MakeParagraph({MakeRun("悬挂缩进的段落")}, Alignment::Left, -360, 720, 1440),
           MakeParagraph({MakeRun("first line in")}, Alignment::Center, 480, 0, 0)}}},
        {"characters GB2312 lacks beside its own",
         {{MakeParagraph({MakeRun("中\xF0\x9F\x98\x80文 한국 ŉ €")})}}},
        {"braces, backslashes, tabs and line breaks",
         {{MakeParagraph({MakeRun("a{b}c\\d\tcol2\xE2\x80\xA8second line; end")})}}},
        {"empty paragraphs between and after text",
         {{MakeParagraph({MakeRun("one")}), MakeParagraph({}), MakeParagraph({MakeRun("three")}),
           MakeParagraph({})}}},
        {"text beginning with a digit or a space after a control word",
         {{MakeParagraph({MakeRun("12 345", "宋体", 24, true), MakeRun(" 6", "宋体", 24)})}}},
        {"font names with Chinese, a space and a semicolon",
         {{MakeParagraph({MakeRun("x", "仿宋_GB2312"), MakeRun("y", "Times New Roman"), MakeRun("z", "A;B")})}}},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rtf = WriteRtf(c.document);
        EXPECT_TRUE(IsRtf(rtf));
        EXPECT_EQ(ReadRtf(rtf), c.document) << rtf;
        // The fallback font and size differ from those of most cases and must have no effect here,
        // because the bytes are recognised as RTF.
        EXPECT_EQ(ReadDocument(rtf, "Arial", 20), c.document);
    }
}

TEST(RtfTest, WritesTheStoredForm) {
    const Document doc{{MakeParagraph({MakeRun("中A", "宋体", 32, true)}, Alignment::Center, 240, 480, 360),
                        MakeParagraph({MakeRun("\xF0\x9F\x98\x80", "宋体", 24, false, true, true)}, Alignment::Right)}};
    const std::string rtf = WriteRtf(doc);
    // The A can follow \'d0 directly because \'hh takes exactly two digits, while \b needs its
    // space. The second paragraph has no indent words because its indents are zero, and it reuses
    // \f0 for the same family.
    EXPECT_EQ(rtf,
              "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
              "\\uc1\\pard\\qc\\fi240\\li480\\ri360\\plain\\f0\\fs32\\b \\'d6\\'d0A\\par\r\n"
              "\\pard\\qr\\plain\\f0\\fs24\\i\\ul \\u-10179?\\u-8704?}\r\n");
}

TEST(RtfTest, ReadsWhatOtherWritersWriteAndSkipsTheRest) {
    // The shape of a document from another editor: a style sheet, colours, document information,
    // an ignorable destination, a picture with binary data, \u with its stand-in, \b0 and \ulnone.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
        "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}{\\f1\\fnil\\fprq2\\fcharset134 "
        "{\\*\\panose 02010600030101010101}\\'cb\\'ce\\'cc\\'e5;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{ Normal;}{\\s1 heading 1;}}\r\n"
        "{\\info{\\author \\'d5\\'c5}{\\title secret}}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\qc\\cf1\\b\\f1\\fs32\\'d6\\'d0\\'ce\\'c4\\cf0\\b0\\f0\\fs22  plain\\par\r\n"
        "\\pard\\li720\\ri-0\\fi-360\\tx720\\ul under\\ulnone  \\u8364\\'80 x\\u27700?\\par\r\n"
        "{\\pict\\wmetafile8\\picw10\\pich10\\bin6 }}}{{\\'d6}"
        "\\pard\\qr\\i last{\\*\\unknowndest hidden}{\\unknownword kept}\\par\r\n"
        "}";
    const Document doc = ReadRtf(rtf);
    // Three \par words make four paragraphs, the last one empty. ASSERT stops the test here,
    // before a wrong count could lead to indexing past the end.
    ASSERT_EQ(doc.paragraphs.size(), 4U);
    const Paragraph& first = doc.paragraphs[0];
    EXPECT_EQ(first.alignment, Alignment::Center);
    ASSERT_EQ(first.runs.size(), 2U);
    EXPECT_EQ(first.runs[0], MakeRun("中文", "宋体", 32, true));
    // Of the two spaces after \fs22 the first ends the control word and the second is text. \b0
    // has switched bold off, and the colour changes leave no trace in the runs.
    EXPECT_EQ(first.runs[1], MakeRun(" plain", "Arial", 22));

    const Paragraph& second = doc.paragraphs[1];
    EXPECT_EQ(second.alignment, Alignment::Left) << "\\pard set the paragraph back";
    EXPECT_EQ(second.leftIndent, 720);
    EXPECT_EQ(second.firstIndent, -360);
    EXPECT_EQ(ParagraphText(second), "under € x水") << "the stand-ins after \\u are skipped";
    EXPECT_TRUE(second.runs[0].underline);
    EXPECT_FALSE(second.runs.back().underline);

    EXPECT_EQ(ParagraphText(doc.paragraphs[2]), "lastkept") << "the picture, braces in its binary bytes too, passed over";
    EXPECT_EQ(doc.paragraphs[2].alignment, Alignment::Right);
    EXPECT_TRUE(doc.paragraphs[2].runs[0].italic);
    // No \pard follows the last \par, so the empty paragraph inherits \qr from the one before it.
    Paragraph empty;
    empty.alignment = Alignment::Right;
    EXPECT_EQ(doc.paragraphs[3], empty) << "after the last \\par";
}

TEST(RtfTest, AnythingElseIsPlainGbText) {
    const std::string gb = "\xB5\xDA\xD2\xBB\xD0\xD0\r\nsecond\n\rthird\r";  // 第一行
    EXPECT_FALSE(IsRtf(gb));
    // Four bytes, one short of the signature: a prefix of it is not enough.
    EXPECT_FALSE(IsRtf("{\\rt"));
    const Document doc = ReadDocument(gb, "宋体", 20);
    std::vector<std::string> lines;
    for (const Paragraph& p : doc.paragraphs) lines.push_back(ParagraphText(p));
    // CR LF counts as one ending. In "\n\r" the LF ends "second" and the lone CR then ends an
    // empty line; the final CR leaves one more empty paragraph.
    EXPECT_EQ(lines, (std::vector<std::string>{"第一行", "second", "", "third", ""}));
    EXPECT_EQ(doc.paragraphs[0].runs[0].font, "宋体");
    EXPECT_EQ(doc.paragraphs[0].runs[0].halfPoints, 20);
    EXPECT_EQ(ParagraphText(ReadDocument("a\xFF\xFFz", "宋体", 20).paragraphs[0]), "a\xEF\xBF\xBD\xEF\xBF\xBDz")
        << "bytes that are no GB2312 show as replacement characters";
}

TEST(RtfTest, OddInputIsReadWithoutHarm) {
    struct OddCase {
        const char* name;
        std::string rtf;
        std::string text;  // of all paragraphs, joined by '|'
    };
    const std::vector<OddCase> cases = {
        {"no closing brace", "{\\rtf1 open", "open"},
        {"stray closing braces", "}}{\\rtf1 a}}}b", "a"},
        {"half a hex byte at the end", "{\\rtf1 x\\'d", "x\xEF\xBF\xBD"},
        {"a lead byte alone", "{\\rtf1\\ansicpg936{\\fonttbl{\\f0\\fcharset134 F;}}\\f0 \\'d6\\par z}",
         "\xEF\xBF\xBD|z"},
        {"a parameter of many digits", "{\\rtf1\\fs99999999999999999999 big\\fi-99999999999999 x}", "bigx"},
        {"\\bin longer than the file", "{\\rtf1 a\\bin999999999 bbb}", "a"},
        {"\\u with a negative stand-in count", "{\\rtf1\\uc-5\\u20013?x}", "中?x"},
        {"a lone low surrogate", "{\\rtf1\\u-8704?}", "\xEF\xBF\xBD"},
        {"a lone high surrogate before text", "{\\rtf1\\u-10179?a}", "\xEF\xBF\xBD" "a"},
        {"a backslash at the very end", "{\\rtf1 a\\", "a"},
        {"a very long control word", "{\\rtf1 " + std::string(5000, 'q') + "\\" + std::string(5000, 'z') + " t}",
         std::string(5000, 'q') + "t"},
    };
    for (const OddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ReadRtf is called directly because the case beginning with stray braces lacks the
        // signature, and ReadDocument would take it as plain text.
        const Document doc = ReadRtf(c.rtf);
        std::string joined;
        for (std::size_t i = 0; i < doc.paragraphs.size(); ++i) {
            if (i > 0) joined += '|';
            joined += ParagraphText(doc.paragraphs[i]);
        }
        EXPECT_EQ(joined, c.text);
    }

    // Nesting far deeper than any document: the deep groups are passed over, text around them stays.
    const std::string deep = "{\\rtf1 before" + std::string(200000, '{') + "inner" + std::string(200000, '}') + " after}";
    // at(0) throws if no paragraph came back, which fails the test instead of reading out of
    // range.
    EXPECT_EQ(ParagraphText(ReadRtf(deep).paragraphs.at(0)), "before after");
}

TEST(RtfTest, DamagedDocumentsAreReadWithinBounds) {
    const Document sample{{MakeParagraph({MakeRun("统计报表", "黑体", 32, true)}, Alignment::Center, -240, 480, 120),
                           MakeParagraph({MakeRun("a\tb{c}\xF0\x9F\x98\x80", "Arial", 20, false, true, true)})}};
    const std::string valid = WriteRtf(sample);
    // Damaged bytes have no expected text, so this checks only properties that hold for any input:
    // bounded output and a stable stored form.
    auto check = [](const std::string& bytes) {
        const Document doc = ReadDocument(bytes, "宋体", 24);
        std::size_t textBytes = 0;
        for (const Paragraph& p : doc.paragraphs) textBytes += ParagraphText(p).size();
        // Each input byte gives at most one paragraph and one replacement character.
        EXPECT_LE(doc.paragraphs.size(), bytes.size() + 1);
        // U+FFFD takes three bytes in UTF-8, so four for each input byte leaves some room.
        EXPECT_LE(textBytes, 4 * bytes.size() + 4);
        // Whatever was read is written in the stored form and reads back as written.
        const Document stored = ReadRtf(WriteRtf(doc));
        // The comparison starts from the second reading, not from doc: the first writing may drop
        // things, such as control characters in the text, and only after that must nothing change.
        EXPECT_EQ(ReadRtf(WriteRtf(stored)), stored);
    };
    for (const test::DamagedFile& file : test::DamagedFiles("rtf")) {
        SCOPED_TRACE(file.name);
        check(file.bytes);
    }
    // The fixed seed gives the same inputs on every run, so a failing round can be repeated.
    std::mt19937 random(142);
    const int rounds = test::SampleSize({.deep = 20000, .everyday = 2000, .sanitized = 400});
    const std::string tokens[] = {"{", "}", "\\par ", "\\'d6", "\\'", "\\u-10179?", "\\u", "\\uc0", "\\uc3", "\\b",
                                  "\\bin3 ", "\\*\\x ", "{\\fonttbl", "{\\f1\\fcharset134 ", ";", "\\fs", "-", "9",
                                  "\\qc", "\\fi-", "\\\\", "text", "\xD6", "\r\n", "\\pict", "\\plain", "\\line"};
    for (int round = 0; round < rounds; ++round) {
        std::string bytes = test::DamagedCopy(valid, 64, random);
        // Even rounds use the damaged copy of a valid file; odd rounds replace it with up to 59
        // random tokens. The RTF signature is put in front so that ReadDocument takes the RTF path
        // and not the plain-text one.
        if (round % 2 == 1) {
            bytes = "{\\rtf1";
            const int n = static_cast<int>(random() % 60);
            for (int i = 0; i < n; ++i) bytes += tokens[random() % std::size(tokens)];
        }
        check(bytes);
    }
}

}  // namespace
}  // namespace qv::richtext

// The editor with its plain-text switch off: attributes of the selection and the paragraph, files
// written as RTF and read back equal, plain files read as text, saves that fail keeping the old
// file, clipboard and undo keeping attributes, and printing with a title. With the switch on (the
// formula pages) files stay plain lines and attributes cannot be set.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtPrintSupport/QPrinter>

#include "controls/richedit/KvlRichEdit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/richtext/RtfReader.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"

namespace qv {
namespace {

constexpr const char* kRichDoc = "C:\\QV3\\WORD\\NOTE.RTF";

// Gives each test a new editor with the plain-text switch off, on the machine root of the base
// fixture. Tests compare editors through RichDocument, which shows text and attributes together,
// and build a second editor where a reload or plain mode is needed.
class KvlRichEditRichTextTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        // The editor starts in plain mode, where the attribute setters do nothing.
        edit.SetPlainTextMode(false);
        ASSERT_TRUE(files::MakeFolder("C:\\QV3\\WORD"));
    }

    // Selects characters [from, to) of the whole text.
    void Select(int from, int to) {
        // Positions count a line break as one character: in "a\nb\nc" the b is at 2.
        QTextCursor c(edit.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }

    static std::vector<std::string> Texts(const richtext::Document& doc) {
        std::vector<std::string> texts;
        for (const richtext::Paragraph& p : doc.paragraphs) texts.push_back(richtext::ParagraphText(p));
        return texts;
    }

    KvlRichEdit edit;
};

TEST_F(KvlRichEditRichTextTest, BoldCentredChineseSavedAndReadBackEqual) {
    edit.setPlainText(QString::fromUtf8("统计说明\n第二段 plain"));
    // Covers just the first paragraph's four characters, so the second can show that neither
    // boldness nor centring spreads.
    Select(0, 4);
    edit.SetSelStyle(ui::fsBold, true);
    edit.SetParaAlignment(taCenter);
    EXPECT_TRUE(edit.SelStyle(ui::fsBold));
    EXPECT_EQ(edit.ParaAlignment(), taCenter);
    ASSERT_TRUE(edit.SaveToFile(kRichDoc));

    const std::string bytes = machine.ReadFile(kRichDoc);
    // Searching backwards from position 0 can match only there, so this checks that the file
    // begins with the header.
    EXPECT_EQ(bytes.rfind("{\\rtf1\\ansi\\ansicpg936", 0), 0U) << bytes;
    EXPECT_NE(bytes.find("\\fcharset134"), std::string::npos);
    EXPECT_NE(bytes.find("\\qc"), std::string::npos);
    EXPECT_NE(bytes.find("\\b \\'cd\\'b3"), std::string::npos) << "统 in GB2312 bytes, bold: " << bytes;

    KvlRichEdit other;
    other.SetPlainTextMode(false);
    ASSERT_TRUE(other.LoadFromFile(kRichDoc));
    // Compares the whole documents, so a lost run, font, size or indent would show as well.
    EXPECT_EQ(other.RichDocument(), edit.RichDocument());
    EXPECT_FALSE(other.Modified());
    other.setTextCursor(QTextCursor(other.document()));
    EXPECT_EQ(other.ParaAlignment(), taCenter);
    QTextCursor second(other.document()->findBlockByNumber(1));
    // The character format at a caret comes from the character before it, so the caret steps past
    // the first character of the paragraph.
    second.movePosition(QTextCursor::Right);
    other.setTextCursor(second);
    EXPECT_EQ(other.ParaAlignment(), taLeftJustify);
    EXPECT_FALSE(other.SelStyle(ui::fsBold));
}

TEST_F(KvlRichEditRichTextTest, StylesAndFontsApplyToTheSelectionOnly) {
    edit.setPlainText("one two three");
    Select(4, 7);
    edit.SetSelStyle(ui::fsItalic, true);
    edit.SetSelStyle(ui::fsUnderline, true);
    ui::TFont font = ui::MakeFont("黑体", -21, ui::fsBold);
    font.SetSize(16);
    // "one two three" has "two" at 4 to 7 and "three" at 8 to 13; the space at 7 is left without a
    // style.
    Select(8, 13);
    edit.SetSelFont(font);
    const ui::TFont read = edit.SelFont();
    EXPECT_EQ(read.Name, Gb("黑体"));
    EXPECT_EQ(read.Size(), 16);
    EXPECT_EQ(read.Style, static_cast<ui::TFontStyles>(ui::fsBold));

    const richtext::Document doc = edit.RichDocument();
    ASSERT_EQ(doc.paragraphs.size(), 1U);
    const std::vector<richtext::Run>& runs = doc.paragraphs[0].runs;
    // The runs are "one ", "two", the space and "three", which is why "three" has index 3.
    ASSERT_EQ(runs.size(), 4U);
    EXPECT_EQ(runs[0].text, "one ");
    EXPECT_FALSE(runs[0].italic || runs[0].underline || runs[0].bold);
    EXPECT_EQ(runs[1].text, "two");
    EXPECT_TRUE(runs[1].italic && runs[1].underline);
    EXPECT_EQ(runs[3].text, "three");
    EXPECT_EQ(runs[3].font, "黑体");
    // 16 points are 32 half points.
    EXPECT_EQ(runs[3].halfPoints, 32);
    EXPECT_TRUE(runs[3].bold);

    // "three" is still selected, so this takes off the bold that SetSelFont put on.
    edit.SetSelStyle(ui::fsBold, false);
    EXPECT_FALSE(edit.RichDocument().paragraphs[0].runs.back().bold) << "a style taken off again";
}

TEST_F(KvlRichEditRichTextTest, ThreeIndentsInPointsAndTwips) {
    edit.setPlainText("a\nb\nc");
    Select(0, 3);  // the first two paragraphs
    // From a zero text indent, 20 points set the margin to 26.67 pixels. The left indent of 10
    // then makes the margin 40 and the text indent -13.33.
    edit.SetParaFirstIndent(20);
    edit.SetParaLeftIndent(10);
    edit.SetParaRightIndent(30);
    EXPECT_EQ(edit.ParaFirstIndent(), 20);
    EXPECT_EQ(edit.ParaLeftIndent(), 10);
    EXPECT_EQ(edit.ParaRightIndent(), 30);
    // The margin becomes 6.67 + 13.33 = 20 pixels, with the text indent unchanged.
    edit.SetParaFirstIndent(5);
    EXPECT_EQ(edit.ParaFirstIndent(), 5);
    EXPECT_EQ(edit.ParaLeftIndent(), 10) << "later lines keep their offset from the first";

    const richtext::Document doc = edit.RichDocument();
    for (int i : {0, 1}) {
        // 20 pixels at 15 twips each are 300; the text indent of -13.33 gives -200, and 30 points
        // on the right are 40 pixels, or 600.
        EXPECT_EQ(doc.paragraphs[i].leftIndent, 300) << "(5 + 10) points";
        EXPECT_EQ(doc.paragraphs[i].firstIndent, -200);
        EXPECT_EQ(doc.paragraphs[i].rightIndent, 600);
    }
    EXPECT_EQ(doc.paragraphs[2].leftIndent, 0) << "a paragraph outside the selection";

    ASSERT_TRUE(edit.SaveToFile(kRichDoc));
    const std::string bytes = machine.ReadFile(kRichDoc);
    // The first-line value is relative to the left indent, so it is negative here: 300 - 200 = 100
    // twips, the 5 points set above.
    EXPECT_NE(bytes.find("\\fi-200\\li300\\ri600"), std::string::npos) << bytes;
    KvlRichEdit other;
    other.SetPlainTextMode(false);
    ASSERT_TRUE(other.LoadFromFile(kRichDoc));
    EXPECT_EQ(other.RichDocument(), doc);
    EXPECT_EQ(other.ParaFirstIndent(), 5);
    EXPECT_EQ(other.ParaLeftIndent(), 10);
}

TEST_F(KvlRichEditRichTextTest, FilesThatAreNoRtfReadAsPlainText) {
    machine.WriteFile("C:\\QV3\\WORD\\A.TXT", Gb("第一行") + "\r\n{\\b not rtf}\r\n");
    ASSERT_TRUE(edit.LoadFromFile("C:\\QV3\\WORD\\A.TXT"));
    // Braces and a backslash inside a plain file stay literal, and the closing CRLF yields an
    // empty last line.
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("第一行\n{\\b not rtf}\n"));
    EXPECT_FALSE(edit.Modified());

    edit.setPlainText("kept");
    EXPECT_FALSE(edit.LoadFromFile("C:\\QV3\\WORD\\MISSING.RTF"));
    EXPECT_EQ(edit.toPlainText(), "kept") << "a file that cannot be read leaves the text";
}

TEST_F(KvlRichEditRichTextTest, AFailedSaveKeepsTheOldFile) {
    edit.setPlainText("old");
    ASSERT_TRUE(edit.SaveToFile(kRichDoc));
    const std::string old = machine.ReadFile(kRichDoc);
    edit.setPlainText("new");
    // Makes the first write, sync and rename fail in turn; after each, the file must still hold
    // the bytes of the first save.
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        files::FaultInjector::FailNth(op, 1);
        EXPECT_FALSE(edit.SaveToFile(kRichDoc));
        // Cleared before the file is read back and before the next failure is set up.
        files::FaultInjector::Clear();
        EXPECT_EQ(machine.ReadFile(kRichDoc), old);
    }
}

TEST_F(KvlRichEditRichTextTest, ClipboardAndUndoKeepAttributes) {
    edit.setPlainText("bold plain");
    Select(0, 4);
    edit.SetSelStyle(ui::fsBold, true);
    edit.copy();
    // The caret goes to the end with no selection, so the paste appends instead of replacing
    // "bold".
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    edit.setTextCursor(end);
    edit.paste();
    EXPECT_EQ(edit.toPlainText(), "bold plainbold");
    EXPECT_TRUE(edit.RichDocument().paragraphs[0].runs.back().bold) << "pasted with its attribute";
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), "bold plain");
    Select(5, 10);
    edit.cut();
    EXPECT_EQ(edit.toPlainText(), "bold ");
    // The first undo brings back the cut "plain", the second takes back the bold set before the
    // copy.
    edit.undo();
    edit.undo();
    EXPECT_FALSE(edit.RichDocument().paragraphs[0].runs.front().bold) << "the bold taken back too";
}

TEST_F(KvlRichEditRichTextTest, PlainSwitchKeepsLinesAndRefusesAttributes) {
    KvlRichEdit plain;
    EXPECT_TRUE(plain.PlainTextMode()) << "on unless a page turns it off";
    plain.setPlainText(QString::fromUtf8("A(1,1)>0\n说明"));
    plain.selectAll();
    plain.SetSelStyle(ui::fsBold, true);
    plain.SetParaAlignment(taCenter);
    EXPECT_FALSE(plain.SelStyle(ui::fsBold));
    EXPECT_EQ(plain.ParaAlignment(), taLeftJustify);
    ASSERT_TRUE(plain.SaveToFile("C:\\QV3\\F.TXT"));
    // CRLF stands between the two lines and not after the last.
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\F.TXT"), "A(1,1)>0\r\n" + Gb("说明"));

    machine.WriteFile("C:\\QV3\\R.RTF", "{\\rtf1 x}");
    ASSERT_TRUE(plain.LoadFromFile("C:\\QV3\\R.RTF"));
    EXPECT_EQ(plain.toPlainText(), "{\\rtf1 x}") << "plain lines, whatever the file holds";

    plain.setPlainText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(plain.SaveToFile("C:\\QV3\\F.TXT")) << "a character GB2312 lacks";
    // The refused save must leave the file written earlier in this test.
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\F.TXT"), "A(1,1)>0\r\n" + Gb("说明"));

    edit.setPlainText("x");
    edit.selectAll();
    edit.SetSelStyle(ui::fsBold, true);
    // The switch puts the same text back without formats, so the bold set while it was off is
    // gone.
    edit.SetPlainTextMode(true);
    EXPECT_FALSE(edit.RichDocument().paragraphs[0].runs[0].bold) << "switching on drops the attributes";
}

TEST_F(KvlRichEditRichTextTest, PrintsTheTextUnderItsTitle) {
    const std::filesystem::path pdf = machine.Root() / "word.pdf";
    QPrinter& printer = print::SharedPrinter();
    qv::print::PrintIntoFile(printer, pdf);
    edit.setPlainText(QString::fromUtf8("岚冈泰 notes printed\n第二行"));
    // The title goes in as GB2312 and is looked for below as UTF-8, so its conversion is covered
    // too.
    ASSERT_TRUE(edit.Print(Gb("NOTE.RTF - 岚冈泰字处理")));
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("notes printed"), std::string::npos) << text;
    EXPECT_NE(text.find("第二行"), std::string::npos) << text;
    std::string info;
    // The title is looked for in the PDF's properties, not on the page, so pdfinfo reads it. If
    // the tool gives no output, `info` stays empty and the last check fails.
    if (FILE* p = popen(("pdfinfo '" + pdf.string() + "'").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p) != nullptr) info += buffer;
        pclose(p);
    }
    EXPECT_NE(info.find("NOTE.RTF - 岚冈泰字处理"), std::string::npos) << info;
}

}  // namespace
}  // namespace qv

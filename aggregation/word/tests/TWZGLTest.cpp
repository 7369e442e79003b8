// The word processor as a person uses it, offscreen with scripted dialogs: a bold, centred
// Chinese note saved and opened again, a text file opened as text, the questions on saving,
// closing and discarding, F5 and F6, a read-only open, the ruler markers, the font dialog and
// printing to PDF read back.

#include <cstdio>
#include <filesystem>
#include <string>

#include <QtGui/QMouseEvent>
#include <QtGui/QTextCursor>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/word/TWZGL.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/context/TaskContext.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/richtext/RtfReader.h"
#include "testing/FormTest.h"
#include "testing/OtherProgram.h"
#include "testing/PdfText.h"

namespace qv::sumbrant {
namespace {

using namespace qv::test::form_names;

constexpr const char* kNote = "C:\\QV3\\WORD\\NOTE.RTF";

class TWZGLTest : public test::FormTest {
protected:
    // InstallRoot has to be set before the form is made, because FormCreate builds the WORD
    // folder's path from it.
    void SetUp() override { Context().InstallRoot = "C:\\QV3\\"; }

    // Shows the word processor with `script` driving it.
    void Run(std::function<void(TWZGL&)> script) {
        // The script is registered first, since ShowModal does not return until the form is
        // closed. A script that leaves the text modified queues an answer for the question asked
        // at that closing.
        Drive<TWZGL>("TWZGL", std::move(script));
        ui::NewForm<TWZGL>()->ShowModal();
    }

    static KvlRichEdit& Editor(TWZGL& f) { return Find<KvlRichEdit>(f, "Edit"); }
    // Looks an action up by the object name given in BuildMenu. A failed ASSERT leaves this
    // function and not the test, so the script goes on after it.
    static void Trigger(TWZGL& f, const char* action) {
        QAction* a = f.findChild<QAction*>(action);
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    // Inserts at the caret without key events, and so works on a read-only editor too. After an
    // open the caret stands at the start of the text.
    static void Type(TWZGL& f, const char* utf8) {
        KvlRichEdit& e = Editor(f);
        e.setFocus();
        e.insertPlainText(QString::fromUtf8(utf8));
    }
    static void SelectAll(TWZGL& f) { Editor(f).selectAll(); }
    static bool Down(TWZGL& f, const char* button) { return Find<QToolButton>(f, button).isChecked(); }
    // A left-button press, move or release at x on a ruler marker.
    static void Mouse(QLabel& marker, QEvent::Type type, int x) {
        const QPointF at(x, 5);
        // As Qt sends them: a move names no button but has one held, and a release names the
        // button that is no longer held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, marker.mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&marker, &event);
    }
};

// Takes the document from the editor before the save, then compares it with what the editor holds
// after the open and with the file read by ReadRtf directly.
TEST_F(TWZGLTest, BoldCentredChineseSavedUntitledAndOpenedAgain) {
    richtext::Document saved;
    Run([&](TWZGL& f) {
        EXPECT_EQ(f.Caption(), Gb("无标题 - 岚冈泰字处理"));
        EXPECT_TRUE(std::filesystem::is_directory(machine.Host("C:\\QV3\\WORD")));
        Type(f, "岚冈泰汇总说明");
        SelectAll(f);
        Click(f, "BoldButton");
        Click(f, "CenterAlign");
        EXPECT_TRUE(Down(f, "BoldButton"));
        saved = Editor(f).RichDocument();

        // Answers are queued before the trigger, since the dialog opens and is answered inside
        // that call.
        dialogs.AnswerFile(std::string(kNote));
        Trigger(f, "FileSave");  // untitled: the save dialog asks a name
        EXPECT_EQ(f.Caption(), Gb("NOTE.RTF - 岚冈泰字处理"));
        EXPECT_FALSE(Editor(f).Modified());

        Trigger(f, "FileNew");
        EXPECT_EQ(Editor(f).toPlainText(), "");
        EXPECT_EQ(f.FileName(), Gb("无标题"));

        dialogs.AnswerFile(std::string(kNote));
        Trigger(f, "FileOpen");
        EXPECT_EQ(f.FileName(), kNote);
        EXPECT_EQ(Editor(f).RichDocument(), saved);
        EXPECT_FALSE(Editor(f).isReadOnly());
        EXPECT_TRUE(Down(f, "BoldButton")) << "the buttons show the opened text's format";
        EXPECT_TRUE(Down(f, "CenterAlign"));
    });
    ASSERT_EQ(saved.paragraphs.size(), 1U);
    EXPECT_EQ(saved.paragraphs[0].alignment, richtext::Alignment::Center);
    EXPECT_TRUE(saved.paragraphs[0].runs.at(0).bold);
    EXPECT_EQ(richtext::ReadRtf(machine.ReadFile(kNote)), saved);

    // One dialog for the save and one for the open. The empty message list below shows that
    // neither 新文件 nor the open asked about changes, as the save had cleared the flag.
    ASSERT_EQ(dialogs.Dialogs().size(), 2U);
    for (const test::ShownDialog& d : dialogs.Dialogs()) {
        EXPECT_EQ(d.filter.rfind("(*.RTF)|*.RTF|", 0), 0U) << "RTF listed first: " << d.filter;
        EXPECT_EQ(d.folder, "C:\\QV3\\WORD\\");
    }
    EXPECT_EQ(dialogs.Dialogs()[0].kind, test::DialogKind::Save);
    EXPECT_EQ(dialogs.Dialogs()[1].kind, test::DialogKind::Open);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The backslash and the braces must survive as plain characters, both when the file is read as
// text and when they are written into RTF and read back.
TEST_F(TWZGLTest, ATextFileOpensAsTextAndIsSavedAsRtf) {
    machine.WriteFile("C:\\QV3\\WORD\\A.TXT", Gb("第一行") + "\r\nsecond {\\b x}");
    Run([&](TWZGL& f) {
        dialogs.AnswerFile(std::string("C:\\QV3\\WORD\\A.TXT"));
        Trigger(f, "FileOpen");
        EXPECT_EQ(Editor(f).toPlainText(), QString::fromUtf8("第一行\nsecond {\\b x}"));
        Type(f, "!");
        Trigger(f, "FileSave");  // named: no dialog
        EXPECT_FALSE(Editor(f).Modified());
    });
    const std::string written = machine.ReadFile("C:\\QV3\\WORD\\A.TXT");
    EXPECT_TRUE(richtext::IsRtf(written)) << "written as RTF whatever the extension";
    const richtext::Document doc = richtext::ReadRtf(written);
    ASSERT_EQ(doc.paragraphs.size(), 2U);
    EXPECT_EQ(richtext::ParagraphText(doc.paragraphs[0]), "!第一行");
    EXPECT_EQ(richtext::ParagraphText(doc.paragraphs[1]), "second {\\b x}");
}

// Another program that saves into the opened document (in place or whole) or removes it after
// the open keeps its change: 存盘 refuses, saying so, the typed text still there to be saved; the
// saves before went in, a save as among them.
TEST_F(TWZGLTest, AChangeOfAnotherProgramSinceTheOpenIsKeptAndTheSaveRefusedSayingSo) {
    const std::string path = "C:\\QV3\\WORD\\A.TXT";
    const std::filesystem::path host = machine.Host(path);
    // Runs each kind of change against an opened document and against one saved as, since
    // FileOpenClick and FileSaveAsClick note the file's state in different ways.
    for (const test::OtherChange way : test::kOtherChanges) {
        for (const bool savedAs : {false, true}) {
            SCOPED_TRACE(std::string(test::OtherChangeName(way)) + (savedAs ? ", saved as" : ", opened"));
            // Written anew each round, because the round before may have changed or removed it.
            machine.WriteFile(path, "first");
            std::string theirs;
            std::size_t said = 0;
            Run([&](TWZGL& f) {
                if (savedAs) {
                    Type(f, "new");
                    dialogs.AnswerFile(path);
                    Trigger(f, "FileSaveAs");
                } else {
                    dialogs.AnswerFile(path);
                    Trigger(f, "FileOpen");
                }
                // A save of its own has to pass first: the noted state must move on with the
                // form's own write, which would otherwise look like another program's change.
                Type(f, "!");
                Trigger(f, "FileSave");
                ASSERT_FALSE(Editor(f).Modified()) << "its own save went in";
                Type(f, "?");
                ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, "<saved by another program>"));
                theirs = way == test::OtherChange::Removed ? std::string() : machine.ReadFile(path);
                // Counted before the refused save, so that the one message more can be put down to
                // it.
                said = dialogs.Messages().size();
                dialogs.Answer(ui::mrOk);
                Trigger(f, "FileSave");
                EXPECT_TRUE(Editor(f).Modified()) << "the typed text stays, still to be saved";
                Editor(f).SetModified(false);
            });
            test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
            ASSERT_EQ(dialogs.Messages().size(), said + 1);
            EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), test::RefusedOverChangeText(way, path));
        }
    }
}

// Three closes in one run: Cancel, Yes without a name, and No. The document is untitled, so Yes
// leads to the save dialog, whose cancel comes back through FileSaveAsClick and AskToSave as a
// refusal to close.
TEST_F(TWZGLTest, ClosingAModifiedDocumentAsks) {
    Run([&](TWZGL& f) {
        Type(f, "note");
        dialogs.Answer(ui::mrCancel);
        f.Close();
        EXPECT_TRUE(f.isVisible()) << "Cancel stays";
        ASSERT_EQ(dialogs.Messages().size(), 1U);
        EXPECT_EQ(dialogs.Messages()[0].text, Gb("文件已修改,存盘吗?"));
        EXPECT_EQ(dialogs.Messages()[0].title, Gb("无标题"));

        dialogs.Answer(ui::mrYes);
        dialogs.AnswerFile(std::nullopt);
        f.Close();
        EXPECT_TRUE(f.isVisible()) << "Yes, then no name given: nothing saved, so the note stays";

        dialogs.Answer(ui::mrNo);
        // Qt delivers shortcuts in the active window, so the form is made active before the key is
        // sent.
        QApplication::setActiveWindow(&f);
        QTest::keyClick(&Editor(f), Qt::Key_Escape);  // 退出's key
        EXPECT_FALSE(f.isVisible()) << "No closes without saving";
        // These are the three save questions; the cancelled file dialog is not counted among the
        // messages.
        EXPECT_EQ(dialogs.Messages().size(), 3U);
    });
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\WORD\\NOTE.RTF")));
}

TEST_F(TWZGLTest, YesSavesBeforeClosingAndAFailedWriteKeepsTheFormAndTheOldFile) {
    machine.WriteFile(kNote, "{\\rtf1 old}");
    Run([&](TWZGL& f) {
        dialogs.AnswerFile(std::string(kNote));
        Trigger(f, "FileOpen");
        Type(f, "new ");
        // Fails the first rename from here on. The save writes a work file and renames it over the
        // old one, so the old content is still whole.
        files::FaultInjector::FailNth(files::FileOp::Rename, 1);
        // Two boxes come in this order: the question on saving, then the report of the failure,
        // which has the path as its title.
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrOk);
        f.Close();
        files::FaultInjector::Clear();
        EXPECT_TRUE(f.isVisible()) << "the save failed: the text is not given up";
        EXPECT_TRUE(Editor(f).Modified());
        ASSERT_EQ(dialogs.Messages().size(), 2U);
        EXPECT_EQ(dialogs.Messages()[1].title, kNote);
        EXPECT_EQ(machine.ReadFile(kNote), "{\\rtf1 old}");

        // Saves again after the failed try, which has released its hold on the file.
        dialogs.Answer(ui::mrYes);
        f.Close();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(richtext::ParagraphText(richtext::ReadRtf(machine.ReadFile(kNote)).paragraphs.at(0)), "new old");
}

TEST_F(TWZGLTest, DiscardAsksAndOnlyYesDiscards) {
    Run([&](TWZGL& f) {
        Trigger(f, "FileCancle");
        EXPECT_TRUE(dialogs.Messages().empty()) << "nothing modified: nothing asked";
        Type(f, "draft");
        // No and Cancel must both keep the text; with the final Yes they make the three messages
        // counted below.
        for (int answer : {ui::mrNo, ui::mrCancel}) {
            dialogs.Answer(answer);
            Trigger(f, "FileCancle");
            EXPECT_EQ(Editor(f).toPlainText(), "draft");
        }
        dialogs.Answer(ui::mrYes);
        Trigger(f, "FileCancle");
        EXPECT_EQ(Editor(f).toPlainText(), "");
        EXPECT_FALSE(Editor(f).Modified());
        EXPECT_EQ(f.FileName(), Gb("无标题"));
    });
    ASSERT_EQ(dialogs.Messages().size(), 3U);
    EXPECT_EQ(dialogs.Messages()[0].text, Gb("放弃所做的修改吗?"));
    EXPECT_EQ(dialogs.Messages()[0].title, Gb("无标题"));
}

TEST_F(TWZGLTest, F5CopiesAndF6Pastes) {
    Run([&](TWZGL& f) {
        Type(f, "abc");
        QTextCursor c = Editor(f).textCursor();
        c.setPosition(0);
        c.setPosition(2, QTextCursor::KeepAnchor);
        Editor(f).setTextCursor(c);
        QApplication::setActiveWindow(&f);
        QTest::keyClick(&Editor(f), Qt::Key_F5);
        // Moving without KeepAnchor drops the selection, so F6 inserts at the end and does not
        // replace the copied ab: abc becomes abcab.
        c.movePosition(QTextCursor::End);
        Editor(f).setTextCursor(c);
        QTest::keyClick(&Editor(f), Qt::Key_F6);
        EXPECT_EQ(Editor(f).toPlainText(), "abcab");
        // One undo takes back the paste and leaves the typing.
        Click(f, "UndoButton");
        EXPECT_EQ(Editor(f).toPlainText(), "abc");
        // The text is still modified, so this answers the question on closing.
        dialogs.Answer(ui::mrNo);
    });
}

TEST_F(TWZGLTest, AReadOnlyOpenCannotBeEdited) {
    machine.WriteFile(kNote, "{\\rtf1 fixed}");
    machine.WriteFile("C:\\QV3\\WORD\\B.RTF", "{\\rtf1 free}");
    Run([&](TWZGL& f) {
        dialogs.AnswerFile(std::string(kNote), true);
        Trigger(f, "FileOpen");
        EXPECT_TRUE(Editor(f).isReadOnly());
        Editor(f).setFocus();
        // Real key presses, because insertPlainText, which Type uses, is not stopped by the
        // read-only state.
        QTest::keyClicks(&Editor(f), "xyz");
        EXPECT_EQ(Editor(f).toPlainText(), "fixed");
        EXPECT_FALSE(Editor(f).Modified());

        dialogs.AnswerFile(std::string("C:\\QV3\\WORD\\B.RTF"));
        Trigger(f, "FileOpen");
        EXPECT_FALSE(Editor(f).isReadOnly()) << "the next file opened without the box";
    });
}

TEST_F(TWZGLTest, RulerMarkersSetTheIndentsAndFollowThem) {
    Run([&](TWZGL& f) {
        Type(f, "paragraph");
        auto& first = Find<QLabel>(f, "FirstInd");
        auto& left = Find<QLabel>(f, "LeftInd");
        auto& right = Find<QLabel>(f, "RightInd");
        auto& ruler = Find<QLabel>(f, "Ruler");
        // With indents of 0 the two left markers stand at 2, and the right one 6 + trunc(6 * 4/3)
        // = 14 pixels before the edge.
        EXPECT_EQ(first.x(), 2);
        EXPECT_EQ(left.x(), 2);
        EXPECT_EQ(right.x(), ruler.contentsRect().width() - 6 - 8);

        // Drag the first-line marker 40 pixels right: 30 points.
        const int grab = first.width() / 2;
        // Grabbed at its middle, 5, the marker does not jump on the press, so the move shifts it
        // by exactly 40, from 2 to 42. The position of the release is not used.
        Mouse(first, QEvent::MouseButtonPress, grab);
        Mouse(first, QEvent::MouseMove, grab + 40);
        Mouse(first, QEvent::MouseButtonRelease, grab);
        // (2 + 40 + 5 - 6) * 3 / 4 = 30 once the fraction is dropped. The left indent, counted
        // from the first line's, becomes 0 - 30 = -30.
        const int expectedFirst = static_cast<int>((2 + 40 + grab - 6) * 3 / 4);
        EXPECT_EQ(Editor(f).ParaFirstIndent(), expectedFirst);
        EXPECT_EQ(Editor(f).ParaLeftIndent(), static_cast<int>((2 + grab - 6) * 3 / 4) - expectedFirst)
            << "the later lines stay where the left marker is";
        EXPECT_EQ(first.x(), static_cast<int>(expectedFirst * 4 / 3) + 2) << "the marker placed from the indent";

        Mouse(right, QEvent::MouseButtonPress, grab);
        Mouse(right, QEvent::MouseMove, grab - 30);
        Mouse(right, QEvent::MouseButtonRelease, grab);
        const int w = ruler.contentsRect().width();
        // The marker ends 44 pixels before the edge: (44 + 5 - 2) * 3 / 4 = 35, less 12 gives 23
        // points whatever the ruler's width is.
        const int expectedRight = static_cast<int>((w + grab - (w - 14 - 30) - 2) * 3 / 4) - 12;
        EXPECT_EQ(Editor(f).ParaRightIndent(), expectedRight);
        // The document keeps indents in twentieths of a point: 23 becomes 460.
        EXPECT_EQ(Editor(f).RichDocument().paragraphs[0].rightIndent, expectedRight * 20);
        dialogs.Answer(ui::mrNo);
    });
}

TEST_F(TWZGLTest, FontDialogStylesAndAlignmentButtons) {
    Run([&](TWZGL& f) {
        Type(f, "abc");
        SelectAll(f);
        ui::TFont chosen = ui::MakeFont("黑体", -21, ui::fsItalic);
        // Sets the size to 16 points, which is 32 in the half points of a run.
        chosen.SetSize(16);
        dialogs.AnswerFont(chosen);
        Trigger(f, "EditFont");
        // Down without having been clicked: EditFontClick refreshes the buttons after the dialog.
        EXPECT_TRUE(Down(f, "ItalicButton"));
        Click(f, "UnderlineButton");
        Click(f, "RightAlign");
        const richtext::Run run = Editor(f).RichDocument().paragraphs[0].runs.at(0);
        EXPECT_EQ(run.font, "黑体");
        EXPECT_EQ(run.halfPoints, 32);
        EXPECT_TRUE(run.italic && run.underline && !run.bold);
        EXPECT_EQ(Editor(f).ParaAlignment(), taRightJustify);
        Click(f, "UnderlineButton");
        Click(f, "LeftAlign");
        EXPECT_FALSE(Editor(f).RichDocument().paragraphs[0].runs.at(0).underline);
        EXPECT_EQ(Editor(f).ParaAlignment(), taLeftJustify);
        dialogs.Answer(ui::mrNo);
    });
}

TEST_F(TWZGLTest, PrintedToPdfUnderTheFileName) {
    const std::filesystem::path pdf = machine.Root() / "word.pdf";
    // Sends the shared printer's output to a file, and has to come before the script, which
    // prints.
    qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
    Run([&](TWZGL& f) {
        Type(f, "岚冈泰汇总说明 printed note");
        dialogs.AnswerPrint(std::nullopt);
        Trigger(f, "FilePrint");
        EXPECT_FALSE(std::filesystem::exists(pdf)) << "the print dialog cancelled";
        dialogs.AnswerPrint(ui::PrintRange{});
        Trigger(f, "FilePrint");
        dialogs.Answer(ui::mrNo);
    });
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("岚冈泰汇总说明 printed note"), std::string::npos) << text;
    std::string info;
    // Reads the title with the external pdfinfo tool; without it info stays empty and the check
    // below fails.
    if (FILE* p = popen(("pdfinfo '" + pdf.string() + "'").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p) != nullptr) info += buffer;
        pclose(p);
    }
    EXPECT_NE(info.find("无标题"), std::string::npos) << "titled with the file name: " << info;
}

}  // namespace
}  // namespace qv::sumbrant

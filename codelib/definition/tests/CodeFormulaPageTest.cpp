// The audit-formula page of the code definition form on a real editor, offscreen: DMJG.RLT
// loaded in whole lines, the pair DMJG.RLT / DMJGJG.RLT saved together or not at all, a check
// that writes nothing, the block of 写文件 and 读文件 through the formula-source dialog, the
// status texts, and finding and replacing.

#include "codelib/definition/CodeFormulaPage.h"

#include <filesystem>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codelib/CodeAuditFiles.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

#include <QtWidgets/QTabBar>

namespace qv {
namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

// Turns GB text into UTF-8, so that the expected Chinese texts can be written as plain literals.
std::string Utf8(std::string_view gb) { return text::ToUtf8(gb); }

// Each test gets a task with two fields, so Z1 and Z2 compile and Z9 does not. The page works on a
// real editor, while message boxes and dialogs are answered by a script prepared before the call
// that opens them.
class CodeFormulaPageTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        test::WriteCodeStructure({{"代码", 8, 2}, {"名称", 20, 0}});
        editor.SetCharCase(ecUpperCase);
    }
    // A test that ends early may leave a fault armed; clearing it here keeps it from striking the
    // next test's writes.
    void TearDown() override { files::FaultInjector::Clear(); }

    std::string Para(std::string_view name) const { return Context().ParaFolder + std::string(name); }
    bool Exists(std::string_view winPath) const { return std::filesystem::exists(machine.Host(winPath)); }
    std::string ReadPara(std::string_view name) const { return machine.ReadFile(Para(name)); }
    // The whole folder is compared and not single names, so a work file left behind by a save
    // shows up as an extra entry.
    std::set<std::string> ParaFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().ParaFolder))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    Lines EditorText() const {
        Lines lines;
        editor.GetGbLines(lines);
        return lines;
    }
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }
    // The old pair that a failed save must leave as it was.
    void WriteOldPair() {
        // Both files are written with known contents and read back as bytes, so that ExpectOldPair
        // can find even a change of line ends.
        ASSERT_TRUE(CodeAuditFormulaFile::Write({{"Z1<>\"\"", "OLD", ""}}));
        ASSERT_TRUE(CompiledCodeAuditFile::Write({{"old", "OLD", ""}}));
        oldSource = ReadPara("DMJG.RLT");
        oldRules = ReadPara("DMJGJG.RLT");
    }
    void ExpectOldPair() {
        EXPECT_EQ(ReadPara("DMJG.RLT"), oldSource);
        EXPECT_EQ(ReadPara("DMJGJG.RLT"), oldRules);
        EXPECT_EQ(ParaFiles(), (std::set<std::string>{"DMJG.QVF", "DMJG.RLT", "DMJGJG.RLT"})) << "no LSGS or work file";
    }

    test::ScriptedDialogs dialogs;
    // Declared before the page, which takes it by reference: members are built in this order and
    // destroyed in reverse, so the editor outlives the page.
    KvlRichEdit editor;
    CodeFormulaPage page{editor};
    std::string oldSource;
    std::string oldRules;
};

TEST_F(CodeFormulaPageTest, LoadingShowsEachFormulaWithItsPartsAndLongLinesWhole) {
    std::string longMessage;
    for (int i = 0; i < 700; ++i) longMessage += Gb("长");  // 1400 bytes
    // A formula takes three lines in the file: its text, its message and a third part. The last
    // one here breaks off after the first line and ends in a bare line feed, so loading has to
    // cope with a missing rest.
    machine.WriteFile(Para("DMJG.RLT"), "Z1<>\"\"\r\n" + Gb("代码空") + "\r\n\r\n"
                                        "//Z2<>\"\"\r\n//" + Gb("名称空") + "\r\n//Z2\r\n" +
                                        "Z2>\"0\"\r\n" + longMessage + "\r\nZ2\r\n"
                                        "Z1>\"0\"\n");
    editor.setPlainText("OLD TEXT");
    // The state is recorded at the moment of each change signal, because Loading is already false
    // again when the load returns.
    std::vector<bool> loadingAtChange;
    QObject::connect(&editor, &QTextEdit::textChanged, [&] { loadingAtChange.push_back(page.Loading()); });
    // The caret is moved off the start first, so that finding it at 0, 0 afterwards shows that the
    // load put it there.
    editor.SetCurrentLine(0);
    editor.SetCurrentPosition(3);

    page.LoadAuditFormulas();
    // Empty parts are left out and the others get their number: "2:" for the message, "3:" for the
    // third part. In a formula set aside the number stands behind the slashes.
    EXPECT_EQ(EditorText(), (Lines{"Z1<>\"\"", Gb("2:代码空"), "//Z2<>\"\"", Gb("//2:名称空"), "//3:Z2", "Z2>\"0\"",
                                   "2:" + longMessage, "3:Z2", "Z1>\"0\""}));
    // Needed because the check on every element below would also pass on an empty list.
    ASSERT_FALSE(loadingAtChange.empty());
    EXPECT_THAT(loadingAtChange, testing::Each(true)) << "filling the editor is no edit";
    EXPECT_FALSE(page.Loading());
    EXPECT_EQ(editor.GetCurrentLine(), 0);
    EXPECT_EQ(editor.GetCurrentPosition(), 0);

    // Saved without a change, the file gives back the same formulas, the short one completed.
    ASSERT_EQ(page.CompileAuditFormulas(true), 0);
    const RuleFileContent saved = CodeAuditFormulaFile::Read();
    EXPECT_EQ(saved.State, RuleFileState::Read);
    // The numbers are gone again and the left-out parts are back as empty texts, so the formula
    // that broke off now has three parts.
    EXPECT_EQ(saved.Rules, (std::vector<FormulaParts>{{"Z1<>\"\"", Gb("代码空"), ""},
                                                     {"//Z2<>\"\"", "//" + Gb("名称空"), "//Z2"},
                                                     {"Z2>\"0\"", longMessage, "Z2"},
                                                     {"Z1>\"0\"", "", ""}}));

    // A missing file empties the editor.
    std::filesystem::remove(machine.Host(Para("DMJG.RLT")));
    page.LoadAuditFormulas();
    EXPECT_EQ(EditorText(), Lines{""});
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(CodeFormulaPageTest, ADamagedSourceLoadsAsTextAndCompilesToAFault) {
    // The length is given because the data begins with a zero byte, at which a plain literal would
    // be taken to end.
    machine.WriteFile(Para("DMJG.RLT"), std::string("\0\xff\xfe\r\r\n\x81\nZ1>(\n\n\n\xd3", 15));
    page.LoadAuditFormulas();
    EXPECT_GE(editor.document()->blockCount(), 3);
    // The fault opens a message, so its answer has to be in place before the compilation starts.
    dialogs.Answer(ui::mrOk);
    EXPECT_GT(page.CompileAuditFormulas(false), 0);
    EXPECT_EQ(ParaFiles(), (std::set<std::string>{"DMJG.QVF", "DMJG.RLT"}));

    // One that cannot be read at all is reported, and the editor is empty.
    std::filesystem::remove(machine.Host(Para("DMJG.RLT")));
    // A folder of the same name makes a path that exists but cannot be read as a file, unlike the
    // missing file, which loads as empty without a message.
    std::filesystem::create_directory(machine.Host(Para("DMJG.RLT")));
    dialogs.Answer(ui::mrOk);
    page.LoadAuditFormulas();
    EXPECT_EQ(EditorText(), Lines{""});
    // One message comes from the compilation above and one from this load; the second is the one
    // looked at.
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    EXPECT_EQ(Utf8(dialogs.Messages()[1].Trimmed()), "(C:\\T.QF3\\PARA\\DMJG.RLT)文件已损坏");

    // The empty page holds none of its formulas: a save or a block from it is refused, naming it.
    for (const bool toBlock : {false, true}) {
        dialogs.Answer(ui::mrOk);
        EXPECT_FALSE(page.SaveAuditFormulas(toBlock));
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "(C:\\T.QF3\\PARA\\DMJG.RLT)文件已损坏");
    }
    // The folder is still there and no rule file has appeared, so neither refused save touched the
    // pair.
    EXPECT_TRUE(std::filesystem::is_directory(machine.Host(Para("DMJG.RLT"))));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(Para("DMJGJG.RLT"))));
}

TEST_F(CodeFormulaPageTest, SavingWritesTheSourceAndTheRulesOfTheFormulasNotSetAside) {
    // Mixes the cases a save has to sort out: blank lines between formulas, blanks inside one, a
    // formula set aside with slashes, a message without a third part and a third part behind a
    // message.
    editor.SetGbLines({"", "z1 <> \"\"", "//Z2=\"\"", "//2:MSG", "", "Z2<>\"\"", Gb("2:名称空"), "3:Z2", "", ""});
    ASSERT_EQ(page.CompileAuditFormulas(true), 0);
    // Three formulas make nine lines, as absent parts are written as empty ones. The blanks inside
    // the first formula are gone but its small letter stays, and "//2:MSG" becomes "//MSG".
    EXPECT_EQ(ReadPara("DMJG.RLT"), "z1<>\"\"\r\n\r\n\r\n//Z2=\"\"\r\n//MSG\r\n\r\nZ2<>\"\"\r\n" + Gb("名称空") + "\r\nZ2\r\n");
    const RuleFileContent rules = CompiledCodeAuditFile::Read();
    ASSERT_EQ(rules.Rules.size(), 2U) << "the formula set aside has no rule";
    EXPECT_FALSE(rules.Rules[0][0].empty());
    EXPECT_EQ(rules.Rules[0][1], "Z1<>\"\"") << "without a message the rule says its text in upper case";
    EXPECT_EQ(rules.Rules[0][2], "");
    EXPECT_EQ(rules.Rules[1][1], Gb("名称空"));
    EXPECT_EQ(rules.Rules[1][2], "Z2");
    EXPECT_EQ(ParaFiles(), (std::set<std::string>{"DMJG.QVF", "DMJG.RLT", "DMJGJG.RLT"}));
    EXPECT_TRUE(dialogs.Messages().empty());

    // An empty editor saves an empty pair.
    editor.clear();
    // An empty page is a valid one: both files are written with no content, replacing the pair
    // saved above.
    ASSERT_EQ(page.CompileAuditFormulas(true), 0);
    EXPECT_EQ(ReadPara("DMJG.RLT"), "");
    EXPECT_EQ(ReadPara("DMJGJG.RLT"), "");
}

TEST_F(CodeFormulaPageTest, AFormulaThatDoesNotCompileIsNamedByTheLineWhereItBeginsAndNothingIsWritten) {
    WriteOldPair();
    struct Case {
        Lines text;
        int line;
    };
    const std::vector<Case> cases = {
        {{"", "Z1<>\"\"", "2:M", "", "Z9=\"\"", "2:NINE"}, 5},  // the second formula, a field the task lacks
        {{"Z1<>\"\"", "Z1>>\"0\""}, 2},
        {{"2:ONLY A MESSAGE", "Z1<>\"\""}, 1},
    };
    for (const Case& c : cases) {
        // A save and a mere check must name the same line and leave the same files.
        for (const bool saving : {true, false}) {
            editor.SetGbLines(c.text);
            dialogs.Answer(ui::mrOk);
            // The caret starts on the first line, so finding it at index 4 or 1 afterwards shows
            // that the compilation moved it there.
            editor.SetCurrentLine(0);
            EXPECT_EQ(page.CompileAuditFormulas(saving), c.line) << c.text[1];
            EXPECT_EQ(editor.GetCurrentLine(), c.line - 1) << "the caret on the line named";
            ExpectOldPair();
        }
    }
    // Three cases, each compiled twice, give six messages. Every case owns two neighbouring ones:
    // 0 and 1, 2 and 3, 4 and 5.
    ASSERT_EQ(dialogs.Messages().size(), 6U);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "第(005)行-公式行错");
    EXPECT_EQ(dialogs.Messages()[0].icon, ui::MessageIcon::Stop);
    EXPECT_EQ(Utf8(dialogs.Messages()[3].Trimmed()), "第(002)行-公式行错");
    EXPECT_EQ(Utf8(dialogs.Messages()[5].Trimmed()), "第(001)行-公式行错");
}

TEST_F(CodeFormulaPageTest, ACheckWritesNothingAndAFailedWriteKeepsTheOldPair) {
    editor.SetGbLines({"Z1<>\"\"", "Z2<>\"\""});
    EXPECT_EQ(page.CompileAuditFormulas(false), 0);
    // Even on success a check leaves no file: the folder holds just the structure written in
    // SetUp.
    EXPECT_EQ(ParaFiles(), std::set<std::string>{"DMJG.QVF"});

    WriteOldPair();
    // The second write, and then the second sync, is made to fail. The first file's work copy is
    // complete by then, so the test shows that it does not replace the old source alone.
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync}) {
        files::FaultInjector::FailNth(op, 2);  // the second file's work copy
        dialogs.Answer(ui::mrOk);
        EXPECT_EQ(page.CompileAuditFormulas(true), kAuditFormulasWriteFailed);
        // Cleared before the files are looked at and before the next round arms its own fault.
        files::FaultInjector::Clear();
        ExpectOldPair();
    }
    const std::string rules = Context().ParaFolder + std::string(kCompiledCodeAuditFileName) + "写文件错!";
    EXPECT_THAT(Said(), ElementsAre(rules, rules)) << "the file not written named, never a full disk";
    // With the fault gone the same text saves, and its two formulas give two rules, where the old
    // pair had one.
    EXPECT_TRUE(page.SaveAuditFormulas(false)) << "saving to the task compiles and writes the pair";
    EXPECT_EQ(CompiledCodeAuditFile::Read().Rules.size(), 2U);
}

TEST_F(CodeFormulaPageTest, ALineThatCannotBeStoredIsRefusedAndPrintedWithAMark) {
    WriteOldPair();
    // The Korean character has no GB2312 code. It is set through Qt's own text call, because
    // SetGbLines takes GB bytes and could not carry it.
    editor.setPlainText(QString::fromUtf8("Z1<>\"\"\nZ2<>'한'"));
    dialogs.Answer(ui::mrOk);
    // The line is named, counted from 1, and the caret goes to index 1. Lines, used for printing,
    // does not refuse the text but puts a question mark in place of the character.
    EXPECT_EQ(page.CompileAuditFormulas(true), 2);
    ExpectOldPair();
    EXPECT_THAT(Said(), ElementsAre("文本中有不能存储的字符"));
    EXPECT_EQ(editor.GetCurrentLine(), 1);
    EXPECT_EQ(page.Lines(), (Lines{"Z1<>\"\"", "Z2<>'?'"}));
}

TEST_F(CodeFormulaPageTest, WriteFileMakesTheAuditBlockAndReadFileTakesItsFormulaLines) {
    editor.SetGbLines({"Z1<>\"\"", Gb("2:代码空"), "//Z2=\"\"", "", "Z2<>\"\"", "3:Z2"});
    ASSERT_TRUE(page.SaveAuditFormulas(true));
    const std::string block = machine.ReadFile(Context().TempFolder + "LSWJ");
    // The block starts with a heading line, and then each formula takes its three lines as in
    // DMJG.RLT. The last formula has no message, so an empty line keeps its third part in place.
    EXPECT_EQ(block, "//SHGS.$$$\r\nZ1<>\"\"\r\n" + Gb("代码空") + "\r\n\r\n//Z2=\"\"\r\n\r\n\r\nZ2<>\"\"\r\n\r\nZ2\r\n");
    EXPECT_EQ(ParaFiles(), std::set<std::string>{"DMJG.QVF"}) << "the task's files are not touched";

    // The block read back in before the caret's line: the code audit page takes formula lines.
    machine.WriteFile(Context().TempFolder + "F.LST", block);
    editor.SetGbLines({"A1", "A2"});
    // Line index 1 is "A2", so what is read must come between the two lines.
    editor.SetCurrentLine(1);
    // Registered first, because ReadSource opens the dialog and does not return until the script
    // has closed it.
    dialogs.OnForm("TGSLY", [](ui::TForm& f) {
        test::Find<TCEOTabControl>(f, "BlockRead").TabBar()->setCurrentIndex(5);
        test::Check(f, "Mode", false);
        test::Find<TMyStringGrid>(f, "XZBB").SetRow(1);
        test::Click(f, "OK");
    });
    // Three formulas are counted and three lines inserted: the heading, the message and the third
    // part of the block stay out.
    EXPECT_EQ(page.ReadSource(), 3);
    EXPECT_EQ(EditorText(), (Lines{"A1", "Z1<>\"\"", "//Z2=\"\"", "Z2<>\"\"", "A2"}));
    EXPECT_EQ(editor.GetCurrentLine(), 0);

    // Leaving the dialog gives 0 and no change, the result GetfileClick relies on to leave the
    // page unmodified.
    dialogs.OnForm("TGSLY", [](ui::TForm& f) { test::Click(f, "Exit"); });
    EXPECT_EQ(page.ReadSource(), 0);
    EXPECT_EQ(EditorText(), (Lines{"A1", "Z1<>\"\"", "//Z2=\"\"", "Z2<>\"\"", "A2"}));
}

TEST_F(CodeFormulaPageTest, StatusTexts) {
    // Line and column come in counted from 0 and are shown from 1, the line padded to five places.
    // Negative values are shown as the first line and column.
    EXPECT_EQ(page.PositionText(0, 0), "    1: 1");
    EXPECT_EQ(page.PositionText(-1, -5), "    1: 1");
    EXPECT_EQ(page.PositionText(11, 6), "   12: 7");
    // A Qt document has one block even when empty, so the count is not simply the number of
    // blocks.
    EXPECT_EQ(Utf8(page.LineCountText()), "总行数: 0");
    editor.SetGbLines({"A", "B", "C"});
    EXPECT_EQ(Utf8(page.LineCountText()), "总行数: 3");
}

// Adds the find and replace forms that the page reaches through the global pointers KvlFind and
// KvlReplace.
class CodeFormulaSearchTest : public CodeFormulaPageTest {
protected:
    void SetUp() override {
        CodeFormulaPageTest::SetUp();
        KvlFind = find.get();
        KvlReplace = replace.get();
    }
    void TearDown() override {
        // The pointers are reset while the forms still exist; the forms are destroyed with the
        // fixture, after TearDown, and the globals must not outlast them.
        KvlFind = nullptr;
        KvlReplace = nullptr;
        CodeFormulaPageTest::TearDown();
    }
    // Prepares the replace dialog: both texts are filled in and the named button is clicked when
    // the form opens.
    void ScriptReplace(const char* from, const char* to, const char* button) {
        dialogs.OnForm("TKvlReplace", [=](ui::TForm& r) {
            test::SetText(r, "KvlFindText", from);
            test::SetText(r, "KvlReplaceText", to);
            test::Click(r, button);
        });
    }
    std::string Text() const { return editor.toPlainText().toStdString(); }

    std::unique_ptr<TKvlFind> find = ui::NewForm<TKvlFind>();
    std::unique_ptr<TKvlReplace> replace = ui::NewForm<TKvlReplace>();
};

TEST_F(CodeFormulaSearchTest, FindGoesForwardAndSaysWhenTheEndIsReached) {
    editor.SetGbLines({"Z1='A'", "Z2='A'"});
    editor.setReadOnly(true);  // a locked page is still searched
    dialogs.OnForm("TKvlFind", [](ui::TForm& f) {
        test::SetText(f, "KvlFindText", "'A'");
        test::Click(f, "Next");
    });
    page.Find();
    // The first match stands behind "Z1=", at 3. The line is 6 characters long and its end counts
    // as one, so the second line begins at 7 and its match at 7 + 3 = 10.
    EXPECT_EQ(editor.textCursor().selectionStart(), 3);
    page.FindAgain();
    EXPECT_EQ(editor.textCursor().selectionStart(), 10);
    dialogs.Answer(ui::mrOk);
    // There is no third match. The search does not start over from the top but reports the end,
    // which needs an answer.
    page.FindNext();
    EXPECT_THAT(Said(), ElementsAre("已到达文件尾部,没有找到字符串''A''!"));
    EXPECT_EQ(dialogs.Messages()[0].icon, ui::MessageIcon::Information);
}

TEST_F(CodeFormulaSearchTest, ReplaceAsksForEachOccurrence) {
    editor.SetGbLines({"Z1='A'", "Z2='A'", "Z1<>'A'"});
    ScriptReplace("'A'", "'B'", "Replace");
    // One answer is prepared for each question. Yes, no and yes leave the middle occurrence as it
    // was, and the last call finds nothing more behind the third.
    dialogs.Answer(ui::mrYes);
    page.Replace(false);
    dialogs.Answer(ui::mrNo);
    page.FindAgain();
    dialogs.Answer(ui::mrYes);
    page.FindAgain();
    dialogs.Answer(ui::mrOk);
    page.FindAgain();
    EXPECT_EQ(Text(), "Z1='B'\nZ2='A'\nZ1<>'B'");
    EXPECT_THAT(Said(), ElementsAre("是否将''A''替换为''B''?", "是否将''A''替换为''B''?", "是否将''A''替换为''B''?",
                                    "已到达文件尾部,没有找到字符串''A''!"));
}

TEST_F(CodeFormulaSearchTest, ReplaceAllRunsFromTheCaretWithoutAsking) {
    editor.SetGbLines({"Z1='A'", "Z2='A'+'A'"});
    // The caret starts on the second line, so the occurrence on the first must stay.
    editor.SetCurrentLine(1);
    // Each of the two occurrences may be replaced only once. If the search went on inside the text
    // just inserted, it would find "A" again and not come to an end.
    ScriptReplace("A", "AA", "ReplaceAll");  // the replacement holds the text sought
    page.Replace(false);
    EXPECT_EQ(Text(), "Z1='A'\nZ2='AA'+'AA'");
    EXPECT_TRUE(dialogs.Messages().empty());

    // ReplaceAll takes its texts from the form without opening it, so clearing FindText is enough
    // to try the empty search.
    replace->FindText.clear();
    editor.SetCurrentLine(0);
    page.ReplaceAll();
    EXPECT_EQ(Text(), "Z1='A'\nZ2='AA'+'AA'") << "an empty find text replaces nothing";
}

TEST_F(CodeFormulaSearchTest, ReplaceOnALockedPageDoesNothing) {
    editor.SetGbLines({"Z1='A'"});
    // The lock is tried in two ways: first as the argument with a writable editor, then through a
    // read-only editor with the argument false.
    page.Replace(true);
    editor.setReadOnly(true);
    page.Replace(false);
    EXPECT_TRUE(dialogs.Forms().empty()) << "no dialog";
    // Texts that would match are put on the form, so the unchanged editor is owed to the lock and
    // not to an empty search.
    replace->FindText = "'A'";
    replace->ReplaceText = "'B'";
    page.ReplaceAll();
    EXPECT_EQ(Text(), "Z1='A'");
}

}  // namespace
}  // namespace qv

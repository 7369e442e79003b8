// The formula, extraction and foot-text pages on the real rich edit and definition grid:
// typed, saved to the files the runs read, written into block files and taken back from them
// through the scripted source dialog.

#include <array>
#include <filesystem>

#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gmock/gmock.h>

#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/context/TaskContext.h"
#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaGridCommands.h"
#include "core/defpageui/TextPageCommands.h"
#include "core/formula/cffx.h"
#include "core/layout/HeaderItems.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "core/wildcards/FormulaWords.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Works on a task whose base table A is 4 by 3. A test fills a page's editor or grid, saves it and
// compares the files byte for byte, with the windows and messages of the way answered through
// `dialogs`.
class FormulaPagesEndToEndTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        tableA = test::BaseTable("收支表", 4, 3);
        tableA.ValueA = 1;
        test::WriteBaseTables({tableA});
    }
    // The injector is static, so a fault still armed when a test ends would reach into the next
    // one.
    void TearDown() override { files::FaultInjector::Clear(); }

    // Types the lines into the editor as a person does: ASCII on the keys, Chinese through the
    // input method.
    static void Type(KvlRichEdit& edit, const std::vector<QString>& lines) {
        edit.setFocus();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Return goes between lines only, so no empty line is left after the last.
            if (i > 0) QTest::keyClick(&edit, Qt::Key_Return);
            for (const QChar c : lines[i]) {
                if (c.unicode() < 0x80) {
                    QTest::keyClicks(&edit, QString(c));
                    continue;
                }
                QInputMethodEvent event;
                event.setCommitString(QString(c));
                // sendEvent delivers at once, so the character is in the editor before the next
                // key; a posted event could arrive after it.
                QApplication::sendEvent(&edit, &event);
            }
        }
    }
    // The bytes the compiler and the words make of `conditions` for table A, three lines each.
    std::string AuditBytes(const std::vector<std::array<std::string, 3>>& rules) const {
        // The expected bytes come from the compiler itself, so a comparison checks how the page
        // expands, orders and lays out its rules, not the compiled code.
        cffx cx;
        cx.LoadTableParameters(1, true);
        EXPECT_EQ(cx.LoadCodeStructure(true), 1);  // a helper with a value: no ASSERT
        cx.FormulaUse = kPerUnitFormulaUse;
        std::array<TableParamRecord, cffx::kTableCount> tables{};
        // Table 1 sits at index 0; the other entries stay zero.
        tables[0] = tableA;
        std::string bytes;
        for (const auto& [condition, message, shown] : rules) {
            std::string source = condition;
            std::string compiled;
            EXPECT_EQ(cx.CompileFormula(source, compiled, kConditionFormula), 1) << condition;
            std::string words;
            std::string cells;
            RenderFormulaWords(1, condition, words, tables, cells);
            // An empty message or cell text is replaced by the rendered one: {"A(2,2)>0", "",
            // "A(2,2);A(2,3)"} gives the compiled line, the rendered words and then the cells as
            // given.
            bytes += compiled + "\r\n" + (message.empty() ? words : message) + "\r\n" + (shown.empty() ? cells : shown) +
                     "\r\n";
        }
        return bytes;
    }
    std::string Read(std::string_view winPath) const { return machine.ReadFile(winPath); }
    bool Exists(std::string_view winPath) const { return std::filesystem::exists(machine.Host(winPath)); }
    static std::string Para(std::string_view name) { return Context().ParaFolder + std::string(name); }

    TableParamRecord tableA;
    test::ScriptedDialogs dialogs;
};

TEST_F(FormulaPagesEndToEndTest, AnAuditPageTypedInTheEditorIsSavedExactly) {
    KvlRichEdit edit;
    EditorLines lines(edit);
    FH_GS audit(FormulaBlockKind::BaseAudit);
    audit.Load(1, tableA);
    audit.Attach(lines);
    // Five typed lines make three rules: a condition may be followed by its message after "2:" and
    // its cells after "3:". The second rule has cells but no message, and the third is commented
    // out.
    Type(edit, {"a(1,1) >= a(2,1)", QString::fromUtf8("2:收入不对"), "a(*,2)>0 {2~3}", "3:a(*,2);a(*,3)",
                "//A(4,1)=0"});

    ASSERT_EQ(audit.Save(false), 0);
    // Each rule takes three lines in the source file, empty where nothing was typed, so the "2:"
    // and "3:" marks are not needed there. The blanks around >= go, but the case of the letters
    // stays.
    EXPECT_EQ(Read(Para("FHBRLT.04A")), Gb("a(1,1)>=a(2,1)\r\n收入不对\r\n\r\n"
                                           "a(*,2)>0 {2~3}\r\n\r\na(*,2);a(*,3)\r\n"
                                           "//A(4,1)=0\r\n\r\n\r\n"));
    // Here * has taken the values 2 and 3 in both the condition and the cells, so the second typed
    // rule has become two. The commented rule is left out.
    EXPECT_EQ(Read(Para("FHBRLTJG.04A")), AuditBytes({{"A(1,1)>=A(2,1)", Gb("收入不对"), ""},
                                                      {"A(2,2)>0", "", "A(2,2);A(2,3)"},
                                                      {"A(3,2)>0", "", "A(3,2);A(3,3)"}}));
    EXPECT_TRUE(dialogs.Messages().empty());

    // Reloaded into another editor, the page shows what was typed, blanks tidied.
    KvlRichEdit other;
    EditorLines otherLines(other);
    // A second page object has only the files to go by, so it must put the "2:" and "3:" marks
    // back from the position of each line.
    FH_GS reloaded(FormulaBlockKind::BaseAudit);
    reloaded.Load(1, tableA);
    reloaded.Attach(otherLines);
    std::vector<std::string> shown;
    ASSERT_TRUE(other.GetGbLines(shown));
    EXPECT_THAT(shown, ElementsAre("a(1,1)>=a(2,1)", Gb("2:收入不对"), "a(*,2)>0 {2~3}", "3:a(*,2);a(*,3)",
                                   "//A(4,1)=0"));
}

TEST_F(FormulaPagesEndToEndTest, AFailedFormulaPutsTheCaretOnItsLine) {
    KvlRichEdit edit;
    EditorLines lines(edit);
    FH_GS compute(FormulaBlockKind::BaseCompute);
    compute.Load(1, tableA);
    compute.Attach(lines);
    Type(edit, {"A(1,1)=1", "A(2,1)=A(9,1)", "A(3,1)=2"});
    // Queued before the save, which shows its message while it runs.
    dialogs.Answer(ui::mrNo);
    EXPECT_EQ(compute.Save(false), 2);
    EXPECT_EQ(edit.GetCurrentLine(), 1);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_THAT(dialogs.Messages()[0].TextUtf8(), ::testing::StartsWith("(2)行:下标错"));
    // The first formula is right, yet no source file appears: one failing line holds back the
    // whole page.
    EXPECT_FALSE(Exists(Para("FHBCMP.04A")));
}

TEST_F(FormulaPagesEndToEndTest, AFailedDiskKeepsTheOldFormulaFiles) {
    KvlRichEdit edit;
    EditorLines lines(edit);
    FH_GS audit(FormulaBlockKind::BaseAudit);
    audit.Load(1, tableA);
    audit.Attach(lines);
    lines.SetLines({"A(1,1)>0"});
    ASSERT_EQ(audit.Save(false), 0);
    // What a failed write or sync must leave on the disk.
    const std::string source = Read(Para("FHBRLT.04A"));
    const std::string compiled = Read(Para("FHBRLTJG.04A"));
    lines.SetLines({"A(1,2)>0", "2:x", "A(2,2)>0"});
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // How many operations of the kind one save makes: each of them fails in turn.
        files::FaultInjector::Clear();
        ASSERT_EQ(audit.Save(false), 0);
        const int count = files::FaultInjector::Count(op);
        // With a count of zero the loop below would pass without testing a single failure.
        ASSERT_GT(count, 0);
        // The counting save has put the new lines on the disk. The old ones are saved again so
        // that `source` and `compiled` describe the files before the first failure.
        lines.SetLines({"A(1,1)>0"});
        ASSERT_EQ(audit.Save(false), 0);
        lines.SetLines({"A(1,2)>0", "2:x", "A(2,2)>0"});
        for (int nth = 1; nth <= count; ++nth) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(op) << " " << nth);
            files::FaultInjector::FailNth(op, nth);
            dialogs.Answer(ui::mrOk);
            // Both conditions compile, so this 1 reports the files that could not be written.
            EXPECT_EQ(audit.Save(false), 1);
            // Disarmed before the restoring save below, which must succeed.
            files::FaultInjector::Clear();
            // The file named depends on which operation failed, so any of the three will do.
            EXPECT_THAT(dialogs.Messages().back().TextUtf8(), ::testing::AnyOf(::testing::HasSubstr("FHBRLT.04A写文件错!"), ::testing::HasSubstr("FHBRLTJG.04A写文件错!"),
                                                                          // the commit's record could not be written
                                                                          ::testing::HasSubstr(".commits写文件错!")));
            // Each file is whole, old or new; none was replaced before all were written.
            const std::string nowSource = Read(Para("FHBRLT.04A"));
            const std::string nowCompiled = Read(Para("FHBRLTJG.04A"));
            // A rename can fail after another file is already in place, so the old contents are
            // demanded of both files only when a write or a sync failed.
            if (op != files::FileOp::Rename) {
                EXPECT_EQ(nowSource, source);
                EXPECT_EQ(nowCompiled, compiled);
            }
            // The old rules go back to the disk and the new ones into the editor, so each round
            // starts from the same state.
            lines.SetLines({"A(1,1)>0"});
            ASSERT_EQ(audit.Save(false), 0);
            lines.SetLines({"A(1,2)>0", "2:x", "A(2,2)>0"});
        }
    }
}

TEST_F(FormulaPagesEndToEndTest, AFormulaBlockTravelsToAnotherPage) {
    KvlRichEdit edit;
    EditorLines lines(edit);
    FH_GS audit(FormulaBlockKind::BaseAudit);
    audit.Load(1, tableA);
    audit.Attach(lines);
    lines.SetLines({"A(1,1)>0", "2:msg", "A(2,1)>0"});
    // The script is set before the call, because the window opens and closes inside WriteTempFile.
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        test::SetText(f, "Edit", "f1");
        test::Click(f, "OK");
    });
    ASSERT_EQ(WriteTempFile(audit), 1);
    // The typed f1 becomes F1.LST. After the heading line each rule takes three lines: the first
    // has a message but no cells, the second neither, hence the empty lines.
    EXPECT_EQ(Read("C:\\QV3\\TEMP\\F1.LST"), "//SHGS.$$$\r\nA(1,1)>0\r\nmsg\r\n\r\nA(2,1)>0\r\n\r\n\r\n");
    EXPECT_FALSE(Exists("C:\\QV3\\TEMP\\LSWJ"));

    // Into a compute page only the formulas arrive; the page saves them.
    KvlRichEdit computeEdit;
    EditorLines computeLines(computeEdit);
    FH_GS compute(FormulaBlockKind::BaseCompute);
    compute.Load(1, tableA);
    compute.Attach(computeLines);
    dialogs.OnForm("TGSLY", [](ui::TForm& f) {
        // The block just written is found on tab 5, in list row 1.
        test::ClickTab(f, 5);
        test::Check(f, "Mode", true);
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(compute));
    std::vector<std::string> copied;
    ASSERT_TRUE(computeEdit.GetGbLines(copied));
    // Of the six lines under the block's heading only the two conditions arrive; the message and
    // the empty lines are left behind.
    EXPECT_THAT(copied, ElementsAre("A(1,1)>0", "A(2,1)>0"));

    // The foot text goes the same way.
    KvlRichEdit footEdit;
    EditorLines footLines(footEdit);
    FH_BDSM foot(DefinitionPageKind::BaseTable);
    foot.Load(1, tableA);
    foot.Attach(footLines);
    footLines.SetLines({Gb("制表人: x"), "", " "});
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        test::SetText(f, "Edit", "t1");
        test::Click(f, "OK");
    });
    ASSERT_EQ(WriteTempFile(foot), 1);
    // The empty line and the line of one blank are dropped, and x comes out as X. Unlike the
    // formula block, foot text has no heading line.
    EXPECT_EQ(Read("C:\\QV3\\TEMP\\T1.LST"), Gb("制表人: X\r\n"));
}

TEST_F(FormulaPagesEndToEndTest, TheExtractionPageOnTheDefinitionGrid) {
    // Written before the page loads, since the grid takes its row names from these items. The 'W'
    // column gets no row; the two 'F' columns get one each.
    test::WriteItemFile(Context().JstjFolder, "JBBHBT.001", kHeaderColumnItemLength,
                        std::vector{test::ColumnItem("项目", 1, 'W', 20), test::ColumnItem("收入", 1, 'F', 10),
                                    test::ColumnItem("支出", 1, 'F', 10)});
    // Three formulas for a page of two rows, the second with a blank inside its brackets.
    machine.WriteFile("C:\\QV3\\TEMP\\G.LST", "A(1,1)\r\nA(1, 2)\r\nA(1,3)\r\n");
    TableParamRecord simple = test::BaseTable("简表", 0, 2);
    ParaEditGrid grid;
    FH_KJ extraction(FormulaBlockKind::SimpleExtraction);
    extraction.Load(1, simple);
    ShowInGrid(extraction, 96, grid);
    EXPECT_EQ(grid.GetCells(1, 1), Gb("收入"));
    EXPECT_EQ(grid.GetCells(1, 2), Gb("支出"));
    // The two named rows and row 0 above them.
    EXPECT_EQ(grid.RowCount(), 3);

    dialogs.OnForm("TGSLY", [](ui::TForm& f) {
        test::ClickTab(f, 5);
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(extraction));
    EXPECT_EQ(grid.GetCells(2, 1), "A(1,1)");
    // The blank after the comma is gone by the time the formula is in the grid.
    EXPECT_EQ(grid.GetCells(2, 2), "A(1,2)");
    ASSERT_EQ(extraction.Save(false), 0);
    // A(1,3) had no row to go to, so it is not in the file, and no message is shown about it.
    EXPECT_EQ(Read(Context().JstjFolder + "JBBGET.001"), "A(1,1)\r\nA(1,2)\r\n");
    EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace qv

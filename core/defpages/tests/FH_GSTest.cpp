// The formula pages: what the source and compiled files hold for each kind, wildcards expanded
// over the table, the checks of extraction formulas and their task list, and the old files kept
// when the disk fails.

#include <array>
#include <cstdio>
#include <filesystem>

#include <gmock/gmock.h>

#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/tests/PageFixture.h"
#include "core/formula/cffx.h"
#include "core/messages/FormulaError.h"
#include "core/store/r_open.h"
#include "core/tasks/CurrentTask.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "core/wildcards/FormulaWords.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/EachReadFailing.h"
#include "testing/FolderBytes.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TaskListBuilder.h"
#include "testing/Unprivileged.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Fixture shared by the formula page tests. It holds one formula page and one in-memory editor at
// a time: a test types lines through Page, saves, and then compares the files on the disk, the
// shown messages and the editor's caret with what it expects. Compiled and Words work out the
// expected lines with the formula compiler and the word renderer themselves, so no compiled text
// is spelled out in the tests.
class FH_GSTest : public test::PageFixture {
protected:
    // A page of `kind` for `table` (record `record`) whose editor holds `lines` (UTF-8).
    FH_GS& Page(FormulaBlockKind kind, int table, const TableParamRecord& record, const std::vector<std::string>& utf8) {
        // The member owns the page, so each call destroys the page of the call before, and a
        // reference returned earlier must not be used after it.
        page = std::make_unique<FH_GS>(kind);
        page->Load(table, record);
        page->Attach(editor);
        std::vector<std::string> lines;
        for (const std::string& line : utf8) lines.push_back(Gb(line));
        // The typed lines go in last, after loading and attaching, so the save works on them
        // whatever a formula file left by an earlier case has brought in.
        editor.SetLines(lines);
        return *page;
    }

    // What the compiler makes of `source` for table A's own formulas.
    static std::string Compiled(std::string source, int kind, int use = kPerUnitFormulaUse) {
        // A compiler of its own for each call, so no state passes from one expected line to the
        // next. The table definitions are read from the disk, so a test that writes its own tables
        // must do so before it calls this.
        cffx cx;
        cx.LoadTableParameters(1, true);
        EXPECT_EQ(cx.LoadCodeStructure(true), 1);  // a helper with a value: no ASSERT
        cx.FormulaUse = use;
        // A 9 x 9 estimation table, large enough for the target cells that callers compile here,
        // such as AA(1,1). Base table formulas are compiled under the same settings.
        cx.EstimationType = 'X';
        cx.EstimationRows = 9;
        cx.EstimationColumns = 9;
        std::string output;
        EXPECT_EQ(cx.CompileFormula(source, output, kind), 1) << source << " error " << cx.ErrorState();
        return output;
    }
    // The words and cells of an audit condition of table A.
    std::pair<std::string, std::string> Words(std::string_view condition) const {
        // Table numbers start at 1 and the array at 0, so table 1, called A in formulas, lies in
        // slot 0. The other slots keep empty records, so a condition given here should refer to
        // table A alone.
        std::array<TableParamRecord, cffx::kTableCount> tables{};
        tables[0] = tableA;
        std::string words, cells;
        RenderFormulaWords(1, Gb(condition), words, tables, cells);
        return {words, cells};
    }

    // An estimation table of `rows` x `columns` with a scope code.
    static TableParamRecord Estimation(char type, int rows, int columns, int scope, int width = 0) {
        TableParamRecord record = test::BaseTable("测算", rows, columns, 'Y');
        record.Type = type;
        // The scope decides which tasks an extraction page may name, and the width bounds the
        // column wildcard of a type V table. Both are stored in 16 bits, so a scope above 32767
        // would not survive the cast; the largest used here is 20000.
        record.ValueA = static_cast<std::int16_t>(scope);
        record.ValueB = static_cast<std::int16_t>(width);
        return record;
    }

    std::unique_ptr<FH_GS> page;
    MemoryLines editor;
};

// An audit formula takes three lines in each file: the condition, the message and the cells. In
// the editor the prefixes 2: and 3: mark the second and third parts of the condition above them,
// and a part that is not typed is stored in the source as an empty line.
TEST_F(FH_GSTest, AuditFormulasAreSavedAsTriplesAndCompiledWithTheirWords) {
    FH_GS& audit = Page(FormulaBlockKind::BaseAudit, 1, tableA,
                        {"A(1,1)>=A(2,1)", "2:收入不对", "", "a(*,2)>0{1,3}", "3:A(*,2);A(*,3)", "//A(1,1)=0",
                         "//2:不查"});
    ASSERT_EQ(audit.Save(false), 0);

    // Nine lines for three formulas. The blank line of the editor is dropped, and the condition
    // keeps its lower case and its index list as typed. The prefixes go because the position tells
    // the part, so //2: followed by a message is stored as // and the message.
    EXPECT_THAT(Lines(Para("FHBRLT.04A")),
                ElementsAre("A(1,1)>=A(2,1)", Gb("收入不对"), "", "a(*,2)>0{1,3}", "", "A(*,2);A(*,3)", "//A(1,1)=0",
                            Gb("//不查"), ""));
    // The list {1,3} picks rows 1 and 3 out of the wildcard, so a(*,2)>0 becomes A(1,2)>0 and
    // A(3,2)>0. That formula has no message of its own, so each copy gets the words rendered from
    // its own condition.
    const auto [words1, cells1] = Words("A(1,2)>0");
    const auto [words3, cells3] = Words("A(3,2)>0");
    EXPECT_EQ(cells1, "A(1,2)");
    // The first formula has no third part, so the cells of its condition stand in: A(1,1);A(2,1).
    // The second has one, and its wildcard follows the row of the copy: A(*,2);A(*,3) gives
    // A(1,2);A(1,3) and then A(3,2);A(3,3).
    EXPECT_THAT(Lines(Para("FHBRLTJG.04A")),
                ElementsAre(Compiled("A(1,1)>=A(2,1)", kConditionFormula), Gb("收入不对"), "A(1,1);A(2,1)",
                            Compiled("A(1,2)>0", kConditionFormula), words1, "A(1,2);A(1,3)",
                            Compiled("A(3,2)>0", kConditionFormula), words3, "A(3,2);A(3,3)"))
        << "the switched-off formula is not compiled";

    // A separate page object reads the saved file back, so the lines must come from the disk. The
    // prefixes return, with 2: placed after the // of a formula that is switched off, while parts
    // left empty and the blank line typed between the formulas do not.
    FH_GS reloaded(FormulaBlockKind::BaseAudit);
    reloaded.Load(1, tableA);
    EXPECT_THAT(reloaded.SourceLines(),
                ElementsAre("A(1,1)>=A(2,1)", Gb("2:收入不对"), "a(*,2)>0{1,3}", "3:A(*,2);A(*,3)", "//A(1,1)=0",
                            Gb("//2:不查")));
}

// A formula file that is there but does not read is said with its name, not shown as a page
// without formulas.
TEST_F(FH_GSTest, AFormulaFileThatDoesNotReadIsSaid) {
    // The link opens like an ordinary file, but reading it from the start fails, because nothing
    // is mapped at address 0 of the process. This gives a read error on a file that exists,
    // without changing permissions.
    std::filesystem::create_symlink("/proc/self/mem", machine.Host(Para("FHBRLT.04A")));
    messages.AcceptNotices();
    FH_GS page(FormulaBlockKind::BaseAudit);
    page.Load(1, tableA);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{Para("FHBRLT.04A") + "读文件错!"});
}

// A page text cut inside its last line (every line the pages write ends) is damaged: named so
// as the page loads, nothing of it held, and a save refused with the same words. Each loader of
// the shared pages: a formula source, the foot text, the grid's formulas.
TEST_F(FH_GSTest, APageTextCutInsideItsLastLineIsDamagedAndHoldsNothing) {
    // The base record of table 1 serves all three pages below, as loading fails on the text before
    // the kind of table matters. Each file has one whole line and then a line without its closing
    // line break.
    const FormulaBlockKind compute = FormulaBlockKind::EstimationCompute;
    const FormulaBlockKind criteria = FormulaBlockKind::SimpleExtraction;
    const std::string source = PageFolder(compute) + FormulaSourceFileName(compute, 1);
    const std::string foot = Para("FHBBDS.04A");
    const std::string grid = PageFolder(criteria) + FormulaSourceFileName(criteria, 1);
    machine.WriteFile(source, "A(1,1)=A(1,2)\r\nA(2,1)=A(2");
    machine.WriteFile(foot, "NOTE\r\nMOR");
    machine.WriteFile(grid, "A(1,1)\r\nA(1");
    messages.AcceptNotices();
    const auto damaged = [](const std::string& path) { return "(" + text::ToUtf8(path) + ")文件已损坏"; };

    // The whole first line must not be kept either: a page showing half of its formulas could be
    // saved over the file and lose the rest. The return value is compared with 0 alone, since 0 is
    // the result of a successful save.
    FH_GS formulas(compute);
    formulas.Load(1, tableA);
    EXPECT_TRUE(formulas.SourceUnread());
    EXPECT_TRUE(formulas.SourceLines().empty());
    EXPECT_NE(formulas.Save(false), 0);
    FH_BDSM text(DefinitionPageKind::BaseTable);
    text.Load(1, tableA);
    EXPECT_TRUE(text.SourceUnread());
    EXPECT_TRUE(text.Lines().empty());
    EXPECT_NE(text.Save(false), 0);
    FH_KJ kj(criteria);
    kj.Load(1, tableA);
    EXPECT_TRUE(kj.SourceUnread());
    EXPECT_NE(kj.Save(false), 0);
    // Named when loaded and again when the save is refused, never as a read that failed.
    EXPECT_THAT(messages.TrimmedTextsUtf8(), ::testing::ElementsAre(damaged(source), damaged(source), damaged(foot),
                                                                    damaged(foot), damaged(grid), damaged(grid)));
    // The cut texts must still be there byte for byte, so what can be rescued from them is not
    // lost by a refused save.
    EXPECT_EQ(Read(source), "A(1,1)=A(1,2)\r\nA(2,1)=A(2");
    EXPECT_EQ(Read(foot), "NOTE\r\nMOR");
    EXPECT_EQ(Read(grid), "A(1,1)\r\nA(1");
}

// Table number 0 stands for the page between tables. Its files end in @ where those of table 1 end
// in A, and it takes an empty record because it belongs to no single table.
TEST_F(FH_GSTest, TheInterTablePageNamesTablesByTheirReportNumbers) {
    FH_GS& audit = Page(FormulaBlockKind::BaseAudit, 0, TableParamRecord{}, {"A(1,1)>0"});
    ASSERT_EQ(audit.Save(false), 0);
    // One formula gives one triple. Its second line holds the words made from the condition, as no
    // message was typed, and there the table appears as R01 and not by its letter A.
    const std::vector<std::string> compiled = Lines(Para("FHBRLTJG.04@"));
    ASSERT_EQ(compiled.size(), 3U);
    EXPECT_EQ(compiled[1].substr(0, 3), "R01") << text::ToUtf8(compiled[1]);
    EXPECT_TRUE(Exists(Para("FHBRLT.04@")));
}

// Each read of the inter-table page's save failing in turn (the table directory is read twice,
// for the sizes and for the words): the save names the file and writes nothing, or writes what
// the clean save wrote; never formulas put in words without their tables' names.
TEST_F(FH_GSTest, EachReadOfTheInterTableSaveFailingIsNamedOrChangesNothing) {
    messages.AcceptNotices();
    FH_GS& audit = Page(FormulaBlockKind::BaseAudit, 0, TableParamRecord{}, {"A(1,1)>0"});
    const std::string compiled = Para("FHBRLTJG.04@");
    std::string clean;
    // The first function runs without a fault and records the good result; the second runs once
    // for each failing read. Both save the same page, which stays valid because Page is not called
    // again in between. A failed ASSERT inside them leaves just the function, not the test.
    test::FailEachReadInTurn(
        [&] {
            ASSERT_EQ(audit.Save(false), 0);
            clean = Read(compiled);
        },
        [&](int) {
            // The compiled file of the previous run has to go first, or a save that wrote nothing
            // would seem to have written the right formulas.
            std::filesystem::remove(machine.Host(compiled));
            messages.Clear();
            // A save may succeed although a read failed, provided that its result is the same as
            // without the fault. Otherwise there must be exactly one message, and it must name the
            // file whose read failed.
            if (audit.Save(false) == 0) {
                EXPECT_EQ(Read(compiled), clean);
                return;
            }
            EXPECT_FALSE(Exists(compiled));
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_THAT(messages.TrimmedTextsUtf8()[0], ::testing::HasSubstr(files::FaultInjector::FailedFile().filename().string()));
        });
}

// The source keeps each wildcard formula as one line, in capitals and without blanks, and drops
// empty lines; the compiled file has one line for each cell the wildcards reach. Cells run row by
// row: a 2 x 2 table gives (1,1), (1,2), (2,1), (2,2). For type F the row wildcard counts columns,
// so a record of 9 rows and 3 columns gives three copies.
TEST_F(FH_GSTest, ComputeFormulasExpandOverTheTable) {
    struct Case {
        const char* what;
        FormulaBlockKind kind;
        TableParamRecord record;
        std::vector<std::string> typed;
        std::vector<std::string> source;
        std::vector<std::string> compiled;  // sources of the compiled lines
        int formulaKind;
        int use;
    } const cases[] = {
        {"a row wildcard over 12 rows", FormulaBlockKind::BaseCompute, tableA, {"a(*,1) = a(*,2) + 1"},
         {"A(*,1)=A(*,2)+1"},
         {"A(1,1)=A(1,2)+1", "A(2,1)=A(2,2)+1", "A(3,1)=A(3,2)+1", "A(4,1)=A(4,2)+1", "A(5,1)=A(5,2)+1",
          "A(6,1)=A(6,2)+1", "A(7,1)=A(7,2)+1", "A(8,1)=A(8,2)+1", "A(9,1)=A(9,2)+1", "A(10,1)=A(10,2)+1",
          "A(11,1)=A(11,2)+1", "A(12,1)=A(12,2)+1"},
         kComputeFormula, kPerUnitFormulaUse},
        {"comments and empty lines", FormulaBlockKind::BaseCompute, tableA, {"", "// note", "A(1,1)=1", "   "},
         {"//NOTE", "A(1,1)=1"}, {"A(1,1)=1"}, kComputeFormula, kPerUnitFormulaUse},
        {"an empty editor", FormulaBlockKind::BaseCompute, tableA, {}, {}, {}, kComputeFormula, kPerUnitFormulaUse},
        {"cell wildcards of an estimation table", FormulaBlockKind::EstimationCompute,
         Estimation('X', 2, 2, 0), {"st(*,*)=st(*,*)*2"}, {"ST(*,*)=ST(*,*)*2"},
         {"ST(1,1)=ST(1,1)*2", "ST(1,2)=ST(1,2)*2", "ST(2,1)=ST(2,1)*2", "ST(2,2)=ST(2,2)*2"},
         kAreaComputeFormula, 30},
        {"type F: rows over the columns", FormulaBlockKind::EstimationCompute, Estimation('F', 9, 3, 0),
         {"ST(*,1)=1"}, {"ST(*,1)=1"}, {"ST(1,1)=1", "ST(2,1)=1", "ST(3,1)=1"}, kAreaComputeFormula, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FH_GS& compute = Page(c.kind, 1, c.record, c.typed);
        ASSERT_EQ(compute.Save(false), 0);
        const std::string folder = PageFolder(c.kind);
        EXPECT_EQ(Lines(folder + FormulaSourceFileName(c.kind, 1)), c.source);
        // A page without formulas still leaves an empty compiled file, so an earlier one cannot
        // stay behind with formulas that have been deleted.
        EXPECT_TRUE(Exists(folder + FormulaCompiledFileName(c.kind, 1))) << "written also when empty";
        std::vector<std::string> expected;
        cffx cx;
        // Base formulas are compiled as those of table 1, estimation formulas as those of no base
        // table, hence 0. The type and size come from the record of the case, because they decide
        // which ST cells exist.
        cx.LoadTableParameters(c.kind == FormulaBlockKind::BaseCompute ? 1 : 0, true);
        cx.FormulaUse = c.use;
        cx.EstimationType = c.record.Type;
        cx.EstimationRows = c.record.Rows;
        cx.EstimationColumns = c.record.Columns;
        for (std::string source : c.compiled) {
            std::string output;
            ASSERT_EQ(cx.CompileFormula(source, output, c.formulaKind), 1) << source;
            expected.push_back(output);
        }
        EXPECT_EQ(Lines(folder + FormulaCompiledFileName(c.kind, 1)), expected);
    }
}

TEST_F(FH_GSTest, AFailedFormulaIsShownWithItsLineAndNothingIsWritten) {
    struct Case {
        const char* what;
        FormulaBlockKind kind;
        TableParamRecord record;
        std::vector<std::string> typed;
        int line;
        int error;
    } const cases[] = {
        {"a syntax error on the third line", FormulaBlockKind::BaseCompute, tableA,
         {"A(1,1)=1", "", "A(1,1)="}, 3, 2},
        {"a table without rows", FormulaBlockKind::BaseCompute, test::BaseTable("空", 0, 4),
         {"A(*,1)=1"}, 1, 19},
        {"an index list without its end", FormulaBlockKind::BaseAudit, tableA, {"A(1,1)>0", "A(*,1)>0{1,2"}, 2, 19},
        {"more indexes than rows", FormulaBlockKind::BaseAudit, tableA, {"A(*,1)>0{1~13}"}, 1, 19},
        {"a third part that does not compile", FormulaBlockKind::BaseAudit, tableA,
         {"", "A(1,1)>0", "2:x", "3:A(1,1);A(1,"}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        // The error is put as a question, so an answer must be waiting before the save starts. The
        // test answers no and then expects the caret to stand on the failing line.
        messages.Answer(ui::mrNo);
        FH_GS& formulas = Page(c.kind, 1, c.record, c.typed);
        EXPECT_EQ(formulas.Save(false), c.line);
        EXPECT_EQ(formulas.ErrorState(), c.error);
        // The global error state must agree with the page's own, for code that reads the one or
        // the other.
        EXPECT_EQ(FormulaErrorState, c.error);
        ASSERT_EQ(messages.Shown().size(), 1U);
        EXPECT_THAT(messages.Shown()[0].TextUtf8(), ::testing::StartsWith("(" + std::to_string(c.line) + ")行:"));
        EXPECT_EQ(editor.CaretLine(), c.line - 1);
        EXPECT_EQ(editor.TopLine(), c.line - 1);
        EXPECT_FALSE(Exists(PageFolder(c.kind) + FormulaSourceFileName(c.kind, 1)));
        EXPECT_FALSE(Exists(PageFolder(c.kind) + FormulaCompiledFileName(c.kind, 1)));
    }
}

// Definitions there but not read (the code structure or the table directory cut inside its
// last record) are named for every kind of page, and nothing is written: read as none, every
// code or cell reference would be called wrong, with no formula error to find.
TEST_F(FH_GSTest, DefinitionsThatDidNotReadAreNamedAndNothingIsWritten) {
    messages.AcceptNotices();
    // The code structure gets two records, so that cutting bytes off its end damages a real record
    // and not an empty file.
    test::WriteCodeStructure({{"代码", 6, 2}, {"名称", 20, 0}});
    struct Case {
        const char* what;
        FormulaBlockKind kind;
        TableParamRecord record;
        std::vector<std::string> typed;
    } const cases[] = {
        {"audit", FormulaBlockKind::BaseAudit, tableA, {"A(1,1)>0"}},
        {"compute", FormulaBlockKind::BaseCompute, tableA, {"A(1,1)=A(2,1)"}},
        {"estimation compute", FormulaBlockKind::EstimationCompute, Estimation('X', 3, 2, 0), {"ST(1,1)=ST(2,1)*2"}},
        {"extraction", FormulaBlockKind::EstimationExtraction, Estimation('X', 3, 2, 1000),
         {"$$S1.2004.3:", "AA(1,1)=A(1,1)"}},
    };
    for (const char* name : {"DMJG.QVF", "BT.FHB"}) {
        const std::string path = Para(name);
        const std::string whole = Read(path);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.what);
            FH_GS& clean = Page(c.kind, 1, c.record, c.typed);
            // This check compiles without saving. It proves that the formulas are right, so the
            // later failure can come only from the cut file, and it leaves no page files that
            // would upset the checks for missing ones below.
            ASSERT_EQ(clean.CheckAndCompile(), 0) << "the page compiles with its definitions whole";
            // Taking off 10 bytes leaves the last record incomplete while the file still exists
            // and opens. That must be told apart from a file without definitions.
            machine.WriteFile(path, whole.substr(0, whole.size() - 10));
            messages.Clear();
            FH_GS& formulas = Page(c.kind, 1, c.record, c.typed);
            EXPECT_NE(formulas.Save(false), 0);
            // A single message, and it is the read error: the formulas themselves must not be
            // reported as wrong as well.
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
            EXPECT_TRUE(formulas.Compiled().empty());
            EXPECT_FALSE(Exists(PageFolder(c.kind) + FormulaSourceFileName(c.kind, 1)));
            EXPECT_FALSE(Exists(PageFolder(c.kind) + FormulaCompiledFileName(c.kind, 1)));
            // The next kind of page needs the definitions whole again for its own first check.
            machine.WriteFile(path, whole);
        }
    }
}

// The definitions a save's compile read stay held until its commit: another program's save of
// the table directory or the code structure at that commit is refused (said in use at its side),
// never left standing under formulas compiled against what it replaced; once the save is done the
// file is let go. One another program holds for writing as the save starts is said in use, and
// nothing is written.
TEST_F(FH_GSTest, TheDefinitionsTheCompileReadAreHeldUntilTheCommit) {
    test::WriteCodeStructure({{"代码", 6, 2}, {"名称", 20, 0}});
    struct Case {
        const char* what;
        FormulaBlockKind kind;
        int table;
        std::vector<std::string> typed;
    } const cases[] = {
        {"audit", FormulaBlockKind::BaseAudit, 1, {"A(1,1)>0"}},
        {"inter-table audit", FormulaBlockKind::BaseAudit, 0, {"A(1,1)>0"}},
        {"compute", FormulaBlockKind::BaseCompute, 1, {"A(1,1)=A(2,1)"}},
    };
    messages.AcceptNotices();
    for (const char* name : {"BT.FHB", "DMJG.QVF"}) {
        const std::string path = Para(name);
        const std::string whole = Read(path);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.what);
            const std::string source = PageFolder(c.kind) + FormulaSourceFileName(c.kind, c.table);
            // Starts as Failed, so the test also fails if the hook is not called at all; just a
            // refused save inside the hook satisfies the check below.
            test::WriterSave theirs = test::WriterSave::Failed;
            // The hook runs at the commit, after the formulas were compiled and before the files
            // are put in place. A save by another program at this moment would leave compiled
            // formulas that do not fit the definitions on the disk.
            files::SetBeforeCommitHook([&](const std::vector<std::filesystem::path>&) {
                theirs = test::SaveAsAnotherProgram(machine.Host(path), "<another program's save>");
            });
            const int saved = Page(c.kind, c.table, tableA, c.typed).Save(false);
            // The hook refers to variables of this pass of the loop and has to be removed before
            // they go. It would also fire at the commits of later saves.
            files::SetBeforeCommitHook({});
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(theirs, test::WriterSave::Refused);
            EXPECT_EQ(Read(path), whole);
            EXPECT_EQ(test::SaveAsAnotherProgram(machine.Host(path), ""), test::WriterSave::Saved) << "let go after";

            // Emptying the source file makes a write visible: if the refused save stored its
            // formulas after all, the file would no longer be empty.
            machine.WriteFile(source, "");
            messages.Clear();
            // The other program denies nothing to others, so the refusal must come from the way
            // the save opens the definitions: it does not accept a writer beside it.
            test::OtherProgram writer(test::HoldingOpen(machine.Host(path), files::Share::DenyNone));
            // Without this wait the save could start before the other program has the file open,
            // and would then succeed.
            ASSERT_TRUE(writer.WaitReady());
            EXPECT_NE(Page(c.kind, c.table, tableA, c.typed).Save(false), 0);
            writer.Release();
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{path + "正被其它程序使用,不能读!"});
            EXPECT_EQ(Read(source), "") << "nothing written";
            EXPECT_EQ(Read(path), whole);
        }
    }
}

// A formula file that is there but does not read (its reading refused) is named as the page
// loads; the page holds nothing, and neither a compile nor a save goes on from it: the save
// would replace the formulas that did not read with none. The foot text likewise.
TEST_F(FH_GSTest, APageWhoseFileDoesNotReadIsNamedAndNeverSaved) {
    const std::string source = Para(FormulaSourceFileName(FormulaBlockKind::BaseAudit, 1));
    const std::string foot = Para(FootTextFileName(DefinitionPageKind::BaseTable, 1));
    machine.WriteFile(source, "A(1,1)>0\r\n\r\n\r\n");
    machine.WriteFile(foot, "NOTE\r\n");
    for (const std::string& path : {source, foot}) {
        // With no permissions at all the file can be found but not opened for reading, so the page
        // must not take it for a missing file, which would be an empty page.
        std::filesystem::permissions(machine.Host(path), std::filesystem::perms::none);
    }
    // A process with root rights reads files whatever their permissions say, so the refusal
    // appears only when those rights are dropped.
    test::RunUnprivileged(machine, [&] {
        messages.AcceptNotices();
        // The editor is empty on purpose. If the save went ahead, it would write a page without
        // formulas over the one it could not read.
        FH_GS& audit = Page(FormulaBlockKind::BaseAudit, 1, tableA, {});
        EXPECT_TRUE(audit.SourceUnread());
        EXPECT_TRUE(audit.SourceLines().empty());
        EXPECT_NE(audit.Save(false), 0);
        FH_BDSM text(DefinitionPageKind::BaseTable);
        text.Load(1, tableA);
        EXPECT_TRUE(text.SourceUnread());
        EXPECT_NE(text.Save(false), 0);
        // Named when loaded and again when the save is refused; no formula error is shown.
        EXPECT_THAT(messages.Shown(), ::testing::SizeIs(4));
        for (const auto& shown : messages.Shown()) {
            EXPECT_THAT(shown.Trimmed(), ::testing::AnyOf(source + Gb("读文件错!"), foot + Gb("读文件错!")));
        }
    });
    // Reading is allowed again so that the contents can be compared. Both files must be as they
    // were written at the start.
    std::filesystem::permissions(machine.Host(source), std::filesystem::perms::owner_read);
    std::filesystem::permissions(machine.Host(foot), std::filesystem::perms::owner_read);
    EXPECT_EQ(Read(source), "A(1,1)>0\r\n\r\n\r\n");
    EXPECT_EQ(Read(foot), "NOTE\r\n");
    EXPECT_FALSE(Exists(Para(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 1))));
}

// A page of many copies is compiled in slices side by side: the result is that of one pass,
// and the first failure in editor order counts wherever its slice lies.
TEST_F(FH_GSTest, ManyCopiesCompileAsOnePass) {
    TableParamRecord big = test::BaseTable("大表", 120, 100);
    big.ValueA = 1;
    test::WriteBaseTables({big});
    FH_GS& audit = Page(FormulaBlockKind::BaseAudit, 1, big, {"A(*,*)>=0", "A(*,1)>A(*+1,1)", "2:next"});
    messages.Answer(ui::mrNo);
    EXPECT_EQ(audit.Save(false), 2) << "row 121 of the last copy does not exist";
    EXPECT_EQ(audit.ErrorState(), 5);
    EXPECT_EQ(audit.Compiled().size(), 3U * (12000 + 119)) << "every copy before the failing one";

    FH_GS& second = Page(FormulaBlockKind::BaseAudit, 1, big, {"A(*,*)>=0{1~60}", "A(*,1)>A(*+1,1)", "A(*,*)>A(1,101)"});
    messages.Answer(ui::mrNo);
    EXPECT_EQ(second.Save(false), 2) << "the earlier failure counts, though a later formula fails in an earlier copy";

    FH_GS& good = Page(FormulaBlockKind::BaseAudit, 1, big, {"A(*,*)>=0", "3:A(*,*)"});
    ASSERT_EQ(good.Save(false), 0);
    const std::vector<std::string> compiled = Lines(Para("FHBRLTJG.04A"));
    ASSERT_EQ(compiled.size(), 3U * 12000);
    cffx cx;
    cx.LoadTableParameters(1, true);
    cx.FormulaUse = kPerUnitFormulaUse;
    // The copies checked are the first, the last and some between, so lines put together in the
    // wrong order would show. Copies count from 0 and run row by row: copy 4096 is row 4096 / 100
    // + 1 = 41 and column 96 + 1 = 97, and copy 11999 is the last cell, A(120,100).
    for (const int copy : {0, 4095, 4096, 6000, 11999}) {
        const int row = copy / 100 + 1;
        const int column = copy % 100 + 1;
        const std::string cell = "A(" + std::to_string(row) + "," + std::to_string(column) + ")";
        std::string source = cell + ">=0";
        std::string output;
        ASSERT_EQ(cx.CompileFormula(source, output, kConditionFormula), 1);
        EXPECT_EQ(compiled[3 * static_cast<std::size_t>(copy)], output) << copy;
        // The third line of the triple is the cell of the same copy, which shows that conditions
        // and cell lists stay in step across the slices.
        EXPECT_EQ(compiled[3 * static_cast<std::size_t>(copy) + 2], cell) << copy;
    }
}

// Save(true) writes the typed lines to a work file and returns 1, even for a condition that would
// not compile, such as A(1,1)>. The lines go out as triples below the marker, and the page's own
// source file is not created.
TEST_F(FH_GSTest, TheWorkBlockOfAnAuditPageStartsWithItsMarker) {
    FH_GS& audit = Page(FormulaBlockKind::BaseAudit, 1, tableA, {"A(1,1)>", "2:msg", "B(1,1)>0"});
    EXPECT_EQ(audit.Save(true), 1) << "written without a check";
    EXPECT_THAT(Lines(Temp("LSWJ")), ElementsAre("//SHGS.$$$", "A(1,1)>", "msg", "", "B(1,1)>0", "", ""));
    EXPECT_FALSE(Exists(Para("FHBRLT.04A")));

    FH_GS& compute = Page(FormulaBlockKind::BaseCompute, 1, tableA, {});
    // A compute page writes no marker, so with nothing typed the work file is empty. This also
    // shows that the block of the audit page before it is replaced and not added to.
    EXPECT_EQ(compute.Save(true), 1);
    EXPECT_EQ(Read(Temp("LSWJ")), "");
    // An audit page with nothing but blank lines still writes its marker, and no triple for them.
    FH_GS& empty = Page(FormulaBlockKind::BaseAudit, 1, tableA, {"", " "});
    EXPECT_EQ(empty.Save(true), 1);
    EXPECT_THAT(Lines(Temp("LSWJ")), ElementsAre("//SHGS.$$$"));
}

TEST_F(FH_GSTest, TheCaretIsRememberedAcrossLoads) {
    FH_GS& formulas = Page(FormulaBlockKind::BaseCompute, 1, tableA, {"A(1,1)=1", "A(2,1)=1", "A(3,1)=1"});
    // Lines and columns count from 0, so this is the third line. The caret, its column and the top
    // line have different values, so none can be mistaken for another.
    editor.SetCaret(2, 3);
    editor.SetTopLine(1);
    ASSERT_EQ(formulas.Save(false), 0);
    formulas.Load(1, tableA);
    MemoryLines other;
    // Attaching a fresh editor shows that the position is kept by the page and not by the editor
    // that was used before the save.
    formulas.Attach(other);
    EXPECT_EQ(other.CaretLine(), 2);
    EXPECT_EQ(other.CaretColumn(), 3);
    EXPECT_EQ(other.TopLine(), 1);
}

// From scope 1000 on, the qualifier lines that begin with $$ count: they name tasks and are stored
// in the compiled file with // in front. Below 1000 they are dropped and no task list is kept. The
// three integers of the list are the number of tasks, the scope, and 1 when a formula mixes
// periods, as A(1,1)+A00(1,1) does.
TEST_F(FH_GSTest, ExtractionFormulasAndTheirTaskList) {
    struct Case {
        const char* what;
        TableParamRecord record;
        std::vector<std::string> typed;
        int result;
        int error;
        std::vector<std::string> compiled;  // sources, or qualifier lines as they are stored
        std::vector<std::int32_t> taskList;  // user integers 1 to 3; empty: no task list
    } const cases[] = {
        {"no task list below scope 1000", Estimation('X', 3, 2, 999), {"AA(*,1)=A(*,1)"}, 0, 0,
         {"AA(1,1)=A(1,1)", "AA(2,1)=A(2,1)", "AA(3,1)=A(3,1)"}, {}},
        {"qualifiers ignored below 1000", Estimation('X', 3, 2, 0), {"$$S1.2004.3:", "AA(1,1)=A(1,1)"}, 0, 0,
         {"AA(1,1)=A(1,1)"}, {}},
        {"the current task only", Estimation('X', 3, 2, 1000), {"$$S1.2004.3:", "AA(1,*)=A(1,*)"}, 0, 0,
         {"//S1.2004.3:", "AA(1,1)=A(1,1)", "AA(1,2)=A(1,2)"}, {1, 1000, 0}},
        {"type H: rows over the columns", Estimation('H', 9, 2, 0), {"AA(*,1)=A(*,1)"}, 0, 0,
         {"AA(1,1)=A(1,1)", "AA(2,1)=A(2,1)"}, {}},
        {"type V: columns over the criterion width", Estimation('V', 1, 9, 0, 2), {"AA(1,*)=A(1,*)"}, 0, 0,
         {"AA(1,1)=A(1,1)", "AA(1,2)=A(1,2)"}, {}},
        {"no qualifier names a task", Estimation('X', 3, 2, 1000), {"AA(1,1)=A(1,1)"}, 1, 21, {}, {}},
        {"no task set", Estimation('X', 3, 2, 10000), {"AA(1,1)=A(1,1)"}, 1, 22, {}, {}},
        {"two qualifiers, then mixed periods", Estimation('X', 3, 2, 1100),
         {"$$S1.2004.3:", "$$S1.2004.3:", "AA(1,1)=A(1,1)+A00(1,1)"}, 3, 37, {}, {}},
        {"mixed periods, then a qualifier of several periods", Estimation('X', 3, 2, 1100),
         {"AA(1,1)=A(1,1)+A00(1,1)", "", "$$S1.2004.1~3:"}, 3, 36, {}, {}},
        {"mixed periods, then a qualifier of one period", Estimation('X', 3, 2, 1100),
         {"AA(1,1)=A(1,1)+A00(1,1)", "$$S1.2004.3:", "AA(1,2)=A(1,1)"}, 0, 0,
         {"AA(1,1)=A(1,1)+A00(1,1)", "//S1.2004.3:", "AA(1,2)=A(1,1)"}, {1, 1100, 1}},
        {"a qualifier of another set", Estimation('X', 3, 2, 1000), {"$$S2.2004.3:"}, 1, 20, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Error 22 is the case of a current task without a set, so that case alone clears the set.
        // It is assigned on every pass, because the context keeps the value of the case before.
        Context().CurrentTask.SetId = c.error == 22 ? "" : "S1";
        // An old task list is planted before each case. A save that needs no list must remove it,
        // a save that needs one must replace it, and a failed save must leave it as it is.
        machine.WriteFile(Anal("CSBRWB.001"), "old");
        messages.Clear();
        // An answer is prepared only where an error question is expected.
        if (c.result != 0) messages.Answer(ui::mrNo);
        FH_GS& extraction = Page(FormulaBlockKind::EstimationExtraction, 1, c.record, c.typed);
        ASSERT_EQ(extraction.Save(false), c.result);
        EXPECT_EQ(extraction.ErrorState(), c.error);
        if (c.result != 0) {
            EXPECT_EQ(Read(Anal("CSBRWB.001")), "old") << "nothing written";
            continue;
        }
        cffx cx;
        cx.LoadTableParameters(0, true);
        cx.ScopeCode = c.record.ValueA;
        cx.FormulaUse = 30;
        cx.EstimationType = 'X';
        cx.EstimationRows = 9;
        cx.EstimationColumns = 9;
        std::vector<std::string> expected;
        for (std::string source : c.compiled) {
            std::string output;
            // Qualifiers are stored as text, not compiled, so they go into the expected lines
            // unchanged and in their place among the formulas.
            if (source.starts_with("//")) {
                expected.push_back(source);
                continue;
            }
            ASSERT_EQ(cx.CompileFormula(source, output, kAreaExtractFormula), 1) << source;
            expected.push_back(output);
        }
        EXPECT_EQ(Lines(Anal("CSBGETJG.001")), expected);
        if (c.taskList.empty()) {
            EXPECT_FALSE(Exists(Anal("CSBRWB.001")));
            continue;
        }
        r_open list("CSBRWB.001", Context().AnalFolder, kAccessRead);
        ASSERT_TRUE(list.IsOpen());
        EXPECT_EQ(list.RecordLength(), kTaskRecordLength);
        // The number of tasks is held twice, as the count of records in the file and as its first
        // user integer, and the two must agree.
        EXPECT_EQ(list.RecordCount(), c.taskList[0]);
        EXPECT_EQ((std::vector<std::int32_t>{list.GetUserInt(1), list.GetUserInt(2), list.GetUserInt(3)}), c.taskList);
    }
}

// The check gives 1 when each target cell lies within the given size and is filled by one formula
// at most. A page without formulas passes it, and a size of 0 x 0 fails as soon as there is a
// target.
TEST_F(FH_GSTest, SingleTargetsOfExtractionFormulas) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;
        int rows, columns;
        int single;
    } const cases[] = {
        {"distinct cells", {"AA(1,1)=A(1,1)", "AA(1,2)=A(1,1)", "AA(2,1)=A(1,1)"}, 2, 2, 1},
        {"a cell twice", {"AA(1,1)=A(1,1)", "AA(2,1)=A(1,1)", "AA(1,1)=A(2,1)"}, 2, 2, 0},
        {"a row outside the table", {"AA(3,1)=A(1,1)"}, 2, 2, 0},
        {"a column outside the table", {"AA(1,3)=A(1,1)"}, 2, 2, 0},
        {"no table", {"AA(1,1)=A(1,1)"}, 0, 0, 0},
        {"no formula", {}, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is 3 x 3 while most cases ask about 2 x 2. AA(3,1) and AA(1,3) therefore
        // compile without error, and it is the check that has to find them outside.
        FH_GS& extraction = Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 3, 0), c.typed);
        // The targets are collected while the formulas are compiled, so the compile must come
        // before the check.
        ASSERT_EQ(extraction.CompileExtraction(), 0);
        EXPECT_EQ(extraction.CheckSingleTargets(c.rows, c.columns), c.single);
    }
}

// Cross-task tables: tasks of other sets in the same year, or of the same set in other years.
class CrossTaskPageTest : public FH_GSTest {
protected:
    // The current task T (set S1, 2004) and `others`, each with table A of 3 x 3.
    void WriteTasks(const std::vector<TaskRecord>& others) {
        // The current task comes first in the list, and the other tasks follow in the order given.
        std::vector<TaskRecord> tasks{test::MakeTask("测试任务", 'C', "T", kPeriodMonthly, "2004", "S1")};
        tasks.insert(tasks.end(), others.begin(), others.end());
        for (const TaskRecord& task : tasks) {
            CreateTaskFolders(task);
            std::string para;
            UnitTaskPaths(task, para, kParaPath);
            TableParamRecord a = test::BaseTable("甲", 3, 3);
            a.ValueA = 1;
            // Each task gets its own table directory, so a formula under a qualifier can be
            // checked against the tables of the task it names.
            test::WriteItemFile(para, kBaseTableDirectory, kTableParamLength, std::vector{a});
        }
        ASSERT_TRUE(WriteTaskList(kUnitTaskList, TaskList{tasks, 1, 3}));
        ASSERT_EQ(LoadCurrentTask(), 1);
        // The tests that follow rely on S1 being the current set, so a wrong choice of task stops
        // the setup here.
        ASSERT_EQ(Context().CurrentTask.SetId, "S1");
    }
};

TEST_F(CrossTaskPageTest, MoreThanTwelveTasksAreKept) {
    std::vector<TaskRecord> others;
    std::vector<std::string> typed;
    typed.push_back("$$S1.2004.3:");
    // Sets S2 to S14 are 13 tasks; with S1 of the current task that makes 14, two more than
    // twelve.
    for (int i = 2; i <= 14; ++i) {
        const std::string set = "S" + std::to_string(i);
        others.push_back(test::MakeTask("其他", 'C', "U" + std::to_string(i), kPeriodMonthly, "2004", set));
        typed.push_back("$$" + set + ".2004.3:");
    }
    WriteTasks(others);
    typed.push_back("AA(1,1)=A(1,1)");
    FH_GS& extraction = Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 10000), typed);
    ASSERT_EQ(extraction.Save(false), 0);
    ASSERT_EQ(extraction.Tasks().size(), 14U);
    // Tasks are kept in the order in which the qualifiers name them, so index 13 holds the last
    // one, S14.
    EXPECT_EQ(extraction.Tasks()[13].SetId, "S14");

    // Each qualifier of the run gets its own section of the formulas after the run.
    const std::string formula = Compiled("AA(1,1)=A(1,1)", kAreaExtractFormula, 30);
    std::vector<std::string> expected;
    for (int i = 1; i <= 14; ++i) {
        expected.push_back("//S" + std::to_string(i) + ".2004.3:");
        expected.push_back(formula);
    }
    EXPECT_EQ(Lines(Anal("CSBGETJG.001")), expected);

    r_open list("CSBRWB.001", Context().AnalFolder, kAccessRead);
    ASSERT_TRUE(list.IsOpen());
    EXPECT_EQ(list.RecordCount(), 14);
    EXPECT_EQ(list.GetUserInt(1), 14);
    EXPECT_EQ(list.GetUserInt(2), 10000);
    std::array<std::uint8_t, kTaskRecordLength> bytes{};
    // Records count from 1, unlike the page's own list, so record 14 is the task at index 13. Its
    // folder shows that the whole list reached the file in order.
    ASSERT_EQ(list.ReadRecord(14, bytes.data()), kTaskRecordLength);
    EXPECT_EQ(TaskRecord::Decode(bytes.data()).FolderId, "U14");
}

// Under a qualifier for 2003 a reference to 2004 is refused, and the formula's own line, 2, is
// reported. Without the year the same cell is accepted.
TEST_F(CrossTaskPageTest, AFormulaUnderAQualifierKeepsToItsTasksYear) {
    WriteTasks({test::MakeTask("上年", 'C', "P", kPeriodMonthly, "2003", "S1")});
    messages.Answer(ui::mrNo);
    FH_GS& extraction = Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 20000),
                             {"$$S1.2003.3:", "AA(1,1)=2004:A(1,1)"});
    EXPECT_EQ(extraction.Save(false), 2);
    EXPECT_EQ(extraction.ErrorState(), 14);

    // The second qualifier gives no set and so means the current one. With the year 2004 it leads
    // to task T, after the first has led to P.
    FH_GS& good = Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 20000),
                       {"$$S1.2003.3:", "AA(1,1)=A(1,1)", "$$2004.3:", "AA(1,2)=A(1,1)"});
    ASSERT_EQ(good.Save(false), 0);
    ASSERT_EQ(good.Tasks().size(), 2U);
    EXPECT_EQ(good.Tasks()[0].FolderId, "P");
    EXPECT_EQ(good.Tasks()[1].FolderId, "T");
}

TEST_F(FH_GSTest, AFailedWriteKeepsEveryOldFile) {
    const std::vector<std::string> paths{Anal("CSBGET.001"), Anal("CSBGETJG.001"), Anal("CSBRWB.001")};
    // A good save first, so that all three files exist and each has an old content to keep.
    ASSERT_EQ(Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 1000),
                   {"$$S1.2004.3:", "AA(1,1)=A(1,1)"})
                  .Save(false),
              0);
    std::vector<std::string> before;
    for (const std::string& path : paths) before.push_back(Read(path));
    const std::vector<std::string> after{"$$S1.2004.3:", "AA(1,2)=A(1,2)", "AA(2,2)=A(1,2)"};

    messages.AcceptNotices();
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // The nth operation of this kind fails, with n growing by one each time. When the save has
        // fewer such operations than n, no fault is met, it succeeds and the loop ends; by then
        // each of them has failed once.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(op) << " " << nth);
            messages.Clear();
            FH_GS& extraction = Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 1000), after);
            // The fault is set after the page is built and cleared right after the save, so
            // neither loading the page nor reading the files for comparison can meet it.
            files::FaultInjector::FailNth(op, nth);
            const int result = extraction.Save(false);
            files::FaultInjector::Clear();
            if (result == 0) break;
            ASSERT_EQ(result, 1);
            EXPECT_THAT(messages.TextsUtf8(), ElementsAre(::testing::HasSubstr("写文件错!")));
            int replaced = 0;
            for (std::size_t k = 0; k < paths.size(); ++k) {
                const std::string now = Read(paths[k]);
                if (now != before[k]) ++replaced;
            }
            // A rename that fails after others were made puts those back as well.
            EXPECT_EQ(replaced, 0) << "no file replaced unless all were";
            // Stops the loop if the save keeps failing and would otherwise run without end.
            ASSERT_LT(nth, 40);
        }
        // Back to the old files for the next kind of fault.
        ASSERT_EQ(Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 1000),
                       {"$$S1.2004.3:", "AA(1,1)=A(1,1)"})
                      .Save(false),
                  0);
    }
}

// The source, the compiled file and the task list go in place as one: a power cut at any step
// leaves all three old or the whole save's (the task list removed when the scope no longer
// needs one).
TEST_F(FH_GSTest, ASaveCutAtAnyStepLeavesEveryFileOldOrNew) {
    // With scope 1000 this save creates a task list. The save under test has scope 999 and must
    // delete it, so the sweep covers a removal together with two replacements.
    ASSERT_EQ(Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 1000),
                   {"$$S1.2004.3:", "AA(1,1)=A(1,1)"})
                  .Save(false),
              0);
    ASSERT_TRUE(Exists(Anal("CSBRWB.001")));
    const std::string anal = Context().AnalFolder;
    const test::FolderImage image(machine.Host(anal));
    messages.AcceptNotices();
    test::CrashSweep sweep;
    // Each cut has to start from the same old files, or the remains of one interrupted save would
    // be taken for the result of the next.
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        (void)Page(FormulaBlockKind::EstimationExtraction, 1, Estimation('X', 3, 2, 999), {"AA(1,2)=A(1,2)"}).Save(false);
    };
    sweep.files = [&] { return test::FolderBytes(machine, anal); };
    sweep.folders = {anal};
    const int cuts = test::RunCrashSweep(sweep);
    // A sweep that found hardly any step to cut at would prove nothing, so a minimum of five cut
    // points is required.
    EXPECT_GT(cuts, 4);
    // After the sweep the folder holds the result of the complete save, and there the list must be
    // gone.
    EXPECT_FALSE(Exists(Anal("CSBRWB.001"))) << "the whole save removes the task list";
    std::printf("formula page save: %d cut points\n", cuts);
}

}  // namespace
}  // namespace qv

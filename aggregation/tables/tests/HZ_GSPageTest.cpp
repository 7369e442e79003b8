// The aggregation formula pages: audit formulas saved as triples and compiled copy by copy with
// their messages or words and their cells, wildcards over rows, columns or both, compute pages of
// fixed and floating tables and the inter-table page, the work block, failures that write
// nothing, and damaged source files.

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <gmock/gmock.h>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/messages/AggFormulaError.h"
#include "aggregation/tables/HZ_GS.h"
#include "core/context/TaskContext.h"
#include "core/defpages/MemoryLines.h"
#include "core/layout/TableParamRecord.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// Drives HZ_GS the way an editor does: SetUp writes a three-table BT.HZB, Page loads a page and
// puts typed lines into the shared editor, Save reads them from there, and the tests then read
// back the source and compiled files and the messages shown. Kind 410 stores formulas as triples
// of formula, message and cells; kind 420 stores one formula a line. Expected compiled lines come
// from the compiler itself through Compiled, so the tests fix which copies are made and in what
// order, not their encoding. Page must run before Save, and faults are armed between the two.
class HZ_GSPageTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        files::FaultInjector::Clear();
        std::filesystem::create_directories(machine.Drive('C') / "HZ1.QH3" / "PARA");
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        // The year gives the files their 05 and the table number the letter after it: table 1
        // saves to HZBRLT.05A, table 2 to .05B, and 0, the inter-table page, to .05@.
        context.CurrentYearText = "2005";
        context.ParaFolder = "C:\\HZ1.QH3\\PARA\\";
        context.TempFolder = "C:\\QV3\\TEMP\\";
        // Most expected copies follow from these sizes: five rows and three columns for A, no rows
        // and four columns for the floating B. Changing them changes the wildcard counts below.
        tableA = Table("甲", 'X', 5, 3);
        tableB = Table("乙", 'F', 0, 4);
        // The order here gives the numbers and letters: A is table 1, B table 2 and the 2 x 3
        // table is C. The compiler takes its sizes from this file, so it has to agree with tableA
        // and tableB.
        test::WriteItems(context.ParaFolder, "BT.HZB", kTableParamLength,
                         std::vector<TableParamRecord>{tableA, tableB, Table("丙", 'X', 2, 3)});
    }
    // Clears faults here too, since an ASSERT that fails leaves its test before the test's own
    // Clear and the fault would reach the next one.
    void TearDown() override { files::FaultInjector::Clear(); }

    static TableParamRecord Table(std::string_view title, char type, int rows, int columns) {
        TableParamRecord table;
        table.MainTitle = Gb(title);
        table.Structure = 'Y';
        table.Type = type;
        table.Rows = static_cast<std::int16_t>(rows);
        table.Columns = static_cast<std::int16_t>(columns);
        return table;
    }

    // Each call replaces the page, so a reference from an earlier call is dangling afterwards. The
    // file is loaded first and its text then replaced by the given lines: what was on disk at this
    // moment is what a later Save holds the file against.
    HZ_GS& Page(int kind, int table, const TableParamRecord& record, const Lines& utf8) {
        page = std::make_unique<HZ_GS>(kind);
        page->Load(table, record);
        page->Attach(editor);
        Lines lines;
        for (const std::string& line : utf8) lines.push_back(Gb(line));
        editor.SetLines(lines);
        return *page;
    }

    // What the compiler makes of `source` with the sizes of table `table` (0: every table).
    static std::string Compiled(std::string source, int kind, int table = 1) {
        // A new compiler for each call, so that no sizes or state carry over from another table's
        // page.
        AggFormulaCompiler cx;
        LoadAggTableSizes(cx, table, true);
        std::string out;
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT;
        // after a failure the caller still gets whatever is in out.
        EXPECT_EQ(CompileAggFormula(cx, source, out, kind), 1) << source;
        return out;
    }

    std::pair<std::string, std::string> Words(std::string_view formula, int pageTable = 1) const {
        // Just A and B are given, so a formula passed to Words should name no third table.
        const std::vector<TableParamRecord> tables = {tableA, tableB};
        std::string words, cells;
        HZ_GS::RenderFormulaText(formula, pageTable, tables, words, cells);
        return {words, cells};
    }

    bool Exists(std::string_view name) const {
        return std::filesystem::exists(machine.Host(Context().ParaFolder + std::string(name)));
    }
    // A file's lines, each ended by CR LF.
    Lines FileLines(std::string_view winPath) const {
        Lines lines;
        const std::string bytes = machine.ReadFile(winPath);
        std::size_t start = 0;
        // Splits at CR LF and keeps empty lines, which matter as the blank parts of a triple:
        // "A\r\n\r\n" gives "A" and "".
        for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        // start stands after the last CR LF, so this fails when the file ends in a line without
        // its end, which the loop would otherwise drop unnoticed.
        EXPECT_EQ(start, bytes.size());
        return lines;
    }
    Lines Para(std::string_view name) const { return FileLines(Context().ParaFolder + std::string(name)); }

    TableParamRecord tableA, tableB;
    std::unique_ptr<HZ_GS> page;
    MemoryLines editor;
    test::MessageScript messages;
};

TEST_F(HZ_GSPageTest, ARowWildcardRunsOverEveryRowOrItsIndexList) {
    const struct {
        const char* formula;
        // The rows that get a copy, in the order of the compiled file. Without a list they are the
        // five rows of table A; with {2,4} just those two.
        std::vector<int> rows;
    } cases[] = {
        {"A(*,3)=A(*,1)+A(*,2)", {1, 2, 3, 4, 5}},
        {"A(*,3)=A(*,1)+A(*,2){2,4}", {2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        ASSERT_EQ(Page(410, 1, tableA, {c.formula}).Save(false), 0);
        Lines expected;
        for (int row : c.rows) {
            // Every wildcard of the formula takes the same row in one copy, and a copy gives three
            // lines. With no message or cells typed, the words made from the copy and the cells it
            // names stand in, so the first case expects 15 lines and the second 6.
            const std::string r = std::to_string(row);
            const std::string condition = "A(" + r + ",3)=A(" + r + ",1)+A(" + r + ",2)";
            const auto [words, cells] = Words(condition);
            expected.push_back(Compiled(condition, 1));
            expected.push_back(words);
            expected.push_back(cells);
        }
        EXPECT_EQ(Para("HZBRLTJG.05A"), expected);
        // The source keeps the wildcard and the index list as one triple, with blanks for the
        // message and cells that were not typed.
        EXPECT_EQ(Para("HZBRLT.05A"), (Lines{c.formula, "", ""}));
    }
    // The files still hold the {2,4} case, so the first triple is row 2. These literals check the
    // rendered words themselves, which the loop compares only with the same renderer's output.
    EXPECT_EQ(Para("HZBRLTJG.05A")[1], Gb("2行3栏=2行1栏+2行2栏"));
    EXPECT_EQ(Para("HZBRLTJG.05A")[2], "A(2,3);A(2,1);A(2,2)");
}

TEST_F(HZ_GSPageTest, MessagesAndShownCellsTravelAndCommentedFormulasAreOnlyKept) {
    HZ_GS& audit = Page(410, 1, tableA,
                        {"a(1,1)>=a(2,1)", "2:收入不对", "", "A(*,2)>0{1,3}", "3:A(*,2);a(*,3)", "//A(1,1)=0",
                         "//2:不查", "A(5,1)>0", "//2:不说", "//3:A(1,1)"});
    // The blank line between formulas is not stored, while case stays as typed in the source. A
    // tag after // goes as well: "//2:不查" is kept as "//不查" in the message place.
    ASSERT_EQ(audit.Save(false), 0);
    EXPECT_EQ(Para("HZBRLT.05A"), (Lines{"a(1,1)>=a(2,1)", Gb("收入不对"), "", "A(*,2)>0{1,3}", "", "A(*,2);a(*,3)",
                                         "//A(1,1)=0", Gb("//不查"), "", "A(5,1)>0", Gb("//不说"), "//A(1,1)"}));
    const auto [words1, cells1] = Words("A(1,2)>0");
    const auto [words5, cells5] = Words("A(5,1)>0");
    // Four copies from four formulas: one, then two for rows 1 and 3, none for the commented one,
    // and one for A(5,1). A typed message or cell list replaces the made one separately, so row 1
    // has made words but the typed cells, with their wildcard filled in: A(1,2);A(1,3). Commented
    // parts count as not typed, and A(5,1) gets both made.
    EXPECT_EQ(Para("HZBRLTJG.05A"),
              (Lines{Compiled("A(1,1)>=A(2,1)", 1), Gb("收入不对"), "A(1,1);A(2,1)",
                     Compiled("A(1,2)>0", 1), words1, "A(1,2);A(1,3)",
                     Compiled("A(3,2)>0", 1), Words("A(3,2)>0").first, "A(3,2);A(3,3)",
                     Compiled("A(5,1)>0", 1), words5, cells5}));
    // Loading again shows the formulas as they were typed, tags and all.
    HZ_GS again(410);
    // Loaded without an editor, so the lines can come from nowhere but the file. Tags are rebuilt
    // from the place in the triple, empty places give no line, and the blank line typed above does
    // not return.
    again.Load(1, tableA);
    EXPECT_EQ(again.SourceLines(), (Lines{"a(1,1)>=a(2,1)", Gb("2:收入不对"), "A(*,2)>0{1,3}", "3:A(*,2);a(*,3)",
                                          "//A(1,1)=0", Gb("//2:不查"), "A(5,1)>0", Gb("//2:不说"), "//3:A(1,1)"}));
}

// In the floating table the one index runs over columns: B has no rows and four columns, and B(*)
// gives four copies. In the paired case A has five rows and C three columns in BT.HZB, and three
// copies are expected, each joining row n of A to column n of C.
TEST_F(HZ_GSPageTest, ComputeCopiesFollowTheTableAndTheInterTablePageSeesEveryTable) {
    const struct {
        const char* what;
        int table;
        TableParamRecord record;
        const char* formula;
        Lines copies;
        const char* compiledFile;
    } cases[] = {
        {"fixed table, columns", 1, tableA, "a(1,*)=a(2,*)+a(3,*)",
         {"A(1,1)=A(2,1)+A(3,1)", "A(1,2)=A(2,2)+A(3,2)", "A(1,3)=A(2,3)+A(3,3)"}, "HZBCMPJG.05A"},
        {"floating table, its columns as rows", 2, tableB, "B(*)=B(*)*2", {"B(1)=B(1)*2", "B(2)=B(2)*2", "B(3)=B(3)*2", "B(4)=B(4)*2"},
         "HZBCMPJG.05B"},
        {"rows paired with columns", 0, Table("丙", 'X', 3, 2), "A(*,1)=C(1,*)",
         {"A(1,1)=C(1,1)", "A(2,1)=C(1,2)", "A(3,1)=C(1,3)"}, "HZBCMPJG.05@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The leading spaces, the blank line and the commented formula must leave no trace in the
        // compiled file, which holds one line a copy rather than triples.
        ASSERT_EQ(Page(420, c.table, c.record, {"  " + std::string(c.formula), "", "//B(1)=0"}).Save(false), 0);
        Lines expected;
        for (const std::string& copy : c.copies) expected.push_back(Compiled(copy, 2, c.table));
        EXPECT_EQ(Para(c.compiledFile), expected);
    }
    // Left by the last case: the source is trimmed and loses its blank line, but keeps the
    // wildcard unexpanded and the commented formula.
    EXPECT_EQ(Para("HZBCMP.05@"), (Lines{"A(*,1)=C(1,*)", "//B(1)=0"}));
}

TEST_F(HZ_GSPageTest, AFailingFormulaIsShownWithItsLineAndNothingIsWritten) {
    ASSERT_EQ(Page(410, 1, tableA, {"A(1,1)>0"}).Save(false), 0);
    // A compiled file from a good save, so that a failing save can be seen to leave it alone.
    const Lines saved = Para("HZBRLTJG.05A");
    const struct {
        const char* what;
        int kind;
        Lines lines;
        int line, error;
    } cases[] = {
        {"another table on a table's page", 410, {"A(1,1)>0", "2:ok", "", "B(1)>0"}, 4, 0},
        {"a display item that does not compile", 410, {"A(1,1)>0", "3:A(1,1);A(9,9"}, 1, 0},
        {"an index list without its end", 410, {"A(1,1)>0", "A(*,1)>0{1,2"}, 2, 19},
        {"a compute line out of the table", 420, {"A(1,1)=1", "", "A(6,1)=1"}, 3, 0},
        // Copies past the table after copies that fitted: the error of their own compile.
        {"a wildcard copy past the table", 410, {"A(1,1)>0", "A(*+3,1)>0"}, 2, 5},
        {"a shown cell of a later copy past the table", 410, {"A(*,1)>0", "3:A(*+4,2)"}, 1, 5},
        {"a compute copy past the table", 420, {"A(*+2,1)=1"}, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        // The error box is scripted with a Yes, and the caret is checked after that answer.
        messages.Answer(ui::mrYes);
        HZ_GS& failing = Page(c.kind, 1, tableA, c.lines);
        const int result = failing.Save(false);
        EXPECT_EQ(result, c.line);
        EXPECT_NE(AggFormulaErrorCode, 0);
        if (c.error != 0) {
            EXPECT_EQ(AggFormulaErrorCode, c.error);
        }
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_THAT(messages.TextsUtf8()[0], ::testing::HasSubstr("(" + std::to_string(c.line) + ")行错"));
        // The caret line counts from 0, while the message and the result count from 1.
        EXPECT_EQ(editor.CaretLine(), c.line - 1);
        EXPECT_EQ(Para("HZBRLTJG.05A"), saved);
        // No case here saves a compute page successfully, so even its source file must not appear.
        EXPECT_FALSE(Exists("HZBCMP.05A"));
    }
}

// Save(true) returns 1 when it has written the block, whereas from Save(false) success is 0 and 1
// can be a failing line or a refused write. A(9,9) lies outside the 5 x 3 table and still goes in,
// as the block is not checked against the table's size.
TEST_F(HZ_GSPageTest, TheWorkBlockTakesAuditFormulasAfterTheMarkerAndNoCompiledFile) {
    HZ_GS& audit = Page(410, 1, tableA, {"A(1,1)>0", "2:M", "A(9,9)>0"});
    EXPECT_EQ(audit.Save(true), 1);
    EXPECT_EQ(FileLines("C:\\QV3\\TEMP\\LSWJ"), (Lines{"//SHGS.$$$", "A(1,1)>0", "M", "", "A(9,9)>0", "", ""}));
    EXPECT_FALSE(Exists("HZBRLTJG.05A"));
    EXPECT_FALSE(Exists("HZBRLT.05A"));
    HZ_GS& compute = Page(420, 1, tableA, {" a(1,1) = 1", "", "A(2,1)=2"});
    EXPECT_EQ(compute.Save(true), 1);
    // The second save replaces the block. Compute formulas have no marker line, and they go in
    // upper case without spaces or blank lines.
    EXPECT_EQ(FileLines("C:\\QV3\\TEMP\\LSWJ"), (Lines{"A(1,1)=1", "A(2,1)=2"}));
}

// Another program that saves into the page's formula file (in place or whole) or removes it
// after the page loaded it keeps its change: the page's save writes nothing and says so; its own
// saves before went in.
TEST_F(HZ_GSPageTest, AChangeOfAnotherProgramSinceTheLoadIsKeptAndTheSaveRefusedSayingSo) {
    const std::string path = Context().ParaFolder + "HZBCMP.05A";
    const std::filesystem::path host = machine.Host(path);
    messages.AcceptNotices();
    for (const test::OtherChange way : test::kOtherChanges) {
        SCOPED_TRACE(test::OtherChangeName(way));
        // Puts the file back to a known state for each way of changing it, also after the round
        // that removed it.
        ASSERT_EQ(Page(420, 1, tableA, {"A(1,1)=1"}).Save(false), 0);
        HZ_GS& compute = Page(420, 1, tableA, {"A(2,1)=2"});
        // This save changes the file after the load, so the page must take its own result as the
        // new state; otherwise the next save would be refused for the page's own change.
        ASSERT_EQ(compute.Save(false), 0) << "its own save went in";
        // Set straight into the editor, since Page would load the file again and the other
        // program's change would no longer be one made since the load.
        editor.SetLines({"A(3,1)=3"});
        ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, "<saved by another program>\r\n"));
        const std::string theirs = way == test::OtherChange::Removed ? std::string() : machine.ReadFile(path);
        messages.Clear();
        EXPECT_EQ(compute.Save(false), 1);
        test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
        EXPECT_THAT(messages.TextsUtf8(), ElementsAre(::testing::HasSubstr(test::RefusedOverChangeText(way, path))));
    }
}

// The table directory the save's compile read stays held until its commit: another program's
// save of it at that commit is refused (said in use at its side), never left under formulas
// compiled against what it replaced; one holding it for writing as the save starts is said in use.
TEST_F(HZ_GSPageTest, TheDirectoryTheCompileReadIsHeldUntilTheCommit) {
    const std::string path = Context().ParaFolder + "BT.HZB";
    const std::filesystem::path host = machine.Host(path);
    const std::string whole = machine.ReadFile(path);
    messages.AcceptNotices();
    // Table 1 and the inter-table page 0 both compile against the directory, so both have to hold
    // it.
    for (const int table : {1, 0}) {
        SCOPED_TRACE(table);
        // Starts as Failed, so that a hook that never ran cannot pass for a refused save.
        test::WriterSave theirs = test::WriterSave::Failed;
        files::SetBeforeCommitHook([&](const std::vector<std::filesystem::path>&) {
            theirs = test::SaveAsAnotherProgram(host, "<another program's save>");
        });
        const int saved = Page(410, table, tableA, {"A(1,1)>0"}).Save(false);
        // The hook refers to the local theirs and would also run in later commits, so it is taken
        // out before the next save.
        files::SetBeforeCommitHook({});
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(theirs, test::WriterSave::Refused);
        EXPECT_EQ(machine.ReadFile(path), whole);

        messages.Clear();
        // The page is loaded before the other program opens the directory, so what meets the held
        // file is the save.
        HZ_GS& compute = Page(420, table, tableA, {"A(1,1)=1"});
        test::OtherProgram writer(test::HoldingOpen(host, files::Share::DenyNone));
        ASSERT_TRUE(writer.WaitReady());
        EXPECT_NE(compute.Save(false), 0);
        writer.Release();
        EXPECT_EQ(messages.TrimmedTextsUtf8(), Lines{path + "正被其它程序使用,不能读!"});
        EXPECT_EQ(machine.ReadFile(path), whole);
    }
}

TEST_F(HZ_GSPageTest, AFailedWriteKeepsBothOldFiles) {
    ASSERT_EQ(Page(420, 1, tableA, {"A(1,1)=1"}).Save(false), 0);
    const Lines source = Para("HZBCMP.05A");
    const Lines compiled = Para("HZBCMPJG.05A");
    messages.AcceptNotices();
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // Moves the fault one operation further each round. A save that returns 0 is taken to mean
        // that nth lies past the last operation of this kind, which ends the round, so the number
        // of steps in a commit need not be known here.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " " + std::to_string(nth));
            messages.Clear();
            HZ_GS& compute = Page(420, 1, tableA, {"A(2,1)=2", "A(3,1)=3"});
            files::FaultInjector::FailNth(op, nth);
            const int result = compute.Save(false);
            // Cleared before the files are read back, so that the checks do not run with a fault
            // armed.
            files::FaultInjector::Clear();
            if (result == 0) break;
            EXPECT_EQ(result, 1);
            EXPECT_THAT(messages.TextsUtf8(), ElementsAre(::testing::AnyOf(::testing::HasSubstr("HZBCMP.05A写文件错!"), ::testing::HasSubstr("HZBCMPJG.05A写文件错!"),
                                                                     // the commit's record could not be written
                                                                     ::testing::HasSubstr(".commits写文件错!"))));
            EXPECT_EQ(Para("HZBCMP.05A"), source);
            EXPECT_EQ(Para("HZBCMPJG.05A"), compiled);
            // Stops a save that fails at whatever nth from looping for ever.
            ASSERT_LT(nth, 20);
        }
        EXPECT_EQ(Para("HZBCMP.05A"), (Lines{"A(2,1)=2", "A(3,1)=3"}));
        // The save that got through replaced both files; the old contents are put back so that
        // source and compiled hold for the next kind of fault.
        ASSERT_EQ(Page(420, 1, tableA, {"A(1,1)=1"}).Save(false), 0);
    }
}

TEST_F(HZ_GSPageTest, WhereTheDiskHasNoSecondNamesTheOldFilesAreMovedAsideAndComeBack) {
    ASSERT_EQ(Page(420, 1, tableA, {"A(1,1)=1"}).Save(false), 0);
    const Lines source = Para("HZBCMP.05A");
    const Lines compiled = Para("HZBCMPJG.05A");
    const auto paraFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().ParaFolder))) {
            names.push_back(entry.path().filename().string());
        }
        // Sorted because a directory is listed in no fixed order, and the lists are compared as a
        // whole.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = paraFiles();
    messages.AcceptNotices();
    int links = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        HZ_GS& compute = Page(420, 1, tableA, {"A(2,1)=2"});
        // A file system without hard links refuses them (EPERM) every time.
        files::FaultInjector::FailNth(files::FileOp::Link, 1, true, EPERM);
        // With links refused throughout, the old files have to be moved aside by renames, so
        // failing each rename in turn cuts both the way there and the way back.
        files::FaultInjector::FailNth(files::FileOp::Rename, nth);
        const int result = compute.Save(false);
        links = files::FaultInjector::Count(files::FileOp::Link);
        files::FaultInjector::Clear();
        // Checked before the break, so it covers the successful save too: both files existed
        // before, and the set of names must not change either way.
        EXPECT_EQ(paraFiles(), before) << "no work file or copy left behind";
        if (result == 0) break;
        EXPECT_THAT(messages.TextsUtf8(), ElementsAre(::testing::AnyOf(::testing::HasSubstr("HZBCMP.05A写文件错!"), ::testing::HasSubstr("HZBCMPJG.05A写文件错!"),
                                                                     // the commit's record could not be written
                                                                     ::testing::HasSubstr(".commits写文件错!"))));
        EXPECT_EQ(Para("HZBCMP.05A"), source);
        EXPECT_EQ(Para("HZBCMPJG.05A"), compiled);
        ASSERT_LT(nth, 20);
    }
    // Without an attempted link the save would not have come to the refusal, and the rounds above
    // would show nothing about moving files aside.
    EXPECT_GT(links, 0) << "the old files were to get second names first";
    EXPECT_EQ(Para("HZBCMP.05A"), (Lines{"A(2,1)=2"}));
    EXPECT_EQ(Para("HZBCMPJG.05A"), (Lines{Compiled("A(2,1)=2", 2)}));
}

// A line's place in its triple decides its tag, so the second and third lines show as 2: and 3:
// and the fourth starts a new formula without one. Lines ended by LF alone are accepted. The bytes
// with a NUL are built with an explicit length, as a plain literal would end at the NUL.
TEST_F(HZ_GSPageTest, DamagedSourceFilesLoadWhole) {
    const std::string huge(100 * 1024, 'X');
    const struct {
        const char* what;
        std::string bytes;
        Lines shown;
    } cases[] = {
        {"an incomplete triple", "A(1,1)>0\r\nMSG\r\n", {"A(1,1)>0", "2:MSG"}},
        {"NUL bytes and split characters", std::string("A\0B\r\n\xB0\r\n", 8), {std::string("A\0B", 3), "2:\xB0"}},
        {"a line of 100 KB", huge + "\nM\nS\nA(2,1)>0\n", {huge, "2:M", "3:S", "A(2,1)>0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile("C:\\HZ1.QH3\\PARA\\HZBRLT.05A", c.bytes);
        HZ_GS loaded(410);
        loaded.Load(1, tableA);
        EXPECT_EQ(loaded.SourceLines(), c.shown);
        loaded.CompileAudit();  // never past a record or a line
    }
}

// A table directory that is there but refused is named and nothing is saved: formulas compiled
// against no tables, or put in words without their names, would be wrong ones.
TEST_F(HZ_GSPageTest, ARefusedTableDirectoryIsNamedAndNothingIsWritten) {
    const std::string path = Context().ParaFolder + "BT.HZB";
    const std::string whole = machine.ReadFile(path);
    messages.AcceptNotices();
    const struct {
        const char* what;
        int kind;
        int table;
        const char* formula;
        const char* compiled;
    } pages[] = {
        {"audit of a table", 410, 1, "A(1,1)>0", "HZBRLTJG.05A"},
        {"inter-table audit", 410, 0, "A(1,1)>C(1,1)", "HZBRLTJG.05@"},
        {"compute", 420, 1, "A(1,1)=1", "HZBCMPJG.05A"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.what);
        // Ten bytes are overwritten by ten others, so the file keeps its length and is refused for
        // its contents, not for being short.
        machine.WriteFile(path, std::string(whole).replace(2, 10, "XXXXXXXXXX"));
        messages.Clear();
        // Page runs with the directory already damaged, and a single message is allowed for load
        // and save together.
        EXPECT_NE(Page(p.kind, p.table, p.table == 0 ? TableParamRecord{} : tableA, {p.formula}).Save(false), 0);
        EXPECT_THAT(messages.TrimmedTextsUtf8(), ElementsAre("(" + path + ")文件已损坏"));
        EXPECT_FALSE(Exists(p.compiled));
        machine.WriteFile(path, whole);
    }
}

// Each read of the inter-table audit page's save failing in turn (the directory is read twice,
// for the sizes and for the words): the save names the file and writes nothing, or writes what
// the clean save wrote.
TEST_F(HZ_GSPageTest, EachReadOfTheInterTableSaveFailingIsNamedOrChangesNothing) {
    // One page serves all rounds and is loaded before a fault is armed, so the reads that fail are
    // those of Save.
    HZ_GS& audit = Page(410, 0, TableParamRecord{}, {"A(1,1)>C(1,1)"});
    messages.AcceptNotices();
    const std::string compiled = Context().ParaFolder + "HZBRLTJG.05@";
    std::string clean;
    test::FailEachReadInTurn(
        [&] {
            ASSERT_EQ(audit.Save(false), 0);
            clean = machine.ReadFile(compiled);
        },
        [&](int) {
            // Removed each round, so that a compiled file found afterwards was written by this
            // round's save and is not left from an earlier one.
            std::filesystem::remove(machine.Host(compiled));
            messages.Clear();
            // A save may get past a failed read, but then its result must match the clean one byte
            // for byte; formulas compiled with sizes or names missing would show here.
            if (audit.Save(false) == 0) {
                EXPECT_EQ(machine.ReadFile(compiled), clean);
                return;
            }
            EXPECT_FALSE(std::filesystem::exists(machine.Host(compiled)));
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_THAT(messages.TrimmedTextsUtf8()[0], ::testing::HasSubstr(files::FaultInjector::FailedFile().filename().string()));
        });
}

}  // namespace
}  // namespace qv::sumbrant

// The extraction formula and criteria page: item names by the table's type, the formulas of
// the named items saved and compiled, the checks of cross-task tables and their task lists.

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "core/defpages/FH_KJ.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/tests/PageFixture.h"
#include "core/formula/cffx.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/FormulaError.h"
#include "core/store/r_open.h"
#include "core/tasks/CurrentTask.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileCommit.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::ColumnItem;
using test::RowItem;

// Sets up a header, shows a page over it with formulas typed in, and compares the saved lines with
// what a separate compiler run gives for the same formulas.
class FH_KJTest : public test::PageFixture {
protected:
    static TableParamRecord Table(char type, int rows, int columns, int scope) {
        TableParamRecord record = test::BaseTable("表", rows, columns, 'Y');
        record.Type = type;
        // The scope has no parameter of its own in the record and travels in ValueA. The cast
        // holds for the values used here, the largest being 20000.
        record.ValueA = static_cast<std::int16_t>(scope);
        return record;
    }
    // A simple table's header: label, then the data columns F, N, C and a hidden one.
    static void WriteSimpleHeader(int table = 1) {
        // Chosen so that each rule for names meets an item: a blank inside a caption, a label, a
        // hidden column, and a second group opened by '#'. Three names remain for the formulas.
        test::WriteItemFile(Context().JstjFolder, FormatName("JBBHBT", table), kHeaderColumnItemLength,
                            std::vector{ColumnItem("项目", 1, 'W', 20), ColumnItem("收 入", 1, 'F', 10, 2),
                                        ColumnItem("成本", 1, 'N', 10), ColumnItem("户数", 1, 'C', 6),
                                        ColumnItem("隐藏", 1, 'X', 6), ColumnItem("#项目", 1, 'W', 20),
                                        ColumnItem("利润", 1, 'F', 10)});
    }
    static std::string FormatName(std::string_view part, int table) {
        char name[16];
        // Cuts the part to six characters and pads the number to three digits, so "JBBHBT" and 1
        // give "JBBHBT.001". The copy into a string is needed because a string_view need not end
        // in a zero.
        std::snprintf(name, sizeof name, "%.6s.%03d", std::string(part).c_str(), table);
        return name;
    }
    // A page shown in `cells` whose formula column then holds `typed` (row 1 on).
    FH_KJ& Show(FormulaBlockKind kind, const TableParamRecord& record, const std::vector<std::string>& typed = {}) {
        // Replacing the page destroys the one before it, so an earlier Show leaves no loaded state
        // or held file behind when the new page loads.
        page = std::make_unique<FH_KJ>(kind);
        page->Load(1, record);
        page->ShowInGrid(96, cells);
        // Row 0 is the heading, so n formulas need n + 1 rows: five typed into a grid of four rows
        // make it six. The grid is never made smaller here.
        if (cells.RowCount() <= static_cast<int>(typed.size())) cells.SetRowCount(static_cast<int>(typed.size()) + 1);
        // Only the rows given are overwritten. Formulas loaded into later rows stay, so a test
        // that wants them gone has to pass empty strings.
        for (std::size_t i = 0; i < typed.size(); ++i) cells.SetCell(2, static_cast<int>(i) + 1, typed[i]);
        return *page;
    }
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> texts;
        // Starts at row 1 to leave out the heading. Column 0 holds the row numbers, 1 the names
        // and 2 the formulas.
        for (int row = 1; row < cells.RowCount(); ++row) texts.push_back(text::ToUtf8(cells.Cell(col, row)));
        return texts;
    }
    // Gives the expected compiled text of one formula, from a compiler set up apart from the page.
    // Use 20 goes with the simple table's extraction and 30 with the criteria, and the scope has
    // to be the one of the page compared.
    static std::string Compiled(std::string source, int kind, int use, int scope = 0) {
        cffx cx;
        cx.LoadTableParameters(0, true);
        cx.FormulaUse = use;
        cx.ScopeCode = scope;
        std::string output;
        EXPECT_EQ(cx.CompileFormula(source, output, kind), 1) << source;
        return output;
    }
    static std::string Jstj(std::string_view name) { return Context().JstjFolder + std::string(name); }

    std::unique_ptr<FH_KJ> page;
    MemoryCells cells;
};

TEST_F(FH_KJTest, TheGridShowsTheNamedItemsBesideTheirFormulas) {
    WriteSimpleHeader();
    // Two lines for three names: formulas belong to names by position, so the third row has to
    // stay empty.
    machine.WriteFile(Jstj("JBBGET.001"), "A(1,1)\r\nA(1,2)\r\n");
    FH_KJ& extraction = Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 0));
    EXPECT_EQ(extraction.NameCount(), 3);
    EXPECT_THAT(Column(0), ElementsAre("1", "2", "3"));
    EXPECT_THAT(Column(1), ElementsAre("收入", "成本", "户数")) << "blanks removed; no label, hidden column or second group";
    EXPECT_THAT(Column(2), ElementsAre("A(1,1)", "A(1,2)", ""));
    ASSERT_EQ(cells.Columns().size(), 3U);
    EXPECT_EQ(text::ToUtf8(cells.Columns()[2].Heading), "公        式");
    EXPECT_EQ(cells.Columns()[1].Width, 238);
    EXPECT_EQ(cells.Columns()[2].Width, 274);
    EXPECT_EQ(cells.Columns()[2].MaxLength, 512);
    EXPECT_EQ(cells.Columns()[2].Case, CellCase::Upper);
    // The row number and the name are fixed, so the cursor starts in column 2, the first one that
    // can be edited.
    EXPECT_EQ(cells.FixedCols(), 2);
    EXPECT_EQ(cells.Row(), 1);
    EXPECT_EQ(cells.Col(), 2);
    EXPECT_TRUE(cells.Marked(1));
    EXPECT_EQ(cells.ClipKind(), 330);
    EXPECT_EQ(cells.ClipCol(), 1);

    // Lower case and blanks on purpose. The saved source is "A(1,2)+1", so both are normalised
    // before storing and compiling.
    cells.SetCell(2, 2, "a(1, 2) + 1");
    ASSERT_EQ(extraction.Save(false), 0);
    EXPECT_THAT(Lines(Jstj("JBBGET.001")), ElementsAre("A(1,1)", "A(1,2)+1", "")) << "one line per name";
    EXPECT_THAT(Lines(Jstj("JBBGETJG.001")),
                ElementsAre(Compiled("A(1,1)", kValueFormula, 20), Compiled("A(1,2)+1", kValueFormula, 20), ""));
    // Scope 0 refers to no other tasks, so no task list is written.
    EXPECT_FALSE(Exists(Jstj("JBBRWB.001")));
}

TEST_F(FH_KJTest, NamesByTheTypeOfTheEstimationTable) {
    const std::string anal = Context().AnalFolder;
    const auto columns = std::vector{ColumnItem("项目", 1, 'W', 20), ColumnItem("!甲 组", 1, 'F', 10),
                                     ColumnItem("乙", 1, 'N', 10), ColumnItem("!丙", 1, 'C', 10),
                                     ColumnItem("#项目", 1, 'W', 20), ColumnItem("!丁", 1, 'F', 10)};
    const auto rows = std::vector{RowItem("总计", "0"), RowItem("@!一 类", "1"), RowItem("#二类", "2"),
                                  RowItem("!三类", "0")};
    test::WriteItemFile(anal, "CSBHBT.001", kHeaderColumnItemLength, columns);
    test::WriteItemFile(anal, "CSBHBTC.001", kHeaderColumnItemLength, std::vector{ColumnItem("浮动", 1, 'F', 10)});
    test::WriteItemFile(anal, "CSBZBT.001", kHeaderRowItemLength, rows);
    test::WriteItemFile(anal, "CSBZBTF.001", kHeaderRowItemLength, std::vector{RowItem("层", "1")});
    // 'L' takes the columns of the first group and keeps their '!'. 'V' takes just the marked ones
    // of that group and drops the mark, so 丁 behind '#' is missing from both. 'C' and 'F' have
    // header files of their own. 'H' leaves out the rows whose second field is "0" and keeps the
    // marks. 'U' takes the rows marked '!', whatever that field says, and strips the marks.
    struct Case {
        char type;
        std::vector<std::string> names;
    } const cases[] = {
        {'L', {"!甲组", "乙", "!丙"}},
        {'C', {"浮动"}},
        {'V', {"甲组", "丙"}},
        {'H', {"@!一类", "#二类"}},
        {'F', {"层"}},
        {'U', {"一类", "三类"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The headers of each type lie side by side in the folder, so the type in the record alone
        // decides which file and which items give the names.
        Show(FormulaBlockKind::EstimationCriteria, Table(c.type, 4, 4, 0));
        EXPECT_EQ(Column(1), c.names);
        EXPECT_EQ(cells.Columns()[1].Width, 160);
        EXPECT_EQ(cells.Columns()[2].Width, 346);
    }
}

TEST_F(FH_KJTest, FormulasBeyondTheNamesAreShownButNotStored) {
    WriteSimpleHeader();
    // Five rows typed against three names. The empty second one has to keep its line, or the
    // formula for the third name would move up to the second.
    FH_KJ& extraction =
        Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 0), {"A(1,1)", "", "A(1,3)", "A(1,4)", "A(1,5)"});
    ASSERT_EQ(extraction.Save(false), 0);
    EXPECT_THAT(Lines(Jstj("JBBGET.001")), ElementsAre("A(1,1)", "", "A(1,3)"));
    EXPECT_EQ(Lines(Jstj("JBBGETJG.001")).size(), 3U);
    // Loaded again to show that the surplus rows are gone from the page as well once they were not
    // stored.
    extraction.Load(1, Table(0, 0, 7, 0));
    extraction.ShowInGrid(96, cells);
    EXPECT_THAT(Column(1), ElementsAre("收入", "成本", "户数"));

    // The criteria page compiles them all.
    test::WriteItemFile(Context().AnalFolder, "CSBHBT.001", kHeaderColumnItemLength,
                        std::vector{ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'F', 10)});
    FH_KJ& criteria = Show(FormulaBlockKind::EstimationCriteria, Table('L', 2, 1, 0), {"A(1,1)>0", "A(1,2)>0"});
    // The second row has no name, yet its formula is still compiled below: one line in the source
    // file, two in the compiled one.
    EXPECT_THAT(Column(1), ElementsAre("甲", ""));
    ASSERT_EQ(criteria.Save(false), 0);
    EXPECT_THAT(Lines(Anal("CSBSTT.001")), ElementsAre("A(1,1)>0"));
    EXPECT_THAT(Lines(Anal("CSBSTTJG.001")), ElementsAre(Compiled("A(1,1)>0", kConditionFormula, 30),
                                                         Compiled("A(1,2)>0", kConditionFormula, 30)));
}

TEST_F(FH_KJTest, AMissingHeaderLeavesEmptyRowsAndRefusesToSave) {
    struct Case {
        FormulaBlockKind kind;
        char type;
        const char* message;
        // The rows shown come from the table's size when no header gives them: the 7 columns for
        // column names, the 5 rows for type 'F'. Type 'U' gets 300 whatever the size.
        int rows;
    } const cases[] = {
        {FormulaBlockKind::SimpleExtraction, 0, "没有横表头", 7},
        {FormulaBlockKind::EstimationCriteria, 'L', "没有横表头", 7},
        {FormulaBlockKind::EstimationCriteria, 'F', "没有纵表头", 5},
        {FormulaBlockKind::EstimationCriteria, 'U', "没有纵表头", 300},
    };
    messages.AcceptNotices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.Clear();
        FH_KJ& formulas = Show(c.kind, Table(c.type, 5, 7, 0));
        // One more than the expected rows, for the heading.
        EXPECT_EQ(cells.RowCount(), c.rows + 1);
        // A formula is typed so that the refusal cannot be put down to an empty page.
        cells.SetCell(2, 1, "A(1,1)>0");
        EXPECT_EQ(formulas.Save(false), 1);
        // Cleared before the page was shown, so the two messages cover the showing and the save
        // together.
        EXPECT_THAT(messages.TextsUtf8(), ElementsAre(HasSubstr(c.message), HasSubstr(c.message)));
        EXPECT_FALSE(Exists(PageFolder(c.kind) + FormulaSourceFileName(c.kind, 1)));
        EXPECT_FALSE(Exists(PageFolder(c.kind) + FormulaCompiledFileName(c.kind, 1)));
    }
}

TEST_F(FH_KJTest, FailuresAreShownWithTheirEntry) {
    WriteSimpleHeader();
    // The result is the row of the formula that failed, counted from 1 with empty rows included:
    // "A(1,1)+" in the third row gives 3. The error is the compiler's own number.
    struct Case {
        const char* what;
        TableParamRecord record;
        std::vector<std::string> typed;
        int result;
        int error;
    } const cases[] = {
        {"a qualifier in a simple table", Table(0, 0, 7, 0), {"A(1,1)", "$$S1.2004.3:A(1,1)"}, 2, 38},
        {"a syntax error", Table(0, 0, 7, 0), {"", "", "A(1,1)+"}, 3, 2},
        {"no year named from scope 1000", Table(0, 0, 7, 1000), {"A(1,1)"}, 1, 24},
        {"years of other tasks need a task set", Table(0, 0, 7, 20000), {"A(1,1)"}, 1, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The task set is taken away just for error 23. With it missing elsewhere, another case
        // could stop at this error before reaching its own.
        Context().CurrentTask.SetId = c.error == 23 ? "" : "S1";
        messages.Clear();
        // Answers the question asked along with the error, which would otherwise leave the test
        // without a reply.
        messages.Answer(ui::mrNo);
        FH_KJ& extraction = Show(FormulaBlockKind::SimpleExtraction, c.record, c.typed);
        EXPECT_EQ(extraction.Save(false), c.result);
        EXPECT_EQ(extraction.ErrorState(), c.error);
        EXPECT_EQ(messages.Shown().size(), 1U);
        // One bad formula keeps the whole page from being written, the good first line included.
        EXPECT_FALSE(Exists(Jstj("JBBGET.001")));
    }
}

TEST_F(FH_KJTest, ScopeBelow1000RemovesTheTaskList) {
    WriteSimpleHeader();
    machine.WriteFile(Jstj("JBBRWB.001"), "old");
    // 999 is the highest scope without other tasks; from 1000 on the page needs them named. A list
    // left from a wider scope has to go, or it would describe tasks the formulas no longer use.
    ASSERT_EQ(Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 999), {"A(1,1)"}).Save(false), 0);
    EXPECT_FALSE(Exists(Jstj("JBBRWB.001")));
}

// Formulas another program saved between the page's load and its save (in place, or whole
// through its own commit), or its removal of their file: the save says so, naming the file, and
// writes nothing over what the other program left.
TEST_F(FH_KJTest, WhatAnotherProgramDidToTheFormulasSinceTheLoadIsSaidAndNotWrittenOver) {
    WriteSimpleHeader();
    const FormulaBlockKind kind = FormulaBlockKind::SimpleExtraction;
    const std::string path = files::JoinWindowsPath(PageFolder(kind), FormulaSourceFileName(kind, 1));
    messages.AcceptNotices();
    for (const test::ChangeMeanwhile how : test::kChangesMeanwhile) {
        SCOPED_TRACE(static_cast<int>(how));
        // Written before each round, because the round before may have replaced or removed the
        // file.
        machine.WriteFile(path, "A(1,1)\r\n");
        FH_KJ& kj = Show(kind, Table(0, 0, 7, 999), {"A(1,2)"});
        // Comes after Show and before Save, so the page's knowledge of the file is out of date at
        // the moment it saves.
        ASSERT_EQ(test::ChangeInAnotherProgram(how, path, machine.Host(path), "<saved by another program>"),
                  test::WriterSave::Saved);
        // A missing file is given a text of its own, so that a removal is compared in the same way
        // as a change: what was gone has to stay gone.
        const std::string left = Exists(path) ? Read(path) : "(none)";
        messages.Clear();
        EXPECT_NE(kj.Save(false), 0);
        EXPECT_EQ(Exists(path) ? Read(path) : "(none)", left);
        // The wording depends on what the other program did, so the expected text is built from
        // the kind of change and the path.
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::RefusedMeanwhileText(how, path)});
    }
}

TEST_F(FH_KJTest, TheCriteriaPageEmptiesItsCompiledListForAnEmptyPage) {
    machine.WriteFile(Anal("CSBSTT.001"), "A(1,1)>0\r\n");
    // No grid is needed: the compile works from the formulas as loaded, and no header has been
    // written either.
    FH_KJ criteria(FormulaBlockKind::EstimationCriteria);
    criteria.Load(1, Table('L', 2, 1, 0));
    ASSERT_EQ(criteria.CompileCriteria(), 0);
    ASSERT_EQ(criteria.Compiled().size(), 1U);
    std::filesystem::remove(machine.Host(Anal("CSBSTT.001")));
    // The same page object on purpose. The compiled list of the first load is still in it, and the
    // compile has to clear that even when there is nothing to compile.
    criteria.Load(1, Table('L', 2, 1, 0));
    ASSERT_TRUE(criteria.Formulas().empty());
    EXPECT_EQ(criteria.CompileCriteria(), 0);
    EXPECT_TRUE(criteria.Compiled().empty()) << "no stale criteria reach the compiled file";
}

TEST_F(FH_KJTest, TheWorkBlockHoldsTheFormulasOfTheNamedItems) {
    WriteSimpleHeader();
    // The first formula is incomplete and the fourth has no name. The block takes the first as it
    // stands, in upper case, drops the fourth, and keeps empty lines for the names between.
    FH_KJ& extraction = Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 0), {"a(1,1)+", "", "", "x"});
    EXPECT_EQ(extraction.Save(true), 1) << "written without a check";
    EXPECT_THAT(Lines(Temp("LSWJ")), ElementsAre("A(1,1)+", "", ""));
    EXPECT_FALSE(Exists(Jstj("JBBGET.001")));
}

// Criteria of a cross-task estimation table read the task list its extraction page wrote.
class CriteriaTaskListTest : public FH_KJTest {
protected:
    // The base setup runs first, since the folder written to here comes from the context it
    // prepares.
    void SetUp() override {
        FH_KJTest::SetUp();
        test::WriteItemFile(Context().AnalFolder, "CSBHBT.001", kHeaderColumnItemLength,
                            std::vector{ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'F', 10),
                                        ColumnItem("乙", 1, 'F', 10)});
    }
    // The extraction page of the same table, saved with `scope` and `formula`.
    void SaveExtraction(int scope, const std::string& formula) {
        // The extraction page works on lines of text and not on a grid, and the editor has to be
        // attached before its lines are set and saved.
        FH_GS extraction(FormulaBlockKind::EstimationExtraction);
        extraction.Load(1, Table('L', 2, 2, scope));
        MemoryLines editor;
        extraction.Attach(editor);
        editor.SetLines({"$$S1.2004.3:", formula});
        // A fatal assertion in a helper leaves just the helper. The calling test goes on and then
        // fails for want of the list.
        ASSERT_EQ(extraction.Save(false), 0);
    }
};

TEST_F(CriteriaTaskListTest, AQualifiedCriterionKeepsItsQualifier) {
    SaveExtraction(1000, "AA(1,1)=A(1,1)");
    // One cell with two criteria, split by ';'. The first refers to the current task, the second
    // names its task after "$$". The scope has to match the one the extraction was saved with.
    FH_KJ& criteria = Show(FormulaBlockKind::EstimationCriteria, Table('L', 2, 2, 1000),
                           {"A(1,1)>0;$$S1.2004.3:A(1,2)>0", ""});
    ASSERT_EQ(criteria.Save(false), 0);
    // The parts are compiled apart and joined again with ';', and the qualifier comes back as
    // "//S1.2004.3:" in front of its own part. The empty second row keeps its line.
    EXPECT_THAT(Lines(Anal("CSBSTTJG.001")),
                ElementsAre(Compiled("A(1,1)>0", kConditionFormula, 30, 1000) + ";//S1.2004.3:" +
                                Compiled("A(1,2)>0", kConditionFormula, 30, 1000),
                            ""));
    // The list comes from the extraction page. It is read after the criteria were saved, to show
    // that this save left it in place.
    r_open list("CSBRWB.001", Context().AnalFolder, kAccessRead);
    ASSERT_TRUE(list.IsOpen());
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.GetUserInt(1), 0) << "the criteria page leaves the count";
    EXPECT_EQ(list.GetUserInt(2), 1000);
    EXPECT_EQ(list.GetUserInt(3), 0);
}

TEST_F(CriteriaTaskListTest, SameUnitSimultaneousRefusesQualifiers) {
    SaveExtraction(1100, "AA(1,1)=A(1,1)+A00(1,1)");
    messages.Answer(ui::mrNo);
    FH_KJ& criteria = Show(FormulaBlockKind::EstimationCriteria, Table('L', 2, 2, 1100),
                           {"A(1,1)>0", "$$S1.2004.3:A(1,2)>0"});
    // The first criterion has no qualifier and passes, so the refusal falls on row 2. The same
    // kind of qualifier is accepted under scope 1000 in the test above.
    EXPECT_EQ(criteria.Save(false), 2);
    EXPECT_EQ(criteria.ErrorState(), 34);
}

TEST_F(CriteriaTaskListTest, WithoutTheExtractionPagesListTheCriteriaWait) {
    messages.Answer(ui::mrNo);
    // SaveExtraction is not called, so there is no list to read. The save stops at the first row
    // with an error that sends the user to the extraction page, although the formula itself is
    // sound.
    FH_KJ& criteria = Show(FormulaBlockKind::EstimationCriteria, Table('L', 2, 2, 1100), {"A(1,1)>0"});
    EXPECT_EQ(criteria.Save(false), 1);
    EXPECT_EQ(criteria.ErrorState(), 40);
    EXPECT_THAT(messages.TextsUtf8(), ElementsAre(HasSubstr("请先设置提取公式")));
}

TEST_F(FH_KJTest, ACrossYearSimpleTableListsItsYearsTasks) {
    // Two tasks of one set that differ in year, so that the prefix "2003:" has exactly one task to
    // find.
    const TaskRecord current = test::MakeTask("测试任务", 'C', "T", kPeriodMonthly, "2004", "S1");
    const TaskRecord last = test::MakeTask("上年", 'C', "P", kPeriodMonthly, "2003", "S1");
    for (const TaskRecord& task : {current, last}) {
        CreateTaskFolders(task);
        std::string para;
        UnitTaskPaths(task, para, kParaPath);
        // Each task gets a table directory, because a reference into last year's task is checked
        // against the tables defined there.
        test::WriteItemFile(para, kBaseTableDirectory, kTableParamLength, std::vector{tableA});
    }
    ASSERT_TRUE(WriteTaskList(kUnitTaskList, TaskList{{current, last}, 1, 3}));
    // The list has to be written before this, and the header after it, as the header goes into the
    // folder the context names at that time.
    ASSERT_EQ(LoadCurrentTask(), 1);
    WriteSimpleHeader();
    FH_KJ& extraction = Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 20000), {"2003:A(1,1)", "A(1,1)"});
    ASSERT_EQ(extraction.Save(false), 0);
    r_open list("JBBRWB.001", Context().JstjFolder, kAccessRead);
    ASSERT_TRUE(list.IsOpen());
    // Two tasks exist but one is listed. The unqualified formula means the current task, which
    // needs no entry; the record read below is last year's, with folder "P".
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.GetUserInt(2), 20000);
    EXPECT_EQ(list.GetUserInt(3), 1) << "a simple table always fills its cells at once";
    std::array<std::uint8_t, kTaskRecordLength> bytes{};
    ASSERT_EQ(list.ReadRecord(1, bytes.data()), kTaskRecordLength);
    EXPECT_EQ(TaskRecord::Decode(bytes.data()).FolderId, "P");
    // Closed here because the second save below would otherwise meet the test's own open handle on
    // the list.
    list.Close();

    // Last year's table directory cut: named, and the saved page stays as it was.
    std::string lastPara;
    UnitTaskPaths(last, lastPara, kParaPath);
    const std::string directory = lastPara + std::string(kBaseTableDirectory);
    const std::string whole = Read(directory);
    // The last ten bytes are cut, so the directory is there and yet cannot be read in full.
    machine.WriteFile(directory, whole.substr(0, whole.size() - 10));
    const std::string saved = Read(Jstj("JBBGETJG.001"));
    messages.Clear();
    messages.AcceptNotices();
    FH_KJ& again = Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 20000), {"2003:A(1,2)"});
    EXPECT_NE(again.Save(false), 0);
    // One message only: the unread directory is named, with no formula error following from it.
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), directory + Gb("读文件错!"));
    EXPECT_EQ(Read(Jstj("JBBGETJG.001")), saved);
}

// A page of each kind that compiles against the current task's definitions: the simple table's
// extraction and the estimation table's criteria, each with its header and a code structure.
class FH_KJDefinitionsTest : public FH_KJTest {
protected:
    // Both headers and the code structure are written once, so that the pages differ just in what
    // each test does to a definition file.
    void SetUp() override {
        FH_KJTest::SetUp();
        WriteSimpleHeader();
        test::WriteItemFile(Context().AnalFolder, "CSBHBT.001", kHeaderColumnItemLength,
                            std::vector{ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'F', 10)});
        test::WriteCodeStructure({{"代码", 6, 2}, {"名称", 20, 0}});
    }
    struct Case {
        const char* what;
        FormulaBlockKind kind;
        TableParamRecord record;
        std::string typed;
        std::string written;  // its compiled file
    };
    // After SetUp: the folders are the task's.
    static std::vector<Case> Cases() {
        return {{"simple extraction", FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 0), "A(1,1)", Jstj("JBBGETJG.001")},
                {"estimation criteria", FormulaBlockKind::EstimationCriteria, Table('L', 2, 1, 0), "A(1,1)>0",
                 Anal("CSBSTTJG.001")}};
    }
    // `check` for each definition file the pages read (its path and its bytes as they stand) with
    // each kind of page.
    void ForEachDefinitionAndPage(const std::function<void(const std::string&, const std::string&, const Case&)>& check) {
        // Two definition files with two kinds of page make four calls. The bytes are read once for
        // each file, so a check that changes the file has to put them back before it returns.
        const std::vector<Case> cases = Cases();
        for (const char* name : {"DMJG.QVF", "BT.FHB"}) {
            const std::string path = Para(name);
            const std::string whole = Read(path);
            for (const Case& c : cases) {
                // The trace stays in force while the check runs, so failures inside it also name
                // the file and the page.
                SCOPED_TRACE(std::string(name) + ", " + c.what);
                check(path, whole, c);
            }
        }
    }
};

// The current task's definitions there but not read are named by both kinds of page, and
// nothing is written: read as none, every reference would be called wrong.
TEST_F(FH_KJDefinitionsTest, DefinitionsThatDidNotReadAreNamedAndNothingIsWritten) {
    messages.AcceptNotices();
    ForEachDefinitionAndPage([&](const std::string& path, const std::string& whole, const Case& c) {
        // Shows first that the formula compiles with whole definitions, so the failure after the
        // cut comes from the cut alone. Check is used because it writes nothing, which leaves the
        // compiled file absent for the last expectation.
        ASSERT_EQ(Show(c.kind, c.record, {c.typed}).Check(), 0) << "the page compiles with its definitions whole";
        machine.WriteFile(path, whole.substr(0, whole.size() - 10));
        messages.Clear();
        FH_KJ& page = Show(c.kind, c.record, {c.typed});
        EXPECT_NE(page.Save(false), 0);
        EXPECT_TRUE(page.DefinitionsUnread());
        // Put back before the fatal assertion, which would leave the lambda early and hand a cut
        // file to the next page.
        machine.WriteFile(path, whole);
        ASSERT_EQ(messages.Shown().size(), 1U) << "named, with no formula error after it";
        EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
        EXPECT_FALSE(Exists(c.written));
    });
}

// The definitions the save's compile read stay held until its commit: another program's save of
// one at that commit is refused (said in use at its side), never left under the formulas compiled
// against what it replaced.
TEST_F(FH_KJDefinitionsTest, TheDefinitionsTheCompileReadAreHeldUntilTheCommit) {
    ForEachDefinitionAndPage([&](const std::string& path, const std::string& whole, const Case& c) {
        // Starts as Failed, so the test does not pass if the hook is never called.
        test::WriterSave theirs = test::WriterSave::Failed;
        // Runs the other program's save just before the commit, the last moment at which a
        // definition could change under formulas already compiled.
        files::SetBeforeCommitHook([&](const std::vector<std::filesystem::path>&) {
            theirs = test::SaveAsAnotherProgram(machine.Host(path), "<another program's save>");
        });
        const int saved = Show(c.kind, c.record, {c.typed}).Save(false);
        // Taken out at once, because the hook captures locals by reference and must not outlive
        // this call.
        files::SetBeforeCommitHook({});
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(theirs, test::WriterSave::Refused);
        EXPECT_EQ(Read(path), whole);
    });
}

TEST_F(FH_KJTest, AFailedWriteKeepsEveryOldFile) {
    WriteSimpleHeader();
    ASSERT_EQ(Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 0), {"A(1,1)"}).Save(false), 0);
    // The source and the compiled formulas belong together, so after a failure both are compared:
    // one new and one old would be a mismatch.
    const std::vector<std::string> paths{Jstj("JBBGET.001"), Jstj("JBBGETJG.001")};
    messages.AcceptNotices();
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync}) {
        // Read anew for each kind of operation, as the sweep before it ended with a successful
        // save.
        std::vector<std::string> before;
        for (const std::string& path : paths) before.push_back(Read(path));
        // Has no upper limit of its own: it ends at the first save that meets no fault, and the
        // assertion at its foot stops it should that never happen.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(op) << " " << nth);
            FH_KJ& extraction = Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 0), {"A(1,2)", "A(1,3)"});
            // Armed after the page is shown, so that just the operations of the save are counted.
            files::FaultInjector::FailNth(op, nth);
            const int result = extraction.Save(false);
            files::FaultInjector::Clear();
            if (result == 0) break;
            ASSERT_EQ(result, 1);
            for (std::size_t k = 0; k < paths.size(); ++k) EXPECT_EQ(Read(paths[k]), before[k]);
            ASSERT_LT(nth, 20);
        }
        // The last round stored the new formulas, so the old state is put back for the next
        // operation. The empty strings are needed to clear the formulas now loaded into rows 2 and
        // 3.
        ASSERT_EQ(Show(FormulaBlockKind::SimpleExtraction, Table(0, 0, 7, 0), {"A(1,1)", "", ""}).Save(false), 0);
    }
}

}  // namespace
}  // namespace qv

/*
 * Checks how formula texts are found and how they are shaped for the page that receives them.
 * ReadFormulaSource turns a choice of tab, formula sort, row and block name into a file, reads it
 * and labels the lines with a formula kind; EditorLines and FormulaColumnLines then use that kind
 * to decide which lines to keep and whether to tidy them. The first test feeds lines in directly,
 * the others write real files for the tasks in SourceTasks, so the unit or aggregation task must
 * be set before a read.
 */
#include "core/blocks/FormulaSource.h"

#include <gtest/gtest.h>

#include "core/blocks/BlockFile.h"
#include "core/blocks/TextLines.h"
#include "core/blocks/tests/SourceFixture.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

using Lines = std::vector<std::string>;

class FormulaSourceTest : public test::SourceFixture {
protected:
    // The tasks are taken after the base SetUp has run, as they are meant to describe what it
    // prepared.
    void SetUp() override {
        SourceFixture::SetUp();
        tasks = SourceTasks::Current();
    }
    SourceTasks tasks;
};

TEST(FormulaLinesTest, AuditMessagesReachOnlyAPerUnitAuditPage) {
    // The lines after the marker form groups of three: a formula and two message lines. "X3" is
    // therefore the third line of the second group, and "A3<5" starts the next one although no
    // empty line stands between them.
    const FormulaSourceText audit{kFormulaUnitAudit,
                                  {std::string(kAuditBlockMarker), "A1 = B1 +  C1", "  MSG", "", "A2>0", "//NOTE", "X3",
                                   "A3<5"}};
    // On the audit page a message gets its place in the group as a prefix, set behind the slashes
    // of a comment: "//NOTE" becomes "//2:NOTE". Empty messages are dropped, and the formulas keep
    // their spacing.
    EXPECT_EQ(EditorLines(audit, kFormulaUnitAudit),
              (Lines{"A1 = B1 +  C1", "2:  MSG", "A2>0", "//2:NOTE", "3:X3", "A3<5"}));
    // Other pages get only the first line of each group, with its spaces removed.
    EXPECT_EQ(EditorLines(audit, kFormulaUnitCompute), (Lines{"A1=B1+C1", "A2>0", "A3<5"}));
    EXPECT_EQ(FormulaColumnLines(audit), (Lines{"A1=B1+C1", "A2>0", "A3<5"}));
    // Without the marker the groups start at the top; code audit files are audit-shaped too.
    const FormulaSourceText code{kFormulaCodeAudit, {"C1>0", "M1", "", "C2>0"}};
    EXPECT_EQ(EditorLines(code, kFormulaUnitAudit), (Lines{"C1>0", "2:M1", "C2>0"}));
    EXPECT_EQ(EditorLines(code, kFormulaCodeAudit), (Lines{"C1>0", "C2>0"}));
    // Any other source gives every line, tidied.
    const FormulaSourceText compute{kFormulaEstimationCompute, {"  A1 = 1", "", "B1=2"}};
    EXPECT_EQ(EditorLines(compute, kFormulaUnitAudit), (Lines{"A1=1", "", "B1=2"}));
    EXPECT_EQ(FormulaColumnLines(compute), (Lines{"A1=1", "", "B1=2"}));
}

TEST_F(FormulaSourceTest, RowOneIsTheInterTableFormulasAndRowTwoTableA) {
    machine.WriteFile("C:\\OTH.QF3\\PARA\\FHBRLT.03@", "INTER\n\n\n");
    machine.WriteFile("C:\\OTH.QF3\\PARA\\FHBCMP.03A", "A1=1\n");
    machine.WriteFile("C:\\HZ1.QH3\\PARA\\HZBRLT.05A", "H\nM\n\n");
    machine.WriteFile("C:\\ABC.QF3\\ANAL\\CSBSTT.002", "S\n");
    tasks.SetUnitTask(oth);
    // In a choice the second number picks the sort of formula and the third the row, counted from
    // 1. For lettered tables row 1 is the "@" file and row 2 table A, while estimation row 2 below
    // reads the file numbered 002.
    const struct {
        FormulaChoice choice;
        int kind;
        Lines lines;
    } cases[] = {
        {{kSourceBaseTables, 0, 1, ""}, kFormulaUnitAudit, {"INTER", "", ""}},
        {{kSourceBaseTables, 1, 2, ""}, kFormulaUnitCompute, {"A1=1"}},
        {{kSourceAggregationTables, 0, 2, ""}, kFormulaAggAudit, {"H", "M", ""}},
    };
    for (const auto& c : cases) {
        const auto source = ReadFormulaSource(tasks, c.choice);
        ASSERT_TRUE(source.has_value()) << c.kind;
        EXPECT_EQ(source->Kind, c.kind);
        EXPECT_EQ(source->Lines, c.lines);
    }
    tasks.SetUnitTask(abc);
    const auto criteria = ReadFormulaSource(tasks, {kSourceEstimationTables, 2, 2, ""});
    ASSERT_TRUE(criteria);
    EXPECT_EQ(criteria->Kind, kFormulaEstimationCriteria);
    EXPECT_FALSE(ReadFormulaSource(tasks, {kSourceBaseTables, 0, 5, ""}));
    // A block choice without a name has no file to read.
    EXPECT_FALSE(ReadFormulaSource(tasks, {kSourceBlocks, 0, 1, ""}));
    // Works on a copy, so that tasks keeps its aggregation task.
    SourceTasks noAgg = tasks;
    noAgg.SetAggTask(TaskRecord{});
    EXPECT_FALSE(ReadFormulaSource(noAgg, {kSourceAggregationTables, 0, 2, ""}));
}

// A table's formulas cut inside their last line are damaged and copy nothing; a text block,
// which may come from any editor, is taken with its last line unended.
TEST_F(FormulaSourceTest, ATablesFormulasCutInsideTheirLastLineAreDamaged) {
    machine.WriteFile("C:\\OTH.QF3\\PARA\\FHBCMP.03A", "A1=1\nA2=");
    machine.WriteFile("C:\\QV3\\TEMP\\G.LST", "A>0\nM");
    tasks.SetUnitTask(oth);
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_FALSE(ReadFormulaSource(tasks, {kSourceBaseTables, 1, 2, ""}));
    // The message is about the table file alone; it is compared before the block is read.
    EXPECT_EQ(messages.TrimmedTextsUtf8(), (Lines{"(C:\\OTH.QF3\\PARA\\FHBCMP.03A)文件已损坏"}));
    const auto block = ReadFormulaSource(tasks, {kSourceBlocks, 0, 1, "G.LST"});
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Lines, (Lines{"A>0", "M"}));
}

TEST_F(FormulaSourceTest, ATextBlockIsAuditFormulasOnlyAfterTheMarker) {
    machine.WriteFile("C:\\QV3\\TEMP\\F.LST", "//SHGS.$$$\nA>0\nM\n\n");
    machine.WriteFile("C:\\QV3\\TEMP\\G.LST", "A>0\nM\n");
    EXPECT_EQ(ReadFormulaSource(tasks, {kSourceBlocks, 0, 1, "F.LST"})->Kind, kFormulaUnitAudit);
    EXPECT_EQ(ReadFormulaSource(tasks, {kSourceBlocks, 0, 1, "G.LST"})->Kind, kFormulaPlainText);
    // A full path, as browsing gives it, must find the same file as the bare name.
    const auto browsed = ReadFormulaSource(tasks, {kSourceBlocks, 0, 1, "C:\\QV3\\TEMP\\G.LST"});
    ASSERT_TRUE(browsed);
    EXPECT_EQ(browsed->Lines, (Lines{"A>0", "M"}));
}

TEST_F(FormulaSourceTest, ListsOfLetteredTablesStartWithTheInterTableRow) {
    // With no table directory written yet the list still has one row, an empty one.
    EXPECT_EQ(FormulaListRows(tasks, kSourceBaseTables), (Lines{""}));
    WriteTables(test::kAbcPara, "BT.FHB", {Table("甲")});
    EXPECT_EQ(FormulaListRows(tasks, kSourceBaseTables), (Lines{Gb(" @.表间"), Gb(" A. 甲")}));
    EXPECT_EQ(FormulaListRows(tasks, kSourceCode), (Lines{Gb("分户表代码审核公式")}));
    EXPECT_TRUE(FormulaListRows(tasks, kSourceSimpleTables).empty());
    // 120 and 130 share their first digit but belong to different tabs, so the tab cannot be
    // worked out from the hundreds alone.
    EXPECT_EQ(TabKindOfFormula(130), kSourceCode);
    EXPECT_EQ(TabKindOfFormula(120), kSourceBaseTables);
    EXPECT_EQ(TabKindOfFormula(330), kSourceEstimationTables);
    EXPECT_EQ(TabKindOfFormula(420), kSourceAggregationTables);
}

}  // namespace
}  // namespace qv

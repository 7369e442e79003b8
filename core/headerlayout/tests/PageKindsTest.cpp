// Where every kind of definition page keeps its files.

#include "core/headerlayout/PageKinds.h"

#include "core/layout/tests/LayoutFixture.h"

namespace qv {
namespace {

using test::kAnal;
using test::kJstj;
using test::kPara;

// LayoutFixture supplies the Context() whose year text the last test clears before it asks for
// names.
class PageKindsTest : public test::LayoutFixture {};

TEST_F(PageKindsTest, HeaderAndFootFilesByKindTableAndType) {
    struct Case {
        DefinitionPageKind kind;
        int table;
        char type;
        std::string_view folder, directory, columns, rows, foot;
    };
    // Base tables carry their number as a letter, 1 giving A and 3 giving C, while simple and
    // estimation tables pad it to three digits, 7 giving 007. The type letter changes a name just
    // for estimation tables: 'C' adds a C to the column file, 'F' adds an F to the row file, and
    // 'X' adds neither. Simple tables expect an empty row file name, and the temporary block has
    // one unnumbered name for all three files.
    const Case cases[] = {
        {DefinitionPageKind::BaseTable, 1, 0, kPara, "BT.FHB", "FHBHBT.04A", "FHBZBT.04A", "FHBBDS.04A"},
        {DefinitionPageKind::BaseTable, 3, 'C', kPara, "BT.FHB", "FHBHBT.04C", "FHBZBT.04C", "FHBBDS.04C"},
        {DefinitionPageKind::SimpleTable, 7, 'F', kJstj, "BT.JBB", "JBBHBT.007", "", "JBBBDS.007"},
        {DefinitionPageKind::EstimationTable, 12, 'X', kAnal, "BT.CSB", "CSBHBT.012", "CSBZBT.012", "CSBBDS.012"},
        {DefinitionPageKind::EstimationTable, 2, 'C', kAnal, "BT.CSB", "CSBHBTC.002", "CSBZBT.002", "CSBBDS.002"},
        {DefinitionPageKind::EstimationTable, 2, 'F', kAnal, "BT.CSB", "CSBHBT.002", "CSBZBTF.002", "CSBBDS.002"},
        {DefinitionPageKind::TempBlock, 5, 'C', "C:\\QV3\\TEMP\\", "", "LSWJ", "LSWJ", "LSWJ"},
    };
    for (const Case& c : cases) {
        // Several rows share a kind, so the trace narrows a failure to the kind and the file name
        // in the message tells the row.
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(PageFolder(c.kind), c.folder);
        EXPECT_EQ(PageTableDirectory(c.kind), c.directory);
        EXPECT_EQ(ColumnHeaderFileName(c.kind, c.table, c.type), c.columns);
        EXPECT_EQ(RowHeaderFileName(c.kind, c.table, c.type), c.rows);
        // The foot name takes no type letter, so both rows of estimation table 2 expect
        // CSBBDS.002.
        EXPECT_EQ(FootTextFileName(c.kind, c.table), c.foot);
    }
}

TEST_F(PageKindsTest, FormulaFilesWithTheInterTableFormulasOfTableZero) {
    struct Case {
        FormulaBlockKind kind;
        int table;
        std::string_view folder, source, compiled, taskList;
    };
    // Table 0 falls one place before 'A' in ASCII, which is why its base files end in '@'. Base
    // kinds expect no task list, while the three estimation kinds share the CSBRWB name and differ
    // there just by table number.
    const Case cases[] = {
        {FormulaBlockKind::BaseAudit, 2, kPara, "FHBRLT.04B", "FHBRLTJG.04B", ""},
        {FormulaBlockKind::BaseAudit, 0, kPara, "FHBRLT.04@", "FHBRLTJG.04@", ""},
        {FormulaBlockKind::BaseCompute, 0, kPara, "FHBCMP.04@", "FHBCMPJG.04@", ""},
        {FormulaBlockKind::SimpleExtraction, 4, kJstj, "JBBGET.004", "JBBGETJG.004", "JBBRWB.004"},
        {FormulaBlockKind::EstimationExtraction, 10, kAnal, "CSBGET.010", "CSBGETJG.010", "CSBRWB.010"},
        {FormulaBlockKind::EstimationCompute, 1, kAnal, "CSBCMP.001", "CSBCMPJG.001", "CSBRWB.001"},
        {FormulaBlockKind::EstimationCriteria, 123, kAnal, "CSBSTT.123", "CSBSTTJG.123", "CSBRWB.123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(PageFolder(c.kind), c.folder);
        EXPECT_EQ(FormulaSourceFileName(c.kind, c.table), c.source);
        EXPECT_EQ(FormulaCompiledFileName(c.kind, c.table), c.compiled);
        EXPECT_EQ(TableTaskListFileName(c.kind, c.table), c.taskList);
    }
}

TEST_F(PageKindsTest, WithoutAYearBaseTablesHaveNoFileName) {
    Context().CurrentYearText.clear();
    EXPECT_EQ(ColumnHeaderFileName(DefinitionPageKind::BaseTable, 1, 0), "");
    EXPECT_EQ(FormulaSourceFileName(FormulaBlockKind::BaseAudit, 0), "");
    // A simple table's name does not depend on the year, so it stays complete.
    EXPECT_EQ(ColumnHeaderFileName(DefinitionPageKind::SimpleTable, 1, 0), "JBBHBT.001");
}

}  // namespace
}  // namespace qv

#pragma once
// Where each kind of definition page keeps its files. Folders are the current task's (TEMP for
// the temporary block); base and aggregation tables name their files by the year's last two
// digits and the table letter ("FHBHBT.04A", "HZBHBT.04A", '@' for the inter-table formulas of
// table 0), the other kinds by the table number ("CSBHBT.003", "DBBHBT.003").

#include <string>
#include <string_view>

namespace qv {

// Header and foot-text pages.
enum class DefinitionPageKind : int {
    BaseTable = 10,        // PARA, directory BT.FHB
    SimpleTable = 20,      // JSTJ, directory BT.JBB
    EstimationTable = 30,  // ANAL, directory BT.CSB
    AggregationTable = 40, // the aggregation task's PARA, directory BT.HZB
    SingleTable = 50,      // the aggregation task's SING, directory BT.DBB
    TempBlock = 80,        // TEMP\LSWJ, no directory; a page saving to the block becomes this kind
};

// Formula pages.
enum class FormulaBlockKind : int {
    BaseAudit = 110,              // PARA FHBRLT
    BaseCompute = 120,            // PARA FHBCMP
    SimpleExtraction = 210,       // JSTJ JBBGET
    EstimationExtraction = 310,   // ANAL CSBGET
    EstimationCompute = 320,      // ANAL CSBCMP
    EstimationCriteria = 330,     // ANAL CSBSTT
};

// The temporary block every page saves to on request.
inline constexpr std::string_view kTempBlockName = "LSWJ";

// The kind's folder ("...\PARA\", the install root's TEMP for the block); empty without a task.
std::string PageFolder(DefinitionPageKind kind);
std::string PageFolder(FormulaBlockKind kind);

// The table directory of the kind ("BT.FHB"); empty for the temporary block.
std::string_view PageTableDirectory(DefinitionPageKind kind);

// The file of part `part` ("FHBBDS", "JBBHBT") for `table`: "FHBBDS.04A", "JBBHBT.001",
// "LSWJ" for the block. Base tables with no current task year get an empty name.
std::string PagePartFileName(DefinitionPageKind kind, std::string_view part, int table);

// The horizontal and vertical header files: FHBHBT/JBBHBT/CSBHBT/HZBHBT/DBBHBT and
// FHBZBT/CSBZBT/HZBZBT/DBBZBT, with CSBHBTC and HZBHBTC for type-C and CSBZBTF and HZBZBTF for
// type-F estimation and aggregation tables. Simple tables have no vertical header (empty name).
std::string ColumnHeaderFileName(DefinitionPageKind kind, int table, char typeLetter);
std::string RowHeaderFileName(DefinitionPageKind kind, int table, char typeLetter);
// The foot text: FHBBDS/JBBBDS/CSBBDS/HZBBDS/DBBBDS.
std::string FootTextFileName(DefinitionPageKind kind, int table);

// "FHBRLT", "CSBGET", ...
std::string_view FormulaPartName(FormulaBlockKind kind);
// The formula source and its compiled form ("FHBRLT.04B"/"FHBRLTJG.04B", "FHBRLT.04@" for the
// inter-table formulas of table 0, "CSBGET.002"/"CSBGETJG.002").
std::string FormulaSourceFileName(FormulaBlockKind kind, int table);
std::string FormulaCompiledFileName(FormulaBlockKind kind, int table);
// The task list of a cross-task table: "JBBRWB.%03d" for simple tables, "CSBRWB.%03d" for
// estimation tables (shared by their extraction and criteria pages); empty for base tables.
std::string TableTaskListFileName(FormulaBlockKind kind, int table);

}  // namespace qv

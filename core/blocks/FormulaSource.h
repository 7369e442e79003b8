#pragma once
// What the formula source dialog copies: the formula file a choice names and the lines a page
// takes from it. Audit formula files hold three lines per formula (formula, message, third
// part), optionally after the marker "//SHGS.$$$"; their messages travel only into an audit page
// of base or aggregation tables, every other page takes the formula lines alone.

#include <optional>
#include <string>
#include <vector>

#include "core/blocks/SourceTasks.h"

namespace qv {

// The kinds of formula file a source can be (the formula pages' own kinds are the
// FormulaBlockKind of core/headerlayout/PageKinds.h, with the same numbers).
enum FormulaSourceKind : int {
    kFormulaPlainText = 0,             // a text block without the audit marker
    kFormulaUnitAudit = 110,           // FHBRLT.<yy><letter>
    kFormulaUnitCompute = 120,         // FHBCMP.<yy><letter>
    kFormulaCodeAudit = 130,           // DMJG.RLT
    kFormulaSimpleExtraction = 210,    // JBBGET.<nnn>
    kFormulaEstimationExtraction = 310,  // CSBGET.<nnn>
    kFormulaEstimationCompute = 320,   // CSBCMP.<nnn>
    kFormulaEstimationCriteria = 330,  // CSBSTT.<nnn>
    kFormulaAggAudit = 410,            // HZBRLT.<yy><letter>
    kFormulaAggCompute = 420,          // HZBCMP.<yy><letter>
    kFormulaSingleAudit = 510,         // DBBRLT.<nnn>, one formula a line
    kFormulaSingleCompute = 520,       // DBBCMP.<nnn>
    kFormulaSingleExtraction = 530,    // DBBGET.<nnn>
};

// The tab (SourceKind) a caller's formula kind opens on.
int TabKindOfFormula(int formulaKind);
// Sources of three lines per formula.
bool AuditShaped(int formulaKind);

struct FormulaChoice {
    int Kind = 0;           // SourceKind of the tab
    int Formula = 0;        // the item chosen in the formula choice, from 0
    int Row = 0;            // the list's row, from 1 (base and aggregation tables: 1 the inter-table formulas)
    // Single tables: the item chosen is audit (0), compute (1) or extraction (2) formulas.
    std::string BlockPath;  // blocks tab: a block's name in TEMP, or a browsed file's whole path
};

struct FormulaSourceText {
    int Kind = 0;  // FormulaSourceKind of the source
    std::vector<std::string> Lines;
};

// Reads the file of a choice whole. nullopt when the choice names no file, the file cannot be
// opened, or it is there but did not read (then said, naming it). A block is audit formulas
// when its first line is the marker.
std::optional<FormulaSourceText> ReadFormulaSource(const SourceTasks& tasks, const FormulaChoice& choice);

// The lines a formula page of `callerKind` inserts into its editor.
std::vector<std::string> EditorLines(const FormulaSourceText& source, int callerKind);
// The lines an extraction grid takes into its formula column.
std::vector<std::string> FormulaColumnLines(const FormulaSourceText& source);

// The rows of the formula tabs' lists: for base and aggregation tables " @.表间" first when the
// directory holds tables, and one empty row when it holds none.
std::vector<std::string> FormulaListRows(const SourceTasks& tasks, int kind);

}  // namespace qv

/*
 * Maps kinds of definition pages and formula blocks to the folders and file names that hold their
 * parts. Names follow two schemes: a part name with an extension made of the current year and a
 * table letter, or a part name with a three-digit table number. The functions for headers and foot
 * texts only choose the part name and leave the scheme to one shared function; formula names do
 * the same through a helper of their own. Folders and year are read from the current context at
 * each call, so a result holds for the context at that moment. An empty string means that there is
 * no such name or folder, and callers have to check for it.
 */
#include "core/headerlayout/PageKinds.h"

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/text/FormatText.h"

namespace qv {
namespace {

// "04A" for base table 1 of 2004, "04@" for table 0; empty without a year.
std::string UnitExtension(int table) {
    const std::string digits = CurrentYearDigits();
    if (digits.empty()) return {};
    return digits + BaseTableLetter(table);
}

std::string NumberedName(std::string_view part, std::string_view jg, int table) {
    // The number is padded to three digits: part JBBGET with no infix and table 7 gives
    // JBBGET.007.
    return std::string(part) + std::string(jg) + FormatText(".%03d", table);
}

// These two kinds take the extension with year and letter; the remaining kinds are numbered.
bool IsUnitFormula(FormulaBlockKind kind) {
    return kind == FormulaBlockKind::BaseAudit || kind == FormulaBlockKind::BaseCompute;
}

// The infix goes between part and extension, which keeps source and compiled names apart: for
// table 1 of 2004 an audit block gives FHBRLT.04A and, with JG, FHBRLTJG.04A.
std::string FormulaName(FormulaBlockKind kind, std::string_view jg, int table) {
    const std::string_view part = FormulaPartName(kind);
    if (part.empty()) return {};
    if (!IsUnitFormula(kind)) return NumberedName(part, jg, table);
    const std::string extension = UnitExtension(table);
    // Without a year the whole name is given up, as one without its extension would no longer tell
    // the tables apart.
    if (extension.empty()) return {};
    return std::string(part) + std::string(jg) + "." + extension;
}

}  // namespace

// Base and aggregation tables share one folder, so only their part names, such as FHBHBT and
// HZBHBT, keep their files apart there. The folder is returned as a copy and does not follow later
// changes of the context.
std::string PageFolder(DefinitionPageKind kind) {
    const TaskContext& context = Context();
    switch (kind) {
        case DefinitionPageKind::BaseTable:
            return context.ParaFolder;
        case DefinitionPageKind::SimpleTable:
            return context.JstjFolder;
        case DefinitionPageKind::EstimationTable:
            return context.AnalFolder;
        case DefinitionPageKind::AggregationTable:
            return context.ParaFolder;
        case DefinitionPageKind::SingleTable:
            return context.SingFolder;
        case DefinitionPageKind::TempBlock:
            return context.TempFolder;
    }
    // Reached only by a value outside the listed kinds.
    return {};
}

// Formula blocks lie in the folder of the table kind they belong to: base blocks with the base
// tables, the extraction of simple tables with those, and the three estimation kinds together.
std::string PageFolder(FormulaBlockKind kind) {
    switch (kind) {
        case FormulaBlockKind::BaseAudit:
        case FormulaBlockKind::BaseCompute:
            return Context().ParaFolder;
        case FormulaBlockKind::SimpleExtraction:
            return Context().JstjFolder;
        case FormulaBlockKind::EstimationExtraction:
        case FormulaBlockKind::EstimationCompute:
        case FormulaBlockKind::EstimationCriteria:
            return Context().AnalFolder;
    }
    return {};
}

std::string_view PageTableDirectory(DefinitionPageKind kind) {
    switch (kind) {
        case DefinitionPageKind::BaseTable:
            return kBaseTableDirectory;
        case DefinitionPageKind::SimpleTable:
            return kSimpleTableDirectory;
        case DefinitionPageKind::EstimationTable:
            return kEstimationTableDirectory;
        case DefinitionPageKind::AggregationTable:
            return kAggregationTableDirectory;
        case DefinitionPageKind::SingleTable:
            return kAggregationSingleDirectory;
        case DefinitionPageKind::TempBlock:
            // A temporary block belongs to no table directory and falls through to the empty
            // result.
            break;
    }
    return {};
}

// Decides the naming scheme for the header and foot text functions below. With year 2004, part
// FHBHBT of base table 1 becomes FHBHBT.04A, whereas part CSBHBT of estimation table 12 becomes
// CSBHBT.012 whatever the year is.
std::string PagePartFileName(DefinitionPageKind kind, std::string_view part, int table) {
    switch (kind) {
        case DefinitionPageKind::BaseTable:
        case DefinitionPageKind::AggregationTable: {
            const std::string extension = UnitExtension(table);
            return extension.empty() ? std::string() : std::string(part) + "." + extension;
        }
        case DefinitionPageKind::SimpleTable:
        case DefinitionPageKind::EstimationTable:
        case DefinitionPageKind::SingleTable:
            return NumberedName(part, "", table);
        case DefinitionPageKind::TempBlock:
            // Part and table are ignored, so column header, row header and foot text of a
            // temporary block all get the same name.
            return std::string(kTempBlockName);
    }
    return {};
}

std::string ColumnHeaderFileName(DefinitionPageKind kind, int table, char typeLetter) {
    switch (kind) {
        case DefinitionPageKind::BaseTable:
            return PagePartFileName(kind, "FHBHBT", table);
        case DefinitionPageKind::SimpleTable:
            return PagePartFileName(kind, "JBBHBT", table);
        case DefinitionPageKind::EstimationTable:
            // Only the letter C selects a column header of its own; with any other letter, F
            // included, the table uses the common one. The row headers work the other way round,
            // with F as the special letter, so a table of either type shares one of its two
            // headers with the common form.
            return PagePartFileName(kind, typeLetter == 'C' ? "CSBHBTC" : "CSBHBT", table);
        case DefinitionPageKind::AggregationTable:
            return PagePartFileName(kind, typeLetter == 'C' ? "HZBHBTC" : "HZBHBT", table);
        case DefinitionPageKind::SingleTable:
            return PagePartFileName(kind, "DBBHBT", table);
        case DefinitionPageKind::TempBlock:
            return std::string(kTempBlockName);
    }
    return {};
}

std::string RowHeaderFileName(DefinitionPageKind kind, int table, char typeLetter) {
    switch (kind) {
        case DefinitionPageKind::BaseTable:
            return PagePartFileName(kind, "FHBZBT", table);
        case DefinitionPageKind::SimpleTable:
            // A simple table has no row header file, and the empty name says so.
            return {};
        case DefinitionPageKind::EstimationTable:
            return PagePartFileName(kind, typeLetter == 'F' ? "CSBZBTF" : "CSBZBT", table);
        case DefinitionPageKind::AggregationTable:
            return PagePartFileName(kind, typeLetter == 'F' ? "HZBZBTF" : "HZBZBT", table);
        case DefinitionPageKind::SingleTable:
            return PagePartFileName(kind, "DBBZBT", table);
        case DefinitionPageKind::TempBlock:
            return std::string(kTempBlockName);
    }
    return {};
}

// There is no type letter here, so the C and F forms of a table share one foot text.
std::string FootTextFileName(DefinitionPageKind kind, int table) {
    switch (kind) {
        case DefinitionPageKind::BaseTable:
            return PagePartFileName(kind, "FHBBDS", table);
        case DefinitionPageKind::SimpleTable:
            return PagePartFileName(kind, "JBBBDS", table);
        case DefinitionPageKind::EstimationTable:
            return PagePartFileName(kind, "CSBBDS", table);
        case DefinitionPageKind::AggregationTable:
            return PagePartFileName(kind, "HZBBDS", table);
        case DefinitionPageKind::SingleTable:
            return PagePartFileName(kind, "DBBBDS", table);
        case DefinitionPageKind::TempBlock:
            return std::string(kTempBlockName);
    }
    return {};
}

// The views point to string literals and stay valid for the whole run. An empty view marks an
// unknown kind, which the name builder passes on as an empty name.
std::string_view FormulaPartName(FormulaBlockKind kind) {
    switch (kind) {
        case FormulaBlockKind::BaseAudit:
            return "FHBRLT";
        case FormulaBlockKind::BaseCompute:
            return "FHBCMP";
        case FormulaBlockKind::SimpleExtraction:
            return "JBBGET";
        case FormulaBlockKind::EstimationExtraction:
            return "CSBGET";
        case FormulaBlockKind::EstimationCompute:
            return "CSBCMP";
        case FormulaBlockKind::EstimationCriteria:
            return "CSBSTT";
    }
    return {};
}

std::string FormulaSourceFileName(FormulaBlockKind kind, int table) { return FormulaName(kind, "", table); }

std::string FormulaCompiledFileName(FormulaBlockKind kind, int table) { return FormulaName(kind, "JG", table); }

std::string TableTaskListFileName(FormulaBlockKind kind, int table) {
    switch (kind) {
        case FormulaBlockKind::SimpleExtraction:
            return NumberedName("JBBRWB", "", table);
        // The three estimation kinds of a table share one list, so a change made for one of them
        // is seen by the others.
        case FormulaBlockKind::EstimationExtraction:
        case FormulaBlockKind::EstimationCompute:
        case FormulaBlockKind::EstimationCriteria:
            return NumberedName("CSBRWB", "", table);
        // The base kinds end here: they have no task list name.
        default:
            return {};
    }
}

}  // namespace qv

/*
 * Turns the source lines of an aggregation table's formula page into the lines the evaluator runs,
 * and stores both files. Load fixes the table and reads the source; Save runs CheckAndCompile,
 * which picks CompileAudit or CompileCompute by page kind. Both start in StartCompile, expand each
 * formula's wildcards into one copy per row and column, compile the copies and collect the results
 * in compiled_. Compile steps return 0 or a failing source line, with the reason in
 * AggFormulaErrorCode, so a caller must test the result before using compiled_, which a failure
 * can leave partly filled.
 */
#include "aggregation/tables/HZ_GS.h"

#include <algorithm>
#include <array>
#include <string>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/messages/AggFormulaError.h"
#include "core/context/TaskContext.h"
#include "core/defpages/DefinitionHolds.h"
#include "core/defpages/PageFiles.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "core/wildcards/FormulaWildcards.h"
#include "core/wildcards/FormulaWords.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

// Set by this page when a wildcard list cannot be built; the other codes handed to Fail come from
// the compiler's ErrorState().
constexpr int kAggWildcardError = 19;
constexpr int kAggConditionKind = 1;
constexpr int kAggAssignmentKind = 2;
constexpr int kAggValueKind = 3;

using AggWordTables = std::array<TableParamRecord, AggFormulaCompiler::kTableCount>;

// The records that name the tables of an audit formula in words, by letter: the page's own
// table, or every table of BT.HZB (at most A to Y) on the inter-table page. A directory that is
// there but refused gives nothing (`refused` holds it).
AggWordTables AggTablesForWords(int table, const TableParamRecord& own, TableDirectoryRecords& refused) {
    // Slots start all zero and stay so for letters with no record. With table 3 only slot 2 is
    // filled, from the page's own record, so the directory is not read at all.
    AggWordTables tables{};
    if (table > 0) {
        if (table <= AggFormulaCompiler::kTableCount) tables[static_cast<std::size_t>(table - 1)] = own;
        return tables;
    }
    // The read is limited to kTableCount records, the size of the array they are copied into.
    TableDirectoryRecords directory =
        ReadTableDirectoryRecords(kAggregationTableDirectory, Context().ParaFolder, AggFormulaCompiler::kTableCount);
    std::copy(directory.Tables.begin(), directory.Tables.end(), tables.begin());
    if (directory.Refused()) refused = std::move(directory);
    return tables;
}

// The copies of one wildcard formula (or of one piece of its shown cells): the first compiled
// whole, keeping its pattern; the others from the pattern where it can tell, else whole too.
struct AggCopyPattern {
    FormulaPattern Pattern;
    // Set at the first attempt, before its result is known; a failed first copy ends the whole
    // compile, so no later copy meets a pattern from it.
    bool Made = false;
};

// Returns nonzero on success, the reverse of the page's own compile methods. A zero from
// CompileCopy is not yet an error: the text is compiled whole, and that result decides and leaves
// the error state the caller reports.
int CompileAggCopy(AggFormulaCompiler& cx, std::string_view text, std::string& output, int kind, AggCopyPattern& copies) {
    if (copies.Made && cx.CompileCopy(text, output, copies.Pattern) != 0) return 1;
    std::string source(text);
    if (copies.Made) return CompileAggFormula(cx, source, output, kind);
    copies.Made = true;
    return cx.CompilePattern(source, output, kind, copies.Pattern);
}

// The words and cells of the copies of one audit formula: the first rendered whole, keeping its
// pattern; the others from the pattern where it can tell, else whole too.
struct AggWordsPattern {
    FormulaWordsPattern Pattern;
    bool Made = false;
};

// The cut comes after either way of rendering, so a copy made from the pattern obeys the same byte
// limits as one rendered whole.
void RenderAggCopy(std::string_view condition, int pageTable, std::span<const TableParamRecord> tables,
                   std::string& words, std::string& cells, AggWordsPattern& copies) {
    if (!copies.Made) {
        copies.Made = true;
        RenderFormulaWordsPattern(pageTable, condition, words, tables, cells, copies.Pattern);
    } else if (!RenderFormulaWordsCopy(condition, copies.Pattern, words, cells)) {
        RenderFormulaWords(pageTable, condition, words, tables, cells);
    }
    HZ_GS::CutRenderedText(words, cells);
}

// `text` upper-cased (UpperCase), taken over when it holds no lower-case letter.
std::string UpperCased(std::string&& text) {
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return std::move(text);
    return text::UpperCase(text);
}

// Year text "2024" and table 3 give "<stem>.24C"; table 0 or less gives "<stem>.24@". A year
// shorter than two characters gives an empty name, since substr would have no two digits to take.
std::string AggFormulaFileName(const char* stem, int table) {
    const std::string& year = Context().CurrentYearText;
    if (year.size() < 2) return {};
    const char letter = table <= 0 ? '@' : static_cast<char>('A' + table - 1);
    return std::string(stem) + "." + year.substr(year.size() - 2) + letter;
}

}  // namespace

// Records the code and hands the line back, so a compile step can set both in one return
// statement.
int HZ_GS::Fail(int error, int line) {
    AggFormulaErrorCode = error;
    return line;
}

std::string HZ_GS::SourceFileName() const {
    return AggFormulaFileName(kind_ == kAuditKind ? "HZBRLT" : "HZBCMP", table_);
}

std::string HZ_GS::CompiledFileName() const { return CompiledFileName(kind_, table_); }

std::string HZ_GS::CompiledFileName(int kind, int table) {
    return AggFormulaFileName(kind == kAuditKind ? "HZBRLTJG" : "HZBCMPJG", std::max(table, 0));
}

void HZ_GS::Load(int table, const TableParamRecord& record) {
    // Must be set before SourceFileName() is called, which builds the file's letter from table_.
    table_ = std::max(table, 0);
    LoadSource(table_, record, SourceFileName(), Context().ParaFolder, kind_ == kAuditKind);
}

int HZ_GS::CheckAndCompile() {
    const int result = kind_ == kAuditKind ? CompileAudit() : CompileCompute();
    if (result != 0 && !Unreadable()) {
        ReportAggFormulaError(result);
        ShowLine(result);
    }
    return result;
}

bool HZ_GS::StartCompile(std::vector<std::string>& lines, AggFormulaCompiler& cx) {
    AggFormulaErrorCode = 0;
    if (!WorkLines(lines)) return false;
    // The reset comes before the table sizes are loaded into the same compiler, and both before
    // any formula is compiled.
    ResetAggFormulaCompiler(cx);
    // Held from this read to the save's commit: the formulas go with the directory they were
    // compiled against.
    if (const std::string directory = files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory);
        !DefinitionHolds::Hold(directory)) {
        DefinitionUnread(directory);
        return false;
    }
    // Formulas compiled against a directory that did not read would be wrong ones.
    if (TableDirectoryRecords refused; LoadAggTableSizes(cx, table_, true, &refused) < 0) {
        DefinitionUnread(refused.Path, refused.Status == TableDirectoryRecords::State::Damaged);
        return false;
    }
    return true;
}

// Appends three lines per copy, in fixed order: compiled condition, message or words, shown cells
// or cells read. A formula expanding to 4 rows and 1 column gives 12 lines. Any change must keep
// the three together, or every later line shifts.
int HZ_GS::CompileAudit() {
    std::vector<std::string> lines;
    AggFormulaCompiler cx;
    if (!StartCompile(lines, cx)) return 1;
    TableDirectoryRecords refused;
    const AggWordTables tables = AggTablesForWords(table_, record_, refused);
    if (refused.Refused()) return DefinitionUnread(refused.Path, refused.Status == TableDirectoryRecords::State::Damaged);

    std::size_t copies = 0;
    int badList = 0;
    const std::vector<AuditFormula> formulas = PrepareAuditFormulas(lines, record_.Rows, record_.Columns, copies, badList);
    compiled_.clear();
    compiled_.reserve(3 * copies);
    std::string output;
    std::string words;
    std::string cells;
    for (const AuditFormula& formula : formulas) {
        const WildcardExpansion& expansion = formula.Expansion;
        // Patterns live for one source formula only, as its copies differ just in the indexes put
        // in.
        AggCopyPattern conditions;
        AggWordsPattern rendered;
        std::vector<AggCopyPattern> pieces;
        for (const int row : expansion.Rows) {
            for (const int column : expansion.Columns) {
                const std::string condition = SubstituteWildcards(expansion.Formula, row, column, expansion.Class);
                if (!CompileAggCopy(cx, condition, output, kAggConditionKind, conditions)) {
                    return Fail(cx.ErrorState(), formula.Line);
                }
                compiled_.push_back(UpperCased(std::move(output)));
                // Rendered afresh for each copy that uses the words or the cells.
                if (formula.Message.empty() || formula.Shown.empty()) {
                    RenderAggCopy(condition, table_, tables, words, cells, rendered);
                }
                compiled_.push_back(formula.Message.empty() ? UpperCased(std::move(words)) : text::UpperCase(formula.Message));
                if (formula.Shown.empty()) {
                    compiled_.push_back(std::move(cells));
                    continue;
                }
                // The shown cells take the row, column and wildcard class of the condition, so
                // both texts of a copy speak of the same place.
                const std::string shown = SubstituteWildcards(formula.Shown, row, column, expansion.Class);
                const std::vector<std::string> shownPieces = SemicolonPieces(shown);
                // Grows but does not shrink, so piece k of each copy keeps meeting the pattern
                // made from an earlier piece k.
                if (pieces.size() < shownPieces.size()) pieces.resize(shownPieces.size());
                for (std::size_t k = 0; k < shownPieces.size(); ++k) {
                    // Compiled only as a check: the output is dropped, and the text itself is
                    // stored in upper case below.
                    if (!CompileAggCopy(cx, shownPieces[k], output, kAggValueKind, pieces[k])) {
                        return Fail(cx.ErrorState(), formula.Line);
                    }
                }
                compiled_.push_back(text::UpperCase(shown));
            }
        }
    }
    // Reported only after the prepared formulas have compiled, so a compile error among them is
    // returned in its place.
    return badList != 0 ? Fail(kAggWildcardError, badList) : 0;
}

int HZ_GS::CompileCompute() {
    std::vector<std::string> lines;
    AggFormulaCompiler cx;
    if (!StartCompile(lines, cx)) return 1;
    // The compiler addresses a floating table's cells by column alone.
    const bool floating = record_.Type == 'F';
    // A floating table with 8 columns is expanded as 8 rows by 1 column, so a row wildcard runs
    // over its columns.
    const int rows = floating ? record_.Columns : record_.Rows;
    const int columns = floating ? 1 : record_.Columns;

    compiled_.clear();
    std::string output;
    for (const NumberedLine& line : FormulaLinesOf(lines)) {
        WildcardExpansion expansion;
        // Unlike the audit compile, a list that cannot be built stops here at once, before the
        // lines after it are compiled.
        if (!PrepareWildcards(line.Text, rows, columns, expansion)) return Fail(kAggWildcardError, line.Number);
        AggCopyPattern copies;
        for (const int row : expansion.Rows) {
            for (const int column : expansion.Columns) {
                const std::string source = SubstituteWildcards(expansion.Formula, row, column, expansion.Class);
                if (!CompileAggCopy(cx, source, output, kAggAssignmentKind, copies)) return Fail(cx.ErrorState(), line.Number);
                compiled_.push_back(UpperCased(std::move(output)));
            }
        }
    }
    return 0;
}

int HZ_GS::Save(bool temporary) {
    // The two modes report in opposite senses: a normal save gives 0 for success and 1 for
    // failure, a temporary one 1 for success and 0 for failure.
    const int failed = temporary ? 0 : 1;
    // Declared ahead of the compile so that it outlives it: the directory held in StartCompile
    // stays held until CommitPageFiles has returned.
    const DefinitionHolds holds;
    if (!temporary) {
        if (const int result = CheckAndCompile(); result != 0) return result;
    }
    if (!ReadEditor()) return failed;
    PageFiles files;
    if (!AddPageFiles(files, kind_ == kAuditKind, temporary, Context().ParaFolder, SourceFileName(), CompiledFileName())) {
        return failed;
    }
    return CommitPageFiles(files, temporary) ? (temporary ? 1 : 0) : failed;
}

int HZ_GS::WildcardKind(std::string_view formula) { return ClassifyWildcards(formula); }

int HZ_GS::WildcardIndexList(int dimension, int wildcardKind, int count, std::string& formula,
                             std::vector<int>& indexes) {
    return BuildWildcardIndexes(dimension, wildcardKind, indexes, count, formula);
}

void HZ_GS::SubstituteWildcard(std::string_view text, std::string& out, int index, int wildcardKind, int dimension) {
    // The qv:: is needed: unqualified, the name would find this member first and the call would
    // recurse.
    qv::SubstituteWildcard(text, out, index, wildcardKind, dimension);
}

void HZ_GS::RenderFormulaText(std::string_view formula, int pageTable, std::span<const TableParamRecord> tables,
                              std::string& words, std::string& cells) {
    RenderFormulaWords(pageTable, formula, words, tables, cells);
    CutRenderedText(words, cells);
}

void HZ_GS::CutRenderedText(std::string& words, std::string& cells) {
    if (words.size() > kMostRenderedBytes) words = text::CutAt(words, kMostRenderedBytes);
    if (cells.size() > kMostRenderedBytes) {
        // The list's entries end in ';' but for the last: keep the entries that fit whole.
        const std::size_t end = cells.rfind(';', kMostRenderedBytes);
        cells.resize(end == std::string::npos ? 0 : end);
    }
}

}  // namespace qv::sumbrant

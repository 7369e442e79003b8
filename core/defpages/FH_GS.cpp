/*
 * Compiles the formula text of a definition page and saves it with its compiled lines. Save sets
 * up the holds, then CheckAndCompile picks a compiler by the page's kind; that one loads
 * definitions into a cffx, expands wildcards into copies and gathers the output in compiled_. A
 * compile gives 0 or the line to blame, with the error kept in error_ and FormulaErrorState.
 * Extraction also leaves tasks_ and single_, which Save writes into the task list, so the compile
 * must come before the writing.
 */
#include "core/defpages/FH_GS.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <thread>

#include "core/blocks/BlockFile.h"
#include "core/blocks/TextLines.h"
#include "core/context/TaskContext.h"
#include "core/defpages/DefinitionHolds.h"
#include "core/defpages/EditorText.h"
#include "core/defpages/PageFiles.h"
#include "core/formula/FormulaLines.h"
#include "core/formula/cffx.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/messages/FormulaError.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "core/wildcards/FormulaWildcards.h"
#include "core/wildcards/FormulaWords.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::string_view kComment = "//";
constexpr std::string_view kQualifierMark = "$$";
constexpr int kEstimationFormulaUse = 30;
// Scope codes: from 1000 the table keeps a task list, from 10000 its tasks are other tasks.
constexpr int kTaskListScope = 1000;
constexpr int kCrossTaskScope = 10000;
// Scope codes whose last three digits are 100 fill each estimation cell from one formula.
constexpr int kSingleTargetScope = 100;

// Page errors (texts in FormulaErrorText).
constexpr int kErrorWrongTaskYear = 14;
constexpr int kErrorWildcards = 19;
constexpr int kErrorNoTaskUsed = 21;
constexpr int kErrorNoTaskSet = 22;
constexpr int kErrorTooFewTasks = 25;
constexpr int kErrorMixedAfterQualifiers = 36;
constexpr int kErrorMixedInQualifiedBlock = 37;
constexpr int kErrorSeveralTasks = 39;

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The records that name the tables of an audit formula in words, by table letter: the page's
// own table, or every table of BT.FHB (at most A to Y) on the inter-table page. A directory that
// is there but refused gives nothing (`refused` holds it): its formulas would be put in words
// without their tables' names.
std::array<TableParamRecord, cffx::kTableCount> WordTables(int table, const TableParamRecord& own,
                                                           TableDirectoryRecords& refused) {
    std::array<TableParamRecord, cffx::kTableCount> tables{};
    if (table > 0) {
        // A table number past kTableCount has no place in the array, so the records then stay
        // empty.
        if (table <= cffx::kTableCount) {
            tables[static_cast<std::size_t>(table - 1)] = own;
        }
        return tables;
    }
    TableDirectoryRecords directory = ReadTableDirectoryRecords(kBaseTableDirectory, Context().ParaFolder, cffx::kTableCount);
    std::copy(directory.Tables.begin(), directory.Tables.end(), tables.begin());
    // Moved only after its tables were copied out above, since the move takes them away.
    if (directory.Refused()) refused = std::move(directory);
    return tables;
}

// The criterion width of type-V and type-U estimation tables.
int CriterionWidth(const TableParamRecord& record) { return record.ValueB; }

// Slices of the copies of audit formulas compiled side by side: a save may expand a page to
// tens of thousands of formulas, each compiled and put in words.
constexpr std::size_t kCopiesPerSlice = 4096;
constexpr unsigned kMostSlices = 8;

// The copies of a page's audit formulas, each compiled into its three lines: the compiled
// condition, the message or the condition in words, the cells to show or those it refers to.
class AuditCopies {
public:
    // SIZE_MAX for none also lets a slice without a failure lose the search for the smallest
    // failing copy.
    struct Failure {
        std::size_t Copy = SIZE_MAX;  // SIZE_MAX: none
        int Error = 0;
    };

    AuditCopies(const std::vector<AuditFormula>& formulas, int table,
                const std::array<TableParamRecord, cffx::kTableCount>& tables)
        : formulas_(formulas), table_(table), tables_(tables) {}

    const AuditFormula& FormulaOf(std::size_t copy) const { return AuditFormulaOfCopy(formulas_, copy); }

    // Copies first to last - 1 into out[3 * copy ...] with a context of their own; stops at the
    // first that fails.
    Failure Compile(cffx cx, std::size_t first, std::size_t last, std::vector<std::string>& out) const {
        std::string output;
        std::string words;
        std::string cells;
        for (std::size_t copy = first; copy < last; ++copy) {
            const AuditFormula& formula = FormulaOf(copy);
            const WildcardExpansion& expansion = formula.Expansion;
            // Copies run through the columns of one row before the next row. With 3 columns, local
            // 4 is the second row index (4 / 3 = 1) and the second column index (4 % 3 = 1).
            const std::size_t local = copy - formula.First;
            const int row = expansion.Rows[local / expansion.Columns.size()];
            const int column = expansion.Columns[local % expansion.Columns.size()];
            const std::string condition = SubstituteWildcards(expansion.Formula, row, column, expansion.Class);
            // The compiler gets its own copy, so that the words and cells below are still made
            // from the condition as it was substituted.
            std::string source = condition;
            if (!cx.CompileFormula(source, output, kConditionFormula)) {
                return {copy, cx.ErrorState()};
            }
            std::string* lines = &out[3 * copy];
            lines[0] = output;  // the compiler writes upper case
            // One call gives both words and cells, so it is needed when either the message or the
            // cells to show are left out, and skipped when both are written in the formula.
            if (formula.Message.empty() || formula.Shown.empty()) {
                RenderFormulaWords(table_, condition, words, tables_, cells);
            }
            // Words and cells come from the upper-cased condition; only the names of other
            // tables on the inter-table page may hold small letters.
            lines[1] = !formula.Message.empty() ? text::UpperCase(formula.Message)
                       : table_ == 0            ? text::UpperCase(words)
                                                : words;
            if (formula.Shown.empty()) {
                lines[2] = cells;
                continue;
            }
            const std::string replaced = SubstituteWildcards(formula.Shown, row, column, expansion.Class);
            // The pieces are compiled only to check them: their output is dropped and the
            // substituted text itself becomes the third line.
            for (std::string piece : SemicolonPieces(replaced)) {
                if (!cx.CompileFormula(piece, output, kValueFormula)) {
                    return {copy, cx.ErrorState()};
                }
            }
            lines[2] = text::UpperCase(replaced);
        }
        return {};
    }

private:
    // References, not copies: the formulas and tables must outlive this object and stay unchanged
    // while several threads read them.
    const std::vector<AuditFormula>& formulas_;
    int table_;
    const std::array<TableParamRecord, cffx::kTableCount>& tables_;
};

}  // namespace

// Gives the line back so that a caller can record the error and return in one step. The line must
// not be 0, which would read as success.
int FH_GS::Fail(int error, int line) {
    error_ = error;
    FormulaErrorState = error;
    return line;
}

// Clears the errors of an earlier compile before the lines are taken. The callers return 1 when
// this is false, as there is no formula line to blame.
bool FH_GS::StartCompile(std::vector<std::string>& lines) {
    error_ = 0;
    FormulaErrorState = 0;
    return WorkLines(lines);
}

// Compiles a line once for each row and column its wildcards stand for, the columns inside the
// rows: 2 rows and 3 columns give `take` 6 outputs. A result other than 0 from `take` stops the
// line and is returned unchanged. Outputs taken before a failure are not withdrawn.
int FH_GS::CompileCopies(cffx& cx, const NumberedLine& line, int rows, int columns, int kind,
                         const std::function<int(std::string&)>& take) {
    WildcardExpansion expansion;
    if (!PrepareWildcards(line.Text, rows, columns, expansion)) {
        return Fail(kErrorWildcards, line.Number);
    }
    std::string output;
    for (const int row : expansion.Rows) {
        for (const int column : expansion.Columns) {
            std::string source = SubstituteWildcards(expansion.Formula, row, column, expansion.Class);
            if (!cx.CompileFormula(source, output, kind)) {
                return Fail(cx.ErrorState(), line.Number);
            }
            if (const int bad = take(output); bad != 0) {
                return bad;
            }
        }
    }
    return 0;
}

void FH_GS::Load(int table, const TableParamRecord& record) {
    LoadSource(table, record, FormulaSourceFileName(kind_, table), PageFolder(kind_), kind_ == FormulaBlockKind::BaseAudit);
}

int FH_GS::CheckAndCompile() {
    int result = 0;
    switch (kind_) {
        case FormulaBlockKind::BaseAudit:
            result = CompileAudit();
            break;
        case FormulaBlockKind::BaseCompute:
        case FormulaBlockKind::EstimationCompute:
            result = CompileCompute();
            break;
        case FormulaBlockKind::EstimationExtraction:
            result = CompileExtraction();
            break;
        default:
            return 0;
    }
    // With Unreadable() set, the result does not point at a faulty formula, so no formula error is
    // reported and no line is shown.
    if (result != 0 && !Unreadable()) {
        ReportFormulaError(result);
        ShowLine(result);
    }
    return result;
}

int FH_GS::CompileAudit() {
    std::vector<std::string> lines;
    if (!StartCompile(lines)) {
        return 1;
    }
    cffx cx;
    // Loaded on this thread, before any slice starts: DefinitionHolds keeps its innermost hold per
    // thread, so a definition read on a slice's thread would not be held by the save.
    if (!cx.LoadDefinitions(table_)) {
        return DefinitionUnread(cx.UnreadFile());
    }
    cx.FormulaUse = kPerUnitFormulaUse;
    TableDirectoryRecords refused;
    const auto tables = WordTables(table_, record_, refused);
    if (refused.Refused()) {
        return DefinitionUnread(refused.Path, refused.Status == TableDirectoryRecords::State::Damaged);
    }

    // Every formula with its wildcards prepared, up to the first whose index list is bad.
    std::size_t copies = 0;
    int badList = 0;
    const std::vector<AuditFormula> formulas = PrepareAuditFormulas(lines, record_.Rows, record_.Columns, copies, badList);

    // The copies compiled in slices side by side; the first failure in editor order counts.
    const AuditCopies work{formulas, table_, tables};
    // Sized in full before the threads start. Each copy owns three lines, so the slices write to
    // separate elements without a lock; the vector must not grow while they run.
    std::vector<std::string> out(3 * copies);
    // The clamp also covers hardware_concurrency giving 0 when it does not know. 10000 copies on 4
    // processors make 4 slices of 2500, while 4000 copies are compiled on this thread alone.
    const unsigned slices = copies < kCopiesPerSlice ? 1U : std::clamp(std::thread::hardware_concurrency(), 1U, kMostSlices);
    std::vector<AuditCopies::Failure> failures(slices);
    {
        std::vector<std::jthread> threads;
        for (unsigned k = 1; k < slices; ++k) {
            threads.emplace_back([&, k] {
                failures[k] = work.Compile(cx, copies * k / slices, copies * (k + 1) / slices, out);
            });
        }
        // The first slice runs on this thread. The jthreads join at the end of this block, so
        // failures and out are complete before they are read below.
        failures[0] = work.Compile(cx, 0, copies / slices, out);
    }
    const auto failed = std::min_element(failures.begin(), failures.end(),
                                         [](const auto& a, const auto& b) { return a.Copy < b.Copy; });
    if (failed->Copy < copies) {
        // Slices before the failing one found no failure, so the lines before this copy are
        // complete. With failures at copies 5200 and 3100, 3100 counts and the first 9300 lines
        // are kept.
        out.resize(3 * failed->Copy);
        compiled_ = std::move(out);
        return Fail(failed->Error, work.FormulaOf(failed->Copy).Line);
    }
    compiled_ = std::move(out);
    // A bad index list counts only once the formulas prepared before it have compiled, so the
    // earlier line is the one reported.
    return badList != 0 ? Fail(kErrorWildcards, badList) : 0;
}

int FH_GS::CompileCompute() {
    std::vector<std::string> lines;
    if (!StartCompile(lines)) {
        return 1;
    }
    const bool estimation = kind_ == FormulaBlockKind::EstimationCompute;
    cffx cx;
    if (!cx.LoadDefinitions(estimation ? 0 : table_)) {
        return DefinitionUnread(cx.UnreadFile());
    }
    // Types U and V are compiled as type X; the record itself keeps its type.
    const char type = record_.Type == 'U' || record_.Type == 'V' ? 'X' : record_.Type;
    cx.EstimationType = type;
    cx.EstimationRows = record_.Rows;
    cx.EstimationColumns = record_.Columns;
    cx.FormulaUse = estimation ? kEstimationFormulaUse : kPerUnitFormulaUse;
    const int kind = estimation ? kAreaComputeFormula : kComputeFormula;
    // For type F the wildcard rows run over the table's columns and there is a single wildcard
    // column: a table of 5 rows and 8 columns gives 8 and 1.
    const int rows = type == 'F' ? record_.Columns : record_.Rows;
    const int columns = type == 'F' ? 1 : record_.Columns;

    // Cleared only after the definitions loaded, so a definition that did not read leaves the
    // earlier compiled lines in place.
    compiled_.clear();
    const auto take = [this](std::string& output) {
        compiled_.push_back(text::UpperCase(output));
        return 0;
    };
    for (const NumberedLine& line : FormulaLinesOf(lines)) {
        if (const int bad = CompileCopies(cx, line, rows, columns, kind, take); bad != 0) {
            return bad;
        }
    }
    return 0;
}

int FH_GS::CompileExtraction() {
    tasks_.clear();
    single_ = 0;
    std::vector<std::string> lines;
    if (!StartCompile(lines)) {
        return 1;
    }
    cffx cx;
    cx.AddUsedTasks = true;
    const int scope = record_.ValueA;
    const TaskContext& context = Context();
    if (scope >= kCrossTaskScope && context.CurrentTask.SetId.empty()) {
        return Fail(kErrorNoTaskSet, 1);
    }
    if (!cx.LoadParticipatingTasks(scope)) {
        if (!cx.UnreadFile().empty()) return DefinitionUnread(cx.UnreadFile());
        return Fail(kErrorTooFewTasks, 1);
    }
    if (!cx.LoadDefinitions(0)) {
        return DefinitionUnread(cx.UnreadFile());
    }
    cx.FormulaUse = kEstimationFormulaUse;
    cx.EstimationType = record_.Type;
    cx.EstimationRows = record_.Rows;
    cx.EstimationColumns = record_.Columns;
    int rows = record_.Rows;
    int columns = record_.Columns;
    switch (record_.Type) {
        case 'F':
        case 'H':
            rows = record_.Columns;
            columns = 1;
            break;
        case 'C':
        case 'L':
            columns = 1;
            break;
        case 'U':
            cx.EstimationType = 'X';
            // The criterion width takes the place of the rows, both for the compiler and for the
            // wildcards; type V does the same with the columns. A type V table of 10 rows and
            // width 3 is expanded over 10 by 3.
            cx.EstimationRows = rows = CriterionWidth(record_);
            break;
        case 'V':
            cx.EstimationType = 'X';
            cx.EstimationColumns = columns = CriterionWidth(record_);
            break;
        default:
            break;
    }

    const std::vector<NumberedLine> formulas = FormulaLinesOf(lines);
    const auto isQualifier = [](const NumberedLine& line) { return StartsWith(line.Text, kQualifierMark); };
    // Compiles every copy of one formula line and appends it; `task` (from 1, 0 none) is the
    // participating task whose year every copy must name. 0, or the failing line.
    const auto compileLine = [&](const NumberedLine& line, int task, bool qualifiedBlock) {
        return CompileCopies(cx, line, rows, columns, kAreaExtractFormula, [&](std::string& output) {
            // One mixed formula marks the whole page, and the flag is not taken back for the lines
            // after it. It is set before the next check, so a mixed formula in a qualified block
            // is refused at its own line.
            if (cx.Mixed()) {
                single_ = 1;
            }
            if (qualifiedBlock && single_ != 0) {
                return Fail(kErrorMixedInQualifiedBlock, line.Number);
            }
            // Tasks are numbered from 1 here while Participating counts from 0. The first pass
            // hands in 0 and so skips this check.
            if (task > 0 && !cffx::ReferencesMatchYear(output, cx.Participating(task - 1).Task)) {
                return Fail(kErrorWrongTaskYear, line.Number);
            }
            compiled_.push_back(text::UpperCase(output));
            return 0;
        });
    };
    // Checks a qualifier line and appends its normalised form. 0, or the failing line.
    int periods = 0;
    const auto qualify = [&](const NumberedLine& line) {
        std::string normalised;
        if (!cx.CheckTaskQualifier(std::string_view(line.Text).substr(kQualifierMark.size()), normalised, periods)) {
            return Fail(cx.ErrorState(), line.Number);
        }
        compiled_.push_back(text::UpperCase(normalised));
        return 0;
    };

    // First pass: every line once, qualifiers in place.
    compiled_.clear();
    int result = 0;
    bool afterQualifier = false;
    bool qualifiedBlock = false;
    for (const NumberedLine& line : formulas) {
        if (isQualifier(line)) {
            if (scope < kTaskListScope) {
                continue;
            }
            if ((result = qualify(line)) != 0) {
                break;
            }
            // Several periods, or a second qualifier directly after another, start a qualified
            // block that lasts to the end of the page. Mixed formulas are refused on both sides of
            // that point: one before it fails here, one after it fails in compileLine.
            if (periods > 1 || afterQualifier) {
                if (single_ != 0) {
                    result = Fail(kErrorMixedAfterQualifiers, line.Number);
                    break;
                }
                qualifiedBlock = true;
            }
            afterQualifier = true;
            continue;
        }
        afterQualifier = false;
        if ((result = compileLine(line, 0, qualifiedBlock)) != 0) {
            break;
        }
    }

    // The tasks the formulas use.
    const int used = cx.UsedTaskCount();
    for (int i = 0; i < used; ++i) {
        // UsedTask gives a number from 1 into the participating tasks. Below the cross-task scope,
        // each used task stands for the current one.
        tasks_.push_back(scope >= kCrossTaskScope ? cx.Participating(cx.UsedTask(i) - 1).Task : context.CurrentTask);
    }
    if (scope < kCrossTaskScope && used > 1) {
        // The list is cut to one task even when a formula has already failed, but the error found
        // earlier is kept over this one.
        tasks_.resize(1);
        if (result == 0) {
            result = Fail(kErrorSeveralTasks, 1);
        }
    }
    if (result != 0) {
        return result;
    }
    if (scope >= kTaskListScope && tasks_.empty()) {
        return Fail(kErrorNoTaskUsed, 1);
    }
    // Without used tasks, or with mixed formulas, the output of the first pass stands, its
    // qualifiers in place.
    if (tasks_.empty() || single_ != 0) {
        return 0;
    }

    // Second pass: the formulas after a run of qualifiers are compiled once under each of them,
    // so that each section names one task, whose year its formulas must keep to.
    compiled_.clear();
    cx.Clear();
    // Lines Q1 Q2 f1 f2 Q3 f3 come out as Q1 f1 f2, Q2 f1 f2, Q3 f3. From Q1, first is 2 and end
    // is 4.
    for (std::size_t i = 0; i < formulas.size();) {
        if (!isQualifier(formulas[i])) {
            if ((result = compileLine(formulas[i], 0, false)) != 0) {
                return result;
            }
            ++i;
            continue;
        }
        if ((result = qualify(formulas[i])) != 0) {
            return result;
        }
        std::size_t first = i + 1;
        while (first < formulas.size() && isQualifier(formulas[first])) {
            ++first;
        }
        std::size_t end = first;
        for (; end < formulas.size() && !isQualifier(formulas[end]); ++end) {
            if ((result = compileLine(formulas[end], cx.CurrentParticipatingTask, false)) != 0) {
                return result;
            }
        }
        // While another qualifier follows, go on with that one, so the same formulas are compiled
        // again under it; the last of the run moves past them to end.
        i = first > i + 1 ? i + 1 : end;
    }
    // Scopes such as 1100 and 10100 both leave 100 here. The result replaces single_, which was 0
    // when the second pass began.
    if (record_.Type != 'X' && scope % kTaskListScope == kSingleTargetScope) {
        single_ = CheckSingleTargets(rows, columns);
    }
    return 0;
}

// Gives 1 when no two compiled formulas fill the same cell and each target lies inside the table,
// else 0. Without rows or columns only an empty page passes.
int FH_GS::CheckSingleTargets(int rows, int columns) const {
    if (rows <= 0 || columns <= 0) {
        return compiled_.empty() ? 1 : 0;
    }
    std::vector<bool> targeted(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (const std::string& line : compiled_) {
        // A header line does not clear the marks, so a cell filled under two sections counts as
        // filled twice and gives 0.
        if (StartsWith(line, kComment)) {
            std::string header = line.substr(kComment.size());
            std::string setId;
            int year = 0;
            int periodCount = 0;
            PeriodList periods{};
            NormaliseCrossTaskHeader(header, setId, year, periodCount, periods);
            if (periodCount > 1 && Context().CurrentPeriod > 0) {
                return 0;
            }
            continue;
        }
        const std::size_t at = line.find("[AA(");
        if (at == std::string::npos) {
            continue;
        }
        int row = 0;
        int column = 0;
        // The 4 skips the mark just found, so "[AA(2,3" reads as row 2, column 3. The range check
        // has to come before the cell is computed, as it keeps the index inside targeted.
        if (std::sscanf(line.c_str() + at + 4, "%d,%d", &row, &column) != 2 || row < 1 || row > rows ||
            column < 1 || column > columns) {
            return 0;
        }
        // Cells are numbered from 0 row by row: row 2, column 3 of a table with 5 columns is 1 * 5
        // + 2 = 7.
        const std::size_t cell = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
                                 static_cast<std::size_t>(column - 1);
        if (targeted[cell]) {
            return 0;
        }
        targeted[cell] = true;
    }
    return 1;
}

int FH_GS::Save(bool toTemp) {
    const int failed = toTemp ? 0 : 1;
    // Made before the compile and destroyed at the return, after the commit, so the definitions
    // read stay held until the files are in place. Moving it below CheckAndCompile would leave
    // those reads without a hold.
    const DefinitionHolds holds;
    if (!toTemp) {
        if (const int result = CheckAndCompile(); result != 0) {
            return result;
        }
    }
    if (!ReadEditor()) {
        return failed;
    }
    PageFiles files;
    const std::string folder = PageFolder(kind_);
    if (!AddPageFiles(files, kind_ == FormulaBlockKind::BaseAudit, toTemp, folder, FormulaSourceFileName(kind_, table_),
                      FormulaCompiledFileName(kind_, table_))) {
        return failed;
    }
    if (!toTemp && kind_ == FormulaBlockKind::EstimationExtraction) {
        const std::string taskList = files::JoinWindowsPath(folder, TableTaskListFileName(kind_, table_));
        const std::int32_t scope = record_.ValueA;
        if (scope < kTaskListScope) {
            files.Remove(taskList);
        } else {
            // The number of tasks, the scope and the flag become the list's user integers: two
            // tasks under scope 10100 with single_ 1 give 2, 10100, 1. The tasks and the flag come
            // from the compile above.
            const std::int32_t userInts[] = {static_cast<std::int32_t>(tasks_.size()), scope, single_};
            files.TaskList(taskList, tasks_, userInts);
        }
    }
    // Success is 1 for the work block and 0 for the page's own files, where any other value is a
    // failure or the line that did not compile.
    return CommitPageFiles(files, toTemp) ? (toTemp ? 1 : 0) : failed;
}

}  // namespace qv

/*
 * Holds one formula per item of a table's header and compiles the whole list at once. Formulas and
 * names are paired by position alone: formula i belongs to grid row i + 1 and to the i-th name
 * that ReadNames returns. Load fills the formula list, ShowInGrid lays it beside the names and
 * sets nameCount_, and ReadGrid takes the typed text back. Check compiles through a cffx object
 * and leaves compiled_, tasks_ and single_ behind, which Save then writes. The page must have been
 * shown before a check of extraction formulas or a save, because nameCount_ limits how many
 * formulas they take.
 */
#include "core/defpages/FH_KJ.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/defpages/DefinitionHolds.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/PageFiles.h"
#include "core/formula/cffx.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/FormulaError.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kNameCol = 1;
constexpr int kFormulaCol = 2;
constexpr int kFormulaLength = 512;
// The grid's rows when the header that would name them is missing, for the criteria of types V
// and U.
constexpr int kCriterionRows = 300;
constexpr int kMaxRows = 9999;
constexpr int kClipKind = 330;

// Opens a criterion piece that names its own task. Criteria accept it unless the table's task list
// sets the flag kept in single_; extraction formulas refuse it.
constexpr std::string_view kQualifierMark = "$$";
constexpr int kSimpleFormulaUse = 20;
constexpr int kEstimationFormulaUse = 30;
// The scopes are compared with >=, so they build on each other: a scope of 20000 also passes the
// tests for 1000 and 10000. From 1000 on, a task list is written and at least one task must be
// used.
constexpr int kTaskListScope = 1000;
constexpr int kCrossTaskScope = 10000;
constexpr int kCrossYearScope = 20000;

constexpr int kErrorNoTaskUsedForCriteria = 21;
constexpr int kErrorNoTaskSet = 22;
constexpr int kErrorNoTaskSetForYears = 23;
constexpr int kErrorNoYearUsed = 24;
constexpr int kErrorQualifierInSameUnit = 34;
constexpr int kErrorMixedCriterion = 35;
constexpr int kErrorQualifierInSimpleTable = 38;

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A caption after one leading '#' or '@'.
std::string_view AfterBreakMark(std::string_view caption) {
    // Removes one mark at most, so "#!A" gives "!A" and "##A" gives "#A".
    return !caption.empty() && (caption[0] == '#' || caption[0] == '@') ? caption.substr(1) : caption;
}

}  // namespace

// Stores the code both in the page and in FormulaErrorState, then hands the entry back so that a
// caller can record and return a failure in one statement. Entries count from 1, which keeps 0
// free to mean success.
int FH_KJ::Fail(int error, int entry) {
    error_ = error;
    FormulaErrorState = error;
    return entry;
}

bool FH_KJ::LoadDefinitions(cffx& cx, int scope) {
    // Remembered so that Check does not add a formula error to the file fault shown here.
    unread_ = !cx.LoadScopeDefinitions(scope);
    if (unread_) ShowFileReadFault(cx.UnreadFile());
    return !unread_;
}

void FH_KJ::Load(int table, const TableParamRecord& record) {
    ResetPosition(kFormulaCol);
    table_ = table;
    record_ = record;
    formulas_.clear();
    unreadSource_.Clear();
    // A table without structure stops here with an empty formula list; no file is looked for.
    if (record_.Structure == 0) {
        return;
    }
    const std::string name = FormulaSourceFileName(kind_, table_);
    const std::string folder = PageFolder(kind_);
    // When nothing could be read, formulas_ stays empty. shown_ is filled here and used again by
    // Save, which writes through it.
    if (auto lines = ReadShownPageText(name, folder, shown_, unreadSource_)) formulas_ = std::move(*lines);
}

// Decides which header supplies the names: the column header for simple tables and for most
// criteria, the row header for criteria of types F, H and U. ReadNames and the message about a
// missing header both rely on this one answer.
bool FH_KJ::NamesFromColumns() const {
    if (kind_ != FormulaBlockKind::EstimationCriteria) {
        return true;
    }
    const char type = record_.Type;
    return type != 'F' && type != 'H' && type != 'U';
}

// Reads the header as one flat buffer of fixed-length records and picks the items that can carry a
// formula. A header that has records but no fitting item still returns true, with an empty list.
bool FH_KJ::ReadNames(std::vector<std::string>& names) const {
    names.clear();
    const bool simple = kind_ != FormulaBlockKind::EstimationCriteria;
    const DefinitionPageKind pageKind = simple ? DefinitionPageKind::SimpleTable : DefinitionPageKind::EstimationTable;
    const char type = simple ? 0 : record_.Type;
    const bool columns = NamesFromColumns();
    const std::string name =
        columns ? ColumnHeaderFileName(pageKind, table_, type) : RowHeaderFileName(pageKind, table_, type);
    const std::string folder = PageFolder(pageKind);
    if (name.empty() || folder.empty()) {
        return false;
    }
    const int length = columns ? kHeaderColumnItemLength : kHeaderRowItemLength;
    const auto records = ReadHeaderRecords(name, folder, length, kMaxHeaderItems);
    if (!records || records->empty()) {
        return false;
    }
    // The step is the record length, so `at` is a byte offset and not an item number.
    for (std::size_t at = 0; at < records->size(); at += static_cast<std::size_t>(length)) {
        std::string item;
        if (columns) {
            const HeaderColumnItem column = HeaderColumnItem::Decode(records->data() + at);
            // The first caption beginning with '#' ends the names; columns after it get no
            // formula.
            if (StartsWith(column.Caption, "#")) {
                break;
            }
            // For type V the formulas belong to the columns marked '!', and the mark is not part
            // of the name: "!A" is listed as "A".
            if (type == 'V') {
                if (!StartsWith(column.Caption, "!")) {
                    continue;
                }
                item = column.Caption.substr(1);
            } else {
                if (column.Attrib != 'F' && column.Attrib != 'N' && column.Attrib != 'C') {
                    continue;
                }
                item = column.Caption;
            }
        } else {
            const HeaderRowItem row = HeaderRowItem::Decode(records->data() + at);
            if (type == 'U') {
                // A '#' or '@' may stand before the '!' in a row caption, so it is taken off
                // before the test; "#!A" is listed as "A".
                const std::string_view caption = AfterBreakMark(row.Caption);
                if (!StartsWith(caption, "!")) {
                    continue;
                }
                item = caption.substr(1);
            } else {
                if (row.IsCaptionRow()) {
                    continue;
                }
                item = row.Caption;
            }
        }
        NormaliseBlanks(item, kBlanksRemoveAll);
        names.push_back(std::move(item));
    }
    return true;
}

void FH_KJ::ShowHeaderMissing() const {
    ShowCodedMessage(NamesFromColumns() ? kMsgNoHorizontalHeader : kMsgNoVerticalHeader, kMessageError);
}

void FH_KJ::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    const bool criteria = kind_ == FormulaBlockKind::EstimationCriteria;
    const std::vector<PageColumn> columns{
        {Gb("序号"), 40, CellAlign::Center},
        {Gb("名        称"), criteria ? 160 : 238, CellAlign::Left},
        {Gb("公        式"), criteria ? 346 : 274, CellAlign::Left, kFormulaLength, CellCase::Upper, CellChars::Any},
    };
    cells.LayOut(columns, 2, kMaxRows, pixelsPerInch);

    std::vector<std::string> names;
    if (!ReadNames(names)) {
        const char type = criteria ? record_.Type : 0;
        // Without names the row count comes from the table record, or from the fixed number for
        // types V and U. The clamp keeps at least one data row, and the added one is the title
        // row.
        const int rows = type == 'V' || type == 'U' ? kCriterionRows
                         : NamesFromColumns()         ? record_.Columns
                                                      : record_.Rows;
        cells.SetRowCount(std::clamp(rows, 1, kMaxRows) + 1);
        ShowHeaderMissing();
        return;
    }
    nameCount_ = static_cast<int>(names.size());
    // The longer of the two lists decides, so formulas beyond the last name stay visible. With 5
    // names and 7 formulas, rows 6 and 7 show a formula without a name, and Save writes the first
    // five.
    const int rows = std::clamp(std::max(nameCount_, static_cast<int>(formulas_.size())), 1, kMaxRows);
    cells.SetRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        cells.SetCell(0, row, std::to_string(row));
        cells.SetCell(kNameCol, row, i < names.size() ? names[i] : std::string());
        cells.SetCell(kFormulaCol, row, i < formulas_.size() ? formulas_[i] : std::string());
    }
    RestorePosition();
    cells.SetClip(kClipKind, kNameCol);
}

// Takes empty cells too, since skipping one would shift the later formulas to the wrong item. With
// no grid bound, the loaded formulas stay as they are.
void FH_KJ::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) {
        return;
    }
    formulas_.clear();
    for (int row = 1; row < cells->RowCount(); ++row) {
        formulas_.push_back(cells->Cell(kFormulaCol, row));
    }
    RememberPosition();
}

int FH_KJ::Check() {
    ReadGrid();
    const int result = kind_ == FormulaBlockKind::EstimationCriteria ? CompileCriteria() : CompileExtraction();
    // Both compile methods reset unread_ at their start, so a set flag means that this run met an
    // unreadable file and has already named it.
    if (result != 0 && !unread_) {
        ReportFormulaError(result);
    }
    return result;
}

// Compiles the formulas of the named items with one cffx object, so that the tasks used are
// gathered over the whole page. Stops at the first failing formula and returns its number from 1;
// 0 means success.
int FH_KJ::CompileExtraction() {
    error_ = 0;
    unread_ = false;
    FormulaErrorState = 0;
    tasks_.clear();
    single_ = 0;
    cffx cx;
    cx.AddUsedTasks = true;
    cx.FormulaUse = kSimpleFormulaUse;
    const int scope = record_.ValueA;
    const TaskContext& context = Context();
    if (scope >= kCrossYearScope && context.CurrentTask.SetId.empty()) {
        return Fail(kErrorNoTaskSetForYears, 1);
    }
    if (!LoadDefinitions(cx, scope)) {
        return 1;
    }

    compiled_.clear();
    int result = 0;
    bool mixed = false;
    std::string output;
    // The grid can have more rows than names, and the extra rows are not compiled. The max keeps a
    // negative count from turning into a huge unsigned one.
    const std::size_t count = std::min(formulas_.size(), static_cast<std::size_t>(std::max(nameCount_, 0)));
    for (std::size_t i = 0; i < count && result == 0; ++i) {
        std::string formula = formulas_[i];
        if (NormaliseBlanks(formula, kBlanksTidy) == 0) {
            // A blank formula still gets an empty compiled line, so that line i of the compiled
            // text stays with item i.
            compiled_.emplace_back();
        } else if (StartsWith(formula, kQualifierMark)) {
            result = Fail(kErrorQualifierInSimpleTable, static_cast<int>(i) + 1);
        } else if (!cx.CompileFormula(formula, output, kValueFormula)) {
            result = Fail(cx.ErrorState(), static_cast<int>(i) + 1);
        } else {
            // One mixed formula is enough to set single_ for the whole table.
            mixed = mixed || cx.Mixed();
            compiled_.push_back(output);
        }
    }
    for (int i = 0; i < cx.UsedTaskCount(); ++i) {
        // Used tasks are numbered from 1 in the participating list, hence the - 1. Below the
        // cross-task scope there is just the current task to record.
        tasks_.push_back(scope >= kCrossTaskScope ? cx.Participating(cx.UsedTask(i) - 1).Task : context.CurrentTask);
    }
    // A formula that already failed keeps its own error; the missing task is reported only when
    // the formulas themselves compiled, and then against entry 1.
    if (result == 0 && scope >= kTaskListScope && tasks_.empty()) {
        result = Fail(kErrorNoYearUsed, 1);
    }
    single_ = mixed ? 1 : 0;
    return result;
}

// Compiles each criterion piece by piece, split at ';', and joins the compiled pieces with ';'
// again. Unlike CompileExtraction it takes the whole formula list, demands a current task from the
// cross-task scope on, and counts an empty list as success.
int FH_KJ::CompileCriteria() {
    error_ = 0;
    unread_ = false;
    FormulaErrorState = 0;
    tasks_.clear();
    compiled_.clear();
    if (formulas_.empty()) {
        return 0;
    }
    cffx cx;
    cx.FormulaUse = kEstimationFormulaUse;
    const int scope = record_.ValueA;
    const TaskContext& context = Context();
    if (scope >= kCrossTaskScope && context.CurrentTask.SetId.empty()) {
        return Fail(kErrorNoTaskSet, 1);
    }
    if (!LoadDefinitions(cx, scope)) {
        return 1;
    }
    single_ = 0;
    if (scope >= kTaskListScope) {
        const std::string folder = PageFolder(kind_);
        // The flag comes from the task list already stored for the table and decides below whether
        // pieces may name their own task. It is read before the formulas because it governs how
        // they are checked.
        single_ = cx.LoadTableTaskList(files::JoinWindowsPath(folder, TableTaskListFileName(kind_, table_)));
        if (!cx.UnreadFile().empty()) {
            // Another program holds it (a save's hold refused): said so, no formula at fault.
            ShowFileReadFault(cx.UnreadFile());
            unread_ = true;
            return 1;
        }
        if (cx.ErrorState() > 0) {
            return Fail(cx.ErrorState(), 1);
        }
    }
    // Fixed before the loop, since single_ may change after it.
    const bool sameUnitSimultaneous = single_ != 0;

    int result = 0;
    bool mixed = false;
    std::string output;
    for (std::size_t i = 0; i < formulas_.size() && result == 0; ++i) {
        const int entry = static_cast<int>(i) + 1;
        std::string formula = formulas_[i];
        std::string line;
        if (NormaliseBlanks(formula, kBlanksTidy) > 0) {
            std::size_t start = 0;
            while (result == 0) {
                // "A>1;B<2" gives the pieces "A>1" and "B<2". After a closing ';' one more, empty
                // piece is compiled.
                const std::size_t semicolon = formula.find(';', start);
                std::string piece = formula.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
                // Reset for each piece, so that a task named in one piece does not carry over into
                // the next.
                cx.CurrentParticipatingTask = 0;
                if (StartsWith(piece, kQualifierMark)) {
                    if (sameUnitSimultaneous) {
                        result = Fail(kErrorQualifierInSameUnit, entry);
                        break;
                    }
                    std::string normalised;
                    int periods = 0;
                    if (!cx.CheckTaskQualifier(std::string_view(piece).substr(kQualifierMark.size()), normalised, periods)) {
                        result = Fail(cx.ErrorState(), entry);
                        break;
                    }
                    // The text up to the first colon goes into the compiled line and the rest is
                    // compiled: "X:Y>1" adds "X:" and leaves "Y>1". Without a colon the whole text
                    // becomes the prefix and the condition is empty.
                    const std::size_t colon = normalised.find(':');
                    line += normalised.substr(0, colon) + ":";
                    piece = colon == std::string::npos ? std::string() : normalised.substr(colon + 1);
                }
                // Noted after the qualifier has been handled and before compiling, so that the
                // test below can tell whether the condition itself moved to another task.
                const int task = cx.CurrentParticipatingTask;
                if (!cx.CompileFormula(piece, output, kConditionFormula)) {
                    result = Fail(cx.ErrorState(), entry);
                    break;
                }
                mixed = mixed || cx.Mixed();
                // Without the flag a piece must stay within one task. Different pieces of one
                // criterion may still name different tasks, since the comparison is made per
                // piece.
                if (!sameUnitSimultaneous && (cx.Mixed() || cx.CurrentParticipatingTask != task)) {
                    result = Fail(kErrorMixedCriterion, entry);
                    break;
                }
                line += output;
                if (semicolon == std::string::npos) {
                    break;
                }
                line += ";";
                start = semicolon + 1;
            }
        }
        compiled_.push_back(std::move(line));
    }
    for (int i = 0; i < cx.UsedTaskCount(); ++i) {
        tasks_.push_back(scope >= kCrossTaskScope ? cx.Participating(cx.UsedTask(i) - 1).Task : context.CurrentTask);
    }
    if (result == 0 && scope >= kTaskListScope && tasks_.empty()) {
        result = Fail(kErrorNoTaskUsedForCriteria, 1);
    }
    // Otherwise single_ keeps the value from the stored task list. Without that flag a mixed piece
    // has already failed above, so a successful run gets here only with the flag set.
    if (mixed) {
        single_ = 1;
    }
    return result;
}

int FH_KJ::Save(bool toTemp) {
    const int failed = toTemp ? 0 : 1;
    // Lives until the function returns, so it spans the reading done by Check as well as the
    // commit.
    const DefinitionHolds holds;
    if (!toTemp && SourceUnread()) {
        // The formulas that did not read would be replaced by the empty page's.
        unreadSource_.Say();
        return failed;
    }
    ReadGrid();
    if (!toTemp) {
        std::vector<std::string> names;
        // The names serve only to prove that the header is there; how many formulas are written
        // still depends on nameCount_.
        if (!ReadNames(names)) {
            ShowHeaderMissing();
            return 1;
        }
        // Check must come before the files are put together, because it produces the compiled_,
        // tasks_ and single_ that are written below.
        if (const int result = Check(); result > 0) {
            return result;
        }
    }
    std::vector<std::string> source;
    const std::size_t count = std::min(formulas_.size(), static_cast<std::size_t>(std::max(nameCount_, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        std::string formula = formulas_[i];
        NormaliseBlanks(formula, kBlanksTidy);
        source.push_back(text::UpperCase(formula));
    }
    PageFiles files;
    // The work block takes the formulas as typed, tidied and in upper case, without a check or a
    // compiled file, so unfinished formulas can be kept there.
    if (toTemp) {
        const std::string folder = Context().TempFolder;
        if (folder.empty()) {
            return failed;
        }
        files.Text(files::JoinWindowsPath(folder, kTempBlockName), source);
        return files.Commit() ? 1 : failed;
    }
    const std::string folder = PageFolder(kind_);
    const std::string sourceName = FormulaSourceFileName(kind_, table_);
    if (folder.empty() || sourceName.empty()) {
        return failed;
    }
    files.Text(files::JoinWindowsPath(folder, sourceName), source);
    files.Text(files::JoinWindowsPath(folder, FormulaCompiledFileName(kind_, table_)), compiled_);
    const std::string taskList = files::JoinWindowsPath(folder, TableTaskListFileName(kind_, table_));
    const std::int32_t scope = record_.ValueA;
    // A table whose scope no longer needs a task list must not keep an old one, so its removal is
    // part of the same commit.
    if (scope < kTaskListScope) {
        files.Remove(taskList);
    } else {
        // Extraction tables store 1 here whatever the compilation found; criteria store the value
        // CompileCriteria left.
        if (kind_ == FormulaBlockKind::SimpleExtraction) {
            single_ = 1;
        }
        const std::int32_t userInts[] = {0, scope, single_};
        files.TaskList(taskList, tasks_, userInts);
    }
    // The commit runs inside shown_.Save, and any answer other than Yes counts as a failed save.
    return shown_.Save([&] { return files.Commit(); }) == WriteBackFile::Saved::Yes ? 0 : failed;
}

}  // namespace qv

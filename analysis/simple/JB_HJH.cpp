/*
 * Holds one table's total rows in a fixed array with a count, and moves them between the stored
 * file, the page grid and the formula compiler. Loading fills the array, showing copies it into
 * the grid, and reading the grid copies edits back. Checking and saving both read the grid first,
 * so they work on what the user currently sees. A save goes either to the table's own file, after
 * the criteria compile, or to a work block in the temp folder, without that check.
 */
#include "analysis/simple/JB_HJH.h"

#include <algorithm>

#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/TotalRowFile.h"
#include "core/context/TaskContext.h"
#include "core/defpages/DefinitionHolds.h"
#include "core/formula/FormulaParser.h"
#include "core/formula/cffx.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/FormulaError.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Scopes from this value up need a current task with a set id; CompileCriteria stops without one.
constexpr int kCrossYearScope = 20000;
constexpr int kErrorNoTaskSetForYears = 23;
constexpr int kErrorQualifierInSimpleTable = 38;
constexpr int kTotalRowClipKind = 2;

constexpr int kNameCol = 1;
constexpr int kFlagCol = 2;
constexpr int kCriterionCol = 3;

}  // namespace

int JB_HJH::Load(int table, const TableParamRecord& record) {
    table_ = table;
    record_ = record;
    ResetPosition(1);
    // Cleared before the early returns, so an undefined table or a failed read cannot keep the
    // previous table's rows.
    rows_.fill(TotalRowItem{});
    count_ = 0;
    fileUnread_ = false;
    if (!record.IsDefined()) return 0;
    // Its bytes noted before the read: a save finds what another program saved meanwhile and
    // refuses rather than write over it. Bytes that did not read are the file's (said).
    const std::string path = JoinPath(SimpleTableFileName(kSimpleTotalRowsStem, table), Context().JstjFolder);
    const bool noted = shown_.NoteOrSay(path);
    const auto rows = noted ? ReadTotalRows(table) : std::nullopt;
    // Tells a failed note or read from a file with no rows, since both return 0.
    fileUnread_ = !rows;
    if (!rows) return 0;
    count_ = static_cast<int>(std::min<std::size_t>(rows->size(), kMaxRows));
    std::copy_n(rows->begin(), count_, rows_.begin());
    return count_;
}

void JB_HJH::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    cells.ClearMarks();
    cells.LayOut({{Gb("序号"), 40, CellAlign::Center},
                  {Gb("合计行名称"), 220, CellAlign::Left, kTotalRowNameWidth - 1, CellCase::Normal, CellChars::Any},
                  {Gb("标志"), 48, CellAlign::Center, 1, CellCase::Upper, CellChars::Alpha},
                  {Gb("统计口径"), 244, CellAlign::Left, kTotalRowCriterionWidth - 1, CellCase::Upper, CellChars::Any}},
                 1, kMaxRows, pixelsPerInch);
    // Grid row 0 is the heading, so three rows need four grid rows and array index i sits at grid
    // row i + 1.
    cells.SetRowCount(count_ + 1);
    for (int i = 0; i < count_; ++i) {
        const TotalRowItem& row = rows_[static_cast<std::size_t>(i)];
        cells.SetCell(0, i + 1, std::to_string(i + 1));
        cells.SetCell(kNameCol, i + 1, row.Text);
        cells.SetCell(kFlagCol, i + 1, row.Num == 0 ? "Y" : "N");
        cells.SetCell(kCriterionCol, i + 1, row.Dec);
    }
    RestorePosition();
    cells.SetClip(kTotalRowClipKind, 1);
}

void JB_HJH::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) return;
    int used = 0;
    const int last = std::min(cells->RowCount() - 1, kMaxRows);
    for (int r = 1; r <= last; ++r) {
        TotalRowItem& row = rows_[static_cast<std::size_t>(r - 1)];
        row.Text = text::CutAt(cells->Cell(kNameCol, r), kTotalRowNameWidth);
        std::string flag = cells->Cell(kFlagCol, r);
        std::string criterion = cells->Cell(kCriterionCol, r);
        const bool nameEmpty = row.Text.empty();
        // Blanks are stripped from the local copy before it is compared, so a flag typed with
        // spaces around N still counts as N.
        const bool flagEmpty = NormaliseBlanks(flag, kBlanksRemoveAll) == 0;
        const bool criterionEmpty = NormaliseBlanks(criterion, kBlanksRemoveAll) == 0;
        // Only N gives 1; a blank flag becomes 0, which ShowInGrid displays as Y.
        row.Num = flag == "N" ? 1 : 0;
        row.Dec = text::CutAt(criterion, kTotalRowCriterionWidth);
        // Remembers the last row with content: if only rows 1 and 3 are filled, the count is 3 and
        // row 2 stays as an empty row.
        if (!(nameEmpty && flagEmpty && criterionEmpty)) used = r;
    }
    for (int r = used; r < kMaxRows; ++r) rows_[static_cast<std::size_t>(r)] = TotalRowItem{};
    count_ = used;
    RememberPosition();
}

// Returns 0 when every criterion compiles, otherwise the 1-based row that stopped it. Failures
// before the first row also return 1, so callers must look at FormulaErrorState or unread_ to tell
// them apart.
int JB_HJH::CompileCriteria(int rows) {
    FormulaErrorState = 0;
    unread_ = false;
    cffx cx;
    cx.FormulaUse = kSimpleFormulaUse;
    const int scope = SimpleScopeCode(record_);
    if (scope >= kCrossYearScope && Context().CurrentTask.SetId.empty()) {
        FormulaErrorState = kErrorNoTaskSetForYears;
        return 1;
    }
    if (!cx.LoadScopeDefinitions(scope)) {
        ShowFileReadFault(cx.UnreadFile());
        unread_ = true;
        return 1;
    }
    const int count = std::clamp(rows, 0, kMaxRows);
    for (int i = 0; i < count; ++i) {
        std::string criterion = rows_[static_cast<std::size_t>(i)].Dec;
        if (NormaliseBlanks(criterion, kBlanksRemoveAll) == 0) continue;
        if (criterion.starts_with("$$")) {
            FormulaErrorState = kErrorQualifierInSimpleTable;
            return i + 1;
        }
        std::string compiled;
        // The compiled text is dropped; this pass only tests the criterion, and the row keeps its
        // text as typed.
        if (!cx.CompileFormula(criterion, compiled, kConditionFormula)) {
            FormulaErrorState = cx.ErrorState();
            return i + 1;
        }
    }
    for (int i = 0; i < count; ++i) {
        TotalRowItem& row = rows_[static_cast<std::size_t>(i)];
        if (row.Num > 1) row.Num = 1;
    }
    return 0;
}

int JB_HJH::Check() {
    ReadGrid();
    const int bad = CompileCriteria(count_);
    // An unread definition file was already reported in CompileCriteria, so it is not reported
    // again as a formula error.
    if (bad != 0 && !unread_) ReportFormulaError(bad);
    return bad;
}

// The result depends on the target. For the table's file, 0 is success and a positive value is the
// row Check rejected; for the temp folder, 1 means written and 0 means there were no rows. A
// failed write gives -1 for both.
int JB_HJH::Save(bool toTemp) {
    // The criteria go with the definitions they were checked against.
    const DefinitionHolds holds;
    if (!toTemp) {
        const int bad = Check();
        if (bad != 0) return bad;
    }
    ReadGrid();
    if (count_ == 0 && toTemp) return 0;
    const std::vector<TotalRowItem> rows(rows_.begin(), rows_.begin() + count_);
    const bool written =
        toTemp ? WriteTotalRowFile(kTotalRowsWorkBlock, Context().TempFolder, rows, kTotalRowsBlockKind)
               : shown_.Save([&] {
                     return WriteTotalRowFile(SimpleTableFileName(kSimpleTotalRowsStem, table_), Context().JstjFolder,
                                              rows);
                 }) == WriteBackFile::Saved::Yes;
    if (!written) return -1;
    return toTemp ? 1 : 0;
}

// Upper-cases the key in place, so n arrives as N and x is refused. Characters that are not
// letters pass through, as do all keys outside the flag column.
bool JB_HJH::FilterFlagKey(char& key) const {
    if (Cells() == nullptr || Cells()->Col() != kFlagCol) return true;
    key = static_cast<char>(text::UpperAscii(static_cast<std::uint8_t>(key)));
    const bool letter = key >= 'A' && key <= 'Z';
    return !letter || key == 'Y' || key == 'N';
}

}  // namespace qv

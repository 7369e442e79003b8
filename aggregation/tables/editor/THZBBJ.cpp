/*
 * Edits one running unit's values of a fixed aggregation table in a grid built from the table's
 * header files. ShowAggTableEditor fills the table and unit lists, lays out the grid and loads the
 * unit's record before the form is shown. The lists hold what the user has selected, while
 * shownTableEntry_ and shownUnit_ hold what the grid contains, and the two differ while a list
 * change is being handled. Loading follows the selection and saving follows the shown pair, so a
 * change handler saves first, then loads, and moves the shown pair last.
 */
#include "aggregation/tables/editor/THZBBJ.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/headers/AggColumnLayout.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/FixedTableLayout.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace hzbbj_detail {

// The word of a period in the task's captions.
std::string PeriodWord() { return Gb(Context().CurrentTask.PeriodKind == kPeriodMonthly ? "月份" : "季度"); }

// PeriodWord answers the quarter word for any kind but monthly, so the caption code asks this
// before using it.
bool TaskHasPeriods() {
    const char kind = Context().CurrentTask.PeriodKind;
    return kind == kPeriodMonthly || kind == kPeriodQuarterly;
}

// Macros in a title are filled from the task context's current year and period, so the same table
// reads differently from one period to the next.
std::string ExpandedTitle(const std::string& title) {
    std::string out;
    ExpandTitleMacros(title, out, Context().CurrentYearText, Context().CurrentPeriod);
    return out;
}

}  // namespace hzbbj_detail

using hzbbj_detail::ExpandedTitle;
using ui::ToQString;

THZBBJ::THZBBJ(QWidget* parent)
    : FixedTableEditor(parent, {.caption = "汇总表编辑",
                                .helpContext = 21110,
                                .width = 632,
                                .height = 423,
                                .sayCommandFault = false,
                                .moneyAsTyped = true,
                                .dialect = RowColDialect::Aggregation}) {
    AddTitleRow(QRect(150, 4, 330, 24), QRect(606, 4, 24, 24), 120, true);
    Zbt->setText(ToQString(Gb("主标题")));

    const int y = 32;
    RLT = ui::AddToolButton(this, "RLT", Gb("审核"), "", QRect(4, y, 50, 24), this, &THZBBJ::RLTClick);
    CMP = ui::AddToolButton(this, "CMP", Gb("运算"), "", QRect(56, y, 50, 24), this, &THZBBJ::CMPClick);
    PRN = ui::AddToolButton(this, "PRN", Gb("打印"), "", QRect(108, y, 50, 24), this, &THZBBJ::PRNClick);
    OK = ui::AddToolButton(this, "OK", Gb("存盘"), "", QRect(160, y, 50, 24), [this] { OKClick(); });
    Exit = ui::AddToolButton(this, "Exit", Gb("退出"), "", QRect(212, y, 50, 24), [this] { ExitClick(); });
    DWList = new QComboBox(this);
    DWList->setObjectName("DWList");
    DWList->setGeometry(266, y, 180, 24);
    // Qt emits this signal for index changes made by code as well as by the user, which is why the
    // fill methods block the list's signals.
    connect(DWList, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { DWListChange(); }); });
    BBList = new QComboBox(this);
    BBList->setObjectName("BBList");
    BBList->setGeometry(450, y, 180, 24);
    connect(BBList, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { BBListChange(); }); });

    AddValueGrid(QRect(1, 60, 630, 334));

    AddStatusLine(this, DqMc, DqDat, QRect(1, 397, 300, 22), QRect(304, 397, 326, 22));
}

THZBBJ::~THZBBJ() = default;

void THZBBJ::SpreadOver(int width, int height) {
    FixedTableEditor::SpreadOver(width, height);
    // The base class places its own controls first; the table list and the right status label then
    // keep 2 pixels from the right edge. At width 800 the 180-wide list moves to x = 618.
    BBList->move(width - 2 - BBList->width(), BBList->y());
    DqDat->move(width - 2 - DqDat->width(), DqDat->y());
}

// The table the grid holds, which is not the selected one while BBListChange is still at work.
int THZBBJ::ShownTable() const { return TableOfEntry(shownTableEntry_); }

// An entry of -1, Qt's index for no selection, and one past the end both give 0, which is no
// table's number.
int THZBBJ::TableOfEntry(int entry) const {
    return entry >= 0 && entry < static_cast<int>(tableNumbers_.size()) ? tableNumbers_[static_cast<std::size_t>(entry)] : 0;
}

void THZBBJ::ShowAggTableEditor(int table, int unit, std::string_view resultName) {
    EnsureCreated();
    // At most 29 bytes of the result name are kept, and this cut name is what the value file names
    // are later built from.
    resultName_ = std::string(resultName.substr(0, 29));
    if (hzbbj_detail::TaskHasPeriods()) {
        char caption[200];
        if (!resultName_.empty()) {
            std::snprintf(caption, sizeof caption, Gb("汇总表编辑--%s%s统计结果").c_str(), resultName_.c_str(),
                          hzbbj_detail::PeriodWord().c_str());
        } else {
            // For a monthly task in period 3 the number prints as 03, followed by the word for
            // month. A task without periods keeps the caption set in the constructor.
            std::snprintf(caption, sizeof caption, Gb("汇总表编辑--%02d%s报表").c_str(), Context().CurrentPeriod,
                          hzbbj_detail::PeriodWord().c_str());
        }
        SetCaption(caption);
    }
    // FillTableList sets the record only when it meets the requested table, so it is blanked
    // first: a number that is not listed must not be laid out with an older record.
    table_ = TableParamRecord{};
    if (!FillTableList(table)) return;
    // The order matters: the layout needs the table record, and the load needs the laid out grid,
    // the unit count and the selected entries of both lists.
    if (!PrepareGrid(table)) return;
    if (!FillUnitList(unit)) return;
    if (DWList->count() == 0) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有运行单位").c_str());
        return;
    }
    if (!LoadUnitRecord()) return;
    // Recorded only after the load succeeded, because a save writes to the table and unit named
    // here.
    shownUnit_ = DWList->currentIndex();
    shownTableEntry_ = BBList->currentIndex();
    ShowModal();
}

bool THZBBJ::FillTableList(int table) {
    // Clearing the list and adding its first item change the current index, which would run
    // BBListChange on a half-filled list.
    const QSignalBlocker quiet(BBList);
    BBList->clear();
    tableNumbers_.clear();
    r_open directory;
    const int opened = directory.Open(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
    // A directory or a table that did not read is said: laid out from nothing, the grid is wrong.
    const std::string path = Context().ParaFolder + std::string(kAggregationTableDirectory);
    const auto unread = [&path] {
        ShowFileReadFault(path);
        return false;
    };
    // An absent directory is not reported here. Any other result of zero or below ends the fill.
    if (opened <= 0 && opened != -ENOENT) {
        ShowFileOpenFault(path, opened);  // refused (damaged) or not read
        return false;
    }
    int selected = -1;
    // A table's number is its record number, from 1 to 26. Skipped records make list positions and
    // numbers differ, so tableNumbers_ keeps the number of each entry: with record 2 skipped,
    // entries 0 and 1 stand for tables 1 and 3.
    for (int n = 1; n <= directory.RecordCount() && n <= 26; ++n) {
        TableParamRecord record;
        if (ReadTableParams(directory, n, record) != 1) return unread();
        if (record.Type == 'F' || record.Type == 'C' || !record.IsDefined()) continue;
        const std::string title = ExpandedTitle(record.Subtitle.empty() ? record.MainTitle : record.Subtitle);
        const std::string entry = std::string(" ") + AggTableLetter(n) + "." + record.ReportNumber + " " + title;
        if (n == table) {
            table_ = record;
            selected = BBList->count();
        }
        BBList->addItem(ToQString(entry));
        tableNumbers_.push_back(n);
    }
    // Stays -1, no entry selected, when the requested table was not among those listed.
    BBList->setCurrentIndex(selected);
    return true;
}

// Only a refused unit file counts as a failure. An empty list returns true, and ShowAggTableEditor
// reports it from the entry count.
bool THZBBJ::FillUnitList(int unit) {
    const QSignalBlocker quiet(DWList);
    DWList->clear();
    RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder);
    if (list.State == UnitFileState::Refused) {
        units_.clear();
        ShowFileReadFault(Context().ParaFolder + std::string(kRunningUnitFile));
        return false;
    }
    units_ = std::move(list.Units);
    // Entry i is unit i + 1, the number under which the unit's record is read and written, so no
    // unit may be left out of the list.
    for (std::size_t i = 0; i < units_.size(); ++i) {
        char entry[120];
        std::snprintf(entry, sizeof entry, " %03d.%-40s", static_cast<int>(i + 1), UnitListName(units_[i].Name).c_str());
        DWList->addItem(ToQString(entry));
    }
    // A unit outside the list falls back to the first one: of five units, 3 selects entry 2 and 7
    // selects entry 0. An empty list selects -1.
    DWList->setCurrentIndex(unit >= 1 && unit <= DWList->count() ? unit - 1 : (DWList->count() > 0 ? 0 : -1));
    return true;
}

void THZBBJ::ShowTitles() { FixedTableEditor::ShowTitles(table_); }

bool THZBBJ::PrepareGrid(int table) { return LayOutGrid(table, false, {}); }

// Reads and checks both headers before touching the grid or the layout members, so a false return
// leaves everything as it was. New checks belong above the point where the grid is cleared.
bool THZBBJ::LayOutGrid(int table, bool numbered, std::string_view numberCaption) {
    // A record of no rows or columns lays out no grid (its fixed columns would be all it has).
    if (AggTableLetter(table) != 0 && (table_.Rows <= 0 || table_.Columns <= 0)) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%c)表报表参数不全,不能编辑").c_str(), AggTableLetter(table));
        return false;
    }
    // The width of one character cell in pixels, with one pixel to spare; the column layout takes
    // it as its unit.
    const int cw = QFontMetrics(SzTable->font()).horizontalAdvance("A") + 1;
    const AggColumnLayout layout =
        AggTableLetter(table) == 0
            ? AggColumnLayout{}
            : LayOutAggColumns(AggColumnHeaderName(kAggTableKind, table, 'X'), Context().ParaFolder, table_.Columns,
                               table_.Structure, cw, SzTable->viewport()->width(), numbered, numberCaption);
    // A header that exists but did not read is reported with its file name, apart from one that is
    // missing or malformed.
    if (layout.Result == AggColumnLayout::Outcome::Unread) {
        ShowFileReadFault(Context().ParaFolder + AggColumnHeaderName(kAggTableKind, table, 'X'));
        return false;
    }
    if (layout.Result != AggColumnLayout::Outcome::Laid) {
        const char* said = layout.Result == AggColumnLayout::Outcome::NoHeader ? "没有横表头" : "横表头错";
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(said).c_str());
        return false;
    }
    bool whole = true;
    const std::vector<HeaderRowItem> rows =
        ReadHeaderRowItems(AggRowHeaderName(kAggTableKind, table, 'X'), Context().ParaFolder, &whole);
    // Without this flag, rows lost to a failed read would pass for a shorter table.
    if (!whole) {
        ShowFileReadFault(Context().ParaFolder + AggRowHeaderName(kAggTableKind, table, 'X'));
        return false;
    }
    if (rows.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有纵表头").c_str());
        return false;
    }
    std::vector<std::int8_t> rowDecimals;
    for (const HeaderRowItem& row : rows) {
        // Caption rows carry no values and get no entry, so the index here is the value row's, not
        // the grid row's. The low byte is taken as signed: 255 becomes -1.
        if (!row.IsCaptionRow()) rowDecimals.push_back(static_cast<std::int8_t>(row.Dec & 0xFF));
    }
    // The value file holds the table's rows; numbered rows beyond them take no values.
    if (rowDecimals.size() > static_cast<std::size_t>(std::max<int>(table_.Rows, 0))) {
        rowDecimals.resize(static_cast<std::size_t>(std::max<int>(table_.Rows, 0)));
    }

    // Apply.
    TKvlDataGrid& grid = *SzTable;
    ClearFixedTableGrid(grid);
    grid.ClearEditCol();
    charUnit_ = cw;
    ShowTitles();
    firstDataColumn_ = layout.FixedColumns;
    dataColumns_ = layout.GridColumns - layout.FixedColumns;
    columnDecimals_ = layout.ColumnDecimals;
    rowDecimals_ = rowDecimals;
    // The second fixed row exists only when the layout numbers its columns; the data rows start
    // right below the fixed ones.
    const int fixedRows = layout.NumberRow ? 2 : 1;
    grid.SetColCount(layout.GridColumns);
    grid.SetRowCount(fixedRows + static_cast<int>(rows.size()));
    grid.SetFixedCols(layout.FixedColumns);
    grid.SetFixedRows(fixedRows);
    grid.SetAlignCol(0, myLeft);
    if (layout.RowNumbers) grid.SetAlignCol(1, myCenter);
    ShowAggColumnLayout(grid, layout);
    // Both lists are indexed by grid row, so the fixed rows get blank entries first. With two
    // fixed rows the first header row lands at index 2.
    labels_.assign(static_cast<std::size_t>(fixedRows), std::string());
    rowNumbers_.assign(static_cast<std::size_t>(fixedRows), std::string());
    valueRows_.clear();
    // Counts the numbered rows passed so far, to find where the record ends. Take one fixed row, a
    // table of 2 rows and the header rows caption, 1, caption, 2, 3: valueRows_ becomes 2 and 4,
    // and grid row 5 cannot be edited.
    std::size_t numberedRows = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HeaderRowItem& row = rows[i];
        const int r = fixedRows + static_cast<int>(i);
        labels_.push_back(FixedTableRowTitle(row.Caption));
        grid.SetCells(0, r, labels_.back());
        // The number is displayed even on a row beyond the record, while rowNumbers_ stays blank
        // there.
        if (layout.RowNumbers) grid.SetCells(1, r, row.IsCaptionRow() ? std::string() : row.Number);
        // A numbered row beyond the table's rows has no place in the record either.
        const bool valued = !row.IsCaptionRow() && numberedRows < rowDecimals_.size();
        if (!row.IsCaptionRow()) ++numberedRows;
        grid.SetEditRow(r, valued);
        rowNumbers_.push_back(valued ? row.Number : std::string());
        if (valued) valueRows_.push_back(r);
    }
    if (layout.VisibleColumns > 0) FitLabelColumn(grid, layout.VisibleColumns);
    return true;
}

// Goes by the selected table, not the shown one, because it serves the load. SaveUnitRecord builds
// its own name from shownTableEntry_.
std::string THZBBJ::ValueFileName() const {
    std::string name;
    AggDataFileName(TableOfEntry(BBList->currentIndex()), resultName_, name);
    return name;
}

// Works on local copies until the record has been read, so a failure leaves the grid and the noted
// file state of the shown unit intact for a later save.
bool THZBBJ::LoadUnitRecord() {
    const std::string name = ValueFileName();
    // The file is fitted to the table's shape and the number of listed units before it is opened.
    // An empty name means the selection has no value file.
    if (name.empty() ||
        AggValueFile::Fit(table_.Rows, table_.Columns, DWList->count(), name, Context().DataFolder) != 1) {
        return false;
    }
    // Noted before it is read: a change another program makes after the read is found at the save.
    ShownFile shown;
    if (!shown.Note(Context().DataFolder + name)) return false;
    // One flat array of rows times columns: a table of 10 rows and 6 columns takes 60 values.
    std::vector<double> values(static_cast<std::size_t>(std::max(table_.Rows * table_.Columns, 0)), 0.0);
    {
        AggValueFile file;
        const AggValueFile::State state = file.Open(name, Context().DataFolder, false);
        if (state != AggValueFile::State::Open) {
            // The fit made it: one not there now did not read either.
            if (!ShowValueFileFault(file, state, Context().DataFolder, name)) ShowFileReadFault(Context().DataFolder + name);
            return false;
        }
        const int unit = DWList->currentIndex() + 1;
        if (!file.ReadUnitAs(unit, table_.Rows, table_.Columns, values)) {
            // Shown as zeros and saved, the unit's cells would be lost.
            ShowFileReadFault(Context().DataFolder + name);
            return false;
        }
        // Other clerks and runs write other units of the file meanwhile: only this unit's record
        // decides whether the save goes in.
        shown.ShowsPart(ShownPart(
            [name, folder = Context().DataFolder, unit, rows = table_.Rows, columns = table_.Columns] {
                return ShownUnitNow(name, folder, unit, rows, columns);
            },
            ShownPart::kReopenAdvice));
        // Notes the unit's values as just read; the save compares the file against this.
        shown.Part().Note(ShownUnitBytes(file.Rows(), file.Columns(), values));
    }
    // From here on nothing fails: the noted state and the values on screen change together.
    shown_ = std::move(shown);
    ShowLoadedValues(values);
    return true;
}

// Writes to the shown table and unit, since a list change has moved the selection before this is
// called. An unmodified grid returns 0 without asking.
int THZBBJ::SaveUnitRecord(bool ask) {
    TKvlDataGrid& grid = *SzTable;
    if (!grid.MyModify()) return 0;
    const int table = TableOfEntry(shownTableEntry_);
    if (ask) {
        std::string unit;
        if (shownUnit_ >= 0 && shownUnit_ < DWList->count()) ui::TryFromQString(DWList->itemText(shownUnit_), unit);
        NormaliseBlanks(unit, kBlanksRemoveAll);
        const int answer = ShowPrompt(kPromptPlain, kMessageYesNoCancel, Gb(" %-50s\n\n(%c)表数据被修改,存盘吗?").c_str(),
                                      unit.c_str(), AggTableLetter(table));
        // No and Cancel both leave the grid marked as modified. The list handlers stop at 'C'
        // alone, so after No they go on to load the new selection.
        if (answer != 'Y') return answer;
    }
    std::string name;
    AggDataFileName(table, resultName_, name);
    return FinishSave(Context().DataFolder + name, [&] {
        const std::vector<double> shown = ValueGrid().Values();
        // The record keeps the table's full size whatever the grid returns. 48 values copied into
        // a record of 60 leave the last 12 at zero.
        std::vector<double> values(static_cast<std::size_t>(std::max(table_.Rows * table_.Columns, 0)), 0.0);
        std::copy_n(shown.begin(), std::min(shown.size(), values.size()), values.begin());
        // Setting faultSaid_ keeps FinishSave from adding a write error to a refusal that is not
        // one.
        if (!shown_.HoldUnchanged()) {
            faultSaid_ = true;
            return false;
        }
        // The value file is put in place whole: never part of a unit's record written.
        const UnitRecordWrite outcome =
            name.empty() ? UnitRecordWrite::Missing
                         : WriteUnitRecordWhole(name, Context().DataFolder, shownUnit_ + 1, values, shown_.Hold());
        if (outcome == UnitRecordWrite::Written) {
            shown_.Saved();
            // The values just written become the new reference; otherwise the next save would take
            // this one for another program's change.
            shown_.Part().Note(ShownUnitBytes(table_.Rows, table_.Columns, values));
        } else {
            // The hold taken by HoldUnchanged is given up when nothing was written.
            shown_.Release();
        }
        if (outcome == UnitRecordWrite::Unread || outcome == UnitRecordWrite::Damaged) {
            // There but not opened: said as the file that did not read or is damaged, as its
            // open says it, not as a full disk.
            DataFileFault{Context().DataFolder + name, outcome == UnitRecordWrite::Damaged}.Show();
            faultSaid_ = true;
        }
        return outcome == UnitRecordWrite::Written;
    });
}

int THZBBJ::FinishSave(std::string_view target, const std::function<bool()>& write) {
    bool written = false;
    // Cleared before each write, so a fault reported by an earlier save cannot silence this one.
    faultSaid_ = false;
    try {
        written = write();
    } catch (const std::bad_alloc&) {
        ShowPrompt(kPromptNoMemory, kMessageError, "%s", "");
        return 'C';
    }
    if (!written) {
        // The values stay on screen, still to be saved.
        if (faultSaid_) return 'C';
        ShowFileWriteFault(target);
        return 'C';
    }
    // Reached only after a successful write, so the modified flag is never lost with unsaved
    // values.
    SzTable->SetMyModify(false);
    return 0;
}

// Returns both lists to the entries whose values the grid holds, after a change that was refused
// or cancelled.
void THZBBJ::PutListsBack() {
    PutListBack(*BBList, shownTableEntry_);
    PutListBack(*DWList, shownUnit_);
}

// Checks the new table's parameters before offering to save, so a table that cannot be edited is
// turned down without a question about the current one.
void THZBBJ::BBListChange() {
    const int entry = BBList->currentIndex();
    const int n = TableOfEntry(entry);
    TableParamRecord record;
    {
        r_open directory(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
        if (directory.IsOpen() && !ReadTableParams(directory, n, record) &&
            directory.RecordLength() == kTableParamLength) {
            ShowFileReadFault(directory.Path());
            PutListsBack();
            return;
        }
    }
    if (CheckAggTableParameters(kAggTableKind, n, record) != 1) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%c)表报表参数不全,不能编辑").c_str(), AggTableLetter(n));
        PutListsBack();
        return;
    }
    // Must come before table_ is replaced, because the save sizes the record from the shown
    // table's rows and columns.
    if (SaveUnitRecord(true) == 'C') {
        PutListsBack();
        return;
    }
    // Kept for the way back: PrepareGrid and LoadUnitRecord read table_, so the new record has to
    // be in place before either can tell whether the table opens.
    const TableParamRecord previous = table_;
    const int previousTable = TableOfEntry(shownTableEntry_);
    table_ = record;
    // The layout comes first because the values are loaded into the grid it builds. A failed
    // layout skips the load.
    if (PrepareGrid(n) && LoadUnitRecord()) {
        shownTableEntry_ = entry;
        SzTable->setFocus();
        return;
    }
    // The table shown stays: laid out and loaded again.
    table_ = previous;
    // The lists go back before the reload, since LoadUnitRecord takes its table and unit from the
    // selection.
    PutListsBack();
    if (PrepareGrid(previousTable)) (void)LoadUnitRecord();  // it says a unit that did not read
}

// The table stays the same, so the grid is not laid out again; only the record is exchanged.
void THZBBJ::DWListChange() {
    if (SaveUnitRecord(true) == 'C') {
        PutListsBack();
        return;
    }
    // Taken after the save: false if the values were written, true if the user answered No. When
    // the load fails, those unsaved values are still on screen and must stay marked as modified.
    const bool modified = SzTable->MyModify();
    if (LoadUnitRecord()) {
        shownUnit_ = DWList->currentIndex();
    } else {
        // The grid still holds the shown unit's values: it stays the unit a save writes.
        PutListsBack();
        SzTable->SetMyModify(modified);
    }
    SzTable->setFocus();
}

QV_REGISTER_FORM(THZBBJ)

}  // namespace qv::sumbrant

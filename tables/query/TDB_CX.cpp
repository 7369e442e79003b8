/*
 * Lists one database's units in a grid, adds computed figures beside them, and leads from there to
 * the table editor, the retrieval dialog and printing. OpenDatabase runs the whole session: it
 * opens a database, shows the form modally, then closes the database and deletes a leftover
 * retrieval. Every switch goes through Open, which replaces the handle, the field layout and the
 * evaluator together. ShowRows then fills the rows in view, computing the query columns through
 * EvaluateOnRecord from the shared record_ buffer. The editor and the retrieval dialog run with
 * the database closed, so their callers reopen it by name and list the rows again.
 */
#include "tables/query/TDB_CX.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/database/WholeDatabase.h"
#include "core/evaluator/BdsQz.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICK_BB.h"
#include "core/picklists/TablePickList.h"
#include "core/shell/FormEntries.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/query/TPickZb.h"
#include "tables/retrieval/ResultSettings.h"
#include "tables/retrieval/RetrievalRun.h"
#include "tables/retrievalform/TCX_QHJ.h"
#include "tables/unitedit/TFHBBJ.h"
#include "tables/unitlist/PeriodDatabaseList.h"
#include "tables/unitlist/UnitListGrid.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// Query column j stands in grid column 3 + j, after the columns 0 to 2 of the unit list. The
// offset stays 3 even when LayOutColumns fixes only one column.
constexpr int kFixedColumns = 3;
constexpr int kQueryColumnWidth = 100;
constexpr char kEscape = 27;

}  // namespace

TDB_CX::TDB_CX(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("数据查询"));
    SetHelpContext(13110);
    SetKeyPreview(true);
    SetClientSize(640, 560);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto button = [this](const char* name, const char* caption, const QRect& where, void (TDB_CX::*handler)()) {
        return qv::ui::AddButton(this, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };

    DbglTab = new qv::TCEOTabControl(this);
    DbglTab->setObjectName("DbglTab");
    DbglTab->setGeometry(4, 4, 632, 500);
    for (const char* caption : {"查询", "修改"}) DbglTab->AddTab(Gb(caption));
    DbglTab->UseTabMarks();
    DbglTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { DbglTabChanging(allow); }); };

    const qv::ui::TRect page = DbglTab->DisplayRect();
    SzTable = qv::MakeUnitListGrid(DbglTab, QRect(page.Left + 2, page.Top + 40, 600, 400), {40, 114, 439}, true);
    SzTable->OnClick = [this] { qv::ui::Guarded([this] { SzTableClick(); }); };
    SzTable->OnDblClick = [this] { qv::ui::Guarded([this] { OKClick(); }); };
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };

    DbList = new QComboBox(DbglTab);
    DbList->setObjectName("DbList");
    DbList->setGeometry(page.Left + 2, page.Top + 8, 150, 24);
    // Qt emits this signal for changes made by code as well, so code that sets the index without
    // wanting a switch has to block it, as DbListChange does when it goes back.
    connect(DbList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { DbListChange(); }); });
    Qydm = new QLineEdit(DbglTab);
    Qydm->setObjectName("Qydm");
    Qydm->setGeometry(page.Left + 160, page.Top + 8, 150, 24);
    connect(Qydm, &QLineEdit::textChanged, this, [this] { qv::ui::Guarded([this] { QydmChange(); }); });
    auto* label = new QLabel(ToQString(Gb("选择报表")), DbglTab);
    label->setGeometry(page.Left + 318, page.Top + 12, 60, 20);
    ZBList = new QComboBox(DbglTab);
    ZBList->setObjectName("ZBList");
    ZBList->setGeometry(page.Left + 380, page.Top + 8, 222, 24);
    connect(ZBList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { ZBListChange(); }); });

    const int bottom = 518;
    OK = button("OK", "查询", QRect(4, bottom, 90, 28), &TDB_CX::OKClick);
    PRN = button("PRN", "打印", QRect(100, bottom, 90, 28), &TDB_CX::PRNClick);
    XZcxzb = button("XZcxzb", "选择查询指标", QRect(196, bottom, 120, 28), &TDB_CX::XZcxzbClick);
    QHJ = button("QHJ", "求合计", QRect(322, bottom, 90, 28), &TDB_CX::QHJClick);
    Exit = button("Exit", "退出", QRect(546, bottom, 90, 28), &TDB_CX::ExitClick);
}

// The temporary retrieval is not deleted here: OpenDatabase does that once the modal form has
// ended.
TDB_CX::~TDB_CX() { CloseDatabase(); }

void TDB_CX::FormCreate() { qv::TitleUnitListGrid(*SzTable); }

void TDB_CX::FormShow() {
    DbglTab->MarkCurrentTab();
    SzTable->setFocus();
}

void TDB_CX::FormKeyPress(char& key) {
    if (key == kEscape) {
        key = 0;
        ExitClick();
    }
}

// Returns only after the form is closed. The early returns leave before ShowModal, so the form is
// not shown when there is no database to list or the chosen one does not open.
void TDB_CX::OpenDatabase(std::string_view database) {
    EnsureCreated();
    std::optional<std::vector<std::string>> listed = qv::ListPeriodDatabases();
    if (!listed) return;  // said
    databases_ = std::move(*listed);
    if (databases_.empty()) {
        qv::ShowCodedMessage(qv::kMsgNotFound, qv::kMessageError, "%s", Gb("数据库").c_str());
        return;
    }
    databaseIndex_ = qv::FillDatabaseList(*DbList, databases_, database);
    if (qv::CountDatabaseFields(qv::kLayoutWhole, Gb("当前任务")) <= 0) return;
    const std::string name = databases_[static_cast<std::size_t>(databaseIndex_)];
    if (!Open(name)) return;
    columns_.clear();
    programs_.clear();
    temporary_ = false;
    ShowCaption();
    // An empty database has no row 1 to start on, so the grid is initialised at 0, and
    // SetCurrentRow(1) below does nothing.
    SzTable->GridINI(SzTable->AvRow() > 0 ? 1 : 0);
    SetCurrentRow(1);
    ShowRows();
    WriteSearchBox(SzTable->GetCells(1, 1));
    ShowModal();
    // The handle is released before its files are deleted. CloseDatabase leaves databaseName_
    // alone, and DeleteTemporary needs that name.
    CloseDatabase();
    DeleteTemporary();
}

// Members change in steps, but databaseName_ is set only after the layout and list bytes have been
// read. After a failure it therefore still names the database shown before, which the callers rely
// on to go back or to clean up.
bool TDB_CX::Open(std::string_view name) {
    CloseDatabase();
    // A database cut short is refused: its list and a unit's tables would show as if whole.
    if (const int opened = qv::OpenWholeDatabase(database_, name, qv::Context().DataFolder, qv::kAccessRead);
        opened <= 0) {
        qv::ShowFileOpenFault(name, opened);
        return false;
    }
    try {
        // A negative count is taken as 0, since the cast to size_t would turn it into a huge size.
        // The empty vector is then refused below as a structure fault.
        fields_.assign(static_cast<std::size_t>(std::max(database_.FieldCount(), 0)), qv::FieldDescriptor{});
        record_.assign(database_.RecordLength(), 0);
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        database_.Close();
        return false;
    }
    // A code-field count the database cannot have would show codes as figures or figures as codes.
    codeFields_ = qv::DatabaseCodeFields(database_);
    if (fields_.empty() || codeFields_ < 0) {
        qv::ShowFileStructureFault(name);
        database_.Close();
        return false;
    }
    if (database_.ReadFields(fields_.data()) <= 0 || !qv::ReadUnitListBytes(database_, listBytes_)) {
        qv::ShowFileReadFault(name);
        database_.Close();
        return false;
    }
    // name may be a view of databaseName_ itself, as when OKClick reopens the same database. The
    // new string is built completely before it is assigned, so the view is not read after the
    // change.
    databaseName_ = std::string(name.substr(0, qv::kDatabaseNameLength));
    protected_ = database_.GetUserInt(qv::kDatabaseProtectedUserInt) != 0;
    SzTable->SetAvRow(std::max(database_.RecordCount(), 0));
    Qydm->setMaxLength(std::max(1, listBytes_.codeLast - listBytes_.codeFirst));
    // Retrieval databases are in the order of their sort key, not of the main code.
    const std::string data = qv::Context().DataFolder;
    // QydmChange picks its search by this flag: FindUnit when true, FindUnitUnordered when false.
    // The name is compared in upper case, so its spelling in the list does not matter.
    ordered_ = qv::text::UpperCase(databaseName_) != qv::kQueryResultName &&
               !qv::FileExistsIn(qv::ResultSettingsName(databaseName_), data);
    // Formulas naming another period read that period's database of the one chosen in the list.
    evaluator_ = std::make_unique<qv::BdsQz>();
    // While a retrieval is shown, databaseName_ names the retrieval and DbList still names its
    // source, so the source is preferred. DbListChange sets databaseIndex_ before switching for
    // this reason.
    evaluator_->OpenPreviousPeriodDatabase(ChosenDatabase().empty() ? databaseName_ : ChosenDatabase());
    // One that did not read is said where a column reads it.
    evaluator_->ClearReadFault();
    // Zero means no page is listed yet; ShowRows puts the real top row here. Every caller of Open
    // that keeps the form showing has to call ShowRows afterwards.
    listedTop_ = 0;
    return true;
}

// Only the handle and the evaluator go; the name, layout, columns and programs stay for a
// reopening. Without an evaluator, EvaluateOnRecord gives empty text instead of computing.
void TDB_CX::CloseDatabase() {
    database_.Close();
    evaluator_.reset();
}

// Gives an empty string when the index is outside the list, which Open answers by using
// databaseName_ instead.
std::string TDB_CX::ChosenDatabase() const {
    if (databaseIndex_ < 0 || databaseIndex_ >= static_cast<int>(databases_.size())) return {};
    return databases_[static_cast<std::size_t>(databaseIndex_)];
}

// databaseName_ must still name the retrieval when this runs. Code that has already moved on to
// another database deletes the old one by a saved name instead.
void TDB_CX::DeleteTemporary() {
    if (!temporary_) return;
    qv::DeleteFiles(databaseName_, qv::Context().DataFolder);
    temporary_ = false;
}

// For a retrieval the name shown is that of its source, with the retrieval's own number of units.
void TDB_CX::ShowCaption() {
    const std::string count = std::to_string(database_.RecordCount());
    if (temporary_) {
        SetCaption(Gb("数据查寻--当前数据库(") + ChosenDatabase() + Gb(" 的检索库 ") + count + Gb("户)"));
    } else {
        SetCaption(Gb("数据查寻--当前数据库(") + databaseName_ + " " + count + Gb("户)"));
    }
}

// temporary_ is left as it is, so a caller that changes it has to write the caption again
// afterwards. Marks and the top row are reset because they belong to the former database's
// records.
int TDB_CX::SwitchDatabase(std::string_view database) {
    if (!Open(database)) return 0;
    ShowCaption();
    SzTable->ClearMark();
    SzTable->SetTopRow(1);
    SetCurrentRow(1);
    ShowRows();
    WriteSearchBox(SzTable->GetCells(1, 1));
    return 1;
}

// Grid row n is record n, with the headings in row 0. The heading row, or a row past the last
// record, gives 0.
std::int32_t TDB_CX::CurrentRecord() const {
    const int row = SzTable->Row();
    return row >= 1 && row <= SzTable->AvRow() ? row : 0;
}

// A row outside the records is ignored. The column becomes the first one that scrolls, held within
// the grid: with one query column it is 3, and with none, where one column is fixed, it is 1.
void TDB_CX::SetCurrentRow(std::int32_t n) {
    if (n < 1 || n > SzTable->AvRow()) return;
    SzTable->SetCol(std::min(SzTable->FixedCols(), SzTable->ColCount() - 1));
    SzTable->SetRow(n);
    SzTable->GridINI(n);
}

void TDB_CX::ShowRows() {
    bool listUnread = false;    // said by the page
    bool valuesUnread = false;  // a row's figures left blank
    // Cleared before the page is filled, because EvaluateOnRecord keeps only the first fault it
    // meets and would otherwise repeat one from an earlier page.
    formulaUnread_.clear();
    listedTop_ = qv::FillUnitListPage(*SzTable, database_, listBytes_, [this, &valuesUnread](int row, bool filled) {
        // The row's record is read once for all its columns.
        const bool read = filled && !columns_.empty() && database_.ReadRecord(row, record_.data()) > 0;
        if (filled && !columns_.empty() && !read) valuesUnread = true;
        // Runs for rows that were not filled or not read too, so figures left from the previous
        // page are blanked and do not stand beside another unit.
        for (int j = 0; j < static_cast<int>(columns_.size()); ++j) {
            double value = 0;
            SzTable->SetCells(kFixedColumns + j, row, read ? EvaluateOnRecord(j, value) : std::string());
        }
    }, &listUnread);
    // Blank figures would pass for a unit without any.
    if (valuesUnread && !listUnread) {
        qv::ShowFileReadFault(database_.Path());
    } else if (!formulaUnread_.empty() && !listUnread) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", formulaUnread_.c_str());
    }
}

// Reads the record itself and so overwrites record_. Loops over several columns of one record read
// it once and call EvaluateOnRecord instead.
std::string TDB_CX::EvaluateColumn(std::int32_t record, int column, double& value) {
    value = 0;
    if (column < 0 || column >= static_cast<int>(programs_.size()) || evaluator_ == nullptr) return {};
    if (database_.ReadRecord(record, record_.data()) <= 0) return {};
    return EvaluateOnRecord(column, value);
}

std::string TDB_CX::EvaluateOnRecord(int column, double& value) {
    value = 0;
    if (column < 0 || column >= static_cast<int>(programs_.size()) || evaluator_ == nullptr) return {};
    qv::FormulaResult result;
    // The evaluator remembers a fault until it is cleared, so without this a column that failed
    // would blank the ones computed after it.
    evaluator_->ClearReadFault();
    // programs_ runs parallel to columns_, so one index serves both. The bounds passed start just
    // past the code fields: with 3 code fields out of 20 they are 4 and 20.
    const int kind = evaluator_->EvaluateFormula(programs_[static_cast<std::size_t>(column)], record_, result, 1,
                                                 codeFields_ + 1, static_cast<int>(fields_.size()), fields_);
    // Another period's figure or a code's meaning that did not read is no figure or text.
    if (evaluator_->ReadFailed()) {
        if (formulaUnread_.empty()) formulaUnread_ = evaluator_->ReadFaultText();
        return {};
    }
    // A text result leaves value at 0; only numbers set it.
    if (kind == qv::kResultText) return std::string(result.TextView());
    if (kind != qv::kResultNumber && kind != qv::kResultInteger) return {};
    const double number = kind == qv::kResultInteger ? result.Integer : result.Number;
    if (!std::isfinite(number)) return {};
    const int decimals = std::clamp(columns_[static_cast<std::size_t>(column)].Decimals, 0, 4);
    // Rounded before it is formatted, so the returned value and the text agree: 2.346 with 2
    // decimals gives 2.35 in both.
    value = qv::RoundToDecimals(number, decimals);
    char format[8];
    // Builds a format such as %.2f. The clamp above keeps the decimals to one digit, so it fits
    // the buffer.
    std::snprintf(format, sizeof format, "%c.%df", '%', decimals);
    // The longest text is the largest double with 4 decimals: a sign, 309 digits, the point and 4
    // digits, 315 characters before the terminator.
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void TDB_CX::WriteSearchBox(const std::string& gbText) {
    // setText fires textChanged, and without the flag QydmChange would start a search for the code
    // just written.
    quiet_ = true;
    Qydm->setText(ToQString(gbText));
    quiet_ = false;
}

void TDB_CX::ExitClick() { Close(); }

// Refuses every change of tab, so the page in front stays the one chosen by code.
void TDB_CX::DbglTabChanging(bool& allowChange) { allowChange = false; }

void TDB_CX::DbListChange() {
    const int index = DbList->currentIndex();
    if (index < 0 || index >= static_cast<int>(databases_.size())) return;
    const std::string previous = databaseName_;
    const bool wasTemporary = temporary_;
    const int previousIndex = databaseIndex_;
    // Set before the switch because Open asks ChosenDatabase which database's earlier period to
    // read. It is put back below if the switch fails.
    databaseIndex_ = index;
    if (SwitchDatabase(databases_[static_cast<std::size_t>(index)])) {
        // The old retrieval is deleted only once the new database is open; until then it is what a
        // failed switch goes back to.
        if (wasTemporary) qv::DeleteFiles(previous, qv::Context().DataFolder);
        temporary_ = false;
        // SwitchDatabase wrote the caption while temporary_ still had its old value, so it is
        // written again.
        ShowCaption();
    } else {
        databaseIndex_ = previousIndex;
        {
            // Without the blocker, setting the index back would enter this handler again.
            const QSignalBlocker quiet(DbList);
            DbList->setCurrentIndex(databaseIndex_);
        }
        // When the former database does not open again either, the form closes. temporary_ and
        // databaseName_ are unchanged, so OpenDatabase still deletes a retrieval on the way out.
        if (SwitchDatabase(previous) == 0) {
            Close();
            return;
        }
    }
    SzTable->setFocus();
}

void TDB_CX::SzTableTopLeftChanged() {
    // A sideways scroll reports here too; the rows are read again only when the top row has
    // changed.
    if (SzTable->TopRow() != listedTop_) ShowRows();
}

void TDB_CX::SzTableClick() {
    if (quiet_) return;
    if (!columns_.empty()) {
        // Keeps ZBList on the column clicked: grid column 5 is entry 2. The blocker stops
        // ZBListChange from moving the grid in return.
        const int column = SzTable->Col() - kFixedColumns;
        if (column >= 0 && column < ZBList->count()) {
            const QSignalBlocker quiet(ZBList);
            ZBList->setCurrentIndex(column);
        }
    }
    if (CurrentRecord() > 0) WriteSearchBox(SzTable->GetCells(1, SzTable->Row()));
}

void TDB_CX::QydmChange() {
    if (quiet_ || !database_.IsOpen()) return;
    std::string text;
    // Text that does not convert to GB2312 is ignored and the current row stays.
    if (!qv::ui::TryFromQString(Qydm->text(), text)) return;
    const std::int32_t n = ordered_ ? qv::FindUnit(database_, listBytes_, text)
                                    : qv::FindUnitUnordered(database_, listBytes_, text);
    if (n <= 0) return;
    // A click reported by the row's move must not rewrite the box while the user is typing in it.
    // SzTableClick returns at once under this flag.
    quiet_ = true;
    SzTable->SetRow(n);
    SzTable->GridINI(n);
    quiet_ = false;
    // Needed only if the move scrolled the grid and SzTableTopLeftChanged has not listed the new
    // page already.
    if (SzTable->TopRow() != listedTop_) ShowRows();
}

void TDB_CX::ZBListChange() {
    if (columns_.empty()) return;
    const int index = ZBList->currentIndex();
    if (index < 0 || kFixedColumns + index >= SzTable->ColCount()) return;
    SzTable->SetCol(kFixedColumns + index);
    SzTable->setFocus();
}

// Goes round between the report picker and the editor until no report is picked, starting the
// picker at the table chosen last.
void TDB_CX::OKClick() {
    if (DbglTab->TabIndex() != 0) return;
    int table = lastTable_;
    while (true) {
        const std::int32_t unit = CurrentRecord();
        if (unit == 0) return;
        const std::string caption = SzTable->GetCells(2, unit) + "(" + SzTable->GetCells(1, unit) + ")";
        qv::TableParamRecord record;
        table = qv::orvenda::PickOneReport(table, record, qv::kPickBaseTables, false, caption);
        if (table <= 0) return;
        lastTable_ = table;
        // The editor is given the database by name, so the form lets go of its own handle first
        // and opens it again after the editor is destroyed.
        CloseDatabase();
        std::int32_t ended = unit;
        {
            auto editor = qv::ui::NewForm<TFHBBJ>();
            editor->EditUnitTables(table, false, databaseName_, unit);
            // The editor may end on another unit than it started with; the grid then moves to that
            // one, and the next round offers its reports.
            if (editor->RecordNumber() > 0) ended = editor->RecordNumber();
        }
        if (!Open(databaseName_)) {
            Close();
            return;
        }
        SetCurrentRow(ended);
        ShowRows();
        SzTableClick();
    }
}

void TDB_CX::XZcxzbClick() {
    auto picker = qv::ui::NewForm<TPickZb>();
    // The picker works on a copy, so leaving it without confirming changes nothing here.
    std::vector<QueryColumn> chosen = columns_;
    picker->Execute(chosen, static_cast<int>(chosen.size()), kMaxColumns);
    // Left, or the picker could not start: the columns stay as they were.
    if (!picker->Confirmed()) return;
    picker.reset();
    columns_ = std::move(chosen);
    // Must have as many programs as there are columns, since EvaluateOnRecord checks its index
    // against programs_ and then uses it on columns_ too.
    programs_.assign(columns_.size(), qv::FormulaProgram{});
    for (std::size_t j = 0; j < columns_.size(); ++j) programs_[j].Decode(columns_[j].Compiled, qv::FormulaDialect::Record);
    {
        // Adding the first item to an empty combo box selects it, and the signal would have
        // ZBListChange move a grid whose columns are not laid out yet.
        const QSignalBlocker quiet(ZBList);
        ZBList->clear();
        for (const QueryColumn& column : columns_) ZBList->addItem(ToQString(column.Formula + ":" + column.Name));
        ZBList->setCurrentIndex(columns_.empty() ? -1 : 0);
    }
    // Comes before SetCurrentRow, which takes its column from the number of fixed columns set
    // here.
    LayOutColumns();
    SetCurrentRow(1);
    listedTop_ = 0;
    ShowRows();
    SzTable->setFocus();
}

void TDB_CX::LayOutColumns() {
    const int before = SzTable->viewport()->height();
    const int count = static_cast<int>(columns_.size());
    SzTable->SetColCount(count + kFixedColumns);
    SzTable->SetColWidths(0, 40);
    SzTable->SetColWidths(1, 114);
    if (count > 0) {
        // Narrowed from 439 to make room for one query column: 40 + 114 + 338 + 100 is 592,
        // against 593 without any. From two columns on, the grid needs the horizontal scroll bar
        // chosen below.
        SzTable->SetColWidths(2, 338);
        SzTable->SetFixedCols(kFixedColumns);
        for (int j = 0; j < count; ++j) {
            SzTable->SetColWidths(kFixedColumns + j, kQueryColumnWidth);
            SzTable->SetAlignCol(kFixedColumns + j, qv::myRight);
            SzTable->SetCells(kFixedColumns + j, 0, columns_[static_cast<std::size_t>(j)].Formula);
        }
    } else {
        SzTable->SetColWidths(2, 439);
        SzTable->SetFixedCols(1);
    }
    qv::TGridOptions options = SzTable->Options();
    // With two or more columns single cells are selected, so that the current cell can stand for a
    // column in ZBList.
    if (count < 2) {
        options << qv::goRowSelect;
    } else {
        options >> qv::goRowSelect;
    }
    SzTable->SetOptions(options);
    SzTable->SetScrollBars(count >= 2 ? qv::ui::ssBoth : qv::ui::ssVertical);
    SzTable->ModifyScaled(qv::ui::ScreenPixelsPerInch(), qv::ui::ssVertical);
    // The scroll bar shown or hidden changes the rows in view: the form grows or shrinks by as
    // much so the same rows stay visible.
    const int after = SzTable->viewport()->height();
    if (after != before) {
        // If the view drops from 400 to 383, both the form and the grid grow by 17; if the bar
        // goes away again, they shrink by the same amount.
        resize(width(), height() + before - after);
        SzTable->resize(SzTable->width(), SzTable->height() + before - after);
    }
}

void TDB_CX::QHJClick() {
    const std::string previous = databaseName_;
    const bool wasTemporary = temporary_;
    CloseDatabase();
    // Goes in as the source chosen in DbList, not the retrieval shown, so a new retrieval does not
    // start from an earlier one. After a success it is the name of the result to open.
    std::string name = ChosenDatabase();
    bool produced = false;
    {
        auto dialog = qv::ui::NewForm<TCX_QHJ>();
        produced = dialog->Execute(name) == 1;
    }
    if (produced) {
        // An earlier retrieval of another name would be left behind.
        if (wasTemporary && qv::text::UpperCase(previous) != qv::text::UpperCase(name)) {
            qv::DeleteFiles(previous, qv::Context().DataFolder);
        }
        temporary_ = true;
    } else {
        name = previous;
        temporary_ = wasTemporary;
    }
    if (!Open(name)) {
        // A result that did not read back is shown nowhere: it does not stay behind.
        if (produced) (void)qv::DeleteFiles(name, qv::Context().DataFolder);
        // Open failed, so databaseName_ still names the database shown before, which may be a real
        // one. With the flag left set, DeleteTemporary would delete it when the form closes.
        temporary_ = false;
        Close();
        return;
    }
    ShowCaption();
    SzTable->ClearMark();
    // Without a new result the same database is back, so the user's row is kept.
    if (produced) {
        SzTable->SetTopRow(1);
        SetCurrentRow(1);
    }
    listedTop_ = 0;
    ShowRows();
    WriteSearchBox(SzTable->GetCells(1, std::max(SzTable->Row(), 1)));
}

void TDB_CX::PRNClick() {
    if (columns_.empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("没有选择指标,不能打印").c_str());
        return;
    }
    const int answer = qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNoCancel, "%s", Gb("打印企业主代码吗?").c_str());
    if (answer == qv::kAnswerCancel) return;
    // Yes prints the main codes and No leaves them out. The result is not needed here, since
    // PrintQuery reports its own failures.
    PrintQuery(answer == qv::kAnswerYes);
}

void RegisterDataQuery() {
    // Each call makes a new form, which lives until the modal session in OpenDatabase returns.
    qv::orvenda::Forms().QueryDatabase = [](const std::string& database) {
        auto form = qv::ui::NewForm<TDB_CX>();
        form->OpenDatabase(database);
    };
}

QV_REGISTER_FORM(TDB_CX)

}  // namespace orvenda

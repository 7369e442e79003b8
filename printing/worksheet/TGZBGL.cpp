/*
 * Lets the user pick a base table, some of its columns and a unit database, then prints them as a
 * worksheet with totals over all units. Execute fills the lists and opens the dialog only when
 * there is something to choose. Clicking another table reloads its record and column headings,
 * which the column list and the start button then rely on. Starting turns the marked rows into
 * column positions, sums the table's cells over the database and passes everything to the preview.
 */
#include "printing/worksheet/TGZBGL.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "core/helpers/FileList.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/TablePickList.h"
#include "core/progress/TSTEP.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TFont.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/unitcolumns/WorksheetIndicators.h"
#include "printing/unitcolumns/WorksheetSum.h"
#include "printing/worksheet/TGPreForm.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr int kLineWidth = 76;
constexpr std::size_t kMostDatabases = 300;

// Gives each text a row of its own, the shape FillListGrid is handed here.
std::vector<std::vector<std::string>> OneColumn(const std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& text : texts) rows.push_back({text});
    return rows;
}

}  // namespace

WorksheetChooserProfile OrvendaWorksheetProfile() {
    WorksheetChooserProfile profile;
    // The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
    // SayStop calls this without a check, so a profile has to set it.
    profile.sayStop = [](const std::string& gbText) { qv::ShowCodedMessage(0, qv::kMessageError, "%s", gbText.c_str()); };
    return profile;
}

// The profile parameter is moved from at once; the body has to read profile_. Execute and
// ReadyToStart use DbList, so they need a profile with databaseList on.
TGZBGL::TGZBGL(QWidget* parent, WorksheetChooserProfile profile) : TForm(parent), profile_(std::move(profile)) {
    SetCaption(Gb("打印工作表"));
    SetHelpContext(profile_.helpContext);
    SetKeyPreview(true);
    SetBorderStyle(qv::ui::bsDialog);
    SetPosition(qv::ui::poScreenCenter);
    SetClientSize(profile_.width, profile_.height);
    if (profile_.songFont) SetFont(qv::ui::MakeFont("宋体", -12));

    if (profile_.databaseList) {
        auto* label = new QLabel(ToQString(Gb("当前数据库")), this);
        label->setGeometry(8, 10, 80, 24);
        DbList = new QComboBox(this);
        DbList->setObjectName("DbList");
        DbList->setGeometry(90, 8, 200, 24);
        // Qt sends activated only for a choice made by the user, not for an index set in code.
        connect(DbList, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { DbListChange(); }); });
    }

    auto button = [this](const char* name, const char* caption, int x, void (TGZBGL::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setFlat(profile_.flatButtons);
        b->setGeometry(x, 6, 72, 28);
        // In a Qt dialog an auto-default button answers Enter by itself. With that off, Enter is
        // left to FormKeyPress and the profile's enterStarts.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", "开始", profile_.okLeft, &TGZBGL::OKClick);
    Exit = button("Exit", "退出", profile_.okLeft + 80, &TGZBGL::ExitClick);

    XZBB = new qv::TMyStringGrid(this);
    XZBB->setObjectName("XZBB");
    XZBB->setGeometry(profile_.tableGrid);
    XZLZB = new qv::TMyStringGrid(this);
    XZLZB->setObjectName("XZLZB");
    XZLZB->setGeometry(profile_.itemGrid);
}

void TGZBGL::FormCreate() {
    const char* tableTitles[] = {"标志", "报 表 名 称"};
    const char* itemTitles[] = {"标志", profile_.itemTitle};
    if (profile_.namesLeftAligned) {
        qv::orvenda::SetUpListGrid(*XZBB, {profile_.tableWidths, tableTitles, {1}, 1, false});
        qv::orvenda::SetUpListGrid(*XZLZB, {profile_.itemWidths, itemTitles, {1}, 1, true});
    } else {
        qv::orvenda::SetUpListGrid(*XZBB, {profile_.tableWidths, tableTitles, {}, 1, false});
        qv::orvenda::SetUpListGrid(*XZLZB, {profile_.itemWidths, itemTitles, {}, 1, true});
    }
    // Both grids start without data rows; Execute fills them before the dialog is shown.
    XZBB->SetAvRow(0);
    XZLZB->SetAvRow(0);
    XZBB->OnClick = [this] { XZBBClick(); };
    // Runs on each change of the marks, so a mark on a blank row is taken back at once.
    XZLZB->OnChangeXzNum = [this](int) { DropBlankMarks(); };
}

void TGZBGL::FormShow() {
    XZBB->SetAlignCol(1, qv::myLeft);
    XZLZB->SetAlignCol(1, qv::myLeft);
    // Table rows count from 1 and grid rows include the fixed ones: with one fixed row, table 3 is
    // grid row 3. Before a table is loaded, the first row is used.
    XZBB->GridINI(XZBB->FixedRows() + std::max(loadedRow_, 1) - 1);
    XZBB->setFocus();
}

// Setting the key to 0 marks it as handled. Enter (13) starts only if the profile allows it;
// Escape (27) closes in any case.
void TGZBGL::FormKeyPress(char& key) {
    if (key == 13 && profile_.enterStarts) {
        key = 0;
        OKClick();
    } else if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TGZBGL::SayStop(const char* utf8Text) const { profile_.sayStop(Gb(utf8Text)); }

// True means that a fault was found and already shown, so the caller just returns. An absent file
// gives false: it is no fault here, and Execute then reports that there are no tables.
bool TGZBGL::DirectoryUnread(std::string_view name) {
    const std::string& folder = qv::Context().ParaFolder;
    qv::r_open directory;
    const int opened = directory.Open(name, folder, qv::kAccessRead);
    if (opened <= 0 && opened != -ENOENT) {
        qv::ShowFileOpenFault(qv::files::JoinWindowsPath(folder, name), opened);
        return true;
    }
    if (opened > 0 && !directory.HoldsItsRecords()) {
        qv::ShowFileStructureFault(qv::files::JoinWindowsPath(folder, name));
        return true;
    }
    return false;
}

// On failure the old columns are dropped, so they cannot be used with another table, and
// unreadHeader_ names the directory for a later message.
bool TGZBGL::ReadTableRecord(int kind, std::string_view name, int table) {
    if (qv::ReadPickedTable(kind, table, record_) != 0) return true;
    columns_.clear();
    unreadHeader_ = qv::files::JoinWindowsPath(qv::Context().ParaFolder, name);
    return false;
}

bool TGZBGL::LoadTable(int row) {
    // Set before reading, so another click on a row that failed does not read it again.
    loadedRow_ = row;
    table_ = row;
    // The record has to be read first: LoadColumns fits the headings to its column count.
    return ReadTableRecord(qv::kPickBaseTables, qv::kBaseTableDirectory, table_) && LoadColumns();
}

// Keeps two outcomes apart. A failed read leaves the file's path in unreadHeader_, while a file
// read without any columns leaves it empty and returns false. Execute chooses its message by that
// difference.
bool TGZBGL::FitColumns(const std::string& name, int lineWidth) {
    int fitted = 0;
    const bool read = qv::FitHeaderColumns(name, qv::Context().ParaFolder, columns_, record_.Columns, fitted, lineWidth) >= 0;
    unreadHeader_ = read ? std::string() : qv::files::JoinWindowsPath(qv::Context().ParaFolder, name);
    return !columns_.empty();
}

bool TGZBGL::LoadColumns() {
    return FitColumns(qv::BaseColumnHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table_)), kLineWidth);
}

void TGZBGL::FillIndicators() {
    std::vector<std::string> names = WorksheetIndicatorNames(columns_);
    // Counted before the padding below, so it marks where the real columns end. With 3 names and 5
    // columns the list gets 5 rows, and rows 3 and 4, counted from 0, are blank.
    indicatorRows_ = static_cast<int>(names.size());
    names.resize(std::max<std::size_t>(names.size(), static_cast<std::size_t>(std::max<int>(record_.Columns, 0))));
    qv::orvenda::FillListGrid(*XZLZB, OneColumn(names), 1, 1);
    if (profile_.unmarkOnFill) XZLZB->ClearMark();
}

void TGZBGL::DropBlankMarks() {
    // A blank row has no column behind it: marking it would print past the table's cells.
    bool dropped = false;
    for (int i = indicatorRows_; i < XZLZB->AvRow(); ++i) {
        if (XZLZB->GetXzMark(i) == 0) continue;
        XZLZB->SetXzMark(i, 0);
        dropped = true;
    }
    // The grid is redrawn only when a mark was really removed.
    if (dropped) XZLZB->DisplayMark();
}

// Checks run from the directory to the tables, the first table's headings and the databases. Each
// failure shows one message and returns before the dialog opens.
void TGZBGL::Execute(const std::string& database) {
    EnsureCreated();
    // Done before listing, so that a directory that cannot be read is not reported as one without
    // tables.
    if (DirectoryUnread(qv::kBaseTableDirectory)) return;
    const qv::TableList tables = qv::ListTables(qv::kPickBaseTables, false);
    if (tables.unread) {
        qv::ShowFileReadFault(qv::files::JoinWindowsPath(qv::Context().ParaFolder, qv::kBaseTableDirectory));
        return;
    }
    if (tables.tableCount <= 0) {
        SayStop("没有基层报表参数");
        return;
    }
    std::vector<std::string> entries = tables.entries;
    // A table not completely defined shows its letter alone.
    for (std::string& entry : entries) {
        if (entry.size() == 3 && entry.back() == '.') entry.pop_back();
    }
    qv::orvenda::FillListGrid(*XZBB, OneColumn(entries), 1, 1);
    if (!LoadTable(1)) {
        // An empty path here means the headings were read but held no columns.
        if (!unreadHeader_.empty()) {
            qv::ShowFileReadFault(unreadHeader_);
        } else {
            SayStop("没有横表头");
        }
        return;
    }
    FillIndicators();

    // Databases of the current task carry the year digits and the period letter as their
    // extension.
    const std::string pattern = qv::Context().DataFolder + "*." + qv::CurrentYearDigits() + qv::PeriodLetter();
    const qv::FileListing listed = qv::ListFileRecords(pattern, kMostDatabases);
    // A data folder that does not list is said, not taken for one without databases.
    if (listed.Failed()) {
        qv::ShowFileReadFault(qv::Context().DataFolder);
        return;
    }
    const std::vector<qv::FileFindRecord>& files = listed.files;
    if (files.empty()) {
        SayStop("没有数据库");
        return;
    }
    {
        // Keeps the combo box from sending signals while its list is rebuilt.
        const QSignalBlocker quiet(DbList);
        DbList->clear();
        int chosen = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            DbList->addItem(ToQString(files[i].name));
            // Names are compared without regard to case.
            if (qv::text::UpperCase(files[i].name) == qv::text::UpperCase(database)) chosen = static_cast<int>(i);
        }
        // A database not in the list: the first entry is chosen.
        DbList->setCurrentIndex(chosen);
    }
    // The entries were added in the order of files, so the index fits both. The list is not empty
    // at this point, so an entry is selected.
    database_ = files[static_cast<std::size_t>(DbList->currentIndex())].name;
    ShowModal();
}

void TGZBGL::XZBBClick() {
    const int row = qv::orvenda::CurrentDataRow(*XZBB) + 1;
    // Clicking the table already loaded does nothing, which keeps the marks the user has set.
    if (row < 1 || row == loadedRow_) return;
    LoadTable(row);
    // Runs even when loading failed, so the list shows what columns_ holds now and not the
    // previous table's columns.
    FillIndicators();
}

void TGZBGL::DbListChange() { XZBB->setFocus(); }

bool TGZBGL::ReadyToStart() {
    std::string name;
    // If the text cannot be converted, the database chosen before stays in use.
    if (qv::ui::TryFromQString(DbList->currentText(), name)) database_ = name;
    // The grid's row may have moved without a click. This loads the current row's table before the
    // marks are read, and does nothing if it is loaded already.
    XZBBClick();
    return true;
}

void TGZBGL::OKClick() {
    if (!ReadyToStart()) return;
    std::vector<int> indicators;
    for (int i = 0; i < indicatorRows_; ++i) {
        // Marks count from 0 and column positions from 1: marks on rows 0 and 2 become 1 and 3.
        // The loop stops at the real columns and leaves out the blank rows.
        if (XZLZB->GetXzMark(i) != 0) indicators.push_back(i + 1);
    }
    if (indicators.empty()) {
        SayStop(profile_.noneChosen);
        return;
    }
    PrintWorksheet(indicators);
    // The preview may have changed the items it was given: they are read again.
    LoadColumns();
    XZLZB->ClearMark();
}

bool TGZBGL::TableHasHeaders() const {
    // Asked first, so that headings that failed to read are not reported as missing.
    if (!unreadHeader_.empty()) {
        qv::ShowFileReadFault(unreadHeader_);
        return false;
    }
    if (record_.Columns <= 0) {
        SayStop("没有横表头");
        return false;
    }
    if (record_.Rows <= 0) {
        SayStop("没有纵表头");
        return false;
    }
    return true;
}

// Checks the database and the row headings, sums the cells over all units, and opens the preview
// only if the sum was completed.
void TGZBGL::PrintWorksheet(std::span<const int> indicators) {
    if (!TableHasHeaders()) return;
    qv::r_open database;
    const int opened = database.Open(database_, qv::Context().DataFolder, qv::kAccessRead);
    // An absent database goes on to the next check and is reported as having no content.
    if (opened <= 0 && opened != -ENOENT) {
        qv::ShowFileOpenFault(qv::files::JoinWindowsPath(qv::Context().DataFolder, database_), opened);
        return;
    }
    if (!database.IsOpen() || database.RecordCount() <= 0) {
        SayStop("数据库没有内容");
        return;
    }
    {
        // Opened only to see that row headings exist before the long summing starts; the preview
        // reads them itself.
        const std::string rows = qv::BaseRowHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table_));
        qv::r_open header;
        const int opened = header.Open(rows, qv::Context().ParaFolder, qv::kAccessRead);
        if (opened <= 0 && opened != -ENOENT) {
            qv::ShowFileOpenFault(qv::files::JoinWindowsPath(qv::Context().ParaFolder, rows), opened);
            return;
        }
        if (!header.IsOpen() || header.RecordCount() <= 0) {
            SayStop("没有纵表头");
            return;
        }
    }
    // TableHasHeaders has made sure that both factors are above 0, so the casts cannot turn a
    // negative count into a huge one.
    const std::size_t n = static_cast<std::size_t>(record_.Rows) * static_cast<std::size_t>(record_.Columns);
    std::vector<double> totals;
    std::vector<qv::FieldDescriptor> cells;
    // The size comes from the table record, so a request too large for memory ends in a message
    // here.
    try {
        totals.resize(n);
        cells.resize(n);
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(1, qv::kMessageError);
        return;
    }
    // A cell whose field the database lacks reads as 0; one whose field did not read is never
    // summed as 0.
    for (std::size_t c = 0; c < n; ++c) {
        // The cells lie row by row in consecutive fields. If ValueB is 3 in a table of 3 columns,
        // c = 4 is row 2, column 2, and its field is 7.
        const long field = record_.ValueB + static_cast<long>(c);
        if (field >= 1 && field <= database.FieldCount() && database.ReadField(static_cast<int>(field), cells[c]) <= 0) {
            qv::ShowFileReadFault(database.Path());
            return;
        }
    }

    WorksheetSum summed = WorksheetSum::Stopped;
    {
        auto step = qv::ui::NewForm<qv::TSTEP>();
        step->SetCaption(Gb("打印工作表"));
        step->StartProgress(Gb("正在求合计：") + database_, database.RecordCount(), true);
        summed = SumWorksheetCells(database, cells, *step, totals);
        step->End();
    }
    // Kept for the message below, because the database is closed before it. The preview opens the
    // file again by name.
    const std::string path = database.Path();
    database.Close();
    if (summed == WorksheetSum::Unread) qv::ShowFileReadFault(path);
    // A sum the user stopped ends here without a message, and no partial totals are printed.
    if (summed != WorksheetSum::Done) return;

    auto preview = qv::ui::NewForm<TGPreForm>();
    // The preview works on totals and cells while it is shown, and these local vectors live until
    // the call returns.
    preview->PrintWorksheet(table_, record_, totals, columns_, database_, cells, indicators);
}

void TGZBGL::ExitClick() { Close(); }

void RegisterWorksheets() {
    // Each request gets a new chooser, so marks and the loaded table do not carry over from the
    // last one.
    qv::orvenda::Forms().PrintWorksheets = [](const std::string& database) {
        auto form = qv::ui::NewForm<TGZBGL>();
        form->Execute(database);
    };
}

QV_REGISTER_FORM(TGZBGL)

}  // namespace orvenda

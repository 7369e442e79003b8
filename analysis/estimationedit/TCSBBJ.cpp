/*
 * Edits the stored results of fixed estimation tables in a grid, with one combo for the table and
 * one for its result. EditTable fills the table list, then the result list, builds the grid and
 * loads the values before the form is shown; the combo handlers repeat those steps on a switch,
 * after offering to save. The steps share table_, resultName_, loaded_ and the file hold shown_,
 * so their order matters. unread_ marks values that did not load and keeps SaveResult from writing
 * them. A refused switch puts both combos back to the entries last accepted.
 */
#include "analysis/estimationedit/TCSBBJ.h"

#include <algorithm>
#include <optional>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/FieldValue.h"
#include "core/layout/TableHeaders.h"
#include "core/layout/ValueFile.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/FixedTableLayout.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

// Record and grid layout of a table read ahead of its display, so that a failed read can be
// dropped before Apply changes the editor's own fields.
struct TCSBBJ::Layout {
    qv::TableParamRecord record;
    qv::FixedTableLayout grid;
};

TCSBBJ::TCSBBJ(QWidget* parent) : FixedTableEditor(parent, {.caption = "测算表编辑", .helpContext = 13320}) {
    Zbt = qv::AddSunkenPanel(this, "Zbt");
    Zbt->setFrameShape(QFrame::NoFrame);
    Zbt->setAlignment(Qt::AlignCenter);
    Zbt->setGeometry(200, 4, 380, 24);
    QFont title = Zbt->font();
    title.setBold(true);
    title.setPixelSize(16);
    Zbt->setFont(title);
    Zbt->setStyleSheet("color: teal");
    Je = qv::AddSunkenPanel(this, "Je");
    Je->setFrameShape(QFrame::NoFrame);
    Je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Je->setGeometry(600, 4, 150, 24);

    auto button = [this](const char* name, const char* caption, int x, void (TCSBBJ::*handler)()) {
        // The Arrow button passes a null caption, which must not reach Gb; it gets an empty text
        // and its own geometry afterwards.
        return qv::ui::AddToolButton(this, name, caption != nullptr ? Gb(caption) : std::string(), std::string(),
                                     QRect(x, 32, 56, 26), this, handler);
    };
    CMP = button("CMP", "运算", 4, &TCSBBJ::CMPClick);
    PRN = button("PRN", "打印", 62, &TCSBBJ::PRNClick);
    OK = button("OK", "存盘", 120, &TCSBBJ::OKClick);
    WriExcel = button("WriExcel", "写文件", 178, &TCSBBJ::WriExcelClick);
    Exit = button("Exit", "退出", 236, &TCSBBJ::ExitClick);
    Arrow = button("Arrow", nullptr, 752, &TCSBBJ::ArrowClick);
    Arrow->setToolTip(ToQString(Gb("方向")));
    Arrow->setGeometry(752, 4, 24, 24);

    BBList = new QComboBox(this);
    BBList->setObjectName("BBList");
    BBList->setGeometry(300, 32, 250, 24);
    connect(BBList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BBListChange(); }); });
    JGList = new QComboBox(this);
    JGList->setObjectName("JGList");
    JGList->setGeometry(554, 32, 222, 24);
    connect(JGList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { JGListChange(); }); });

    AddValueGrid(QRect(1, 62, 778, 448));

    qv::AddStatusLine(this, DqMc, DqDat, QRect(1, 514, 380, 22), QRect(384, 514, 394, 22));
    DqMc->setStyleSheet("background: white");
    DqDat->setStyleSheet("background: white");
}

TCSBBJ::~TCSBBJ() = default;

// JGList is moved first because the width of BBList is measured up to its new left edge. With the
// constructor's sizes and a width of 778, JGList lands at 778 - 2 - 222 = 554 and BBList becomes
// 554 - 4 - 300 = 250 wide.
void TCSBBJ::SpreadOver(int width, int height) {
    FixedTableEditor::SpreadOver(width, height);
    JGList->move(width - 2 - JGList->width(), JGList->y());
    BBList->setGeometry(BBList->x(), BBList->y(), JGList->x() - 4 - BBList->x(), BBList->height());
}

int TCSBBJ::SaveShown(bool ask) { return shownTable_ > 0 ? SaveResult(resultName_, ask) : 0; }

void TCSBBJ::AfterGridMenu() { DqDat->setText(ToQString(SzTable->GetCells(SzTable->Col(), SzTable->Row()))); }

void TCSBBJ::EditTable(int, int table, std::string_view resultName) {
    EnsureCreated();
    resultName_ = std::string(resultName);
    FillTableList(table);
    // A combo makes its first added item current, so a table missing from the list would leave
    // another one selected. Comparing the numbers keeps that other table from being opened in its
    // place.
    if (tableNumbers_.empty() || TableOfEntry(BBList->currentIndex()) != table) return;
    FillResultList();
    // An ANAL that did not list (said) is no table without results: nothing to edit over.
    if (results_.Unread) return;
    if (BuildGrid(table) == 0) return;
    // A result that did not read is not shown to be edited over.
    if (!LoadValues() && unread_) return;
    // PutListsBack returns to these positions, so they are recorded once the load has been
    // accepted and before the user can change a combo.
    tablePosition_ = BBList->currentIndex();
    resultPosition_ = JGList->currentIndex();
    ShowModal();
}

// Returns 0 for an index outside the list, including the -1 of an empty combo. Table numbers start
// at 1, so 0 can stand for no table.
int TCSBBJ::TableOfEntry(int entry) const {
    return entry >= 0 && static_cast<std::size_t>(entry) < tableNumbers_.size() ? tableNumbers_[static_cast<std::size_t>(entry)]
                                                                                 : 0;
}

void TCSBBJ::FillTableList(int table) {
    // Without the blocker the first added item would start BBListChange while tableNumbers_ is
    // still being filled.
    const QSignalBlocker quiet(BBList);
    BBList->clear();
    tableNumbers_.clear();
    bool unread = false;
    const std::vector<qv::TableParamRecord> directory = qv::ReadEstimationDirectory(&unread);
    if (unread) {
        // A table left out of the list for a record that did not read would look undefined.
        qv::ShowFileReadFault(qv::JoinPath(qv::kEstimationTableDirectory, qv::Context().AnalFolder));
        return;
    }
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const qv::TableParamRecord& record = directory[i];
        if (!record.IsDefined() || record.Type == 'F' || record.Type == 'C') continue;
        // Directory position 4 is table 5. Skipped records make combo positions differ from table
        // numbers, so tableNumbers_ grows in step with the combo and translates between them.
        const int n = static_cast<int>(i) + 1;
        BBList->addItem(ToQString(qv::EstimationTableLine(n, record, qv::Context().CurrentYearText, qv::Context().CurrentPeriod)));
        tableNumbers_.push_back(n);
        if (n == table) {
            // FillResultList needs this record before the grid is built, because a default result
            // takes its shape from table_.
            table_ = record;
            BBList->setCurrentIndex(BBList->count() - 1);
        }
    }
}

void TCSBBJ::ShowTitles() { FixedTableEditor::ShowTitles(table_); }

// Requires table_ to be the record of the table current in BBList: EditTable has it from
// FillTableList, BBListChange from Apply. When the table has no result, resultName_ becomes empty.
void TCSBBJ::FillResultList() {
    const int table = TableOfEntry(BBList->currentIndex());
    results_ = ListEditorResults(table, resultName_, &table_);
    // The entry shown is the result opened, whatever name was asked for.
    resultName_ = results_.Current();
    ShowEditorResults(*JGList, results_);
}

// Reads the record and headers into the given layout and reports what went wrong. It leaves table_
// and the column fields to Apply, so a caller can still refuse the table after a false return.
bool TCSBBJ::LayOut(int table, Layout& layout) {
    bool unread = false;
    layout.record = qv::ReadEstimationRecord(table, &unread);
    if (unread) {
        qv::ShowFileReadFault(qv::JoinPath(qv::kEstimationTableDirectory, qv::Context().AnalFolder));
        return false;
    }
    switch (layout.grid.Read(*SzTable, qv::EstimationFileName("CSBHBT", table), qv::EstimationFileName("CSBZBT", table),
                             qv::Context().AnalFolder, layout.record.Columns)) {
    case qv::FixedTableLayout::Fault::None: return true;
    case qv::FixedTableLayout::Fault::NoColumns: qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError); break;
    case qv::FixedTableLayout::Fault::BadLevels:
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("横表头错").c_str());
        break;
    case qv::FixedTableLayout::Fault::NoRows: qv::ShowCodedMessage(qv::kMsgNoVerticalHeader, qv::kMessageError); break;
    case qv::FixedTableLayout::Fault::Unread: qv::ShowFileReadFault(qv::Context().AnalFolder + layout.grid.unread); break;
    }
    return false;
}

void TCSBBJ::Apply(const Layout& layout) {
    // Comes first, since the titles, the column count and the structure letter below are all taken
    // from table_.
    table_ = layout.record;
    ShowTitles();
    // Data starts at column 1, or at column 2 when the layout has a row number column.
    firstDataColumn_ = 1 + (layout.grid.rowNumbers ? 1 : 0);
    dataColumns_ = std::max<int>(table_.Columns, 0);
    columnItems_ = layout.grid.columns;
    columnDecimals_ = layout.grid.columnDecimals;
    rowDecimals_ = layout.grid.rowDecimals;
    labels_ = layout.grid.Apply(*SzTable, dataColumns_, table_.Structure == 'Y');
}

// Returns the table number, or 0 when the layout failed; in that case shownTable_ and the fields
// set by Apply keep their values.
int TCSBBJ::BuildGrid(int table) {
    Layout layout;
    if (!LayOut(table, layout)) return 0;
    Apply(layout);
    shownTable_ = table;
    return table;
}

bool TCSBBJ::LoadValues() {
    const std::string& anal = qv::Context().AnalFolder;
    // Leaves unread_ as it was, unlike the failures below. EditTable relies on this: a false
    // return with unread_ clear means there was no result to load, and the form still opens.
    if (shownTable_ == 0 || resultName_.empty()) return false;
    // Set before the first step that can fail, so that each early return below leaves saving
    // blocked. It is cleared after the file has been read.
    unread_ = true;
    // One another program is saving is said in use, not as a fit that could not write it. The
    // hold is let go for the fit (its open denies others the reading) and taken again before
    // the read, to last until the save; the result shown until now stays held when this one
    // cannot be.
    const std::string path = qv::files::JoinWindowsPath(anal, resultName_);
    if (qv::text::UpperCase(shown_.Path()) == qv::text::UpperCase(path)) shown_.LetGo();
    // The probe lives only as long as this if statement, so its hold is gone again before
    // FitValueFile opens the file.
    if (qv::WriteBackFile probe; !probe.TakeOrSay(path)) return false;
    if (qv::FitValueFile(qv::kValueFileEstimation, table_.Rows, table_.Columns, table_.Rows, resultName_, anal) != 1) {
        return false;
    }
    qv::WriteBackFile held;
    if (!held.TakeOrSay(path)) return false;
    bool unread = false;
    const std::optional<qv::FixedResult> result = qv::ReadFixedResult(resultName_, anal, &unread);
    if (!result) {
        if (unread) {
            qv::ShowFileReadFault(qv::JoinPath(resultName_, anal));
        } else {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "(%s)%s", resultName_.c_str(),
                                 Gb("结果文件与参数不符").c_str());
        }
        return false;
    }
    unread_ = false;
    // The new hold replaces the old one after a successful read, together with loaded_, so the
    // held file and the values kept for saving belong to the same result.
    shown_ = std::move(held);
    loaded_ = *result;
    const std::size_t rows = ValueGrid().DataRows().size();
    const std::size_t columns = static_cast<std::size_t>(dataColumns_);
    std::vector<double> shown(rows * columns, 0.0);
    // Grid and result may differ in size: cells beyond the result stay 0, and result rows beyond
    // the grid remain in loaded_ only. Values are stored row by row, so with 3 columns row 2,
    // column 1 is index 7.
    for (std::size_t r = 0; r < rows && static_cast<int>(r) < result->Rows; ++r) {
        for (std::size_t c = 0; c < columns && static_cast<int>(c) < result->Columns; ++c) {
            shown[r * columns + c] = result->At(static_cast<int>(r), static_cast<int>(c));
        }
    }
    ShowLoadedValues(shown);
    return true;
}

// Returns 0 when nothing had to be written or the save succeeded, and kAnswerCancel when the
// caller must stay where it is. With ask set, a No is returned as it came and nothing is written;
// the combo handlers compare with kAnswerCancel alone, so they go on and the edits are dropped by
// the next load.
int TCSBBJ::SaveResult(const std::string& name, bool ask) {
    qv::TKvlDataGrid& grid = *SzTable;
    if (!grid.MyModify() || name.empty()) return 0;
    // The values around the edits never read (said when loading): nothing is written from them.
    if (unread_) return ask ? 0 : qv::kAnswerCancel;
    if (ask) {
        const int answer =
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNoCancel, "(%s)%s", name.c_str(), Gb("被修改,存盘吗?").c_str());
        if (answer != qv::kAnswerYes) return answer;
    }
    const std::string& anal = qv::Context().AnalFolder;
    // Cells the grid does not show (rows past the vertical header) keep what the result held.
    qv::FixedResult result = loaded_;
    // loaded_ serves as the base only if it has the table's shape. Otherwise the result starts as
    // zeros of that shape and receives the grid's values below.
    if (result.Rows != table_.Rows || result.Columns != table_.Columns) {
        result.Rows = std::max<int>(table_.Rows, 0);
        result.Columns = std::max<int>(table_.Columns, 0);
        result.Values.assign(static_cast<std::size_t>(result.Rows) * static_cast<std::size_t>(result.Columns), 0.0);
    }
    const std::vector<double> shown = ValueGrid().Values();
    const std::size_t columns = static_cast<std::size_t>(dataColumns_);
    // Splits the running index back into row and column: with 3 columns, index 7 is row 2, column
    // 1. The columns > 0 test comes first to avoid dividing by zero.
    for (std::size_t k = 0; columns > 0 && k < shown.size(); ++k) {
        const int r = static_cast<int>(k / columns);
        const int c = static_cast<int>(k % columns);
        if (r < result.Rows && c < result.Columns) result.At(r, c) = shown[k];
    }
    // Written through a work file put in place under the hold of the result shown, which goes on
    // to the file saved; a result another program removed or replaced meanwhile is said, and
    // the edits stay.
    const std::string path = qv::files::JoinWindowsPath(anal, name);
    const qv::WriteBackFile::Saved saved = shown_.Save([&] { return qv::WriteFixedResult(name, anal, result); });
    if (saved == qv::WriteBackFile::Saved::Refused) return qv::kAnswerCancel;
    if (saved != qv::WriteBackFile::Saved::Yes) {
        // The general write error is shown only if ShowIfInUse did not already report the file as
        // in use.
        if (!qv::ShowIfInUse(path)) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "(%s)%s", name.c_str(), Gb("写文件错,结果没有存盘").c_str());
        }
        return qv::kAnswerCancel;
    }
    // Done only after a successful write. After a failure the modified mark stays, so the next
    // switch or close that calls SaveResult tries again, and loaded_ still holds the values from
    // before the edits.
    loaded_ = std::move(result);
    grid.SetMyModify(false);
    return 0;
}

// Undoes the combo change the user just made, since the grid still shows the table and result at
// the recorded positions.
void TCSBBJ::PutListsBack() {
    PutListBack(*BBList, tablePosition_);
    PutListBack(*JGList, resultPosition_);
}

void TCSBBJ::BBListChange() {
    const int n = TableOfEntry(BBList->currentIndex());
    // Happens when the combo has no current entry.
    if (n == 0) return;
    // A record that did not read is said by name, not taken for a table without its parameters.
    const std::optional<qv::TableParamRecord> read = qv::ReadEstimationRecordOrSay(n);
    if (!read) {
        PutListsBack();
        return;
    }
    const qv::TableParamRecord& record = *read;
    // A header file that did not read or is damaged is said by name, not as parameters missing.
    if (const int complete = qv::TableHeadersCompleteOrSay(qv::kTableKindEstimation, n, record); complete != 1) {
        // A value of 0 means the headers are incomplete and is reported here; other failures were
        // reported by the call itself.
        if (complete == 0) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "(%03d)%s", n, Gb("表报表参数不全,不能编辑").c_str());
        }
        PutListsBack();
        return;
    }
    // The new table is laid out before anything is given up: when it cannot be, the table,
    // result and edits shown stay.
    Layout layout;
    if (!LayOut(n, layout)) {
        PutListsBack();
        return;
    }
    // Must run before Apply: SaveResult maps the grid's cells with dataColumns_ and table_, which
    // still have to describe the old table.
    if (SaveResult(resultName_, true) == qv::kAnswerCancel) {
        PutListsBack();
        return;
    }
    Apply(layout);
    shownTable_ = n;
    // resultName_ still names the old table's result, so the same stem is looked for in the new
    // table: coming from CSJG03.005, table 7 opens CSJG03.007 if it exists.
    FillResultList();
    (void)LoadValues();  // says a result it cannot show
    tablePosition_ = BBList->currentIndex();
    resultPosition_ = JGList->currentIndex();
    SzTable->setFocus();
}

void TCSBBJ::JGListChange() {
    const int entry = JGList->currentIndex();
    if (entry < 0 || static_cast<std::size_t>(entry) >= results_.Names.size()) return;
    if (SaveResult(resultName_, true) == qv::kAnswerCancel) {
        PutListsBack();
        return;
    }
    // LoadValues takes its file from resultName_ and sets unread_ at once, so both are kept here.
    // If the load fails, the old result is still in the grid, and without restoring unread_ its
    // edits could no longer be saved.
    const std::string previous = resultName_;
    const bool previousUnread = unread_;
    resultName_ = results_.Names[static_cast<std::size_t>(entry)];
    if (!LoadValues()) {
        resultName_ = previous;
        unread_ = previousUnread;
        PutListsBack();
        return;
    }
    // Recorded after the load succeeded, so a later refused switch returns to this result.
    resultPosition_ = entry;
    SzTable->setFocus();
}

QV_REGISTER_FORM(TCSBBJ)

}  // namespace orvenda

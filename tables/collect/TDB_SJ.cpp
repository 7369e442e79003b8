/*
 * Runs a modal form with five tabs over one open unit database. OpenDatabase builds the field
 * descriptors the task expects, opens the file, lists its units and compares the layouts before
 * the form is shown. The tabs share one grid, one search box and several button panels, so
 * DbglTabChanging hides the old tab's controls and saves the position, and DbglTabChange shows the
 * new ones and restores it. ShowDatabase has to run before ListUnits, because it reads the
 * listBytes_ that the listing and the search use.
 */
#include "tables/collect/TDB_SJ.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/lists/MarkPanel.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/unitdb/UnitLayoutCheck.h"
#include "tables/unitlist/PeriodDatabaseList.h"
#include "tables/unitlist/UnitListGrid.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// Indexed by the tab number, so the order and length must follow the Tab enum: kProtectTab is 3
// and gives 11140.
const int kHelpContexts[] = {11110, 11120, 11130, 11140, 11150};

}  // namespace

TDB_SJ::TDB_SJ(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("数据录入"));
    SetHelpContext(kHelpContexts[kEntryTab]);
    SetKeyPreview(true);
    SetClientSize(640, 560);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto button = [this](QWidget* parent, const char* name, const char* caption, const QRect& where,
                         void (TDB_SJ::*handler)()) {
        return qv::ui::AddButton(parent, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };

    DbglTab = new qv::TCEOTabControl(this);
    DbglTab->setObjectName("DbglTab");
    DbglTab->setGeometry(4, 4, 632, 500);
    for (const char* caption : {"录入", "审核", "运算", "保护", "打印"}) DbglTab->AddTab(Gb(caption));
    DbglTab->UseTabMarks();
    DbglTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { DbglTabChanging(allow); }); };
    DbglTab->OnChange = [this] { qv::ui::Guarded([this] { DbglTabChange(); }); };

    const qv::ui::TRect page = DbglTab->DisplayRect();
    SzTable = qv::MakeUnitListGrid(DbglTab, QRect(page.Left + 2, page.Top + 40, 600, 400), {50, 133, 399}, false);
    SzTable->OnClick = [this] { qv::ui::Guarded([this] { SzTableClick(); }); };
    SzTable->OnDblClick = [this] { qv::ui::Guarded([this] { SzTableDblClick(); }); };
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };
    SzTable->OnChangeXzNum = [this](int marked) { qv::ui::Guarded([&] { SzTableChangeXzNum(marked); }); };

    DbList = new QComboBox(DbglTab);
    DbList->setObjectName("DbList");
    DbList->setGeometry(page.Left + 2, page.Top + 8, 180, 24);
    connect(DbList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { DbListChange(); }); });
    Qydm = new QLineEdit(DbglTab);
    Qydm->setObjectName("Qydm");
    Qydm->setGeometry(page.Left + 190, page.Top + 8, 200, 24);
    connect(Qydm, &QLineEdit::textChanged, this, [this] { qv::ui::Guarded([this] { QydmChange(); }); });
    // The label stands at the same left edge as the search box, so the two must not show together.
    // CheckDatabaseLayout hides the box through ShowTabControls when it shows the label.
    Label1 = new QLabel(ToQString(Gb("错误")), DbglTab);
    Label1->setObjectName("Label1");
    Label1->setGeometry(page.Left + 190, page.Top + 8, 400, 24);
    Label1->setStyleSheet("color: red");
    Label1->hide();

    const int bottom = 512;
    // One row under the list: 编辑, the unit buttons (or the audit or print buttons in their
    // place), the mark panel and 退出, side by side without overlapping.
    StPanel = qv::ui::AddPanel(this, "StPanel", QRect(4, bottom, 88, 40));
    OK = button(StPanel, "OK", "编辑", QRect(4, 6, 80, 28), &TDB_SJ::OKClick);
    ZhPanel = qv::ui::AddPanel(this, "ZhPanel", QRect(94, bottom, 322, 40));
    ADD = button(ZhPanel, "ADD", "增加企业", QRect(2, 6, 78, 28), &TDB_SJ::ADDClick);
    DBF = button(ZhPanel, "DBF", "读企业数据", QRect(82, 6, 78, 28), &TDB_SJ::DBFClick);
    XGDM = button(ZhPanel, "XGDM", "改企业代码", QRect(162, 6, 78, 28), &TDB_SJ::XGDMClick);
    DEL = button(ZhPanel, "DEL", "删除企业", QRect(242, 6, 78, 28), &TDB_SJ::DELClick);
    // This panel covers the places of both StPanel and ZhPanel. It starts hidden because the form
    // opens on the entry tab, which uses those two.
    XzPanel = qv::ui::AddPanel(this, "XzPanel", QRect(4, bottom, 200, 40));
    BK = button(XzPanel, "BK", "本库审核", QRect(4, 6, 90, 28), &TDB_SJ::BKClick);
    DK = button(XzPanel, "DK", "多库审核", QRect(100, 6, 90, 28), &TDB_SJ::DKClick);
    XzPanel->hide();
    DhPanel = qv::ui::AddPanel(this, "DhPanel", QRect(94, bottom, 160, 40));
    Dhdy = button(DhPanel, "Dhdy", "打单户企业代码", QRect(4, 6, 150, 28), &TDB_SJ::DhdyClick);
    DhPanel->hide();
    Xz_Panel = qv::ui::AddPanel(this, "Xz_Panel", QRect(418, bottom, 150, 40));
    MarkButtons = qv::MakeMarkPanel(Xz_Panel, *SzTable, {QRect(0, 8, 50, 24), QRect(50, 6, 48, 28), QRect(100, 6, 48, 28)},
                                    [this](bool all) { AfterMarks(all); });
    Exit = button(this, "Exit", "退出", QRect(572, bottom + 6, 64, 28), &TDB_SJ::ExitClick);
}

TDB_SJ::~TDB_SJ() { database_.Close(); }

void TDB_SJ::FormCreate() { qv::TitleUnitListGrid(*SzTable); }

void TDB_SJ::FormShow() {
    // A DATA that did not list is said, and no database offered.
    databases_ = qv::ListPeriodDatabases().value_or(std::vector<std::string>{});
    // The chosen index is kept so that DbListChange can put the combo box back when another
    // database does not open.
    databaseIndex_ = qv::FillDatabaseList(*DbList, databases_, databaseName_);
    DbglTab->MarkCurrentTab();
    MarkButtons.Enable(*SzTable);
    SzTable->setFocus();
}

void TDB_SJ::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    } else if (key == 13) {
        key = 0;
        // Enter takes the double-click path, so it does nothing while the layout does not match or
        // on the audit and compute tabs.
        SzTableDblClick();
    }
}

void TDB_SJ::OpenDatabase(std::string_view database) {
    EnsureCreated();
    const int total = qv::CountDatabaseFields(qv::kLayoutWhole, Gb("当前任务"));
    expectedCodeFields_ = total > 0 ? qv::CountDatabaseFields(qv::kLayoutCodeFieldsOnly, Gb("当前任务")) : 0;
    if (total <= 0 || expectedCodeFields_ <= 0) return;
    try {
        expected_.assign(static_cast<std::size_t>(total), qv::FieldDescriptor{});
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        return;
    }
    const int built = qv::BuildDatabaseFields(qv::kLayoutWhole, expected_, false, Gb("当前任务"));
    if (built <= 0) return;
    // The array was sized by the count; cutting it to the number built keeps blank descriptors at
    // the end out of the layout comparison.
    expected_.resize(static_cast<std::size_t>(built));
    databaseName_ = std::string(database.substr(0, qv::kDatabaseNameLength));
    if (const int opened = database_.Open(databaseName_, qv::Context().DataFolder, qv::kAccessUpdate); opened <= 0) {
        qv::ShowFileOpenFault(databaseName_, opened);
        return;
    }
    savedRow_ = savedTop_ = 1;
    // ShowDatabase sets the grid's row count, so it must come before the GridINI call, which picks
    // row 1 or, for an empty database, 0.
    bool whole = ShowDatabase();
    SzTable->GridINI(SzTable->AvRow() > 0 ? 1 : 0);
    // A database whose list or layout did not read is not shown: blank units, or a mismatch that
    // is only a failed read, would be taken for what it holds.
    whole = whole && ListUnits() && CheckDatabaseLayout();
    // A plain layout mismatch still leaves whole true: the form opens with the red label, and the
    // user can choose another database. Only a failed read ends here.
    if (!whole) {
        database_.Close();
        expected_.clear();
        return;
    }
    ShowModal();
    database_.Close();
    expected_.clear();
}

// The order matters: protected_ is set before the caption and buttons that depend on it, and
// listBytes_ is read before the search box is fitted to the code width. A negative record count is
// listed as no rows.
bool TDB_SJ::ShowDatabase() {
    SzTable->SetAvRow(std::max(database_.RecordCount(), 0));
    protected_ = database_.GetUserInt(qv::kDatabaseProtectedUserInt) != 0;
    SetCaptionFor();
    SetEntryButtons();
    const bool read = qv::ReadUnitListBytes(database_, listBytes_);
    if (!read) qv::ShowFileReadFault(database_.Path());
    FitSearchBox(CurrentTab());
    // Forgets which page was listed, so that the next scroll event fills the list again even if
    // the top row has not moved.
    listedTop_ = 0;
    return read;
}

void TDB_SJ::SetCaptionFor() {
    // For a database "ABC" with 12 records that is protected, the caption reads "数据库管理--当前数据库(ABC
    // 12户 已保护)".
    std::string caption = Gb("数据库管理--当前数据库(") + databaseName_ + " " + std::to_string(database_.RecordCount()) + Gb("户");
    if (protected_) caption += Gb(" 已保护");
    SetCaption(caption + ")");
}

void TDB_SJ::SetEntryButtons() {
    for (QPushButton* b : {ADD, DBF, XGDM, DEL}) b->setEnabled(!protected_);
    // OK is shared with the protect and print tabs, where ShowTabControls labels it 开始, so its
    // text is changed here only on the entry tab.
    if (CurrentTab() == kEntryTab) OK->setText(ToQString(Gb(protected_ ? "查询" : "编辑")));
}

int TDB_SJ::CurrentTab() const { return DbglTab->TabIndex(); }

// Grid rows from 1 upward are the record numbers themselves. The header row or a row past the last
// unit gives 0, which callers take as no unit.
std::int32_t TDB_SJ::CurrentUnit() const {
    const int row = SzTable->Row();
    return row >= 1 && row <= SzTable->AvRow() ? row : 0;
}

void TDB_SJ::SetCurrentUnit(std::int32_t n) {
    if (n < 1 || n > SzTable->AvRow()) return;
    SzTable->SetRow(n);
    if (!SzTable->MultiSelect) SzTable->GridINI(n);
}

// Sets layoutMatches_, which DbglTabChanging and SzTableDblClick test before they act. It has to
// be called again after another database is opened, since ReopenDatabase leaves the flag as it
// was.
bool TDB_SJ::CheckDatabaseLayout() {
    layoutMatches_ = true;
    Label1->hide();
    const qv::LayoutMismatch mismatch = qv::CheckUnitDatabaseLayout(database_, expected_, expectedCodeFields_);
    if (mismatch != qv::LayoutMismatch::None) {
        layoutMatches_ = false;
        Label1->setText(ToQString(qv::LayoutFaultText(mismatch, databaseName_)));
        Label1->show();
        if (qv::LayoutUnknown(mismatch)) {
            // The text goes in as an argument to "%s", so a percent sign in the path is not read
            // as a format.
            qv::ShowCodedMessage(0, qv::kMessageError, "%s", qv::LayoutFaultText(mismatch, database_.Path()).c_str());
        }
    }
    const int tab = CurrentTab();
    ShowTabControls(tab, layoutMatches_);
    if (tab == kEntryTab && layoutMatches_) {
        const std::vector<qv::UnitRow> first = qv::ReadUnitRows(database_, listBytes_, 1, 1);
        if (!first.empty() && !first[0].Read) qv::ShowFileReadFault(database_.Path());
        // The box starts with the first unit's code, or empty when the database has no units.
        // WriteSearchBox keeps this from starting a search.
        WriteSearchBox(first.empty() ? std::string() : first[0].Code);
    }
    return !qv::LayoutUnknown(mismatch);
}

// Touches only the controls of the given tab. When tabs change, the old tab must therefore be
// hidden before the new one is shown, or panels sharing a place would overlap. DhPanel is not
// handled here; DbglTabChange shows and hides it.
void TDB_SJ::ShowTabControls(int tab, bool show) {
    switch (tab) {
        case kEntryTab:
            Qydm->setVisible(show);
            StPanel->setVisible(show);
            ZhPanel->setVisible(show);
            if (show) OK->setText(ToQString(Gb(protected_ ? "查询" : "编辑")));
            break;
        case kAuditTab:
        case kComputeTab:
            Qydm->setVisible(show);
            XzPanel->setVisible(show);
            BK->setText(ToQString(Gb(tab == kAuditTab ? "本库审核" : "本库运算")));
            DK->setText(ToQString(Gb(tab == kAuditTab ? "多库审核" : "多库运算")));
            break;
        case kProtectTab:
            StPanel->setVisible(show);
            if (show) OK->setText(ToQString(Gb("开始")));
            break;
        case kPrintTab:
            StPanel->setVisible(show);
            Qydm->setVisible(show);
            if (show) OK->setText(ToQString(Gb("开始")));
            break;
        default:
            break;
    }
}

// The open database is closed first, so after a failed open nothing is open and databaseName_
// still holds the old name. A return of 1 means the file opened; it does not tell whether the list
// was read.
int TDB_SJ::ReopenDatabase(std::string_view database) {
    database_.Close();
    if (const int opened = database_.Open(database, qv::Context().DataFolder, qv::kAccessUpdate); opened <= 0) {
        return opened;
    }
    // The argument may be a view of databaseName_ itself, as when BKClick reopens the same
    // database. The temporary string copies the text before the assignment replaces it.
    databaseName_ = std::string(database.substr(0, qv::kDatabaseNameLength));
    ShowDatabase();
    // Marks belong to grid rows, so those left from the previous database would select unrelated
    // units.
    SzTable->ClearMark();
    ListUnits();
    return 1;
}

bool TDB_SJ::ReopenOrSay(std::string_view database) {
    const int opened = ReopenDatabase(database);
    if (opened <= 0) qv::ShowFileOpenFault(database, opened);
    return opened > 0;
}

bool TDB_SJ::ListUnits() {
    bool unread = false;
    listedTop_ = qv::FillUnitListPage(*SzTable, database_, listBytes_, {}, &unread);
    return !unread;
}

std::int32_t TDB_SJ::FindUnit(std::string_view gbText) { return qv::FindUnit(database_, listBytes_, gbText); }

void TDB_SJ::FitSearchBox(int tab) {
    // A code typed on the entry tab is as wide as the main code; on the other tabs the box shows
    // the count of marked units, which a code's width would cut ("已选户数: 2" for 20000).
    constexpr int kCountWidth = 32;
    // With codeFirst 1 and codeLast 7 the box takes 6 characters. The lower bound of 1 keeps the
    // length positive when the two are equal, as they may be if the list layout was not read.
    Qydm->setMaxLength(tab == kEntryTab ? std::max(1, listBytes_.codeLast - listBytes_.codeFirst) : kCountWidth);
}

void TDB_SJ::WriteSearchBox(const std::string& gbText) {
    // setText emits textChanged before it returns, so the flag must be up during the call.
    // Otherwise QydmChange would treat the written text as a typed code and move the current row.
    quietSearch_ = true;
    Qydm->setText(ToQString(gbText));
    quietSearch_ = false;
}

void TDB_SJ::QydmChange() {
    if (quietSearch_ || CurrentTab() != kEntryTab) return;
    std::string text;
    // Text that cannot be converted is ignored, and a code that is not found leaves the current
    // row where it is.
    if (!qv::ui::TryFromQString(Qydm->text(), text)) return;
    const std::int32_t n = FindUnit(text);
    if (n > 0) SetCurrentUnit(n);
}

void TDB_SJ::SzTableClick() {
    if (CurrentTab() != kEntryTab || CurrentUnit() == 0) return;
    WriteSearchBox(SzTable->GetCells(1, SzTable->Row()));
}

void TDB_SJ::SzTableDblClick() {
    // Enter and double-click still arrive while the buttons are hidden, so the mismatch has to be
    // tested here as well.
    if (!layoutMatches_) return;
    const int tab = CurrentTab();
    if (tab == kEntryTab || tab == kProtectTab || tab == kPrintTab) OKClick();
}

void TDB_SJ::SzTableTopLeftChanged() {
    // The event can also come from a sideways scroll; comparing with the listed top row saves
    // reading the same page again.
    if (SzTable->TopRow() != listedTop_) ListUnits();
}

bool TDB_SJ::MultipleMarks(int tab) const { return tab == kAuditTab || tab == kComputeTab || tab == kPrintTab; }

void TDB_SJ::MarkCount(int marked) {
    WriteSearchBox(Gb(" 已选户数: ") + std::to_string(marked));
    // Three marked units in a protected database enable the button on the audit tab but not on the
    // compute tab.
    BK->setEnabled(marked > 0 && !(protected_ && CurrentTab() == kComputeTab));
}

void TDB_SJ::SzTableChangeXzNum(int marked) {
    if (MultipleMarks(CurrentTab())) MarkCount(marked);
}

void TDB_SJ::DbListChange() {
    const int index = DbList->currentIndex();
    // The index is -1 when the combo box has no selection.
    if (index < 0 || index >= static_cast<int>(databases_.size())) return;
    const std::string previous = databaseName_;
    if (ReopenOrSay(databases_[static_cast<std::size_t>(index)])) {
        databaseIndex_ = index;
        CheckDatabaseLayout();
    } else {
        // Without the blocker, setting the index back would call this handler again and start
        // another reopen.
        const QSignalBlocker quiet(DbList);
        DbList->setCurrentIndex(databaseIndex_);
        // The failed attempt has already closed the previous database, so it must be opened again.
        // If that fails too, the form has nothing to work on and closes.
        if (!ReopenOrSay(previous)) {
            Close();
            return;
        }
        CheckDatabaseLayout();
    }
    SzTable->setFocus();
}

void TDB_SJ::DbglTabChanging(bool& allowChange) {
    // With a layout that does not match, the user is held on the current tab and cannot reach the
    // other tabs' operations.
    if (!layoutMatches_) {
        allowChange = false;
        return;
    }
    const int tab = CurrentTab();
    ShowTabControls(tab, false);
    savedRow_ = SzTable->Row();
    savedTop_ = SzTable->TopRow();
    DbglTab->SetImage(tab, 0);
}

void TDB_SJ::DbglTabChange() {
    const int tab = CurrentTab();
    SetHelpContext(kHelpContexts[tab]);
    FitSearchBox(tab);
    ShowTabControls(tab, true);
    DhPanel->setVisible(tab == kPrintTab);
    // Set before SetCurrentUnit below, which tests MultiSelect to decide whether to call GridINI.
    SzTable->MultiSelect = MultipleMarks(tab);
    SzTable->ShowMark = tab != kProtectTab;
    switch (tab) {
        case kEntryTab:
            SetEntryButtons();
            break;
        case kAuditTab:
        case kComputeTab:
        case kPrintTab:
            // No unit is marked after a tab change, so the button stays off until MarkCount sees a
            // count above zero.
            BK->setEnabled(false);
            WriteSearchBox(Gb(" 已选户数: 0"));
            break;
        default:
            break;
    }
    SzTable->ClearMark();
    DbglTab->SetImage(tab, 1);
    if (savedTop_ >= 1 && savedTop_ < SzTable->RowCount()) SzTable->SetTopRow(savedTop_);
    // The saved row is checked against the present number of units and is dropped if it lies
    // beyond the last one.
    if (savedRow_ >= 1 && savedRow_ <= SzTable->AvRow()) SetCurrentUnit(savedRow_);
    ListUnits();
    MarkButtons.Enable(*SzTable);
    SzTable->setFocus();
    // Comes after the row is restored and the page filled, because it copies the code from the
    // grid cell of the current row.
    if (tab == kEntryTab && CurrentUnit() > 0) WriteSearchBox(SzTable->GetCells(1, SzTable->Row()));
}

void TDB_SJ::AfterMarks(bool all) {
    if (all) {
        MarkCount(SzTable->XzNum());
    } else {
        BK->setEnabled(false);
    }
}

void TDB_SJ::ExitClick() { Close(); }

// One button serves three tabs. Printing needs at least one marked unit and clears the marks
// afterwards, so a second press does not print the same units again.
void TDB_SJ::OKClick() {
    switch (CurrentTab()) {
        case kEntryTab:
            EditUnit();
            break;
        case kProtectTab:
            ProtectClick();
            break;
        case kPrintTab:
            if (SzTable->XzNum() > 0) {
                PrintUnitTables(SzTable->XzNum());
                SzTable->ClearMark();
            }
            break;
        default:
            break;
    }
}

QV_REGISTER_FORM(TDB_SJ)

}  // namespace orvenda

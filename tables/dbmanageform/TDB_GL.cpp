/*
 * Shows one grid of files behind five tabs and hands the chosen file, or on the merge tab the
 * marked files, to the routine or form of the tab. FillFileList fills the grid and names_
 * together, and RowName turns a grid row back into a file name from names_. Four tabs share the
 * database list and the import tab lists texts, so DbglTabChange refills the grid only when a
 * switch crosses between the two. DbglTabChanging keeps the row left and DbglTabChange goes back
 * to it. OKClick, also reached by a double click, acts by the current tab.
 */
#include "tables/dbmanageform/TDB_GL.h"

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
#include "core/picklists/FilePickList.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/dbmanage/CodeReplacement.h"
#include "tables/dbmanage/TextExchange.h"
#include "tables/dbmanageform/TDB_GZDM.h"
#include "tables/dbmanageform/TDB_HB.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// Indexed by Tab, so the order has to follow the enum: kMergeTab takes 11210, kImportTab 11250.
const int kHelpContexts[] = {11210, 11220, 11230, 11240, 11250};

}  // namespace

TDB_GL::TDB_GL(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("数据库管理"));
    SetHelpContext(kHelpContexts[kMergeTab]);
    SetKeyPreview(true);
    SetClientSize(500, 440);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto button = [this](const char* name, const char* caption, const QRect& where, void (TDB_GL::*handler)()) {
        return qv::ui::AddButton(this, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };

    DbglTab = new qv::TCEOTabControl(this);
    DbglTab->setObjectName("DbglTab");
    DbglTab->setGeometry(4, 4, 492, 380);
    for (const char* caption : {"合并分离", "代码替换", "改主代码", "数据转出", "数据转入"}) DbglTab->AddTab(Gb(caption));
    DbglTab->UseTabMarks();
    DbglTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { DbglTabChanging(allow); }); };
    DbglTab->OnChange = [this] { qv::ui::Guarded([this] { DbglTabChange(); }); };

    const qv::ui::TRect page = DbglTab->DisplayRect();
    XZDB = new qv::TMyStringGrid(DbglTab);
    XZDB->setObjectName("XZDB");
    XZDB->setGeometry(page.Left + 4, page.Top + 4, 472, 330);
    XZDB->SetColCount(5);
    XZDB->SetFixedRows(1);
    XZDB->SetFixedCols(1);
    const int widths[] = {40, 147, 98, 85, 72};
    for (int col = 0; col < 5; ++col) XZDB->SetColWidths(col, widths[col]);
    XZDB->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect,
                      qv::goDrawFocusSelected});
    XZDB->MultiSelect = true;
    XZDB->SetAvRow(0);
    XZDB->OnDblClick = [this] { qv::ui::Guarded([this] { OKClick(); }); };

    OK = button("OK", "确定", QRect(8, 396, 80, 28), &TDB_GL::OKClick);
    Marks = qv::MakeMarkPanel(this, *XZDB, {QRect(180, 398, 56, 24), QRect(240, 396, 60, 28), QRect(304, 396, 60, 28)},
                              [this](bool) { XZDB->setFocus(); });
    Exit = button("Exit", "退出", QRect(412, 396, 80, 28), &TDB_GL::ExitClick);
}

TDB_GL::~TDB_GL() = default;

void TDB_GL::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    XZDB->ModifyScaled(ppi, qv::ui::ssBoth);
    const char* titles[] = {"标志", "文件名", "文件大小", "日期", "时间"};
    for (int col = 0; col < 5; ++col) XZDB->SetCells(col, 0, Gb(titles[col]));
}

void TDB_GL::FormShow() {
    savedRow_ = 1;
    savedTop_ = 1;
    DbglTab->MarkCurrentTab();
    XZDB->setFocus();
    Marks.Enable(*XZDB);
}

void TDB_GL::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TDB_GL::ShowManager() {
    EnsureCreated();
    FillFileList(kDatabases);
    // The period's databases did not list (said): no manager over a list that is not there.
    if (!listFailed_) ShowModal();
}

int TDB_GL::CurrentTab() const { return DbglTab->TabIndex(); }

// Returns the number of files listed, at most kMaxFiles asked for. The grid rows and names_ are
// rebuilt in the same order, so data row i shows names_[i]; names needed across a refill have to
// be copied first.
int TDB_GL::FillFileList(int kind) {
    const std::string& folder = kind == kDatabases ? qv::Context().DataFolder : qv::Context().TempFolder;
    const std::string pattern =
        kind == kDatabases ? folder + "*." + qv::CurrentYearDigits() + qv::PeriodLetter() : folder + "*.ASI";
    const qv::FileListing listed = qv::ListFileRecords(pattern, kMaxFiles);
    // A folder that does not list is said, not offered as one without files.
    listFailed_ = listed.Failed();
    if (listFailed_) qv::ShowFileReadFault(folder);
    const std::vector<qv::FileFindRecord>& files = listed.files;
    names_.clear();
    XZDB->SetAvRow(static_cast<int>(files.size()));
    int row = 1;
    for (const qv::FileFindRecord& file : files) {
        names_.push_back(file.name);
        const auto texts = qv::FileRowTexts(file);
        // Column 0 is left to the marks, so text c goes to column c + 1: texts[0] under 文件名,
        // texts[3] under 时间.
        for (int c = 0; c < 4; ++c) XZDB->SetCells(c + 1, row, texts[static_cast<std::size_t>(c)]);
        ++row;
    }
    XZDB->GridINI(0);
    OK->setEnabled(!files.empty());
    return static_cast<int>(files.size());
}

// With one fixed row, grid row 1 gives names_[0]. The title row and rows past the list give an
// empty string, which OKClick takes as nothing chosen.
std::string TDB_GL::RowName(int row) const {
    const int i = row - XZDB->FixedRows();
    return i >= 0 && static_cast<std::size_t>(i) < names_.size() ? names_[static_cast<std::size_t>(i)] : std::string();
}

void TDB_GL::ExitClick() { Close(); }

void TDB_GL::DbglTabChanging(bool& allowChange) {
    const int tab = CurrentTab();
    // The position on the import tab is not kept: it belongs to the list of texts and means
    // nothing in the database list.
    if (tab != kImportTab) {
        savedRow_ = XZDB->Row();
        savedTop_ = XZDB->TopRow();
    }
    DbglTab->SetImage(tab, 0);
    allowChange = true;
}

void TDB_GL::DbglTabChange() {
    const int tab = CurrentTab();
    // listedTab_ still holds the tab left and is set after this test. Moving from kMergeTab to
    // kCodesTab reads no folder; moving from kExportTab to kImportTab, or back, reads the folder
    // afresh.
    if (tab == kImportTab && listedTab_ != kImportTab) {
        FillFileList(kTextFiles);
    } else if (tab != kImportTab && listedTab_ == kImportTab) {
        FillFileList(kDatabases);
    }
    listedTab_ = tab;
    OK->setEnabled(XZDB->AvRow() > 0);
    SetHelpContext(kHelpContexts[tab]);
    XZDB->MultiSelect = tab == kMergeTab;
    DbglTab->SetImage(tab, 1);
    XZDB->ClearMark();
    const int row = tab == kImportTab ? 1 : savedRow_;
    const int top = tab == kImportTab ? 1 : savedTop_;
    if (XZDB->AvRow() > 0) {
        // The list may have become shorter than the kept position: with RowCount() 6, a kept row
        // of 9 becomes 5. Without files the position is left alone.
        XZDB->SetTopRow(std::min(top, XZDB->RowCount() - 1));
        XZDB->SetRow(std::min(row, XZDB->RowCount() - 1));
    }
    Marks.Enable(*XZDB);
    XZDB->setFocus();
}

void TDB_GL::OKClick() {
    // A double click on the grid arrives here without passing the button, so the button's state is
    // tested as well.
    if (XZDB->AvRow() <= 0 || !OK->isEnabled()) return;
    const int tab = CurrentTab();
    if (tab == kMergeTab) {
        std::vector<std::string> marked;
        for (int i = 0; i < XZDB->AvRow(); ++i) {
            if (XZDB->GetXzMark(i) != 0) marked.push_back(RowName(i + XZDB->FixedRows()));
        }
        if (marked.empty()) return;
        {
            // marked holds copies of the names, since the refill below rebuilds names_. The block
            // ends merge before the folder is listed again, so that a database saved from that
            // form can appear in the list.
            auto merge = qv::ui::NewForm<TDB_HB>();
            merge->SetProgress(CallerProgress());
            merge->MergeAndShow(marked);
        }
        FillFileList(kDatabases);
        return;
    }
    const std::string name = RowName(XZDB->Row());
    if (name.empty()) return;
    switch (tab) {
    case kCodesTab: ReplaceCodes(name); break;
    case kMainCodeTab: ChangeMainCodes(name); break;
    case kExportTab: ExportText(name); break;
    case kImportTab: ImportText(name); break;
    default: break;
    }
}

int TDB_GL::ReplaceCodes(const std::string& name) {
    const int result = qv::ReplaceCodesFromLibrary(name, RunProgress());
    EndProgress();
    return result;
}

// Looks at the database before the editor opens: one that does not open or has no records ends the
// call without a message, a protected one with a message. The read-only r_open is confined to the
// block, so it is gone before TDB_GZDM copies the file and later replaces it.
void TDB_GL::ChangeMainCodes(const std::string& name) {
    {
        qv::r_open database(name, qv::Context().DataFolder, qv::kAccessRead);
        if (!database.IsOpen() || database.RecordCount() <= 0) return;
        if (database.GetUserInt(qv::kDatabaseProtectedUserInt) != 0) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("数据库已保护,不能修改主代码").c_str());
            return;
        }
    }
    auto form = qv::ui::NewForm<TDB_GZDM>();
    form->SetProgress(CallerProgress());
    form->Execute(name);
}

void TDB_GL::ExportText(const std::string& name) {
    qv::ExportDatabaseToText(name, RunProgress());
    EndProgress();
}

void TDB_GL::ImportText(const std::string& name) {
    qv::ImportTextToDatabase(name, RunProgress());
    EndProgress();
}

QV_REGISTER_FORM(TDB_GL)

}  // namespace orvenda

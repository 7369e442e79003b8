/*
 * Runs a three-tab form that unloads tables to a floppy, loads them from one, or deletes them or
 * their results. SetModeAndShow fixes the mode, fills the drives and the list and then shows the
 * form; from there the base form calls the overrides for the tab entered and the action confirmed.
 * They pass mode_, the marked table numbers and the check box states to the qv functions that do
 * the work. ListTables sets rows_ and notes the directory it listed, so it has to run before marks
 * are read or a delete is started.
 */
#include "analysis/tablemoveform/TCSBZX.h"

#include <optional>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "analysis/tablemove/TableDelete.h"
#include "analysis/tablemove/TableSets.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/pickers/TPICK_DB.h"
#include "core/shell/FormEntries.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

struct TableMoveTexts {
    const char* caption;
    const char* tabs[3];
    int help[3];
    const char* pickCaption;
};

// A mode that is neither simple nor single tables gets the estimation texts, so there is no
// failing case.
TableMoveTexts TableMoveTextsOf(int mode) {
    if (mode == qv::kMoveSimpleTables) {
        return {"检索简表卸出、装入与删除", {"检索简表卸出", "检索简表装入", "检索简表删除"}, {14610, 14620, 14630},
                "删除检索结果--挑选结果"};
    }
    if (mode == qv::kMoveSingleTables) {
        return {"单表卸出、装入与删除", {"单表卸出", "单表装入", "单表删除"}, {25410, 25420, 25430},
                "删除单表结果--挑选结果"};
    }
    return {"测算报表卸出、装入与删除", {"测算报表卸出", "测算报表装入", "测算报表删除"}, {14510, 14520, 14530},
            "删除测算结果--挑选结果"};
}

// Indexed by tab, in the order unload, load, delete; it must stay in step with the tabs and help
// arrays above.
constexpr const char* kResultsCaption[] = {"结果同时卸出", "结果同时装入", "仅删除结果"};

TransferTabsLayout TableMoveLayout() {
    // The layout is needed by the base constructor, before a mode is known. The estimation
    // captions only hold the place until SetModeAndShow sets the tab texts.
    const TableMoveTexts texts = TableMoveTextsOf(qv::kMoveEstimationTables);
    TransferTabsLayout layout;
    layout.client = QRect(0, 0, 520, 400);
    layout.tabsHeight = 340;
    layout.tabCaptions = {texts.tabs[0], texts.tabs[1], texts.tabs[2]};
    layout.targetWidth = 120;
    layout.markLeft = 350;
    layout.columnWidths = {40, 430};
    layout.columnCaptions = {"选择", "报 表 名 称"};
    layout.buttonTop = 360;
    layout.okLeft = 320;
    layout.floppiesOnly = true;
    return layout;
}

}  // namespace

// TO and XZBB are the base form's own Target and Grid under other names, not further controls.
TCSBZX::TCSBZX(QWidget* parent)
    : TransferTabsForm(parent, TableMoveLayout()), mode_(qv::TableMoveModeOf(qv::kMoveEstimationTables)), TO(Target),
      XZBB(Grid) {
    inOutPaths_ = false;  // floppy drives only
    const qv::ui::TRect page = ZxCtrl->DisplayRect();
    JgMark = new QCheckBox(ToQString(Gb(kResultsCaption[kUnloadTab])), ZxCtrl);
    JgMark->setObjectName("JgMark");
    JgMark->setGeometry(page.Left + 200, page.Top + 10, 140, 20);
    JgMark->setChecked(true);
    // The clicked signal is not sent by setChecked, so TabEntered can change the tick without
    // running JgMarkClick.
    connect(JgMark, &QCheckBox::clicked, this, [this] { qv::ui::Guarded([this] { JgMarkClick(); }); });
    marks_ = qv::MakeMarkPanel(this, *XZBB, {QRect(8, 362, 60, 24), QRect(74, 360, 60, 28), QRect(140, 360, 60, 28)},
                               [this](bool) { XZBB->setFocus(); });
    QWidget::setTabOrder(marks_.AllClear, OK);
    QWidget::setTabOrder(OK, Exit);
}

TCSBZX::~TCSBZX() = default;

int TCSBZX::SetModeAndShow(int mode) {
    EnsureCreated();
    // Set before anything is listed, since the texts, the help numbers and ListTables all read
    // mode_.
    mode_ = qv::TableMoveModeOf(mode);
    const TableMoveTexts texts = TableMoveTextsOf(mode_.Mode);
    SetCaption(Gb(texts.caption));
    for (int tab = 0; tab < 3; ++tab) ZxCtrl->TabBar()->setTabText(tab, ToQString(Gb(texts.tabs[tab])));
    SetHelpContext(texts.help[kUnloadTab]);
    // The form is not shown in this case, and 0 tells the caller so.
    if (!ReadTargets()) return 0;  // said: the folder list did not read
    FillTargets();
    SelectFirstTarget();
    ListTables();
    ShowModal();
    return 1;
}

int TCSBZX::HelpOf(int tab) const { return TableMoveTextsOf(mode_.Mode).help[tab]; }

int TCSBZX::ListTableFiles(const std::string& folder, int table, std::vector<std::string>& names) const {
    // Works on a copy, so mode_ keeps pointing at the task's own folder.
    qv::TableMoveMode mode = mode_;
    mode.Folder = folder;
    const std::optional<std::vector<std::string>> listed = qv::ListTableFiles(mode, table, JgMark->isChecked());
    // A failed listing empties names and gives -1, which keeps it apart from a folder with no such
    // files, which gives 0.
    names = listed.value_or(std::vector<std::string>{});
    return listed ? static_cast<int>(names.size()) : -1;
}

int TCSBZX::ListTables() {
    bool refused = false;
    bool damaged = false;
    std::vector<std::string> rows;
    // The marks a delete takes are made on this list: it deletes only from the directory as
    // listed here (noted first: the list shows no rows when it did not read).
    if (NoteListedDirectory(qv::JoinPath(mode_.Directory, mode_.Folder))) {
        rows = qv::TableRows(qv::ReadTableRecords(mode_, &refused, &damaged));
    }
    // A directory that did not read is said, not listed as one without tables.
    if (refused) qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", qv::TableDirectoryFaultText(mode_, damaged).c_str());
    rows_ = static_cast<int>(rows.size());
    XZBB->SetAvRow(rows_);
    // An empty list still keeps the heading and one blank row; the loop below wipes what an
    // earlier list left in that row.
    if (rows.empty()) XZBB->SetRowCount(2);
    for (int c = 0; c < XZBB->ColCount(); ++c) XZBB->SetCells(c, 1, "");
    // Row 0 is the heading, so entry 0 goes to grid row 1.
    for (std::size_t i = 0; i < rows.size(); ++i) XZBB->SetCells(1, static_cast<int>(i) + 1, rows[i]);
    XZBB->GridINI(XZBB->MultiSelect ? 0 : 1);
    return rows_;
}

int TCSBZX::Drive() const { return ChosenFloppyDrive(); }

std::vector<int> TCSBZX::MarkedTables() const {
    std::vector<int> marked;
    // Marks are counted from 0 and tables from 1: marks at 1 and 4 give {2, 5}, in ascending
    // order. Stopping at rows_ leaves out the blank row of an empty list.
    for (int i = 0; i < rows_; ++i) {
        if (XZBB->GetXzMark(i) != 0) marked.push_back(i + 1);
    }
    return marked;
}

int TCSBZX::UnloadTables() {
    // With no floppy drive chosen nothing is started and the result is 0.
    if (Drive() == 0) return 0;
    return qv::UnloadTables(mode_, Drive(), ProMark->isChecked(), JgMark->isChecked(), MarkedTables(), RunProgress());
}

int TCSBZX::LoadTables() {
    if (Drive() == 0) return 0;
    // Goes through the virtual FollowNumbers, so a derived form can renumber what depends on the
    // tables within the same load.
    const qv::DirectoryFollow follow = [this](const std::string& work, int from, std::string& fault) {
        return FollowNumbers(work, from, fault);
    };
    return qv::LoadTables(mode_, Drive(), RunProgress(), follow);
}

int TCSBZX::DeleteResults() {
    const int table = XZBB->Row() - XZBB->FixedRows() + 1;
    // Rejects the heading and the blank row: with one fixed row, row 2 is table 2, while row 1 of
    // an empty list gives table 1 against rows_ 0.
    if (table < 1 || table > rows_) return 0;
    std::vector<std::string> names;
    if (PickResults(table, names, Gb(TableMoveTextsOf(mode_.Mode).pickCaption)) == 0) return 0;
    return qv::DeleteResultFiles(mode_, names, ProMark->isChecked());
}

int TCSBZX::PickResults(int table, std::vector<std::string>& names, const std::string& caption) {
    return qv::orvenda::PickResultFiles(mode_.Mode, table, names, caption);
}

void TCSBZX::Unload(int /*kind*/) { UnloadTables(); }

int TCSBZX::Load(int /*kind*/) { return LoadTables(); }

// Returns true when the list made after the delete has no rows. Deleting results returns false, as
// the tables themselves stay.
bool TCSBZX::DeleteMarked() {
    if (JgMark->isChecked()) {
        DeleteResults();
        return false;
    }
    const qv::DirectoryFollow follow = [this](const std::string& work, int from, std::string& fault) {
        return FollowNumbers(work, from, fault);
    };
    // ListedDirectory is the directory noted when the rows were shown, which lets a change made
    // since then be detected; a negative result means the delete did not go through.
    if (const int left = qv::DeleteTables(mode_, MarkedTables(), ProMark->isChecked(), ListedDirectory(), follow); left < 0) {
        // Marks on a list the directory no longer is are not made again on it.
        if (left == qv::kDirectoryNotAsListed) ListTables();
        return false;
    }
    return ListTables() == 0;
}

void TCSBZX::GridStateChanged() {
    for (QWidget* control : {static_cast<QWidget*>(marks_.CtMark), static_cast<QWidget*>(marks_.AllChiose),
                             static_cast<QWidget*>(marks_.AllClear)}) {
        // The marking buttons need both an enabled grid, which the load tab lacks, and multiple
        // selection, which deleting results turns off.
        control->setEnabled(XZBB->isEnabled() && XZBB->MultiSelect);
    }
}

void TCSBZX::TabEntered(int tab) {
    JgMark->setText(ToQString(Gb(kResultsCaption[tab])));
    // A load always takes everything and overwrites; the delete tab deletes whole tables first.
    JgMark->setChecked(tab != kDeleteTab);
    ProMark->setChecked(tab != kUnloadTab);
    JgMark->setEnabled(tab != kLoadTab);
    ProMark->setEnabled(tab != kLoadTab);
    XZBB->setEnabled(tab != kLoadTab);
    // Comes last because it reads the enabled state just given to the grid.
    GridStateChanged();
}

void TCSBZX::JgMarkClick() {
    // On the other tabs the box only says whether results travel along, so the selection is left
    // alone.
    if (ZxCtrl->TabIndex() != kDeleteTab) return;
    // Results are deleted for one table at a time.
    XZBB->MultiSelect = !JgMark->isChecked();
    // Marks made for one kind of delete must not carry over into the other.
    XZBB->ClearMark();
    GridStateChanged();
    XZBB->setFocus();
}

void RegisterTableMoveForm() {
    // Every call makes a new form, so no tab, mark or list is carried over from an earlier
    // opening.
    qv::orvenda::Forms().MoveAnalysisTables = [](int mode) { qv::ui::NewForm<TCSBZX>()->SetModeAndShow(mode); };
}

QV_REGISTER_FORM(TCSBZX)

}  // namespace orvenda

/*
 * Runs the unload, load and delete tabs for a task's data files on top of the shared tabbed form.
 * files_ keeps the folder's listing and feeds TaskRowCount(), so it is counted again on opening,
 * on listing and after a load or delete. The overrides take the target kind, and the work
 * functions behind them pass the floppy drive and the check box to the transfer functions.
 */
#include "aggregation/core/transferform/THZDBZX.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include "controls/lists/TMyStringGrid.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICK_BB.h"
#include "core/picklists/TablePickList.h"
#include "exchange/transfer/AggDataTransfer.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

// Indexed by tab number, so the order must follow kUnloadTab, kLoadTab and kDeleteTab.
constexpr int kAggDataHelp[] = {25310, 25320, 25330};

::orvenda::TransferTabsLayout AggDataLayout() {
    ::orvenda::TransferTabsLayout layout;
    layout.client = QRect(0, 0, 460, 380);
    layout.tabsHeight = 324;
    layout.tabCaptions = {"汇总数据卸出", "汇总数据装入", "汇总数据删除"};
    layout.targetWidth = 200;
    layout.markLeft = 276;
    layout.columnWidths = {40, 380};
    layout.columnCaptions = {"标志", "报 表 名 称"};
    layout.buttonTop = 342;
    layout.okLeft = 250;
    layout.floppiesOnly = true;
    return layout;
}

}  // namespace

THZDBZX::THZDBZX(QWidget* parent) : TransferTabsForm(parent, AggDataLayout()) {
    SetCaption(Gb("汇总数据卸出、装入与删除"));
    SetHelpContext(kAggDataHelp[kUnloadTab]);
    inOutPaths_ = false;
}

THZDBZX::~THZDBZX() = default;

int THZDBZX::PrepareAndShow() {
    EnsureCreated();
    // Counted before the targets and rows are set up, since TaskRowCount() answers from files_.
    CountDataFiles();
    if (!ReadTargets()) return 0;  // said: the folder list did not read
    FillTargets();
    SelectFirstTarget();
    ListRows(0);
    ShowModal();
    return 1;
}

int THZDBZX::CountDataFiles() {
    // A folder that could not be listed counts as empty, so TaskRowCount() is then 0.
    files_ = AggDataFiles().value_or(std::vector<std::string>{});  // said when DATA did not list
    return static_cast<int>(files_.size());
}

int THZDBZX::CheckTarget(int) {
    checked_ = ui::FromQString(Target->currentText());
    // Drive 0 means that the chosen entry gives no floppy drive, and the target is refused.
    checkedKind_ = ChosenFloppyDrive() != 0 ? ::orvenda::kTargetFloppySet : ::orvenda::kTargetRefused;
    return checkedKind_;
}

int THZDBZX::ListRows(int) {
    TableList tables = ListTables(kPickAggTables, false);
    if (orvenda::SayTableListRefused(tables)) tables.entries.clear();
    const int rows = static_cast<int>(tables.entries.size());
    Grid->SetAvRow(rows);
    // Keeps row 1 in place when there are no tables, as the loop below blanks it.
    if (rows == 0) Grid->SetRowCount(2);
    for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, 1, "");
    for (int i = 0; i < rows; ++i) Grid->SetCells(1, i + 1, tables.entries[static_cast<std::size_t>(i)]);
    // The tab changes ask whether the task has data to unload or delete.
    return CountDataFiles();
}

int THZDBZX::HelpOf(int tab) const { return kAggDataHelp[tab]; }

int THZDBZX::UnloadData() {
    const int drive = ChosenFloppyDrive();
    return drive == 0 ? 0 : UnloadAggData(drive, ProMark->isChecked(), RunProgress());
}

int THZDBZX::LoadData() {
    const int drive = ChosenFloppyDrive();
    const int loaded = drive == 0 ? 0 : LoadAggData(drive, ProMark->isChecked(), RunProgress());
    CountDataFiles();
    return loaded;
}

int THZDBZX::DeleteData() { return DeleteAggData(ProMark->isChecked()); }

void THZDBZX::Unload(int kind) {
    if (kind == ::orvenda::kTargetFloppySet) UnloadData();
}

int THZDBZX::Load(int kind) { return kind == ::orvenda::kTargetFloppySet ? LoadData() : 0; }

bool THZDBZX::DeleteMarked() {
    // DeleteData() gives 0 when the deletion was done, so 0 becomes true here.
    const bool deleted = DeleteData() == 0;
    CountDataFiles();
    return deleted;
}

void THZDBZX::GridStateChanged() { Grid->setEnabled(false); }

QV_REGISTER_FORM(THZDBZX)

}  // namespace qv::sumbrant

/*
 * Gives the transfer forms a common dialog and runs the three tabs for unloading, loading and
 * deleting. On a tab switch ZxCtrlChanging may refuse, else it saves the grid position, and
 * ZxCtrlChange sets up the new tab and restores that position. OKClick checks the target and calls
 * the derived form's Unload, Load or DeleteMarked, which do the work. CheckTarget leaves the
 * checked path in checked_ for the folder listing. The task's rows must be listed before the form
 * is shown, since FormShow picks the first tab by TaskRowCount.
 */
#include "exchange/transferform/TransferTabsForm.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// Indexed by Tab, so the order must stay unload, load, delete.
constexpr const char* kOkCaption[] = {"开始卸出", "开始装入", "开始删除"};

}  // namespace

// ---------------------------------------------------------------- TransferDialog

TransferDialog::TransferDialog(QWidget* parent) : ProgressForm(parent) {
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetFont(qv::ui::MakeFont("宋体", -12));
}

TransferDialog::~TransferDialog() = default;

void TransferDialog::FormKeyPress(char& key) {
    if (key == 27) {
        // The key is cleared so that Esc counts as used up and goes no further.
        key = 0;
        ExitClick();
    }
}

void TransferDialog::ExitClick() { Close(); }

// The widths also set the number of columns, so ScaleGrid must not be given more captions than
// there are widths here.
qv::TMyStringGrid* TransferDialog::AddGrid(QWidget* parent, const char* name, const QRect& place,
                                           const std::vector<int>& widths) {
    auto* grid = new qv::TMyStringGrid(parent);
    grid->setObjectName(name);
    grid->setGeometry(place);
    grid->SetColCount(static_cast<int>(widths.size()));
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetRowCount(2);
    for (std::size_t c = 0; c < widths.size(); ++c) grid->SetColWidths(static_cast<int>(c), widths[c]);
    grid->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect,
                      qv::goDrawFocusSelected});
    return grid;
}

void TransferDialog::ScaleGrid(qv::TMyStringGrid& grid, const std::vector<const char*>& captions) {
    grid.ModifyScaled(qv::ui::ScreenPixelsPerInch(), qv::ui::ssBoth);
    for (std::size_t c = 0; c < captions.size(); ++c) grid.SetCells(static_cast<int>(c), 0, Gb(captions[c]));
}

// ---------------------------------------------------------------- TransferTabsForm

TransferTabsForm::TransferTabsForm(QWidget* parent, const TransferTabsLayout& layout)
    : TransferDialog(parent), layout_(layout) {
    SetBorderStyle(qv::ui::bsDialog);
    SetClientSize(layout.client.width(), layout.client.height());

    ZxCtrl = new qv::TCEOTabControl(this);
    ZxCtrl->setObjectName("ZxCtrl");
    ZxCtrl->setGeometry(8, 8, layout.client.width() - 16, layout.tabsHeight);
    for (const char* tab : layout.tabCaptions) ZxCtrl->AddTab(Gb(tab));
    ZxCtrl->UseTabMarks();
    ZxCtrl->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { ZxCtrlChanging(allow); }); };
    ZxCtrl->OnChange = [this] { qv::ui::Guarded([this] { ZxCtrlChange(); }); };

    // Read after the tabs are added, since the controls below are placed from the page's edges.
    // The grid starts 40 below the top and its height is the page's less 44, which leaves 4 free
    // at the bottom.
    const qv::ui::TRect page = ZxCtrl->DisplayRect();
    Label1 = new QLabel(ToQString(Gb("卸出到")), ZxCtrl);
    Label1->setObjectName("Label1");
    Label1->setGeometry(page.Left + 8, page.Top + 10, 50, 20);
    Target = new QComboBox(ZxCtrl);
    Target->setObjectName(layout.targetName);
    Target->setEditable(layout.targetEditable);
    Target->setGeometry(page.Left + 60, page.Top + 8, layout.targetWidth, 24);
    ProMark = new QCheckBox(ToQString(Gb(layout.markCaptions[kUnloadTab])), ZxCtrl);
    ProMark->setObjectName("ProMark");
    ProMark->setGeometry(page.Left + layout.markLeft, page.Top + 10, 140, 20);
    ProMark->setChecked(true);
    Grid = AddGrid(ZxCtrl, layout.gridName,
                   QRect(page.Left + 4, page.Top + 40, page.Right - page.Left - 8, page.Bottom - page.Top - 44),
                   layout.columnWidths);

    OK = qv::ui::AddButton(this, "OK", Gb(kOkCaption[kUnloadTab]), QRect(layout.okLeft, layout.buttonTop, 90, 30),
                           [this] { OKClick(); });
    Exit = qv::ui::AddButton(this, "Exit", Gb("退出 "), QRect(layout.okLeft + 100, layout.buttonTop, 90, 30),
                             [this] { ExitClick(); });
}

TransferTabsForm::~TransferTabsForm() = default;

void TransferTabsForm::FormCreate() { ScaleGrid(*Grid, layout_.columnCaptions); }

// Image 0 is the mark of a tab not in use and 1 that of the current one; all are reset before
// ShowTab sets one.
void TransferTabsForm::FormShow() {
    for (int tab = 0; tab < ZxCtrl->TabCount(); ++tab) ZxCtrl->SetImage(tab, 0);
    ShowTab(TaskRowCount() > 0 ? kUnloadTab : kLoadTab);
}

// Calls ZxCtrlChange itself, so the tab is set up even when it is already the current one.
void TransferTabsForm::ShowTab(int tab) {
    ZxCtrl->SetTabIndex(tab);
    ZxCtrlChange();
}

bool TransferTabsForm::ReadTargets() {
    const std::optional<std::vector<std::string>> targets = TransferTargets(inOutPaths_);
    // A failed read empties targets_, so a list from an earlier read is not offered again.
    targets_ = targets.value_or(std::vector<std::string>{});
    return targets.has_value();
}

void TransferTabsForm::FillTargets() {
    // Signals are held back so that clearing and refilling do not pass for a choice made by the
    // user.
    const QSignalBlocker quiet(Target);
    Target->clear();
    for (const std::string& target : targets_) Target->addItem(ToQString(target));
}

void TransferTabsForm::SelectFirstTarget() {
    const QSignalBlocker quiet(Target);
    Target->setCurrentIndex(Target->count() > 0 ? 0 : -1);
}

int TransferTabsForm::CheckTarget(int mode) {
    checkedKind_ = CheckTransferTarget(qv::ui::FromQString(Target->currentText()), mode, checked_);
    return checkedKind_;
}

void TransferTabsForm::ZxCtrlChanging(bool& allowChange) {
    const int old = ZxCtrl->TabIndex();
    // Leaving the load tab puts the task's own rows back in place of a folder's, because the other
    // two tabs work on those; with no rows the switch is refused.
    if (old == kLoadTab && ListRows(0) == 0) {
        allowChange = false;  // a task without such files can only load
        return;
    }
    // Taken after the relisting above, so the position belongs to the task's rows.
    savedRow_ = Grid->Row();
    savedTop_ = Grid->TopRow();
    ZxCtrl->SetImage(old, 0);
    Grid->MultiSelect = true;
    if (old == kLoadTab) Grid->setEnabled(true);
    if (old == kDeleteTab) {
        Target->setVisible(true);
        Label1->setVisible(true);
    }
}

void TransferTabsForm::ZxCtrlChange() {
    const int tab = ZxCtrl->TabIndex();
    ZxCtrl->SetImage(tab, 1);
    Grid->MultiSelect = true;
    Grid->setEnabled(tab != kLoadTab);
    // Marks made for one tab must not carry over to the work of another.
    Grid->ClearMark();
    // The list may have become shorter: a saved row 5 in a grid of 3 rows is not restored.
    if (savedRow_ >= Grid->FixedRows() && savedRow_ < Grid->RowCount()) Grid->SetRow(savedRow_);
    if (savedTop_ >= Grid->FixedRows() && savedTop_ < Grid->RowCount()) Grid->SetTopRow(savedTop_);
    SetHelpContext(HelpOf(tab));
    OK->setText(ToQString(Gb(kOkCaption[tab])));
    ProMark->setText(ToQString(Gb(layout_.markCaptions[static_cast<std::size_t>(tab)])));
    ProMark->setChecked(true);
    const bool targets = tab != kDeleteTab;
    Target->setVisible(targets);
    Label1->setVisible(targets);
    if (targets) {
        Label1->setText(ToQString(Gb(tab == kUnloadTab ? "卸出到" : "来源于")));
        // Refilling must come before ListSourceOfLoadTab below, which reads the box's current
        // text.
        FillTargets();
        SelectFirstTarget();
    }
    if (tab == kLoadTab) {
        // The grid shows the task's own until a folder is chosen; a first entry that is a
        // folder lists it at once.
        OK->setFocus();
        ListSourceOfLoadTab();
    } else {
        Grid->setFocus();
    }
    GridStateChanged();
    TabEntered(tab);
}

// Only the first letter counts, in either case: "B:\" gives 2, "a:\" gives 1, "C:\DATA" gives 0.
int TransferTabsForm::ChosenFloppyDrive() const {
    const std::string text = qv::ui::FromQString(Target->currentText());
    if (text.empty()) return 0;
    return text[0] == 'B' || text[0] == 'b' ? 2 : text[0] == 'A' || text[0] == 'a' ? 1 : 0;
}

void TransferTabsForm::ListSourceOfLoadTab() {
    if (ZxCtrl->TabIndex() != kLoadTab) return;
    // With floppiesOnly the test ends before CheckTarget, so checked_ stays untouched.
    const bool folder = !layout_.floppiesOnly && !Target->currentText().isEmpty() && CheckTarget(0) == kTargetFolder;
    Grid->MultiSelect = !(folder && layout_.packagesFromFolder);
    if (folder) Grid->setEnabled(true);
    ListRows(folder ? 1 : 0);
    // Disabled after the listing: the task's rows are only for viewing while the source is not a
    // folder.
    if (!folder) Grid->setEnabled(false);
    if (layout_.packagesFromFolder) {
        if (folder) {
            Grid->setFocus();
        } else {
            OK->setFocus();
        }
    }
    GridStateChanged();
}

bool TransferTabsForm::NoteListedDirectory(const std::string& path) {
    listed_.emplace();
    listed_->path = path;
    if (listed_->content.Note(path) != qv::ShownContent::Found::Unread) return true;
    // Dropped again so that ListedDirectory returns null and not a note that was never read.
    listed_.reset();
    qv::ShowFileReadFault(path);
    return false;
}

// One entry in the list or any typed text is enough; blanks alone do not count.
bool TransferTabsForm::HasNoTarget() const {
    if (Target->count() > 0 || !Target->currentText().trimmed().isEmpty()) return false;
    qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", NoTransferTargetText(inOutPaths_).c_str());
    return true;
}

void TransferTabsForm::OKClick() {
    const int tab = ZxCtrl->TabIndex();
    if (tab != kDeleteTab && HasNoTarget()) return;
    switch (tab) {
        case kUnloadTab:
            // Tested before CheckTarget, so with nothing marked the target is not checked at all.
            if (NothingMarked()) {
                qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
                Grid->setFocus();
                return;
            }
            Unload(CheckTarget(2));
            break;
        case kLoadTab: {
            const int kind = CheckTarget(1);
            // A refused source ends here with the list and the chosen target as they were.
            if (kind == kTargetRefused) break;
            if (Load(kind) >= 1) {
                SelectFirstTarget();
                ListRows(0);
                AfterLoad();
            } else if (listed_) {
                // The task's rows again, so that a load refused over a directory changed since it
                // was listed is not refused again over the same list.
                if (kind == kTargetFolder) ListRows(0);
                // For a floppy set this call lists the task's rows itself, so only a folder needs
                // the ListRows(0) above; here the folder's rows then come back.
                ListSourceOfLoadTab();
            }
            break;
        }
        case kDeleteTab:
            if (DeleteMarked()) {
                // ShowTab sets only the new tab's mark, so the delete tab's is put out here.
                ZxCtrl->SetImage(kDeleteTab, 0);
                ShowTab(kLoadTab);
            }
            break;
    }
}

}  // namespace orvenda

/*
 * Runs a modal form with three tabs that unload, load and delete the files of one transfer mode:
 * databases, code libraries or statistics. SetModeAndShow fixes mode_ first, and the texts, help
 * contexts, listings and transfers that follow read it. ListFileGrid fills the grid and names_ in
 * step; MarkedNames turns marked rows back into file names for the folder copies, the floppy
 * unload and the delete. A target typed by hand passes through TOSExit, which checks it and then
 * joins the path of a picked one in TOSChange.
 */
#include "exchange/transferform/TSJKZX.h"

#include <functional>

#include <QtCore/QSignalBlocker>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/picklists/FilePickList.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// The texts and help contexts of a mode.
struct ModeTexts {
    const char* caption;
    const char* tabs[3];
    int help[3];
    // Heads the name column while the task's own files are listed; folderColumn replaces it when
    // the checked folder is listed.
    const char* taskColumn;
    const char* folderColumn;
};

// A mode without a case of its own gets the database texts. The literals are UTF-8 and pass
// through Gb before they are shown.
ModeTexts TextsOf(int mode) {
    switch (mode) {
        case qv::kTransferCodeLibraries:
            return {"代码库卸出、装入与删除", {"代码库卸出", "代码库装入", "代码库删除"}, {14410, 14420, 14430},
                    "代码库名", "代码库-报入路径"};
        case qv::kTransferStatistics:
            return {"统计结果卸出、装入与删除", {"统计结果卸出", "统计结果装入", "统计结果删除"},
                    {14710, 14720, 14730}, "统计结果名", "统计结果-报入路径"};
        default:
            return {"数据库卸出、装入与删除", {"数据库卸出", "数据库装入", "数据库删除"}, {14310, 14320, 14330},
                    "数据库名", "数据库-报入路径"};
    }
}

// The base form is built before the mode is known, so the database texts serve here until
// SetModeAndShow and ListFileGrid set those of the real mode.
TransferTabsLayout Layout() {
    const ModeTexts texts = TextsOf(qv::kTransferDatabases);
    TransferTabsLayout layout;
    layout.client = QRect(0, 0, 520, 400);
    layout.tabsHeight = 340;
    layout.tabCaptions = {texts.tabs[0], texts.tabs[1], texts.tabs[2]};
    layout.targetName = "TOS";
    layout.targetEditable = true;
    layout.targetWidth = 220;
    layout.markLeft = 300;
    layout.gridName = "XZDB";
    layout.columnWidths = {40, 130, 100, 90, 70};
    layout.columnCaptions = {"选择", texts.taskColumn, "文件大小", "日期", "时间"};
    layout.buttonTop = 360;
    layout.okLeft = 320;
    // One check box serves all three tabs, with a caption for each. The folder unload is the one
    // transfer that does not take its state.
    layout.markCaptions = {"删除软盘文件", "覆盖老文件", "放入回收站"};
    return layout;
}

// Runs `left` when a person moves the focus out of the watched control. Only a person moving
// on counts: not its list dropping down, a message box taking the window, or the form moving
// the focus itself.
class LeaveFilter : public QObject {
public:
    // The watched control is the parent and deletes the filter with itself, so the caller keeps no
    // pointer.
    LeaveFilter(QWidget* watched, std::function<void()> left) : QObject(watched), left_(std::move(left)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) left_();
        }
        // False lets the event go on to the control, which still has to handle its own loss of
        // focus.
        return false;
    }

private:
    std::function<void()> left_;
};

}  // namespace

TSJKZX::TSJKZX(QWidget* parent) : TransferTabsForm(parent, Layout()), TOS(Target), XZDB(Grid) {
    // activated comes from a person's choice, not from setCurrentIndex, so filling the list in
    // code does not start a listing here.
    connect(TOS, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { TOSChange(); }); });
    // A combo box has a line edit only when it is editable, so this depends on targetEditable in
    // Layout.
    connect(TOS->lineEdit(), &QLineEdit::returnPressed, this, [this] { qv::ui::Guarded([this] { TOSExit(); }); });
    // The person leaving the box (by Tab or the mouse) runs its exit handler.
    new LeaveFilter(TOS, [this] {
        if (!TOS->currentText().isEmpty()) qv::ui::Guarded([this] { TOSExit(); });
    });
    connect(ProMark, &QCheckBox::clicked, this, [this] { qv::ui::Guarded([this] { ProMarkClick(); }); });
    marks_ = qv::MakeMarkPanel(this, *XZDB, {QRect(8, 362, 60, 24), QRect(74, 360, 60, 28), QRect(140, 360, 60, 28)},
                               [this](bool) { XZDB->setFocus(); });
    // The mark panel comes before OK and Exit, as it stands left of them.
    QWidget::setTabOrder(marks_.AllClear, OK);
    QWidget::setTabOrder(OK, Exit);
}

TSJKZX::~TSJKZX() = default;

int TSJKZX::SetModeAndShow(int mode) {
    EnsureCreated();
    // Must come before TextsOf, HelpOf and ListFileGrid are used, as they all read mode_.
    mode_ = qv::TransferModeOf(mode);
    inOutPaths_ = mode_.InOutPaths;
    const ModeTexts texts = TextsOf(mode_.Mode);
    SetCaption(Gb(texts.caption));
    for (int tab = 0; tab < 3; ++tab) ZxCtrl->TabBar()->setTabText(tab, ToQString(Gb(texts.tabs[tab])));
    SetHelpContext(texts.help[kUnloadTab]);
    if (!ReadTargets()) return 0;  // said: the folder list did not read
    FillTargets();
    SelectFirstTarget();
    ListFileGrid(0);
    ShowModal();
    return 1;
}

int TSJKZX::HelpOf(int tab) const { return TextsOf(mode_.Mode).help[tab]; }

void TSJKZX::ProMarkClick() {
    if (XZDB->isEnabled()) {
        XZDB->setFocus();
    } else {
        // A disabled grid cannot take the focus.
        OK->setFocus();
    }
}

// Source 0 lists the task's files, any other value those of the checked_ folder. Returns the rows
// shown, not the files found: 450 files give 300.
int TSJKZX::ListFileGrid(int source) {
    // A folder that did not list is said, and offers nothing.
    const std::vector<qv::FileFindRecord> files =
        qv::ListTransferFiles(mode_, source == 0 ? std::string() : checked_).value_or(std::vector<qv::FileFindRecord>{});
    const ModeTexts texts = TextsOf(mode_.Mode);
    XZDB->SetCells(1, 0, Gb(source == 0 ? texts.taskColumn : texts.folderColumn));
    names_.clear();
    // The grid shows the first 300 files; the lists themselves have no fixed room.
    const std::size_t shown = std::min<std::size_t>(files.size(), 300);
    XZDB->SetAvRow(static_cast<int>(shown));
    // Keeps the caption row and one row below it, which the next loop blanks so that no earlier
    // file stays visible.
    if (shown == 0) XZDB->SetRowCount(2);
    for (int c = 0; c < XZDB->ColCount(); ++c) XZDB->SetCells(c, 1, "");
    for (std::size_t i = 0; i < shown; ++i) {
        // names_[i] belongs to grid row i + 1, since row 0 holds the captions; MarkedNames relies
        // on this order.
        names_.push_back(files[i].name);
        const auto texts4 = qv::FileRowTexts(files[i]);
        for (int c = 0; c < 4; ++c) XZDB->SetCells(c + 1, static_cast<int>(i) + 1, texts4[static_cast<std::size_t>(c)]);
    }
    XZDB->GridINI(0);
    return static_cast<int>(shown);
}

std::vector<std::string> TSJKZX::MarkedNames() const {
    std::vector<std::string> marked;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // The mark is asked for by file index, counted from 0 without the caption row.
        if (XZDB->GetXzMark(static_cast<int>(i)) != 0) marked.push_back(names_[i]);
    }
    return marked;
}

int TSJKZX::UnloadToFloppies() {
    return qv::UnloadFilesToFloppies(mode_, 1, ProMark->isChecked(), MarkedNames(), RunProgress());
}

// Takes no marked names, unlike the load from a folder.
int TSJKZX::LoadFromFloppies() { return qv::LoadFilesFromFloppies(mode_, 1, ProMark->isChecked(), RunProgress()); }

// The current tab sets the direction: to checked_ on the unload tab, from it on any other.
int TSJKZX::CopyWithFolder() {
    if (ZxCtrl->TabIndex() == kUnloadTab) return qv::CopyFilesToFolder(mode_, MarkedNames(), checked_);
    return qv::CopyFilesFromFolder(mode_, MarkedNames(), checked_, ProMark->isChecked());
}

void TSJKZX::Unload(int kind) {
    if (kind == kTargetFloppySet) {
        UnloadToFloppies();
    } else if (kind == kTargetFolder) {
        CopyWithFolder();
    }
    // Marks are dropped whatever the transfer returned, and also for a kind that started none.
    XZDB->ClearMark();
}

int TSJKZX::Load(int kind) { return kind == kTargetFloppySet ? LoadFromFloppies() : CopyWithFolder(); }

void TSJKZX::AfterLoad() { XZDB->ClearMark(); }

// True only when the new listing is empty: deleting two of five files lists three and returns
// false. With nothing marked, neither the delete nor the listing runs.
bool TSJKZX::DeleteMarked() {
    const std::vector<std::string> marked = MarkedNames();
    if (marked.empty()) return false;
    qv::DeleteTransferFiles(mode_, marked, ProMark->isChecked());
    return ListFileGrid(0) == 0;
}

void TSJKZX::GridStateChanged() {
    for (QWidget* control : {static_cast<QWidget*>(marks_.CtMark), static_cast<QWidget*>(marks_.AllChiose),
                             static_cast<QWidget*>(marks_.AllClear)}) {
        control->setEnabled(XZDB->isEnabled());
    }
}

void TSJKZX::TOSChange() { ListSourceOfLoadTab(); }

// A refused target returns the focus to the box and leaves the listing as it was.
void TSJKZX::TOSExit() {
    std::string checked;
    if (CheckTransferTarget(qv::ui::FromQString(TOS->currentText()), 0, checked) == kTargetRefused) {
        TOS->setFocus();
        return;
    }
    {
        // Adding and selecting an entry would emit index signals; with them blocked, the listing
        // is started once, by the call at the end.
        const QSignalBlocker quiet(TOS);
        // The checked form is looked up, not the typed text, so entering the same target again
        // finds its entry. The match is exact, including case; a new target is appended, at index
        // 3 after three entries.
        int index = TOS->findText(ToQString(checked));
        if (index < 0) {
            TOS->addItem(ToQString(checked));
            index = TOS->count() - 1;
        }
        TOS->setCurrentIndex(index);
    }
    TOSChange();
}

QV_REGISTER_FORM(TSJKZX)

}  // namespace orvenda

/*
 * Runs a form in which the user picks a task, then a kind of source by tab, then a row of the
 * list. FormShow reads both task lists, fills the two drop-down lists and builds tasks_ from them.
 * From then on a change of task updates tasks_, a change of tab updates kindCode_, and both end in
 * BlockReadChange, which refills the list. The form leaves its result in okFlag_, which has to be
 * cleared before a show because cancelling does not touch it.
 */
#include "core/sources/SourceDialog.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

namespace {

constexpr char kEscape = 27;
// The tab control's frame and the form's margins beside its bar.
constexpr int kTabsBeside = 4 + 16;

QLabel* BoldLabel(QWidget* parent, const char* name, const char* utf8, const QRect& where) {
    auto* label = new QLabel(ToQString(Gb(utf8)), parent);
    label->setObjectName(name);
    label->setGeometry(where);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QComboBox* TaskDropDown(QWidget* parent, const char* name, const QRect& where) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setGeometry(where);
    return list;
}

// Fills a task drop-down list with the names of a list's tasks and selects `current` (from 1;
// none for 0), without announcing it.
void FillTaskNames(QComboBox& list, const std::vector<TaskRecord>& tasks, int current) {
    // Without this, clear and setCurrentIndex would run FHRWChange or HZRWChange, which would
    // change tasks_ and refill the list while FormShow is still setting things up.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const TaskRecord& task : tasks) list.addItem(ToQString(task.Name));
    // With 5 tasks, current 3 selects index 2, while 0 or 6 selects nothing.
    list.setCurrentIndex(current >= 1 && current <= static_cast<int>(tasks.size()) ? current - 1 : -1);
}

// A list that is there but did not read whole is said, and none of its tasks is offered: a
// task left out is not one the list does not hold.
TaskList ReadWholeTaskListOrSay(int which) {
    std::optional<TaskList> list = ReadTaskListOrSay(which);
    return list && list->Whole ? std::move(*list) : TaskList{};
}

}  // namespace

SourceDialog::SourceDialog(QWidget* parent, const std::vector<std::pair<int, const char*>>& tabs, int listWidth)
    : TForm(parent) {
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12));
    SetClientSize(listWidth + 40, 330);

    Label1 = BoldLabel(this, "Label1", "分户任务", QRect(8, 10, 70, 20));
    // The empty rectangles are placeholders; PlaceAcross sets the real ones at the end of the
    // constructor.
    FHRW = TaskDropDown(this, "FHRW", QRect());
    Label2 = BoldLabel(this, "Label2", "汇总任务", QRect());
    HZRW = TaskDropDown(this, "HZRW", QRect());
    connect(FHRW, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { FHRWChange(); }); });
    connect(HZRW, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { HZRWChange(); }); });

    BlockRead = new TCEOTabControl(this);
    BlockRead->setObjectName("BlockRead");
    for (const auto& [kind, caption] : tabs) {
        // Entry i is the kind of tab i, so kinds and tabs must be added together and in the same
        // order.
        tabKinds_.push_back(kind);
        BlockRead->AddTab(Gb(caption));
    }
    BlockRead->OnChanging = [this](bool&) { BlockReadChanging(); };
    BlockRead->OnChange = [this] {
        const int tab = BlockRead->TabIndex();
        // Stored before BlockReadChange is called, so that refilling the list already works with
        // the new tab's kind.
        if (tab >= 0 && tab < static_cast<int>(tabKinds_.size())) kindCode_ = tabKinds_[static_cast<std::size_t>(tab)];
        BlockReadChange();
    };

    XZBB = new TMyStringGrid(BlockRead);
    XZBB->setObjectName("XZBB");
    XZBB->OnDblClick = [this] { OKClick(); };

    OK = new QPushButton(ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    // Just the height and size count here: PlaceAcross sets x and keeps y, which lets a derived
    // form move the buttons down without losing that when the width changes.
    OK->setGeometry(0, 292, 84, 28);
    OK->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    Exit = new QPushButton(ToQString(Gb("取消")), this);
    Exit->setObjectName("Exit");
    Exit->setGeometry(0, 292, 84, 28);
    Exit->setAutoDefault(false);
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });

    // As wide as the list asks, and wider where the tabs need it: tabs that do not fit scroll
    // behind arrows and the last one shows cut.
    PlaceAcross(std::max(listWidth + 40, BlockRead->TabBar()->sizeHint().width() + kTabsBeside));
}

// Can make the form wider but not narrower, so the width the constructor chose for the tabs is
// kept.
void SourceDialog::Widen(int width) {
    if (width > ClientWidth()) PlaceAcross(width);
}

// Lays out everything that depends on the width and leaves the height alone. At width 400 the
// first drop-down list runs from 80 to 190, the second label starts at 200, and its list runs from
// 272 to 392. OK then stands at 210 and Exit at 304.
void SourceDialog::PlaceAcross(int width) {
    SetClientSize(width, ClientHeight());
    FHRW->setGeometry(80, 8, width / 2 - 90, 22);
    Label2->setGeometry(width / 2, 10, 70, 20);
    HZRW->setGeometry(width / 2 + 72, 8, width / 2 - 80, 22);
    BlockRead->setGeometry(8, 38, width - 16, 240);
    // Read after the tab control has its new geometry, because the page area follows from it.
    const TRect page = BlockRead->DisplayRect();
    XZBB->setGeometry(page.Left + 4, page.Top + 4, width - 24, page.Bottom - page.Top - 8);
    OK->move(width - 190, OK->y());
    Exit->move(width - 96, Exit->y());
}

void SourceDialog::FormCreate() {}

void SourceDialog::SetListColumns(const std::vector<int>& widths, const std::vector<const char*>& titles,
                                  bool firstLeft) {
    if (firstLeft) {
        orvenda::SetUpListGrid(*XZBB, {widths, titles, {1}});
    } else {
        orvenda::SetUpListGrid(*XZBB, {widths, titles, {}});
    }
}

void SourceDialog::FillList(const std::vector<std::vector<std::string>>& rows) {
    orvenda::FillListGrid(*XZBB, rows, 1, 1);
}

// Turns the grid's data row, counted from 0, into a row counted from 1; a -1 would become 0, which
// is no row.
int SourceDialog::ChosenRow() const { return orvenda::CurrentDataRow(*XZBB) + 1; }

// Gives the first tab of that kind, or -1 if the form was built without one. SelectTabOfKind then
// leaves the current tab as it is.
int SourceDialog::TabOfKind(int kind) const {
    for (std::size_t tab = 0; tab < tabKinds_.size(); ++tab) {
        if (tabKinds_[tab] == kind) return static_cast<int>(tab);
    }
    return -1;
}

void SourceDialog::SelectTabOfKind(int kind) {
    const int tab = TabOfKind(kind);
    if (tab >= 0) BlockRead->SetTabIndex(tab);
}

void SourceDialog::FormShow() {
    const TaskContext& context = Context();
    const bool agg = program_ == kAggTaskList;
    const TaskList unitList = ReadWholeTaskListOrSay(kUnitTaskList);
    const TaskList aggList = ReadWholeTaskListOrSay(kAggTaskList);
    unitTasks_ = unitList.Tasks;
    aggTasks_ = aggList.Tasks;
    // The running program's list shows its current task only while the context has one.
    const int unitCurrent = !agg && context.CurrentTaskNumber <= 0 ? 0 : unitList.CurrentTaskNumber;
    // Just the running program's own list is held back. If the aggregate program runs without a
    // current task and the lists name tasks 2 and 3, the unit list still selects 2 and the
    // aggregate list selects none.
    const int aggCurrent = agg && context.CurrentTaskNumber <= 0 ? 0 : aggList.CurrentTaskNumber;
    FillTaskNames(*FHRW, unitTasks_, unitCurrent);
    FillTaskNames(*HZRW, aggTasks_, aggCurrent);
    // Of gets the list of the other program, the unit tasks when the aggregate program runs and
    // the reverse. It is built here because the drop-down lists were filled with their signals
    // blocked.
    tasks_ = agg ? SourceTasks::Of(program_, unitTasks_, unitCurrent) : SourceTasks::Of(program_, aggTasks_, aggCurrent);
}

void SourceDialog::FHRWChange() {
    const int index = FHRW->currentIndex();
    // With nothing selected the index is -1, and the task chosen before stays in force.
    if (index < 0 || index >= static_cast<int>(unitTasks_.size())) return;
    // FillTaskNames adds one entry per task in order, so the index in the box is also the index in
    // unitTasks_.
    tasks_.SetUnitTask(unitTasks_[static_cast<std::size_t>(index)]);
    BlockReadChange();
}

void SourceDialog::HZRWChange() {
    const int index = HZRW->currentIndex();
    if (index < 0 || index >= static_cast<int>(aggTasks_.size())) return;
    tasks_.SetAggTask(aggTasks_[static_cast<std::size_t>(index)]);
    BlockReadChange();
}

// Changes of tab and of task both come through here, so the list shown always gets refilled for
// the current pair.
void SourceDialog::BlockReadChange() { FillSourceList(); }

void SourceDialog::OKClick() {
    // Set before closing, so whoever reads the flag once the form is closed can tell OK from a
    // cancel.
    okFlag_ = true;
    Close();
}

void SourceDialog::ExitClick() { Close(); }

void SourceDialog::FormKeyPress(char& key) {
    if (key == kEscape) {
        // Zeroing the key marks the Escape as used, so it is not handled again after the form has
        // closed.
        key = 0;
        ExitClick();
    }
}

}  // namespace qv

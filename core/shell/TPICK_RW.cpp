/*
 * Lets the person pick a task and makes it the current one, working on the list that taskList_
 * names. ShowIfRead decides whether the form may open, FormShow fills the set box and then the
 * grid, and JListChange refills the grid for another set. Every fill rebuilds records_, which
 * turns a grid row into a record number; OKClick relies on it, so grid and records_ must change
 * together.
 */
#include "core/shell/TPICK_RW.h"

#include <optional>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/shell/TQVF.h"
#include "core/taskfill/TaskListFill.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/helpers/PathHelpers.h"
#include "core/tasks/CurrentTask.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

TPICK_RW* PICK_RW = nullptr;

namespace {

constexpr int kColumnWidths[] = {36, 250, 58, 78, 58, 40};
constexpr const char* kColumnTitles[] = {"序号", "任  务  名  称", "所在盘符", "任务标识符", "任务类别", "年度"};

}  // namespace

// A derived picker calls the other constructor with its own list and overrides Owner.
TPICK_RW::TPICK_RW(QWidget* parent) : TPICK_RW(parent, kUnitTaskList) {}

TPICK_RW::TPICK_RW(QWidget* parent, int which) : ChoiceForm(parent, true), taskList_(which) {
    SetCaption(Gb("选择任务:"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(595, 263);

    Label1 = new QLabel(ToQString(Gb("当前集")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 12, 48, 20);

    JList = new QComboBox(this);
    JList->setObjectName("JList");
    JList->setGeometry(64, 9, 260, 24);
    JList->setFont(MakeFont("宋体", -12).ToQFont());
    connect(JList, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { JListChange(); }); });

    XzRw = new TMyStringGrid(this);
    XzRw->setObjectName("XzRw");
    XzRw->setGeometry(8, 40, 579, 180);

    OK = new QPushButton(ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(404, 228, 84, 28);
    OK->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });

    Exit = new QPushButton(ToQString(Gb("退出")), this);
    Exit->setObjectName("Exit");
    Exit->setGeometry(500, 228, 84, 28);
    Exit->setAutoDefault(false);
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
}

int TPICK_RW::ShowIfRead() {
    const std::optional<TaskList> list = ReadTaskListOrSay(taskList_);
    // A list read only in part keeps the picker shut, and so does a file that exists but gave no
    // list. With no file at all the picker still opens, on an empty list. This comes before
    // ShowModal because filling the grid tidies the file.
    if (list ? !list->Whole : FileExistsIn(TaskListName(taskList_), Context().InstallRoot)) return 0;
    ShowModal();
    return 1;
}

void TPICK_RW::FormCreate() {
    SetUpListGrid(*XzRw, {kColumnWidths, kColumnTitles, {1, 3}});
    XzRw->OnDblClick = [this] { OKClick(); };
}

void TPICK_RW::FormShow() {
    // Must come before FillTaskGrid, which needs both the filled box and entries_.
    entries_ = FillSetList(*JList, taskList_);
    FillTaskGrid(0, true);
    XzRw->setFocus();
}

int TPICK_RW::FillTaskGrid(int skip, bool selectCurrent) {
    const TaskListFill fill = FillTaskListGrid(*XzRw, *JList, entries_, skip, selectCurrent, taskList_);
    records_.clear();
    // Positions count from 0 and record numbers from 1: position 4 is record 5.
    for (int position : fill.Rows) records_.push_back(position + 1);
    // Counts the tasks of the whole list, not the rows shown for the selected set.
    return static_cast<int>(fill.Tasks.size());
}

void TPICK_RW::JListChange() {
    // Back to the first data row before the refill, as the new set may have fewer rows than the
    // old one.
    XzRw->SetRow(XzRw->FixedRows());
    // Passing true here would go back to the current task's set and undo the choice just made.
    FillTaskGrid(0, false);
}

void TPICK_RW::OKClick() {
    const int row = CurrentDataRow(*XzRw);
    // Without a task row, as in an empty set, nothing is chosen and the picker stays open.
    if (row < 0 || row >= static_cast<int>(records_.size())) return;
    if (!ChooseTask(records_[static_cast<std::size_t>(row)], taskList_)) return;
    // Comes after ChooseTask so that PeriodKind is the chosen task's and not the previous one's.
    if (MainWindow* owner = Owner()) owner->AfterTaskChosen(Context().CurrentTask.PeriodKind);
    LoadCurrentTask(taskList_);
    Close();
}

// Looks at QVF on each call, so it gives null while there is no main window; OKClick tests for
// that.
MainWindow* TPICK_RW::Owner() const { return QVF; }

QV_REGISTER_FORM(TPICK_RW)

}  // namespace qv::orvenda

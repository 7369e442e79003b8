/*
 * Shows the task list in a grid, narrowed by the entry selected in a combo, and lets the user
 * choose, add, change, delete or search for tasks. FillTaskGrid puts its result in fill_, whose
 * Rows lead from a grid row to a place in fill_.Tasks; the handlers find their task that way and
 * pass fill_.Shown on to the operations. After a change they refill the grid, select a fitting row
 * and, where the current task may be affected, reload it. Copies are taken first, since each
 * refill replaces fill_.
 */
#include "core/taskmgr/TRWGL.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/TSTEP.h"
#include "core/taskmgr/TXGRW.h"
#include "core/taskmgr/TXZRW.h"
#include "core/taskmgr/TZSXRW.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/taskmgr/TaskToolButton.h"
#include "core/taskops/TaskMessages.h"
#include "core/taskops/TaskOperations.h"
#include "core/taskops/TaskRediscovery.h"
#include "core/tasks/CurrentTask.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = 27;
constexpr int kColumnWidths[] = {36, 263, 58, 78, 58, 40};
constexpr const char* kColumnTitles[] = {"序号", "任  务  名  称", "所在盘符", "任务标识符", "任务类别", "年度"};

}  // namespace

TRWGL::TRWGL(QWidget* parent) : TRWGL(parent, kUnitTaskList, "分户任务管理", kHelpContext) {}

TRWGL::TRWGL(QWidget* parent, int which, const char* utf8Caption, int helpContext) : TForm(parent), taskList_(which) {
    SetCaption(Gb(utf8Caption));
    SetHelpContext(helpContext);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12));
    SetClientSize(560, 320);

    // `x` runs on from button to button: the first four stand at 8, 64, 120 and 176, and the extra
    // 16 puts OK at 248 and Exit at 304.
    int x = 8;
    auto button = [&](QToolButton*& field, const char* name, const char* caption, void (TRWGL::*handler)()) {
        field = MakeToolButton(this, name, caption, QRect(x, 6, 52, 26), [this, handler] { (this->*handler)(); });
        x += 56;
    };
    button(ADD, "ADD", "增加", &TRWGL::ADDClick);
    button(Del, "Del", "删除", &TRWGL::DelClick);
    button(XG, "XG", "修改", &TRWGL::XGClick);
    button(XZ, "XZ", "寻找", &TRWGL::XZClick);
    XZ->setToolTip(ToQString(Gb("自动寻找已存在的任务")));
    x += 16;
    button(OK, "OK", "确定", &TRWGL::OKClick);
    button(Exit, "Exit", "退出", &TRWGL::ExitClick);

    JList = new QComboBox(this);
    JList->setObjectName("JList");
    JList->setGeometry(8, 40, 300, 24);
    connect(JList, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { JListChange(); }); });

    XzRw = new TMyStringGrid(this);
    XzRw->setObjectName("XzRw");
    XzRw->setGeometry(8, 72, 544, 240);
}

void TRWGL::FormCreate() {
    SetUpListGrid(*XzRw, {kColumnWidths, kColumnTitles, {1, 3}});
    XzRw->OnDblClick = [this] { OKClick(); };
}

void TRWGL::FormShow() {
    // entries_ must be set before the fill, which reads it together with the combo.
    entries_ = FillSetList(*JList, taskList_);
    FillTaskGrid(0, true);
}

int TRWGL::FillTaskGrid(int skip, bool selectCurrent) {
    // The call gets the Shown of the previous fill; fill_ is replaced only after it returns.
    fill_ = FillTaskListGrid(*XzRw, *JList, entries_, skip, selectCurrent, taskList_, &fill_.Shown);
    // Counts the tasks in fill_.Tasks, not the rows shown for the selected entry.
    return static_cast<int>(fill_.Tasks.size());
}

// Goes from row to task in two steps: with Rows {4, 7}, data row 1 is Tasks[7]. The pointer leads
// into fill_.Tasks, so it must not be used after the next FillTaskGrid. Null means no task row is
// selected.
const TaskRecord* TRWGL::CurrentTask() const {
    const int row = CurrentDataRow(*XzRw);
    if (row < 0 || row >= static_cast<int>(fill_.Rows.size())) return nullptr;
    return &fill_.Tasks[static_cast<std::size_t>(fill_.Rows[static_cast<std::size_t>(row)])];
}

// Pointer subtraction, so `shown` must come from CurrentTask and the same fill; for &Tasks[7] it
// gives 7.
int TRWGL::ShownPlace(const TaskRecord* shown) const { return static_cast<int>(shown - fill_.Tasks.data()); }

// `row` counts data rows from 1, so with one fixed row, row 1 is grid row 1. Anything outside 1 to
// AvRow, such as 0 for an empty grid, is ignored.
void TRWGL::SelectRow(int row) {
    if (row >= 1 && row <= XzRw->AvRow()) XzRw->GridINI(XzRw->FixedRows() + row - 1);
}

// Searches only the rows shown, so a task that the selected entry leaves out does not move the
// selection.
void TRWGL::SelectTask(const std::string& folderId) {
    for (std::size_t r = 0; r < fill_.Rows.size(); ++r) {
        if (SameIdentifier(fill_.Tasks[static_cast<std::size_t>(fill_.Rows[r])].FolderId, folderId)) {
            SelectRow(static_cast<int>(r) + 1);
            return;
        }
    }
}

void TRWGL::JListChange() {
    // Goes back to the first data row, since the old row number belongs to the former entry's
    // tasks.
    XzRw->SetRow(XzRw->FixedRows());
    FillTaskGrid(0, false);
}

void TRWGL::OKClick() {
    const int row = CurrentDataRow(*XzRw);
    if (row < 0 || row >= static_cast<int>(fill_.Rows.size())) return;
    // ChooseTask takes task numbers counted from 1, so place 0 is task 1; in the context, number 0
    // stands for no current task. If it fails, the dialog stays open.
    if (!ChooseTask(fill_.Rows[static_cast<std::size_t>(row)] + 1, taskList_)) return;
    if (OnTaskChosen) OnTaskChosen(Context().CurrentTask.PeriodKind);
    LoadCurrentTask(taskList_);
    Close();
}

void TRWGL::ExitClick() { Close(); }

std::unique_ptr<TZSXRW> TRWGL::MakeAddDialog() const { return NewForm<TZSXRW>(); }

std::unique_ptr<TXGRW> TRWGL::MakeModifyDialog() const { return NewForm<TXGRW>(); }

void TRWGL::ADDClick() {
    // Both values describe the state before the dialog, and JoinSetAfterAdd needs them after the
    // task has been added. A combo entry must be selected, as at() throws for index -1.
    const bool rowsShown = !fill_.Rows.empty();
    const TaskSetRecord entry = entries_.at(static_cast<std::size_t>(JList->currentIndex()));
    auto dialog = MakeAddDialog();
    dialog->SetTaskList(taskList_);
    dialog->SetShownList(&fill_.Shown);
    dialog->ShowModal();
    if (!dialog->Added()) return;
    const std::string folderId = dialog->AddedTask().FolderId;
    JoinSetAfterAdd(entry, rowsShown, folderId, taskList_, &fill_.Shown);
    FillTaskGrid(0, false);
    // The task is found again by its identifier, because places may have shifted in the refill.
    SelectTask(folderId);
}

void TRWGL::XGClick() {
    const TaskRecord* shown = CurrentTask();
    if (shown == nullptr) return;
    // EditTask gets a copy, which also outlives the refill that makes `shown` invalid.
    TaskRecord task = *shown;
    // Decided before the edit, since the identifier itself may change and would then no longer
    // match the context. The number is tested too because DelClick zeroes it but leaves the
    // CurrentTask record in place.
    const bool current = Context().CurrentTaskNumber != 0 && SameIdentifier(Context().CurrentTask.FolderId, task.FolderId);
    auto dialog = MakeModifyDialog();
    dialog->SetTaskList(taskList_);
    dialog->SetShownList(&fill_.Shown, ShownPlace(shown));
    if (dialog->EditTask(task) == 0) return;
    // The context learns the current task's new identifier before the fill renumbers by it.
    if (current) LoadCurrentTask(taskList_);
    FillTaskGrid(0, false);
    SelectTask(task.FolderId);
}

void TRWGL::DelClick() {
    const TaskRecord* shown = CurrentTask();
    if (shown == nullptr) return;
    // Record, place and row are all taken before the deletion and the refill, which replaces what
    // `shown` points to.
    const TaskRecord task = *shown;
    const int place = ShownPlace(shown);
    const int row = CurrentDataRow(*XzRw);
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("确实要删除任务:(%s)吗?").c_str(), task.Name.c_str()) !=
        kAnswerYes) {
        return;
    }
    if (!DeleteTask(task, taskList_, &fill_.Shown, place)) return;
    TaskContext& context = Context();
    if (context.CurrentTaskNumber != 0 && SameIdentifier(context.CurrentTask.FolderId, task.FolderId)) {
        // Cleared before the refill and the reload, so that neither works with the number of a
        // deleted task.
        context.CurrentTaskNumber = 0;
        context.CurrentPeriod = 0;
    }
    FillTaskGrid(0, false);
    // Selects the task that moved up into the gap: deleting data row 2 of 5 (counted from 0) gives
    // min(3, 4) = 3, and deleting the last gives min(5, 4) = 4. An empty grid gives 0, which
    // SelectRow ignores.
    SelectRow(std::min(row + 1, XzRw->AvRow()));
    LoadCurrentTask(taskList_);
}

void TRWGL::XZClick() {
    if (ShowTaskMessage(kMessageYesNo, "确实要寻找已存在的任务吗?") != kAnswerYes) return;
    // The list is held from before the search to its rewrite: a task another program added
    // meanwhile (its folder placed after the search looked) would be gone from the new list.
    WorkCopies holds;
    if (!HoldTaskList(holds, taskList_)) return;
    std::optional<std::vector<TaskRecord>> found;
    {
        // The block ends the progress form's life before the selection dialog opens.
        auto progress = NewForm<TSTEP>();
        progress->SetCaption(Gb("任务管理"));
        found = FindTaskFolders(*progress, taskList_);
        progress->End();
    }
    if (!found) return;
    std::optional<std::vector<TaskRecord>> distinct = KeepDistinctTasks(std::move(*found), taskList_);
    // With nothing to offer, the stored list is not rewritten.
    if (!distinct || distinct->empty()) return;
    std::vector<TaskRecord> kept = std::move(*distinct);
    const int marked = NewForm<TXZRW>()->PickTasks(kept);
    if (marked == 0) return;
    // Keeps the first `marked` records, which relies on PickTasks leaving the marked ones at the
    // front: with 5 found and 2 marked, the first 2 remain.
    kept.resize(static_cast<std::size_t>(marked));
    if (!ReplaceTaskList(kept, taskList_, holds.HoldOf(TaskListPath(taskList_)))) return;
    // Comes last because ReplaceTaskList still needs the hold on the list.
    holds.Discard();
    XzRw->SetRow(XzRw->FixedRows());
    FillTaskGrid(0, false);
    SelectRow(1);
    LoadCurrentTask(taskList_);
}

// Escape leaves and Enter chooses the selected task, as a double click does. The key is zeroed
// first so that it is not handled again.
void TRWGL::FormKeyPress(char& key) {
    if (key == kEscape) {
        key = 0;
        ExitClick();
    } else if (key == kEnter) {
        key = 0;
        OKClick();
    }
}

QV_REGISTER_FORM(TRWGL)

}  // namespace qv::orvenda

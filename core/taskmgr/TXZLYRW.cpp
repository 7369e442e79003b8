/*
 * Offers the tasks of the unit task list for choosing the other task of a cross-task operation.
 * PickSourceTask stores the mode and shows the form; FormShow then reads the list afresh into
 * tasks_ and the grid, so a grid row and an index into tasks_ mean the same task. OKClick closes
 * the form only when CheckSourceTask accepts the current row for that mode, and chosen_ carries
 * the result back to PickSourceTask.
 */
#include "core/taskmgr/TXZLYRW.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/taskops/SourceTaskCheck.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

// Widths and titles pair up by position, so a new column needs an entry in both.
constexpr int kColumnWidths[] = {40, 253, 84, 44, 42};
constexpr const char* kColumnTitles[] = {"序号", "任  务  名  称", "任务标识符", "类别", "年度"};

}  // namespace

TXZLYRW::TXZLYRW(QWidget* parent) : ChoiceForm(parent, true) {
    SetCaption(Gb("取基础代码库--选择来源任务"));
    setToolTip(ToQString(Gb("请选择来源任务")));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12));
    SetClientSize(525, 258);

    HintPanel = new QLabel(ToQString(Gb("当前任务")), this);
    HintPanel->setObjectName("HintPanel");
    HintPanel->setGeometry(8, 6, 509, 24);
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);

    XZRW = new TMyStringGrid(this);
    XZRW->setObjectName("XZRW");
    XZRW->setGeometry(8, 36, 509, 180);

    OK = new QPushButton(ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(336, 224, 84, 28);
    OK->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    ToolbarButton971 = new QPushButton(ToQString(Gb("退出")), this);
    ToolbarButton971->setObjectName("ToolbarButton971");
    ToolbarButton971->setGeometry(432, 224, 84, 28);
    ToolbarButton971->setAutoDefault(false);
    connect(ToolbarButton971, &QPushButton::clicked, this, [this] { ExitClick(); });
}

void TXZLYRW::FormCreate() {
    SetUpListGrid(*XZRW, {kColumnWidths, kColumnTitles, {1, 2}});
    XZRW->OnDblClick = [this] { OKClick(); };
}

int TXZLYRW::PickSourceTask(TaskRecord& task, int mode) {
    mode_ = mode;
    chosen_ = 0;
    ShowModal();
    if (chosen_ == 0) return 0;
    // chosen_ counts from 1 and the vector from 0: the third row gives chosen_ 3 and tasks_[2].
    task = tasks_[static_cast<std::size_t>(chosen_ - 1)];
    return chosen_;
}

void TXZLYRW::FormShow() {
    // Only a list that read whole (else said) is offered: one cut short or with records left out
    // may lack the task meant, and what is taken from another in its place writes its files.
    const std::optional<TaskList> list = ReadTaskListOrSay(kUnitTaskList);
    // With no record left out, a row's place is also its record number, which PickSourceTask
    // returns. In the other cases the grid stays empty and OKClick finds no row to take.
    tasks_ = list && list->Whole && list->LeftOut == 0 ? list->Tasks : std::vector<TaskRecord>{};
    HintPanel->setText(ToQString(Gb("当前任务:") + Context().CurrentTask.Name));
    std::vector<std::vector<std::string>> rows;
    for (const TaskRecord& task : tasks_) {
        // Four texts for five columns: the 序号 column has no text here.
        rows.push_back({task.Name, task.FolderId, std::string(1, task.PeriodKind), task.Year});
    }
    FillListGrid(*XZRW, rows, 1, 1);
    XZRW->setFocus();
}

void TXZLYRW::OKClick() {
    const int row = CurrentDataRow(*XZRW);
    // Covers an empty grid, where no row corresponds to a task; the form then stays open.
    if (row < 0 || row >= static_cast<int>(tasks_.size())) return;
    if (!CheckSourceTask(tasks_[static_cast<std::size_t>(row)], mode_)) {
        XZRW->setFocus();
        return;
    }
    chosen_ = row + 1;
    Close();
}

QV_REGISTER_FORM(TXZLYRW)

}  // namespace qv::orvenda

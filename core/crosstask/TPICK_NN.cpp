/*
 * Lets the user mark which tasks take part in an estimation and hands their records back.
 * PickTasks drives it: it words the heading for a year or the current set, has FillTaskList read
 * the task list and keep the qualifying records in listed_, shows the form modally and then reads
 * the grid's marks. A grid row and its index in listed_ are the same number, so the two must be
 * filled together and in one order. chosen_ tells a confirmed showing from one that was left.
 */
#include "core/crosstask/TPICK_NN.h"

#include <cstdio>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/tasks/TaskList.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kColumnWidths[] = {36, 250, 38, 78, 38, 40, 56};
constexpr const char* kColumnTitles[] = {"序号", "任  务  名  称", "盘符", "任务标识符", "类别", "年度", "集标识符"};

// A task in no set is turned away first; otherwise, with no current set, its empty identifier
// would equal the empty current one and pass. A year other than 0 accepts tasks of whichever set,
// while year 0 compares set identifiers ignoring case, so a task holding "lr" belongs to the set
// "LR".
bool Offered(const TaskRecord& task, std::int32_t year) {
    if (task.SetId.empty()) return false;
    if (year != 0) return task.YearNumber() == year;
    return text::UpperCase(task.SetId) == text::UpperCase(Context().CurrentTaskSet.SetId);
}

}  // namespace

TPICK_NN::TPICK_NN(QWidget* parent) : ChoiceForm(parent, false) {
    SetCaption(Gb("跨任务测算--选择参加测算的任务"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12));
    SetClientSize(560, 330);

    Label = new QLabel(ToQString(Gb(" 当前集 ")), this);
    Label->setObjectName("Label");
    Label->setGeometry(8, 10, 64, 20);
    QFont bold = Label->font();
    bold.setBold(true);
    Label->setFont(bold);
    JList = new QLineEdit(this);
    JList->setObjectName("JList");
    JList->setReadOnly(true);
    JList->setGeometry(76, 8, 300, 22);

    XzRw = new TMyStringGrid(this);
    XzRw->setObjectName("XzRw");
    XzRw->setGeometry(8, 38, 544, 240);

    Marks = MakeMarkPanel(this, *XzRw, {QRect(8, 292, 64, 24), QRect(80, 290, 72, 28), QRect(160, 290, 72, 28)});
    OK = ui::AddButton(this, "OK", Gb("确定"), QRect(380, 290, 80, 28), [this] { OKClick(); });
    Exit = ui::AddButton(this, "Exit", Gb("退出"), QRect(472, 290, 80, 28), [this] { ExitClick(); });
}

void TPICK_NN::FormCreate() {
    SetUpListGrid(*XzRw, {kColumnWidths, kColumnTitles, {1, 3}, 1, true});
    XzRw->SetFixedGrid(true);
}

std::int32_t TPICK_NN::PickTasks(std::int32_t year, std::vector<TaskRecord>& chosen) {
    EnsureCreated();
    chosen.clear();
    if (year != 0) {
        Label->setText(ToQString(Gb("当前年度")));
        JList->setText(ToQString(FormatText(" %d", year) + Gb("年")));
    } else {
        const TaskSetRecord& set = Context().CurrentTaskSet;
        JList->setText(ToQString(FormatText(" %-20s %-4s", set.Name.c_str(), set.SetId.c_str())));
    }
    // The count is that of the whole list, so the form still opens, without rows, when tasks exist
    // but none qualifies. Only a list without records or one that was not read ends here.
    if (FillTaskList(year) == 0) return 0;
    chosen_ = false;
    ShowModal();
    if (!chosen_) return 0;
    // Read from the top down, so the result follows list order whatever order the marks were set
    // in.
    for (std::size_t row = 0; row < listed_.size(); ++row) {
        if (XzRw->GetXzMark(static_cast<int>(row)) != 0) chosen.push_back(listed_[row]);
    }
    return static_cast<std::int32_t>(chosen.size());
}

std::int32_t TPICK_NN::FillTaskList(std::int32_t year) {
    EnsureCreated();
    listed_.clear();
    // A list there that did not read is said: shown as one of no tasks, it would offer none unsaid.
    const std::vector<TaskRecord> tasks = ReadTaskListOrSay(kUnitTaskList).value_or(TaskList{}).Tasks;
    std::vector<std::vector<std::string>> rows;
    for (const TaskRecord& task : tasks) {
        if (!Offered(task, year)) continue;
        listed_.push_back(task);
        rows.push_back({task.Name, std::string(1, task.Drive), task.FolderId, std::string(1, task.PeriodKind),
                        task.Year, task.SetId});
    }
    FillListGrid(*XzRw, rows, 1, 1);
    return static_cast<std::int32_t>(tasks.size());
}

void TPICK_NN::FormShow() {
    Marks.Enable(*XzRw);
    XzRw->setFocus();
}

void TPICK_NN::OKClick() {
    chosen_ = true;
    Close();
}

QV_REGISTER_FORM(TPICK_NN)

}  // namespace qv::orvenda

/*
 * Lets found tasks be marked for keeping and reorders the caller's vector by the marks. PickTasks
 * fills the grid from the vector and shows the form, FormShow starts it without marks, and OKClick
 * refuses a selection holding one identifier twice. After closing, the marks are read from the
 * grid once more to split the vector, so grid rows and vector places must stay in step until then.
 */
#include "core/taskmgr/TXZRW.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/messages/CodedMessage.h"
#include "core/taskfill/TaskListFill.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/taskops/TaskRediscovery.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kColumnWidths[] = {40, 253, 63, 76, 42, 40};
constexpr const char* kColumnTitles[] = {"序号", "任  务  名  称", "所在盘符", "任务标识符", "类别", "年度"};

}  // namespace

TXZRW::TXZRW(QWidget* parent) : ChoiceForm(parent, false) {
    SetCaption(Gb("寻找已存在的任务"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12));
    SetClientSize(540, 320);

    Label1 = new QLabel(ToQString(Gb("请选择保留的任务")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 8, 200, 20);

    Grid = new TMyStringGrid(this);
    Grid->setObjectName("Grid");
    Grid->setGeometry(8, 32, 524, 240);

    Marks = MakeMarkPanel(this, *Grid, {QRect(8, 284, 64, 24), QRect(80, 282, 72, 28), QRect(160, 282, 72, 28)});
    OK = AddButton(this, "OK", Gb("确定"), QRect(360, 282, 80, 28), [this] { OKClick(); });
    ToolbarButton971 = AddButton(this, "ToolbarButton971", Gb("退出"), QRect(452, 282, 80, 28), [this] { ExitClick(); });
}

void TXZRW::FormCreate() { SetUpListGrid(*Grid, {kColumnWidths, kColumnTitles, {1, 2}, 1, true}); }

int TXZRW::PickTasks(std::vector<TaskRecord>& tasks) {
    accepted_ = false;
    // OKClick reads the caller's vector through this pointer, which is set only while the form is
    // showing.
    tasks_ = &tasks;
    std::vector<std::vector<std::string>> rows;
    for (const TaskRecord& task : tasks) rows.push_back(TaskRowTexts(task));
    FillListGrid(*Grid, rows, 1, 1);
    ShowModal();
    tasks_ = nullptr;
    if (!accepted_) return 0;
    const std::vector<int> marked = MarkedRows();
    // Marked and unmarked tasks each keep their order: of A, B, C, D with B and D marked, the
    // vector becomes B, D, A, C and the result is 2. Both parts are copied out before the vector
    // is overwritten.
    std::vector<TaskRecord> front;
    for (int row : marked) front.push_back(tasks[static_cast<std::size_t>(row)]);
    std::vector<TaskRecord> rest;
    for (std::size_t r = 0; r < tasks.size(); ++r) {
        if (Grid->GetXzMark(static_cast<int>(r)) == 0) rest.push_back(tasks[r]);
    }
    tasks = std::move(front);
    tasks.insert(tasks.end(), rest.begin(), rest.end());
    return static_cast<int>(marked.size());
}

void TXZRW::FormShow() {
    Marks.Enable(*Grid);
    Grid->setFocus();
    // Clears marks left from an earlier showing, so each showing starts with nothing chosen.
    Grid->ClearMark();
}

std::vector<int> TXZRW::MarkedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < Grid->AvRow(); ++r) {
        if (Grid->GetXzMark(r) != 0) rows.push_back(r);
    }
    return rows;
}

void TXZRW::OKClick() {
    std::vector<TaskRecord> marked;
    for (int row : MarkedRows()) marked.push_back((*tasks_)[static_cast<std::size_t>(row)]);
    // Only the marked tasks are compared; two found tasks may share an identifier as long as one
    // of them stays unmarked. An empty result means no identifier occurs twice.
    const std::string twice = DuplicateTaskId(marked);
    if (!twice.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("标识符为%s的任务只能保留一个").c_str(), twice.c_str());
        Grid->setFocus();
        return;
    }
    accepted_ = true;
    Close();
}

QV_REGISTER_FORM(TXZRW)

}  // namespace qv::orvenda

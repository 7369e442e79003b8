/*
 * Runs the dialog that groups tasks into sets, with the tasks outside every set on the left and
 * those of the selected set on the right. ShowIfRead loads book_ first and then shows the form,
 * where FormShow fills the combo and both grids. A click turns the selected row into a task
 * position through outside_ or members_, changes book_ and refills what the change touched. Edits
 * stay in book_ until SaveSets, reached from OKClick or from the question in FormCloseQuery.
 */
#include "core/taskmgr/TJGL.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/messages/CodedMessage.h"
#include "core/taskmgr/TZSJI.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/taskmgr/TaskToolButton.h"
#include "core/taskops/TaskMessages.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr char kEscape = 27;
// Widths, titles and the texts of RowTexts are matched by place, so a new column needs an entry in
// all of them, for both grids.
constexpr int kOutsideWidths[] = {217, 61, 40, 40, 40};
constexpr const char* kOutsideTitles[] = {"未入集的任务名称", "标识符", "盘符", "类别", "年度"};
constexpr int kMemberWidths[] = {217, 60, 40, 40, 40};
constexpr const char* kMemberTitles[] = {"当前集任务名称", "标识符", "盘符", "类别", "年度"};

std::string KindText(char kind) {
    switch (kind) {
        case kPeriodAnnual: return Gb("年度集");
        case kPeriodQuarterly: return Gb("季度集");
        case kPeriodMonthly: return Gb("月份集");
        // A kind outside the three gives an empty text, so the set is still listed, with nothing
        // after its identifier.
        default: return {};
    }
}

std::vector<std::string> RowTexts(const TaskRecord& task) {
    return {task.Name, task.FolderId, std::string(1, task.Drive), std::string(1, task.PeriodKind), task.Year};
}

}  // namespace

TJGL::TJGL(QWidget* parent) : TJGL(parent, kUnitTaskList, kHelpContext) {}

TJGL::TJGL(QWidget* parent, int which, int helpContext) : TForm(parent), book_(which) {
    SetCaption(Gb("任务集管理"));
    SetHelpContext(helpContext);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12));
    SetClientSize(860, 340);

    // `x` runs on from button to button: the first three stand at 8, 64 and 120, and the extra 16
    // puts OK at 192 and Exit at 248.
    int x = 8;
    auto button = [&](QToolButton*& field, const char* name, const char* caption, void (TJGL::*handler)()) {
        field = MakeToolButton(this, name, caption, QRect(x, 6, 52, 26), [this, handler] { (this->*handler)(); });
        x += 56;
    };
    button(ADD, "ADD", "增加", &TJGL::ADDClick);
    button(Del, "Del", "删除", &TJGL::DelClick);
    button(XG, "XG", "修改", &TJGL::XGClick);
    x += 16;
    button(OK, "OK", "确定", &TJGL::OKClick);
    button(Exit, "Exit", "退出", &TJGL::ExitClick);

    Label1 = new QLabel(ToQString(Gb("当前集")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(420, 10, 48, 20);
    JList = new QComboBox(this);
    JList->setObjectName("JList");
    JList->setGeometry(470, 7, 380, 24);
    connect(JList, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { JListChange(); }); });

    XzRw = new TMyStringGrid(this);
    XzRw->setObjectName("XzRw");
    XzRw->setGeometry(8, 40, 406, 292);
    DqRw = new TMyStringGrid(this);
    DqRw->setObjectName("DqRw");
    DqRw->setGeometry(446, 40, 406, 292);

    Right = MakeToolButton(this, "Right", "→", QRect(418, 140, 24, 26), [this] { RightClick(); });
    Right->setToolTip(ToQString(Gb("入集")));
    Left = MakeToolButton(this, "Left", "←", QRect(418, 180, 24, 26), [this] { LeftClick(); });
    Left->setToolTip(ToQString(Gb("出集")));
}

void TJGL::FormCreate() {
    SetUpListGrid(*XzRw, {kOutsideWidths, kOutsideTitles, {0, 1}, 0});
    SetUpListGrid(*DqRw, {kMemberWidths, kMemberTitles, {0, 1}, 0});
}

int TJGL::ShowIfRead() {
    // What did not read is said by the load.
    if (!book_.Load()) return 0;
    // Set before ShowModal, because FormShow enables the buttons by it.
    read_ = true;
    ShowModal();
    return 1;
}

void TJGL::FormShow() {
    // Shown without its lists (as the layout walk opens it), nothing can be changed or saved.
    for (QToolButton* button : {ADD, Del, XG, OK, Right, Left}) button->setEnabled(read_);
    // The combo is filled before the grids because grid 2 takes its set from the combo's
    // selection.
    FillSetList(false);
    JList->setCurrentIndex(book_.Sets().empty() ? -1 : 0);
    FillTaskGrids(1);
    FillTaskGrids(2);
}

// The combo lists the sets in the order of book_.Sets(), so its index serves as the set's index in
// the book.
int TJGL::SelectedSet() const {
    const int index = JList->currentIndex();
    return index >= 0 && index < static_cast<int>(book_.Sets().size()) ? index : -1;
}

void TJGL::FillSetList(bool selectLast) {
    const int previous = JList->currentIndex();
    // Clearing and refilling would otherwise fire JListChange for half-built lists. The final
    // selection is silent too, so callers refill grid 2 themselves.
    const QSignalBlocker quiet(JList);
    JList->clear();
    for (const TaskSetRecord& set : book_.Sets()) {
        JList->addItem(ToQString(
            FormatText("%-24s %-4s %s", set.Name.c_str(), set.SetId.c_str(), KindText(set.PeriodKind).c_str())));
    }
    const int count = JList->count();
    // After the last of 3 sets is deleted, previous is 2 and count is 2, so clamp gives 1, the new
    // last set. A previous of -1 becomes 0, and the empty list is handled first because clamp
    // needs a valid range.
    JList->setCurrentIndex(count == 0 ? -1 : selectLast ? count - 1 : std::clamp(previous, 0, count - 1));
}

// Rebuilds the grid and its position list together, so that row r of the grid is the task at
// positions[r] in book_.Tasks(). The click handlers rely on this, so both grids must be refilled
// after tasks move between them.
void TJGL::FillTaskGrids(int which) {
    TMyStringGrid& grid = which == 1 ? *XzRw : *DqRw;
    std::vector<int>& positions = which == 1 ? outside_ : members_;
    // Read before the refill replaces the rows; the +1 turns the row counted from 0 into one
    // counted from 1.
    const int remembered = CurrentDataRow(grid) + 1;
    positions = which == 1 ? book_.Outside() : book_.Members(SelectedSet());
    std::vector<std::vector<std::string>> rows;
    for (int position : positions) rows.push_back(RowTexts(book_.Tasks()[static_cast<std::size_t>(position)]));
    // Keeps the selection near its old place: if row 5 of 5 has left, min(5, 4) selects row 4.
    // With no rows left the result is 0.
    FillListGrid(grid, rows, 0, std::min(std::max(remembered, 1), static_cast<int>(rows.size())));
}

void TJGL::JListChange() {
    FillTaskGrids(2);
    XzRw->setFocus();
}

void TJGL::RightClick() {
    const int set = SelectedSet();
    const int row = CurrentDataRow(*XzRw);
    if (set < 0 || row < 0 || row >= static_cast<int>(outside_.size())) return;
    // A refused Join leaves both grids as they are.
    if (!book_.Join(outside_[static_cast<std::size_t>(row)], set)) return;
    FillTaskGrids(1);
    FillTaskGrids(2);
}

void TJGL::LeftClick() {
    const int row = CurrentDataRow(*DqRw);
    if (SelectedSet() < 0 || row < 0 || row >= static_cast<int>(members_.size())) return;
    book_.Leave(members_[static_cast<std::size_t>(row)]);
    FillTaskGrids(1);
    FillTaskGrids(2);
}

void TJGL::ADDClick() {
    TaskSetRecord set;
    // EditSet works on a local record, so a result of 0 leaves the book unchanged.
    if (NewForm<TZSJI>()->EditSet(set, book_.Sets(), false) == 0) return;
    book_.AddSet(set);
    FillSetList(true);
    // FillSetList selected the new set without a signal, so its tasks have to be shown from here.
    FillTaskGrids(2);
}

void TJGL::XGClick() {
    const int index = SelectedSet();
    if (index < 0) return;
    TaskSetRecord set = book_.Sets()[static_cast<std::size_t>(index)];
    if (NewForm<TZSJI>()->EditSet(set, book_.Sets(), true) == 0) return;
    book_.ModifySet(index, set);
    FillSetList(false);
    FillTaskGrids(1);
    FillTaskGrids(2);
}

void TJGL::DelClick() {
    const int index = SelectedSet();
    if (index < 0) return;
    // A reference into the book's own list, good only until DeleteSet; it is used for the question
    // alone.
    const std::string& name = book_.Sets()[static_cast<std::size_t>(index)].Name;
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("确实要删除集:(%s)吗?").c_str(), name.c_str()) != kAnswerYes) {
        return;
    }
    book_.DeleteSet(index);
    FillSetList(false);
    FillTaskGrids(1);
    FillTaskGrids(2);
}

bool TJGL::SaveSets() { return book_.Save(); }

void TJGL::OKClick() {
    // A failed save keeps the dialog open with the edits still in book_.
    if (book_.Changed() && !SaveSets()) return;
    Close();
}

void TJGL::ExitClick() { Close(); }

void TJGL::FormCloseQuery(bool& canClose) {
    // With no changes canClose keeps the value it came with, as it does for the answer No.
    if (!book_.Changed()) return;
    switch (ShowTaskMessage(kMessageYesNoCancel, "任务集有调整,是否存盘?")) {
        // The form closes only if the save succeeds, so a failed write does not lose the edits.
        case kAnswerYes: canClose = SaveSets(); break;
        case kAnswerNo: break;
        default: canClose = false; break;
    }
}

void TJGL::FormKeyPress(char& key) {
    if (key == kEscape) {
        // Zeroed so that the key is not handled again after the form has acted on it.
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TJGL)

}  // namespace qv::orvenda

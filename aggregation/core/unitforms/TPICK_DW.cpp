/*
 * Lists the running units in a dialog and returns the number of the one picked. PickRunningUnit()
 * reads the unit file, builds the row texts, fills the grid, shows the form modally and turns the
 * chosen row back into a unit record. The form itself knows only row numbers: chosen_ is cleared
 * on showing, set by OKClick() and read through Chosen() after the dialog closes.
 */
#include "aggregation/core/unitforms/TPICK_DW.h"

#include <algorithm>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/CodedMessage.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/QtText.h"

namespace qv::sumbrant {

namespace {

constexpr char kPickEnter = 13;
constexpr char kPickEscape = 27;
// The extra row is offered while the list, with it, stays under 24 rows.
constexpr int kMostUnitsWithOutsideRow = 22;
// The selected unit shows as the eighth visible row.
constexpr int kRowsAboveSelection = 7;
constexpr int kPickWidths[] = {40, 370};
constexpr const char* kPickTitles[] = {"标志", "运行单位"};

}  // namespace

TPICK_DW::TPICK_DW(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("选择运行单位"));
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    SetFont(ui::MakeFont("宋体", -12));
    SetClientSize(440, 420);

    Panel1 = new QLabel(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 6, 424, 24);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    XZDW = new TMyStringGrid(this);
    XZDW->setObjectName("XZDW");
    XZDW->setGeometry(8, 36, 424, 336);
    XZDW->OnDblClick = [this] { ui::Guarded([this] { OKClick(); }); };
    OK = ui::AddButton(this, "OK", Gb("确定"), QRect(256, 382, 84, 28), this, &TPICK_DW::OKClick);
    Exit = ui::AddButton(this, "Exit", Gb("退出"), QRect(348, 382, 84, 28), this, &TPICK_DW::ExitClick);
}

void TPICK_DW::FormCreate() {
    orvenda::SetUpListGrid(*XZDW, {kPickWidths, kPickTitles, {1}});
}

void TPICK_DW::FormShow() {
    // Closing the window by other means than OK leaves this 0, which reads as no choice.
    chosen_ = 0;
    Panel1->setText(ui::ToQString(Gb("仅能选择一个运行单位")));
    XZDW->setFocus();
}

void TPICK_DW::FillRows(const std::vector<std::string>& rows, int select) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& row : rows) cells.push_back({row});
    orvenda::FillListGrid(*XZDW, cells, 1, select);
    const int fixed = XZDW->FixedRows();
    // Row 12 gives fixed + 4, so the fifth row is on top and row 12 is the eighth visible. Rows 1
    // to 8 leave the list at its start.
    XZDW->SetTopRow(select > kRowsAboveSelection ? fixed + select - 1 - kRowsAboveSelection : fixed);
}

void TPICK_DW::OKClick() {
    // With no rows listed there is nothing to choose, so the dialog stays open.
    if (XZDW->AvRow() == 0) return;
    // With one fixed row, grid row 3 gives 3 - 1 + 1 = 3, the number shown in that row.
    chosen_ = XZDW->Row() - XZDW->FixedRows() + 1;
    Close();
}

void TPICK_DW::ExitClick() {
    chosen_ = 0;
    Close();
}

void TPICK_DW::FormKeyPress(char& key) {
    if (key == kPickEnter) {
        key = 0;
        OKClick();
    } else if (key == kPickEscape) {
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TPICK_DW)

int PickRunningUnit(int initial, RunningUnitRecord& out, bool offerOutside, const std::string& caption) {
    // Cleared first, so that the early returns leave no old record in it.
    out = RunningUnitRecord{};
    const std::string para = Context().ParaFolder;
    const RunningUnitList list = ReadRunningUnitFile(para);
    if (list.State == UnitFileState::Refused) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%s)文件已损坏").c_str(), JoinPath(kRunningUnitFile, para).c_str());
        return 0;
    }
    const int n = static_cast<int>(list.Units.size());
    // An empty list is still shown when the outside row is offered; that row is then number 1.
    if (n == 0 && !offerOutside) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有运行单位").c_str());
        return 0;
    }
    std::vector<std::string> rows;
    for (int i = 1; i <= n; ++i) {
        rows.push_back(FormatText(" %03d. %-40s", i, UnitListName(list.Units[static_cast<std::size_t>(i - 1)].Name).c_str()));
    }
    // From 23 units on the extra row is left out without a message, even when asked for.
    if (offerOutside && n <= kMostUnitsWithOutsideRow) rows.push_back(FormatText(" %03d. %s", n + 1, Gb("运行单位之外数据").c_str()));
    const int count = static_cast<int>(rows.size());
    // The bound is the row count, not n, so the extra row can be selected at first too.
    if (initial < 1 || initial > count) initial = 1;

    auto form = ui::NewForm<TPICK_DW>();
    form->SetCaption(caption);
    form->FillRows(rows, initial);
    form->ShowModal();
    const int chosen = form->Chosen();
    // The extra row (n + 1) and no choice (0) both fail this test, and out stays cleared.
    if (chosen >= 1 && chosen <= n) out = list.Units[static_cast<std::size_t>(chosen - 1)];
    return chosen;
}

}  // namespace qv::sumbrant

/*
 * Shows the running units of the current task as rows to be marked in sequence and stores the
 * marks as their combination orders. ShowCombinationOrder holds the list file, reads it and turns
 * stored orders into marks; OKClick turns the marks back into one order per row and stores them
 * under that same hold. Orders are matched to units by position alone, row i being unit i of the
 * file, so the file must not change between the two. Leaving by ExitClick stores nothing.
 */
#include "aggregation/core/unitforms/TZHSX.h"

#include <algorithm>
#include <vector>

#include <QtWidgets/QPushButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/CombinationOrder.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskmgr/TaskListGrids.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

constexpr char kOrderEnter = 13;
constexpr char kOrderEscape = 27;
constexpr int kOrderWidths[] = {80, 319};
constexpr const char* kOrderTitles[] = {"组合顺序", "运 行 单 位"};

}  // namespace

TZHSX::TZHSX(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("设定组合顺序"));
    SetHelpContext(23300);
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    SetFont(ui::MakeFont("宋体", -12));
    SetClientSize(440, 420);

    XZDW = new TMyStringGrid(this);
    XZDW->setObjectName("XZDW");
    XZDW->setGeometry(8, 8, 424, 364);
    OK = ui::AddButton(this, "OK", Gb("确定"), QRect(256, 382, 84, 28), this, &TZHSX::OKClick);
    Exit = ui::AddButton(this, "Exit", Gb("退出"), QRect(348, 382, 84, 28), this, &TZHSX::ExitClick);
}

void TZHSX::FormCreate() {
    orvenda::SetUpListGrid(*XZDW, {kOrderWidths, kOrderTitles, {1}, 1, true});
    XZDW->NumSort = false;  // numbered in the order the person marks them
}

void TZHSX::ShowCombinationOrder() {
    const std::string para = Context().ParaFolder;
    // The orders stored go with the units read here: another program's change of the units
    // meanwhile would be lost under them, or give its units these orders.
    const std::string file = JoinPath(kRunningUnitFile, para);
    // Lets go of a hold left from an earlier showing before the file is held anew.
    holds_.Discard();
    if (holds_.Keep(file) == WorkCopies::Made::Held) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", FileInUseOpenText(file).c_str());
        return;
    }
    const RunningUnitList list = ReadRunningUnitFile(para);
    if (list.State == UnitFileState::Refused) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%s)文件已损坏").c_str(), JoinPath(kRunningUnitFile, para).c_str());
        return;
    }
    if (list.Units.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有运行单位").c_str());
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (const RunningUnitRecord& unit : list.Units) rows.push_back({UnitListName(unit.Name)});
    orvenda::FillListGrid(*XZDW, rows, 1, 1);
    XZDW->GridINI(0);
    // The stored places, as marks numbered 1, 2, ... in their sequence (places nobody holds
    // closed up, so the next mark the person sets follows the last).
    int mark = 0;
    for (const CombinationPlace& place : CombinationPlaces(list.Units)) {
        // Units count from 1 here, 0 being a place without a unit, while the grid's marks count
        // rows from 0. Skipped places do not advance mark, so stored orders 2 and 5 become marks 1
        // and 2.
        if (place.Unit == 0 || list.Units[static_cast<std::size_t>(place.Unit - 1)].CombinationOrder <= 0) continue;
        XZDW->SetXzMark(place.Unit - 1, ++mark);
    }
    XZDW->setFocus();
    ShowModal();
}

void TZHSX::OKClick() {
    // The max matters because a negative row count cast to size_t would ask for an enormous
    // vector.
    std::vector<int> orders(static_cast<std::size_t>(std::max(XZDW->AvRow(), 0)));
    for (std::size_t i = 0; i < orders.size(); ++i) orders[i] = XZDW->GetXzMark(static_cast<int>(i));
    // Stored while the hold still stands and let go only afterwards, so no other program can save
    // in between.
    StoreCombinationOrders(Context().ParaFolder, orders, holds_.HoldOf(JoinPath(kRunningUnitFile, Context().ParaFolder)));
    holds_.Discard();
    Close();
}

void TZHSX::ExitClick() { Close(); }

// Enter confirms and Escape leaves, wherever the focus is. The key is zeroed first so that it is
// not handled a second time.
void TZHSX::FormKeyPress(char& key) {
    if (key == kOrderEnter) {
        key = 0;
        OKClick();
    } else if (key == kOrderEscape) {
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TZHSX)

}  // namespace qv::sumbrant

/*
 * Lets the person choose a source of running units and puts its units into the editor's grid.
 * TakeUnits shows the dialog, reads the source that kindCode_ names, a task's list or a block
 * file, and then overwrites or inserts rows and renumbers them. Every refusal comes before the
 * first change to the grid, so a return of 0 means it is as it was. The remaining methods keep the
 * displayed list in step with the current tab.
 */
#include "aggregation/core/unitforms/TViewYXDW.h"

#include <algorithm>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "aggregation/core/units/RunningUnitRules.h"
#include "aggregation/core/units/UnitSource.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/AggregationFiles.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

constexpr int kUnitListKind = kSourceAggregationTables;
constexpr char kEnterKey = 13;
constexpr int kNameCol = 1;
constexpr int kCodeCol = 2;

}  // namespace

TViewYXDW::TViewYXDW(QWidget* parent)
    : BlockSourceDialog(parent, {{kUnitListKind, "运行单位"}, {kSourceBlocks, "临时文件"}}, 391 + 40,
                        kRecordBlockExtension, Gb("运行单位临时文件(*.blk)|*.blk|所有文件(*.*)|*.*"),
                        Gb("打开运行单位临时文件"), {40, 136, 98, 85, 69}) {
    SetCaption(Gb("浏览运行单位"));
    XZBB->setObjectName("XZYXDW");
    XZBB->MultiSelect = false;
    kindCode_ = kUnitListKind;
}

void TViewYXDW::FormShow() {
    SourceDialog::FormShow();
    // Sumbrant reads units only from its own tasks.
    FHRW->clear();
    FHRW->setEnabled(false);
    Label1->setEnabled(false);
    StartChoice();
    FillList();
    XZBB->setFocus();
}

void TViewYXDW::FormKeyPress(char& key) {
    if (key == kEnterKey) {
        // Zeroed so that the Enter that confirms is not handled again as a key of the focused
        // control.
        key = 0;
        OKClick();
        return;
    }
    SourceDialog::FormKeyPress(key);
}

void TViewYXDW::FillSourceList() { FillList(); }

void TViewYXDW::FillList() {
    if (kindCode_ == kSourceBlocks) {
        FillBlockList();
    } else {
        SourceDialog::FillList({{Gb("汇总表运行单位")}});
    }
}

void TViewYXDW::BlockReadChanging() {
    if (kindCode_ == kSourceBlocks) LeaveBlockTab();
}

void TViewYXDW::BlockReadChange() {
    if (kindCode_ == kSourceBlocks) EnterBlockTab();
    FillList();
}

int TViewYXDW::TakeUnits(int rowCount, ParaEditGrid* grid) {
    if (grid == nullptr) return 0;
    ShowModal();
    if (!okFlag_) return 0;
    UnitSourceFile source;
    if (kindCode_ == kSourceBlocks) {
        const std::string block = ChosenBlock(ChosenRow());
        if (block.empty()) return 0;
        source = {block, browsed_ ? std::string() : Context().TempFolder, true};
    } else {
        if (tasks_.AggPara.empty()) return 0;
        source = {std::string(kRunningUnitFile), tasks_.AggPara, false};
    }
    const auto units = ReadUnitSource(source);
    if (!units || units->empty()) return 0;

    const int k = static_cast<int>(units->size());
    const int fixed = grid->FixedRows();
    const bool overwrite = Mode->isChecked();
    rowCount = std::max(rowCount, 0);
    // The current row as a data row counted from 1: with one fixed row, grid row 3 gives 3 - 1 + 1
    // = 3. The inner max keeps the clamp's upper bound from falling below 1 when there are no data
    // rows.
    const int first = overwrite ? 1 : std::clamp(grid->Row() - fixed + 1, 1, std::max(rowCount, 1));
    const int total = overwrite ? k : rowCount + k;
    if (RefuseOverlongUnitList(static_cast<std::size_t>(total))) return 0;

    grid->SetRowCount(fixed + total);
    if (!overwrite) {
        // Moves from the bottom up, so no row is overwritten before it was copied. With 3 rows,
        // first = 2 and k = 2, row 3 goes to 5 and row 2 to 4, leaving 2 and 3 for the new units.
        for (int r = rowCount; r >= first; --r) {
            for (int col : {kNameCol, kCodeCol}) grid->SetCells(col, fixed + r - 1 + k, grid->GetCells(col, fixed + r - 1));
        }
    }
    for (int i = 0; i < k; ++i) {
        const RunningUnitRecord& unit = (*units)[static_cast<std::size_t>(i)];
        grid->SetCells(kNameCol, fixed + first - 1 + i, unit.Name);
        grid->SetCells(kCodeCol, fixed + first - 1 + i, unit.Code);
    }
    for (int r = 1; r <= total; ++r) grid->SetCells(0, fixed + r - 1, std::to_string(r));
    return total;
}

QV_REGISTER_FORM(TViewYXDW)

}  // namespace qv::sumbrant

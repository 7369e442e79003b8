/*
 * Narrows the shared formula source dialog to single tables and text blocks. The constructor picks
 * the two tabs, FormShow switches off the FHRW choice, and FillSourceList supplies the
 * single-table titles itself while leaving the other tab to TGSLY.
 */
#include "aggregation/core/sources/TREAD_DB_GS.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "controls/lists/TMyStringGrid.h"
#include "core/blocks/SourceTasks.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TREAD_DB_GS::TREAD_DB_GS(QWidget* parent)
    : TGSLY(parent, {{kSourceSingleTables, " 单 表"}, {kSourceBlocks, "临时文件"}}) {
    SetProgram(kAggTaskList);
    SetCaption(Gb("单表公式来源"));
    SetBorderStyle(ui::bsDialog);
    XZBB->OnDblClick = nullptr;
}

int TREAD_DB_GS::CopySingleTableFormulas(int kind, KvlRichEdit* editor) { return CopyFormulasToEditor(kind, editor); }

void TREAD_DB_GS::FormShow() {
    TGSLY::FormShow();
    // Single tables come only from aggregation tasks.
    FHRW->clear();
    // Done after the base FormShow, so nothing it sets up in FHRW stays on offer.
    FHRW->setEnabled(false);
    Label1->setEnabled(false);
}

void TREAD_DB_GS::FillSourceList() {
    if (kindCode_ != kSourceSingleTables) {
        TGSLY::FillSourceList();
        return;
    }
    std::vector<std::vector<std::string>> rows;
    // Titles are asked for with the aggregation task's year and period 0, and each becomes a row
    // of one cell.
    for (std::string& row : TableListRows(tasks_, kindCode_, tasks_.Agg.Year, 0)) rows.push_back({std::move(row)});
    FillList(rows);
}

QV_REGISTER_FORM(TREAD_DB_GS)

}  // namespace qv::sumbrant

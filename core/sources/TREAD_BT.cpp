/*
 * Lets a person choose a table and copies its titles into the caller's record. CopyTitles opens
 * the dialog, FormShow selects the tab and fills its list, and the row left current goes to
 * CopyTitlesFrom.
 */
#include "core/sources/TREAD_BT.h"

#include "controls/lists/TMyStringGrid.h"
#include "core/blocks/TitleSource.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv {

using namespace ui;

TREAD_BT::TREAD_BT(QWidget* parent)
    : SourceDialog(parent,
                   {{kSourceBaseTables, "基 层 表"},
                    {kSourceSimpleTables, " 简  表 "},
                    {kSourceEstimationTables, "测 算 表"},
                    {kSourceAggregationTables, "汇 总 表"},
                    {kSourceSingleTables, " 单  表 "}},
                   400) {
    SetCaption(Gb("标题来源"));
    SetBorderStyle(bsDialog);
    SetListColumns({40, 360}, {"标志", "报表名称"}, true);
}

int TREAD_BT::CopyTitles(int callerKind, TableParamRecord& record, int startKind) {
    // Cleared so that an OK from an earlier run does not count for this one.
    okFlag_ = false;
    kindCode_ = startKind != 0 ? startKind : callerKind;
    ShowModal();
    if (!okFlag_) return 0;
    // The tab may have changed while the dialog was open, so kindCode_ names the source, while
    // callerKind still describes the record.
    return CopyTitlesFrom(tasks_, kindCode_, ChosenRow(), callerKind, record, tasks_.Program == kAggTaskList);
}

void TREAD_BT::FormShow() {
    SourceDialog::FormShow();
    SelectTabOfKind(kindCode_);
    FillSourceList();
    XZBB->setFocus();
}

void TREAD_BT::FillSourceList() {
    std::vector<std::vector<std::string>> rows;
    for (std::string& row : TableListRows(tasks_, kindCode_)) rows.push_back({std::move(row)});
    FillList(rows);
}

QV_REGISTER_FORM(TREAD_BT)

}  // namespace qv

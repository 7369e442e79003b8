#pragma once
// "标题来源": a table definition takes its titles (main title, subtitle, report number,
// compiling unit, money unit) from any table of any per-unit or aggregation task.

#include "core/layout/TableParamRecord.h"
#include "core/sources/SourceDialog.h"

namespace qv {

class TREAD_BT : public SourceDialog {
public:
    explicit TREAD_BT(QWidget* parent = nullptr);

    // Shows the dialog; on OK copies the chosen table's record over `record`, keeping its rows,
    // columns and values A and B (the type letter becomes the caller's kind's when the kinds
    // differ; the aggregation program's keeps the source's), and returns 1. 0, `record`
    // unchanged, when cancelled or the chosen table cannot be read. `callerKind`: 10 base, 20
    // simple, 30 estimation, 40 aggregation, 50 single table. The dialog opens on the tab of
    // `startKind`, 0 the caller's own.
    int CopyTitles(int callerKind, TableParamRecord& record, int startKind = 0);

protected:
    void FormShow() override;
    void FillSourceList() override;
};

}  // namespace qv

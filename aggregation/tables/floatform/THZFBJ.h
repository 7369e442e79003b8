#pragma once
// "汇总F类表编辑": one running unit's data of a floating-row table, THZCBJ with rows and columns
// exchanged. The columns are the table's horizontal header; the rows are the unit's subtotals
// (one per row of the F header, showing no number) with the enterprises under them.

#include "aggregation/tables/floatform/THZCBJ.h"

namespace qv::sumbrant {

class THZFBJ : public THZCBJ {
public:
    explicit THZFBJ(QWidget* parent = nullptr);

    void PRNClick() override;

protected:
    bool PrepareGrid() override;
    bool LoadUnitFile() override;
};

}  // namespace qv::sumbrant

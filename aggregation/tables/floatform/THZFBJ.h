#pragma once
// "汇总F类表编辑": one running unit's data of a floating-row table, THZCBJ with rows and columns
// exchanged. The columns are the table's horizontal header; the rows are the unit's subtotals
// (one per row of the F header, showing no number) with the enterprises under them. The grid is
// paged: it holds a window of 40 rows, written back before a scroll and refilled after.

#include "aggregation/tables/floatform/THZCBJ.h"

namespace qv::sumbrant {

class THZFBJ : public THZCBJ {
public:
    static constexpr int kWindowRows = 40;

    explicit THZFBJ(QWidget* parent = nullptr);

    void StoreWindow() override;
    bool PrepareGrid() override;
    void LoadUnitFile() override;
    void ShowWindow() override;

    void SzTableTopLeftChanged() override;
    void RLTClick() override;
    void PRNClick() override;

protected:
    char TypeLetter() const override { return 'F'; }
    int CurrentRecord() const override;
    int CurrentValue() const override;
    void SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const override;

private:
    int rowNumbers_ = 0;  // 1 when the second header item is the row-number column
};

}  // namespace qv::sumbrant

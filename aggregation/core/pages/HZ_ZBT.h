#pragma once
// The vertical header page of an aggregation table (kind 40, PARA\HZBZBT.yyT or HZBZBTF.yyT for
// type F) or a single table (kind 50, SING\DBBZBT.nnn, with a print attribute column): the row
// items typed in the definition grid, checked and saved with the row count in BT.HZB or BT.DBB,
// or to the work block LSWJ. Up to 1000 items.

#include <array>

#include "core/defpages/RowHeaderPage.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class HZ_ZBT : public RowHeaderPage {
public:
    // `kind`: 40 or 50.
    explicit HZ_ZBT(int kind);

    // As HZ_HBT::Load, for the row header file (records of 71 bytes).
    int Load(int table, const TableParamRecord& record) override;
    void ShowInGrid(int pixelsPerInch, PageCells& cells) override;
    void ReadGrid() override;
    int ValidateItems() override;
    // As HZ_HBT::Save.
    int Save(bool toTempBlock) override;

protected:
    int LastCol() const override { return HasPrintAttribute() ? 4 : 3; }

private:
    bool Floating() const { return record_.Type == 'F'; }
    bool HasPrintAttribute() const { return kind_ == 50; }
};

}  // namespace qv

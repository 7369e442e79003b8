#pragma once
// The vertical header page ("纵表头"): the row items of a base or estimation table typed in the
// definition grid (caption, row number or level, decimals or child rows, precision or print
// attribute), checked and saved to the row header file with the row count in the table
// directory, or to the work block LSWJ. Works on PageCells; core/defpageui binds it to the
// definition grid and runs the source dialog and the block prompt.

#include <array>
#include <vector>

#include "core/defpages/RowHeaderPage.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class FH_ZBT : public RowHeaderPage {
public:
    // `kind`: DefinitionPageKind 10 or 30.
    explicit FH_ZBT(int kind);

    // As FH_HBT::Load, for the row header file (records of 71 bytes).
    int Load(int table, const TableParamRecord& record) override;
    void ShowInGrid(int pixelsPerInch, PageCells& cells) override;
    void ReadGrid() override;
    int ValidateItems() override;
    int CheckRowFields();
    int CheckRowLevels();
    // As HeaderPage::SaveItems.
    int Save(bool toTempBlock) override;

protected:
    int LastCol() const override { return Floating() ? 3 : 4; }

private:
    bool Floating() const { return record_.Type == 'F'; }
};

}  // namespace qv

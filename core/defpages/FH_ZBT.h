#pragma once
// The vertical header page ("纵表头"): the row items of a base or estimation table typed in the
// definition grid (caption, row number or level, decimals or child rows, precision or print
// attribute), checked and saved to the row header file with the row count in the table
// directory, or to the work block LSWJ. Works on PageCells; core/defpageui binds it to the
// definition grid and runs the source dialog and the block prompt.

#include <array>
#include <vector>

#include "core/defpages/GridPage.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class FH_ZBT : public GridPage {
public:
    // `kind`: DefinitionPageKind 10 or 30.
    explicit FH_ZBT(int kind);

    int Kind() const { return kind_; }
    int Table() const { return table_; }
    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<HeaderRowItem>& Items() const { return items_; }
    std::vector<HeaderRowItem>& Items() { return items_; }
    // The record copy; after a save it holds the new row count (and criterion width).
    const TableParamRecord& Record() const { return record_; }
    TableParamRecord& Record() { return record_; }

    // As FH_HBT::Load, for the row header file (records of 71 bytes).
    int Load(int table, const TableParamRecord& record);
    void ShowInGrid(int pixelsPerInch, PageCells& cells);
    void ReadGrid();
    int Check();
    int ValidateItems();
    int CheckRowFields();
    int CheckRowLevels();
    // As FH_HBT::Save.
    int Save(bool toTempBlock);
    // Numbers the rows below the current row on from its number; rows numbered "0" and empty
    // rows keep theirs.
    bool RenumberRows();
    int MeasureBlocks(char mark, std::array<int, 10>& out) const;

private:
    char TypeLetter() const { return record_.Type; }
    bool Floating() const { return record_.Type == 'F'; }
    int LastCol() const { return Floating() ? 3 : 4; }

    int kind_;
    int table_ = 0;
    TableParamRecord record_;
    std::vector<HeaderRowItem> items_;
};

}  // namespace qv

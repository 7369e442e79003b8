#pragma once
// The horizontal header page ("横表头"): the column items of a table typed in the definition
// grid (caption, level, decimals or sub-columns, attribute, width), checked and saved to the
// header file of its kind with the column count in the table directory, or to the work block
// LSWJ. Works on PageCells; core/defpageui binds it to the definition grid and runs the source
// dialog and the block prompt.

#include <array>
#include <vector>

#include "core/defpages/ColumnHeaderPage.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class FH_HBT : public ColumnHeaderPage {
public:
    // `kind`: a DefinitionPageKind (10, 20, 30) or a code of the print header editor, whose
    // header goes to no file of its own.
    explicit FH_HBT(int kind);

    // Items' decimals are kept as numbers (sub-columns of type-C tables up to 127).

    // Keeps the table number and the record; reads the header file unless the table has no
    // structure. Returns the count; 0 for a missing file, and after "(%s)文件的结构不对" for a
    // file of more than 500 records or records that are not column items (the file is kept).
    int Load(int table, const TableParamRecord& record) override;
    // Lays the cells out (widths for 96 pixels per inch scaled to `pixelsPerInch`) and fills
    // them; restores the remembered position.
    void ShowInGrid(int pixelsPerInch, PageCells& cells) override;
    void ReadGrid() override;
    int ValidateItems() override;
    int CheckItemFields();
    int CheckLevelOrder();
    int CheckFloatingColumns();
    // As HeaderPage::SaveItems.
    int Save(bool toTempBlock) override;
    // Blocks of the grid's rows for the editor's status line; the number of blocks.
    int MeasureBlocks(char mark, std::array<int, 10>& out) const override;
    // The attribute column's key filter; false for a refused key.
    bool FilterAttributeKey(char& key) const override;
    int MaxItems() const override { return kMaxHeaderItems; }

private:
    bool IsBaseOrEstimation() const { return kind_ == 10 || kind_ == 30; }
};

}  // namespace qv

#pragma once
// The horizontal header page of an aggregation table (kind 40, PARA\HZBHBT.yyT or HZBHBTC.yyT
// for type C) or a single table (kind 50, SING\DBBHBT.nnn): the column items typed in the
// definition grid (caption, level, decimals or child columns, attribute, width), checked and
// saved with the column count in BT.HZB or BT.DBB, or to the work block LSWJ. Up to 1000 items.
// Works on PageCells; aggregation/core/pageui binds it to the definition grid.

#include <array>

#include "core/defpages/ColumnHeaderPage.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

// The items an aggregation or single table's header holds at most.
inline constexpr int kMaxAggHeaderItems = 1000;

class HZ_HBT : public ColumnHeaderPage {
public:
    // `kind`: 40 (aggregation table) or 50 (single table).
    explicit HZ_HBT(int kind);

    // Keeps the table number and the record; reads the header file unless the table has no
    // structure. Returns the count; 0 for a missing file, and after "(%s)文件的结构不对" for a
    // file of more than 1000 records or of other records (the file is kept).
    int Load(int table, const TableParamRecord& record) override;
    void ShowInGrid(int pixelsPerInch, PageCells& cells) override;
    void ReadGrid() override;
    int ValidateItems() override;
    // Without the flag: checks, writes the header file and the directory record; 0, the bad row,
    // or 1 after "硬盘错误/硬盘没有空间" (old files kept). With it: the work block LSWJ; 1 when
    // written, 0 when there is no item or the write failed.
    int Save(bool toTempBlock) override;
    int MeasureBlocks(char mark, std::array<int, 10>& out) const override;
    // The attribute column's key filter: a letter is upper-cased and taken only from "ZWNFHX"
    // (kind 50 also "C"); false for a refused key.
    bool FilterAttributeKey(char& key) const override;
    int MaxItems() const override { return kMaxAggHeaderItems; }

private:
    int CheckItemFields();
};

}  // namespace qv

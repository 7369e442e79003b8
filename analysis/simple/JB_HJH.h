#pragma once
// The total-row page of a simple table's definition ("合计行"): one grid row per total row with
// its name, list flag ("Y" every unit counted is listed, "N" only the total line) and criterion
// (统计口径). It reads and checks the grid, compiles the criteria to find the bad row, and saves
// JBBZBT.nnn (or the work block TEMP\LSWJ). Bound to the definition grid by
// analysis/simpleform, which also copies rows in from a source and writes block files.

#include <array>
#include <string>

#include "core/blocks/ItemRecords.h"
#include "core/defpages/GridPage.h"
#include "core/helpers/WriteBackFile.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class JB_HJH : public GridPage {
public:
    static constexpr int kSimpleTableKind = 20;
    static constexpr int kTempBlockKind = 80;
    static constexpr int kMaxRows = 100;

    explicit JB_HJH(int kind) : kind_(kind) {}

    // Keeps the table and a copy of its record, clears every row and reads JBBZBT.nnn (none for
    // a slot without a table, or a missing or refused file). The row count.
    int Load(int table, const TableParamRecord& record);
    // JBBZBT.nnn is there and did not read, or is damaged (named as it loaded): no rows shown.
    bool SourceUnread() const { return fileUnread_; }
    // Binds the cells and lays them out: the number column, 合计行名称, 标志, 统计口径; the
    // rows; the remembered position; clip kind 2 on column 1.
    void ShowInGrid(int pixelsPerInch, PageCells& cells);
    // The grid back into the rows: names as typed, flag and criterion without blanks, NUM 1
    // only for "N"; the rows up to the last one used, empty ones between kept.
    void ReadGrid();
    // ReadGrid and CompileCriteria; a bad row's compiler message shown. 0 or the bad row.
    int Check();
    // Compiles the first `rows` criteria for the table's scope: 0, or the 1-based bad row with
    // FormulaErrorState set. On success every NUM above 1 becomes 1. 1 with the file named (no
    // compiler message) when the task's definitions did not read.
    int CompileCriteria(int rows);
    // Writes the rows: JBBZBT.nnn after Check (no rows delete it), or with `toTemp` the work
    // block. 1 when the block was written; 0 when the file was saved or deleted; the bad row
    // when Check failed; -1 when the write failed (the old file kept).
    int Save(bool toTemp);
    // The flag column's key filter: upper-cased in place; letters other than Y and N refused.
    bool FilterFlagKey(char& key) const;

    int Kind() const { return kind_; }
    int Table() const { return table_; }
    int Count() const { return count_; }
    const TotalRowItem& Row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }
    // After a copy into the grid from a source: the rows it holds now.
    void SetCount(int count) { count_ = count; }
    TableParamRecord& Record() { return record_; }

private:
    int kind_;
    int table_ = 0;
    int count_ = 0;
    bool unread_ = false;  // the last compilation stopped at definitions that did not read
    bool fileUnread_ = false;
    WriteBackFile shown_;  // the total rows' file as the load read it
    TableParamRecord record_;
    std::array<TotalRowItem, kMaxRows> rows_{};
};

}  // namespace qv

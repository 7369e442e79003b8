#pragma once
// A fixed estimation table's result (types X, H, L, U, V): every enterprise that passes the
// selection condition fills a small work grid through the extraction formulas; type X adds the
// grid cell by cell into the table, the others add it into the rows (H, U) or columns (L, V)
// of every criterion the enterprise meets. Then every cell is rounded, the compute formulas
// derive further cells and the result is written whole.
//
// The work grid is read with its own row length: X and U the table's columns, V the criteria
// span g, H and L one column of m values (the compiler writes their targets A(k,1)); a cell
// outside it fails the formula. A U or V criterion adds only its own group's rows or columns.

#include <string>
#include <vector>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/TableWork.h"

namespace qv {

class FixedTableGeneration final : public EstimationTableWork {
public:
    explicit FixedTableGeneration(int table) : EstimationTableWork(table) {}

    bool Prepare(const TableParamRecord& record, std::string_view condition) override;
    bool BeginGroup(const std::string& name) override;
    void Record(std::span<const std::uint8_t> record) override;
    bool EndGroup(const std::string& name, WorkCopies& results) override;
    void Drop() override {}

    // What Prepare read: the size of each criterion's rows (U) or columns (V), all 1 otherwise,
    // and the decimals of the valued rows and the value columns.
    const std::vector<int>& GroupSizes() const { return groups_; }
    const std::vector<int>& RowDecimals() const { return rowDecimals_; }
    const std::vector<int>& ColumnDecimals() const { return columnDecimals_; }
    const FixedResult& Result() const { return result_; }

private:
    int Decimals(int row, int column) const;
    void Distribute(std::span<const std::uint8_t> record);

    char type_ = 'X';
    int span_ = 1;         // criteria span g
    int rowLength_ = 1;    // of the work grid
    std::vector<int> groups_;
    std::vector<int> rowDecimals_;
    std::vector<int> columnDecimals_;
    FixedResult result_;
    std::vector<double> work_;
};

}  // namespace qv

#pragma once
// The single-table editor "单表编辑": one result of one single table of the current aggregation
// task in a grid (a fixed table's rows from its vertical header, a floating table's rows free in
// number), typed, pasted, audited, computed and extracted, printed and saved back. Another
// table or another result of the table can be chosen in the two lists. The result's layout,
// fitting, conversions and writing are those of aggregation/single (SingleResultData.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/single/SingleResultData.h"
#include "core/helpers/FileList.h"
#include "core/helpers/ShownFile.h"
#include "core/layout/TableParamRecord.h"
#include "core/tablegrid/FixedTableEditor.h"

class QComboBox;

namespace qv {
class ParaEditGrid;
}  // namespace qv

namespace qv::sumbrant {

class TDB_BJ : public FixedTableEditor {
public:
    explicit TDB_BJ(QWidget* parent = nullptr);
    ~TDB_BJ() override;

    // Opens result `resultName` ("NAME.003") of table `table`; not shown when the grid cannot be
    // laid out or the result cannot be fitted.
    void ShowSingleTableEditor(int table, std::string_view resultName);

    void ShowTitle();
    bool FillTableList(int table);  // false after saying BT.DBB did not read
    // Table `table`'s results, or nullopt after saying SING did not list (a result taken for
    // missing would be made afresh and another one edited and saved).
    std::optional<std::vector<FileFindRecord>> ListResults(int table);
    void FillResultList(const std::vector<FileFindRecord>& files, int table);
    // Lays the grid out for `table`: the table number, or 0 after "没有横表头", "横表头错" or
    // "没有纵表头".
    int PrepareTableGrid(int table);
    // Whether table `table`'s record and headers are complete; false after saying which header
    // did not read, or "(n)表报表参数不全,不能编辑".
    bool TableComplete(int table, const TableParamRecord& record);
    // Brings result `name` to the current layout: 1, 2 when it was made new, or 0 when it cannot
    // be (said, naming the result as not read, damaged or not written) and nothing changed.
    int FitResultFile(std::string_view name);
    // Fits and shows the current result; false when it could not be fitted or read.
    [[nodiscard]] bool LoadResult();
    // Writes the grid into result `name` (or the print image, under a work name): 0 when done or nothing
    // to save; asked, 'N' (78) or 'C' (67) as answered; 'C' after a failed write, the grid still
    // modified.
    int SaveGridToFile(std::string_view name, bool ask);

    void BBListChange();
    void JGListChange();
    // The grid menu: 块粘贴 into a fixed table's values, 行栏运算 as the 行栏运算 button.
    void SzTableMenuClick(int value, int row, int col, bool& canClip) override;
    // 审核, 运算 and 提取 run the table's formula file of their kind on the values on screen; a
    // file that is there but did not read is named and nothing is run.
    void RLTClick();
    void CMPClick();
    void GETClick();
    void PRNClick();
    void HLYSClick();
    // The last 审核, 运算 or 提取 ran its formulas; false when it said its file did not read, or
    // found none.
    bool CommandRan() const { return commandRan_; }

    int Table() const { return table_; }
    const std::string& ResultName() const { return resultName_; }
    bool Floating() const { return layout_.Floating; }

protected:
    void FormCreate() override;
    void SpreadOver(int width, int height) override;
    int SaveShown(bool ask) override { return SaveGridToFile(resultName_, ask); }
    // A floating table's rows are typed into their own grid.
    TKvlAutoStringGrid& ShownGrid() const override;
    FixedTableGrid ValueGrid() const override;
    // A cell of a number field shows its decimals, one of an integer field the whole number,
    // one of a text field what was typed.
    TypedCell TypedCellOf(const TKvlAutoStringGrid& grid, int col, int row) const override;

private:
    bool commandRan_ = false;
    bool GridModified() const;
    // The grid rows that hold records: a fixed table's value rows; a floating table's rows up
    // to the last one with anything in it (`all`: every data row).
    std::vector<int> RecordRows(bool all) const;
    int Decimals(std::size_t field, std::size_t valueRow) const;
    // The double fields of the record rows as one row of values each (other fields 0).
    std::vector<std::vector<double>> NumberRows(const std::vector<int>& rows) const;
    // Shows the double fields of `values` back in the rows; the grid is modified when a cell's
    // text changed.
    void ShowNumberRows(const std::vector<int>& rows, const std::vector<std::vector<double>>& values);
    SingleResultRecords GridRecords(bool forPrint) const;
    // Says which lines were passed over and which sources could not be read, if any.
    void NameUnrunLines(const std::vector<std::string>& lines);

    int table_ = 0;
    std::string resultName_;
    // The result the grid shows, as it was shown: a save refuses over another program's change since.
    ShownFile shown_;
    TableParamRecord record_;
    SingleResultLayout layout_;
    // The decimals are per field and per value row of a fixed table, the labels per grid row of a
    // fixed table.
    std::vector<int> fieldColumn_;        // grid column of each field
    int fixedRows_ = 1;
    int tableEntry_ = -1;   // remembered BBList line
    int resultEntry_ = -1;  // remembered JGList line
    std::vector<int> tableNumbers_;

    ParaEditGrid* DbTable;
    QComboBox* BBList;
    QComboBox* JGList;
    QToolButton* OK;
    QToolButton* Exit;
    QToolButton* RLT;
    QToolButton* CMP;
    QToolButton* GET;
    QToolButton* PRN;
    QToolButton* HLYS;
};


}  // namespace qv::sumbrant

#pragma once
// The single-table editor "单表编辑": one result of one single table of the current aggregation
// task in a grid (a fixed table's rows from its vertical header, a floating table's rows free in
// number), typed, pasted, audited, computed and extracted, printed and saved back. Another
// table or another result of the table can be chosen in the two lists. The result's layout,
// fitting, conversions and writing are those of aggregation/single (SingleResultData.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/single/SingleResultData.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace qv {
class ParaEditGrid;
class TKvlAutoStringGrid;
class TKvlDataGrid;
}  // namespace qv

namespace qv::sumbrant {

class TDB_BJ : public ui::TForm {
public:
    explicit TDB_BJ(QWidget* parent = nullptr);
    ~TDB_BJ() override;

    // Opens result `resultName` ("NAME.003") of table `table`; not shown when the grid cannot be
    // laid out or the result cannot be fitted.
    void ShowSingleTableEditor(int table, std::string_view resultName);

    void ShowTitle();
    void FillTableList(int table);
    void FillResultList(int table);
    // Lays the grid out for `table`: the table number, or 0 after "没有横表头", "横表头错" or
    // "没有纵表头".
    int PrepareTableGrid(int table);
    // Brings result `name` to the current layout: 1, or 0 when it cannot be ("结果文件已损坏,不能
    // 打开" said) and nothing changed.
    int FitResultFile(std::string_view name);
    // Fits and shows the current result; false when it could not be fitted or read.
    bool LoadResult();
    // Writes the grid into result `name` (or the print image MMM.PRN): 0 when done or nothing
    // to save; asked, 'N' (78) or 'C' (67) as answered; 'C' after a failed write, the grid still
    // modified.
    int SaveGridToFile(std::string_view name, bool ask);

    void ExitClick();
    void OKClick();
    void BBListChange();
    void JGListChange();
    void ArrowClick();
    void SzTableSelectCell(int col, int row, bool& canSelect);
    void SzTableMenuClick(int value, int row, int col, bool& canClip);
    void RLTClick();
    void CMPClick();
    void GETClick();
    void PRNClick();
    void HLYSClick();

    int Table() const { return table_; }
    const std::string& ResultName() const { return resultName_; }
    bool Floating() const { return layout_.Floating; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormCloseQuery(bool& canClose) override;

private:
    TKvlAutoStringGrid& VisibleGrid() const;
    bool GridModified() const;
    // The grid rows that hold records: a fixed table's value rows; a floating table's rows up
    // to the last one with anything in it (`all`: every data row).
    std::vector<int> RecordRows(bool all) const;
    int Decimals(std::size_t field, std::size_t valueRow) const;
    // The double fields of the record rows as one row of values each (other fields 0).
    std::vector<std::vector<double>> NumberRows(const std::vector<int>& rows) const;
    // Shows the double fields of `values` back in the rows; the grid is modified.
    void ShowNumberRows(const std::vector<int>& rows, const std::vector<std::vector<double>>& values);
    SingleResultRecords GridRecords(bool forPrint) const;
    void ShowCurrentCell(int col, int row);
    void PutListBack(QComboBox* list, int entry);
    // Says which lines were passed over and which sources could not be read, if any.
    void NameUnrunLines(const std::vector<std::string>& lines);

    int table_ = 0;
    std::string resultName_;
    TableParamRecord record_;
    SingleResultLayout layout_;
    std::vector<int> fieldColumn_;        // grid column of each field
    std::vector<std::int8_t> columnDecimals_;  // per field
    std::vector<std::int8_t> rowDecimals_;     // per value row of a fixed table
    std::vector<int> valueRows_;          // grid rows of a fixed table's value rows
    std::vector<std::string> labels_;     // per grid row of a fixed table
    int fixedRows_ = 1;
    int tableEntry_ = -1;   // remembered BBList line
    int resultEntry_ = -1;  // remembered JGList line
    std::vector<int> tableNumbers_;

    TKvlDataGrid* SzTable;
    ParaEditGrid* DbTable;
    QLabel* Zbt;
    QLabel* Je;
    QComboBox* BBList;
    QComboBox* JGList;
    QLabel* DqMc;
    QLabel* DqDat;
    QToolButton* OK;
    QToolButton* Exit;
    QToolButton* RLT;
    QToolButton* CMP;
    QToolButton* GET;
    QToolButton* PRN;
    QToolButton* Arrow;
    QToolButton* HLYS;
};


}  // namespace qv::sumbrant

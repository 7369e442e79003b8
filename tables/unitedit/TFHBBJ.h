#pragma once
// The unit table editor "分户报表编辑": one enterprise's report tables of a period's database,
// shown table by table in a data grid laid out from the table's headers, typed and saved back
// into the enterprise's record rounded to each field's decimals. Its commands (TFHBBJCommands.cpp)
// audit, compute, print and query the values on screen and paste blocks and row/column results
// into the grid; only saving writes the record. The data collection and data query forms open it
// on one unit and read back the unit it ended on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/tablegrid/FixedTableEditor.h"

class QComboBox;

namespace qv {
class BdsQz;
class cffx;
struct ShownTable;
}

namespace orvenda {

class TFHBBJ : public qv::FixedTableEditor {
public:
    explicit TFHBBJ(QWidget* parent = nullptr);
    ~TFHBBJ() override;

    // Opens `database` (DATA folder) and shows table `table` of unit `recordNumber` modally; a
    // database that does not open or a table that cannot be shown shows no form.
    void EditUnitTables(int table, bool editable, std::string_view database, int recordNumber);
    // The unit shown last.
    int RecordNumber() const { return recordNumber_; }

    bool FillTableList(int table);  // false after saying BT.FHB did not read
    // With `rebuild` the grid is laid out for the table and loaded; without, the current unit's
    // values are loaded into the present layout. The table, or 0 when it cannot be shown.
    int ShowTable(int table, bool rebuild);
    void ShowTableTitles(const qv::TableParamRecord& record);
    // 0 when nothing was to be saved or the table was saved; otherwise 'N' or 'C' as answered
    // (a write that failed gives 'C' after its message).
    int SaveTable(int table, bool ask);

    int ShownTable() const { return shownTable_; }

    void BBListChange();
    void DNClick();
    void UPClick();

    // 审核: the shown table's audit rules on the values on screen, each failing rule asked about.
    void RLTClick();
    // 运算: the table's compute formulas on the values on screen, the results shown (edit mode).
    void CMPClick();
    // 打印: the table with the values on screen in the print preview, under the unit's code box
    // unless the table's small-header flag is 'N'.
    void PRNClick();
    // 查询: the unit's codes on its single-unit sheet, or in the code editor when the task has
    // no single-unit print format.
    void DHCXClick();
    // The display list of a failing rule with the values of `values`.
    void FormatDisplayValues(qv::cffx& compiler, qv::BdsQz& evaluator, std::string& out,
                             const std::vector<double>& values, std::string_view list);

protected:
    int SaveShown(bool ask) override;
    bool TableShown() const override { return shownTable_ != 0; }
    void SpreadOver(int width, int height) override;
    // "(A)表" and the like.
    std::string ShownTableName() const override;
    // A value cell keeps the decimals of its field in the record, which a field laid out before
    // its table's header changed may have fewer of than the cell shows.
    qv::TypedCell TypedCellOf(const qv::TKvlAutoStringGrid& grid, int col, int row) const override;

private:
    // A table laid out before it replaces the one shown.
    bool LayOut(int table, qv::BaseTableLayout& layout);
    void Apply(const qv::BaseTableLayout& layout);
    void LoadValues();
    void ShowUnit();
    // Reads unit `recordNumber` and makes it the one shown; false (the shown unit kept) after
    // saying that it did not read.
    [[nodiscard]] bool ReadUnit(int recordNumber);
    qv::ShownTable Shown() const;

    qv::r_open database_;
    std::string databaseName_;
    std::vector<qv::FieldDescriptor> fields_;
    std::vector<std::uint8_t> record_;
    int recordNumber_ = 0;
    int recordCount_ = 0;
    int codeFields_ = 0;
    bool editable_ = false;

    int shownTable_ = 0;
    int listPosition_ = 0;
    qv::TableParamRecord table_;
    int firstField_ = 0;

    QLabel* QyMc;
    QComboBox* BBList;
    QToolButton* RLT;
    QToolButton* CMP;
    QToolButton* DHCX;
    QToolButton* PRN;
    QToolButton* OK;
    QToolButton* Exit;
    QToolButton* DN;
    QToolButton* UP;
};

}  // namespace orvenda

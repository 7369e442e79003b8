#pragma once
// The data query "数据查询": the enterprises of one database of the current period listed forty
// rows at a time with up to twelve computed columns (选择查询指标), an enterprise's tables shown
// read-only in the unit table editor (查询), a retrieval with its totals shown in place of the
// database (求合计), and the list printed as a query table (打印).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/evaluator/FormulaProgram.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "platform/ui/TForm.h"
#include "tables/query/QueryColumn.h"
#include "tables/unitdb/UnitOperations.h"
#include "tables/unitlist/UnitListGrid.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {
class BdsQz;
class TCEOTabControl;
class TMyStringGrid;
}  // namespace qv

namespace orvenda {

class TDB_CX : public qv::ui::TForm {
public:
    static constexpr int kListRows = qv::kUnitListPageRows;
    static constexpr int kMaxColumns = 12;

    explicit TDB_CX(QWidget* parent = nullptr);
    ~TDB_CX() override;

    // Lists the period's databases, opens `database` and shows the form modally; a temporary
    // retrieval database is deleted when it closes.
    void OpenDatabase(std::string_view database);
    // Closes the open database and opens DATA\<database>: 1, or 0 when it does not open (said,
    // naming it).
    int SwitchDatabase(std::string_view database);
    // Fills the rows from the top row, at most kListRows.
    void ShowRows();
    // Column `column` (from 0) of record `record`: its text as shown (empty on failure) and its
    // value (0 on failure) in `value`.
    std::string EvaluateColumn(std::int32_t record, int column, double& value);

    const std::string& DatabaseName() const { return databaseName_; }
    bool Temporary() const { return temporary_; }
    const std::vector<QueryColumn>& Columns() const { return columns_; }
    std::int32_t CurrentRecord() const;

    void ExitClick();
    void DbglTabChanging(bool& allowChange);
    void DbListChange();
    void SzTableTopLeftChanged();
    void SzTableClick();
    void QydmChange();
    void ZBListChange();
    void OKClick();
    void PRNClick();
    void XZcxzbClick();
    void QHJClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // Opens DATA\<name> and reads its header, layout and search order; false when it does not
    // open, said naming it (nothing is left open).
    [[nodiscard]] bool Open(std::string_view name);
    void CloseDatabase();
    void ShowCaption();
    void WriteSearchBox(const std::string& gbText);
    void SetCurrentRow(std::int32_t n);
    // The grid's columns for the query columns, keeping the rows in view.
    void LayOutColumns();
    void DeleteTemporary();
    // Column `column` on the record last read into the buffer, as EvaluateColumn gives it. One
    // whose formula read a file that did not read gives nothing, and formulaUnread_ says it.
    std::string EvaluateOnRecord(int column, double& value);
    // The database chosen in DbList (the source of a retrieval shown).
    std::string ChosenDatabase() const;
    // Builds DATA\NEW and previews it; false when the file could not be written.
    bool PrintQuery(bool withCodes);

    qv::r_open database_;
    std::string databaseName_;
    bool temporary_ = false;
    bool ordered_ = true;  // in main-code order: the search may halve
    std::vector<qv::FieldDescriptor> fields_;
    std::vector<std::uint8_t> record_;
    int codeFields_ = 0;
    bool protected_ = false;
    qv::UnitListBytes listBytes_;
    std::vector<std::string> databases_;
    int databaseIndex_ = 0;
    int listedTop_ = 0;
    bool quiet_ = false;
    int lastTable_ = 1;
    std::vector<QueryColumn> columns_;
    std::vector<qv::FormulaProgram> programs_;
    std::unique_ptr<qv::BdsQz> evaluator_;
    std::string formulaUnread_;  // what to say of the first file a column's formula could not read

    qv::TCEOTabControl* DbglTab;
    qv::TMyStringGrid* SzTable;
    QComboBox* DbList;
    QLineEdit* Qydm;
    QComboBox* ZBList;
    QPushButton* OK;
    QPushButton* PRN;
    QPushButton* XZcxzb;
    QPushButton* QHJ;
    QPushButton* Exit;
};

// Fills the main window's entry for 数据查询 with this form.
void RegisterDataQuery();

}  // namespace orvenda

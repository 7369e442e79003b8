#pragma once
// "选择指标": builds the query columns of the data query. An indicator is taken from a base
// table by double-clicking one of its valued rows for the chosen data column, or typed as a
// formula with a name and decimals; the list can be reordered, edited and shortened.

#include <string>
#include <vector>

#include "platform/ui/TForm.h"
#include "tables/query/QueryColumn.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {
class TKvlAutoStringGrid;
class TKvlStringGrid;
}  // namespace qv

namespace orvenda {

class TPickZb : public qv::ui::TForm {
public:
    explicit TPickZb(QWidget* parent = nullptr);
    ~TPickZb() override;

    // Shows the picker on `columns` (their first `count`). Confirmed with 确定: `columns` holds
    // the new list and its size is returned; otherwise the given count, the list untouched; 0
    // when the picker cannot start (a message said why), the list untouched.
    int Execute(std::vector<QueryColumn>& columns, int count, int maximum);

    // 1 on success, 0 after a message.
    int FillTables();
    int FillColumns();
    int FillRows();

    // The chosen indicators as the list shows them.
    int Count() const { return count_; }
    // Left with 确定 (false also when the picker could not start).
    bool Confirmed() const { return confirmed_; }
    QueryColumn Chosen(int row) const;

    void ExitClick();
    void OKClick();
    void BBListChange();
    void HbtListChange();
    void ZbtGridDblClick();
    void JGGridClick();
    void JGGridDblClick();
    void UpClick();
    void DownClick();
    void DqaddClick();
    void DqthClick();
    void DqzbChange();
    void DqzbmChange();

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    struct Table {
        int Rows = 0;
        int Columns = 0;
    };
    // The reference of valued row i (from 1) for the chosen data column.
    std::string Reference(int row) const;
    void ShowEdits(int row);
    void PutRow(int row, const QueryColumn& column);
    // The typed indicator compiled; false after "小数位错!" or "公式错!".
    bool TypedIndicator(QueryColumn& column);
    void SetRowCount(int count);

    std::vector<Table> tables_;
    int current_ = 1;  // the table shown, from 1
    std::vector<int> columnDecimals_;
    std::vector<int> rowDecimals_;
    std::vector<std::string> columnNames_;
    std::vector<std::string> rowTexts_;
    int count_ = 0;
    int maximum_ = 0;
    bool confirmed_ = false;
    bool quiet_ = false;

    QComboBox* BBList;
    QComboBox* HbtList;
    qv::TKvlAutoStringGrid* ZbtGrid;
    qv::TKvlStringGrid* JGGrid;
    QLineEdit* Dqzb;
    QLineEdit* Dqzbm;
    QLineEdit* Dqxsw;
    QPushButton* Dqth;
    QPushButton* Dqadd;
    QPushButton* Up;
    QPushButton* Down;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda

#pragma once
// "打印工作表": the worksheet chooser. The user picks a base table, the indicator columns and a
// database of the current period; the table's every cell is summed over all units and the
// worksheet preview shows the total and each unit side by side. The dialog stays open for the
// next worksheet.

#include <span>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace orvenda {

class TGZBGL : public qv::ui::TForm {
public:
    explicit TGZBGL(QWidget* parent = nullptr);

    // Fills the lists and shows the dialog; a missing definition is said and nothing is shown.
    void Execute(const std::string& database);
    // Sums the current table over the database and shows the worksheet of the indicators
    // (positions in the indicator list, from 1). Nothing is shown when the summing is stopped.
    void PrintWorksheet(std::span<const int> indicators);

    int CurrentTable() const { return table_; }
    const std::vector<qv::HeaderColumnItem>& Columns() const { return columns_; }

    // Handlers.
    void XZBBClick();
    void DbListChange();
    void OKClick();
    void ExitClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // The table's column items as printed; false when it has none.
    bool LoadColumns();
    void FillIndicators();
    // Marks on the blank rows beyond the last indicator are taken away.
    void DropBlankMarks();

    std::string database_;
    int table_ = 1;
    qv::TableParamRecord record_;
    std::vector<qv::HeaderColumnItem> columns_;
    int indicatorRows_ = 0;

    QComboBox* DbList;
    qv::TMyStringGrid* XZBB;
    qv::TMyStringGrid* XZLZB;
    QPushButton* OK;
    QPushButton* Exit;
};

// Fills the main window's entry for 工作表打印.
void RegisterWorksheets();

}  // namespace orvenda

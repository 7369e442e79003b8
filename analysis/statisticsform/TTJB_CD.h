#pragma once
// "统计结果传递": a statistics result written over one unit's figures in a database of the current
// period. The unprotected databases are offered; the chosen one is held open exclusively while
// the dialog is shown, its units listed forty rows at a time. 确定 (or a double click) asks about
// the unit in the current row and writes the result's values into its value fields; its codes
// stay. A result made from databases of another layout is refused before anything is written.

#include <string>
#include <string_view>
#include <vector>

#include "core/store/r_open.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace orvenda {

class TTJB_CD : public qv::ui::TForm {
public:
    explicit TTJB_CD(QWidget* parent = nullptr);
    ~TTJB_CD() override;

    // Lists the databases and shows the dialog for `resultName` (a file of JSTJ); "没有数据库"
    // when the period has no unprotected database. A result damaged or unread is said first and
    // nothing is shown.
    void TransferStatisticsResult(std::string_view resultName);
    // Writes the result into the unit of the current row after asking; true when written.
    bool WriteResultIntoUnit();

    void DBListChange();
    void OKClick();
    void ExitClick();

    qv::TMyStringGrid& Units() { return *SzTable; }
    const std::vector<std::string>& Databases() const { return databases_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    [[nodiscard]] bool OpenDatabase(int index);
    void ShowRows();
    // The chosen database's path, for a message.
    std::string DatabasePath() const;

    std::string resultName_;
    std::vector<std::string> databases_;
    qv::r_open database_;
    int listedTop_ = -1;

    QLabel* Label1;
    QComboBox* DBList;
    qv::TMyStringGrid* SzTable;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda

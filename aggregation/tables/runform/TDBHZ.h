#pragma once
// "数据汇总" (TDBHZ): the marked running units' data summed into a target unit, table by table
// over the marked tables (开始), and the fixed tables' months or quarters accumulated into a
// statistics result (月份累计 / 季度累计). The form collects the marks, the target, the period
// entry and the range; aggregation/tables/run does the work behind the progress window.

#include <string>
#include <vector>

#include "aggregation/tables/run/AggregationRun.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::sumbrant {

class TDBHZ : public ui::TForm {
public:
    explicit TDBHZ(QWidget* parent = nullptr);

    // Lists the units and tables, the period entries (the current period, then the results),
    // and shows the form modally; not shown after the units or the tables did not read (said,
    // naming the file): an empty list is never the file's.
    void ShowAggregationRun();
    bool FillUnitList();
    bool FillTableList();

    void StartClick();
    void NdhzClick();
    void YFXZChange();
    void XZDWDblClick();
    void ExitClick();

    // How the last 开始 or 累计 ended: Failed too when it ran nothing (no mark, no target, no
    // range).
    AggRunOutcome LastOutcome() const { return lastOutcome_; }
    // The result the fixed tables go into: empty for the current period, else "aa-bb".
    const std::string& ResultName() const { return resultName_; }

    TMyStringGrid* XZDW;
    TMyStringGrid* XZBB;
    QComboBox* YFXZ;
    QPushButton* Start;
    QPushButton* Ndhz;
    QPushButton* Exit;

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    // False after a DATA that did not list is said: its results are not offered as none.
    bool FillPeriodList(int select);
    // Adds the entry of result `name` to the period list, unless it is there.
    void AddResultEntry(const std::string& name);
    // The result name of the period entry shown.
    void TakeResultName();
    std::vector<int> Marked(TMyStringGrid& grid, const std::vector<int>& numbers) const;

    std::string resultName_;
    std::vector<int> tableNumbers_;  // per row of XZBB
    std::vector<std::string> periodResults_;  // per entry of YFXZ
    int unitCount_ = 0;
    AggRunOutcome lastOutcome_ = AggRunOutcome::Failed;
};

// Fills Sumbrant's 数据汇总 entry.
void RegisterAggRunForms();

}  // namespace qv::sumbrant

#pragma once
// Sumbrant's table picker "选择报表": one aggregation (or single) table of the current task, for
// some commands with the period data to show beside it. The drivers below make the form for one
// call and free it before they return. Names and texts GB2312.

#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/data/AggPeriodList.h"
#include "core/layout/TableParamRecord.h"
#include "core/pickers/ReportPickForm.h"

namespace qv::sumbrant {

class AggPeriodBox;

class TPICK_BB : public ReportPickForm {
public:
    explicit TPICK_BB(QWidget* parent = nullptr);

    // Offers the period entries in YFXZ in place of the hint, `item` (from 0) selected; its
    // result becomes the chosen one. An empty list shows the hint only.
    void SetPeriods(AggPeriodList periods, int item);
    // The row (from 1) chosen by the last confirmation; 0 when left.
    int ChosenRow() const { return Chosen().empty() ? 0 : Chosen().front(); }
    // The chosen period result's name, empty for the current period, and its entry (from 0).
    std::string ResultName() const;
    int PeriodItem() const;

protected:
    // A period entry chosen: the table list takes the focus again.
    void YFXZChange();

private:
    AggPeriodBox* yfxz_;
};

// One table of `kind` (40 aggregation tables, 41 with the inter-table entry " @.表间" first, 50
// single tables); with `newRow` an entry for a new table follows while there are fewer than 24
// lettered tables. Returns the chosen row (for kind 40 the table's number, 0 when left) and puts
// the chosen table's directory record into `record` (zero for the new-table and inter-table
// entries, and when left). Starts on `initialRow`, or row 1 when the list is shorter.
int PickOneAggReport(int initialRow, TableParamRecord& record, int kind, bool newRow, std::string_view caption);

// One aggregation table with the period data to show: `resultName` empty for the current period,
// else the period result's name; `periodItem` (from 1) selects the period entry on entry and
// returns the chosen one (tasks with periods only). Returns the table number, 0 when left, or at
// once when the task has no table.
int PickAggReportAndPeriod(int initialRow, TableParamRecord& record, std::string& resultName, int& periodItem,
                           std::string_view caption);

}  // namespace qv::sumbrant

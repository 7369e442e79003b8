/*
 * Fills two slots of Forms() with lambdas that pass their arguments straight to the picker
 * functions, so a caller needs only Forms(). The slots hold these pickers only once
 * RegisterAggPickers has run.
 */
#include "aggregation/tables/pickers/AggPickerEntries.h"

#include "aggregation/shell/FormEntries.h"
#include "aggregation/tables/pickers/TPICK_BB.h"

namespace qv::sumbrant {

void RegisterAggPickers() {
    // The caption goes on as a view of the caller's string, which outlives the modal call.
    Forms().PickOneAggReport = [](int previous, TableParamRecord& record, int kind, bool newRow,
                                  const std::string& caption) {
        return PickOneAggReport(previous, record, kind, newRow, caption);
    };
    Forms().PickAggReportAndPeriod = [](int previous, TableParamRecord& record, std::string& resultName,
                                        int& periodEntry, const std::string& caption) {
        return PickAggReportAndPeriod(previous, record, resultName, periodEntry, caption);
    };
}

}  // namespace qv::sumbrant

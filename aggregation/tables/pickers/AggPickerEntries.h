#pragma once
// The main window's entries of the table pickers (PickOneAggReport, PickAggReportAndPeriod).

namespace qv::sumbrant {

void RegisterAggPickers();

}  // namespace qv::sumbrant

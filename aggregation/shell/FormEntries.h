#pragma once
// The forms of Sumbrant's other parts that the main window's commands open, as entry points each
// part fills in at start-up: a form made for one call with the application as owner, run
// modally inside the entry and freed when it returns. A command whose entry is still empty is
// disabled in the menus and on the tool bar. Names and texts GB2312.

#include <functional>
#include <string>

#include "core/blocks/ItemRecords.h"
#include "core/layout/TableParamRecord.h"

namespace qv::sumbrant {

struct FormEntries {
    // The pickers of aggregation tables.
    // PickAggReportAndPeriod (previous table, out record, out result name (empty: the current
    // period), period entry in/out, caption) -> the chosen table, 0 when cancelled.
    std::function<int(int previous, TableParamRecord& record, std::string& resultName, int& periodEntry,
                      const std::string& caption)>
        PickAggReportAndPeriod;
    // PickOneAggReport (previous table, out record, kind 40/41/50, new-table row, caption) -> the
    // chosen table (its record zeroed for the new row), 0 when cancelled.
    std::function<int(int previous, TableParamRecord& record, int kind, bool newRow, const std::string& caption)>
        PickOneAggReport;

    // Aggregation tables.
    std::function<void()> AggTableManager;                                  // THZBGL::ShowAggTableManager
    std::function<void(int table, TableParamRecord& record)> DefineAggTable;  // THZBDY::ShowAggTableDefinition
    std::function<void()> AggregationRun;                                   // TDBHZ::ShowAggregationRun
    std::function<void()> UploadFiles;                                      // TDBSB::ShowUploadFiles
    std::function<void()> FormatConversion;                                 // TDBZH::ShowFormatConversion
    // Single tables, 3-D tables and worksheets.
    std::function<void(int table, const std::string& resultName)> Show3DTableEditor;  // TSWBBJ
    std::function<void()> WorksheetPrint;                                             // TGZBGL::ShowWorksheetPrint
    std::function<void(int table, const TableParamRecord& record, const std::string& valueFile)>
        PrintDetailTable;                                                             // TMPreForm::PrintDetailTable
    std::function<void()> SingleTableManager;                                         // TDBGL::ShowSingleTableManager
    std::function<void()> WordProcessor;                                              // TWZGL
    // Running units.
    std::function<void()> CombinationOrder;  // TZHSX::ShowCombinationOrder
    std::function<void()> RunningUnits;      // TSET_YXDW
    // PickRunningUnit (initial unit, out record, offer the row for data outside the units,
    // caption) -> the chosen unit, n + 1 for that row, 0 when left or when there are no units.
    std::function<int(int initial, RunningUnitRecord& out, bool offerOutside, const std::string& caption)>
        PickRunningUnit;
    // Loading, unloading and sending.
    std::function<void()> InstallNewTask;       // TXRWZR
    std::function<void()> MoveAggParameters;    // THZBBZX::PrepareAndShow
    std::function<void()> MoveAggData;          // THZDBZX::PrepareAndShow
    std::function<void()> MoveSingleTables;     // TDBBZX::ShowSingleTableLoadUnload
    std::function<void(int mode)> SendData;     // TSendData::ShowAggSend
    std::function<void()> NetworkSettings;      // TQVNetWork
};

// The one table of this process; empty until the parts fill it.
FormEntries& Forms();

}  // namespace qv::sumbrant

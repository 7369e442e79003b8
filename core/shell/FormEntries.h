#pragma once
// The forms of Orvenda's other subsystems that the main window's commands open, as entry points
// each subsystem fills in at start-up: a form made for one call with the application as owner,
// run modally inside the entry and freed when it returns. A command whose entry is still empty
// is disabled in the menus and on the tool bar. Names and texts GB2312.

#include <functional>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/layout/TableParamRecord.h"

namespace qv::orvenda {

struct FormEntries {
    // Databases (a name in DATA).
    std::function<void(const std::string& database)> CollectData;      // TDB_SJ::OpenDatabase
    std::function<void()> ManageDatabases;                              // TDB_GL::ShowManager
    std::function<void(const std::string& library)> MakeEmptyDatabase;  // TDB_JK::Execute
    std::function<void()> ChangeIndicators;                             // TDB_CJ::PrepareAndShow
    // Code libraries (a name in CODE).
    std::function<void(const std::string& library)> EditCodeLibrary;   // TDMBJ::Execute
    std::function<void(const std::string& library)> AuditCodeLibrary;  // TDM_SH::Execute
    std::function<void(const std::vector<std::string>& libraries)> MergeCodeLibraries;  // TDM_HB::Execute
    std::function<void(const std::string& library)> PrintCodeLibrary;  // TDPreForm::PrintCodeLibrary
    std::function<void(const TaskRecord& source)> MapBaseCodeLibrary;  // TDM_DYGX::Execute
    // Using the data.
    std::function<void(const std::vector<std::string>& databases, int mode)> ProduceRetrieval;  // TJSB_GL
    std::function<void(const std::string& database)> QueryDatabase;    // TDB_CX::OpenDatabase
    std::function<void(const std::string& database)> PrintWorksheets;  // TGZBGL::Execute
    std::function<void()> EstimationTables;                            // TCSBGL::ShowTableList
    std::function<void()> SimpleTables;                                // TJBBGL::ShowTableList
    std::function<void()> StatisticsTables;                            // TTJBGL
    // Loading and unloading, sending.
    std::function<void()> InstallNewTask;                  // TXRWZR
    std::function<void()> MoveBaseParameters;              // TJCCSZX::PrepareAndShow
    std::function<void(int mode)> MoveFiles;               // TSJKZX::SetModeAndShow: 0, 1, 60
    std::function<void(int mode)> MoveAnalysisTables;      // TCSBZX::SetModeAndShow: 30, 20
    std::function<void(int mode)> SendFiles;               // TSendData::SetModeAndShow: 0, 1
    // The modem window kept for the whole run (TDialUpGet): made at start-up; the main window
    // hangs its call up when it closes.
    std::function<void()> CreateModemDialog;
    std::function<bool()> ModemConnected;
    std::function<bool(bool close)> ResetModemLine;
    // The dial-up networking logon kept for the whole run (TDialUpNet): made at start-up; the
    // main window hangs its connection up when it closes.
    std::function<void()> CreateDialUpNet;
    std::function<bool()> DialUpConnected;
    std::function<void()> HangUpDialUp;
    // System settings.
    std::function<void(int table, TableParamRecord& record)> EditBaseTable;  // TFHBDY::EditTable
    std::function<void()> DefineCodes;                     // TFHB_DMDY::Execute
    std::function<void()> NetworkSettings;                 // TQVNetWork
};

// The one table of this process; empty until the subsystems fill it.
FormEntries& Forms();

}  // namespace qv::orvenda

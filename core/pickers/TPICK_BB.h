#pragma once
// The table picker: the tables of a table directory of the current task (one or several), or
// the upload files of a folder by unit code and name. The drivers below make the form for one
// call and free it before they return.

#include <string>
#include <string_view>
#include <vector>

#include "core/layout/TableParamRecord.h"
#include "core/pickers/ReportPickForm.h"
#include "core/picklists/TablePickList.h"

namespace qv::orvenda {

class TPICK_BB : public ReportPickForm {
public:
    explicit TPICK_BB(QWidget* parent = nullptr);

    // The entries to list and the row (from 1) to start on; with single selection.
    void SetEntries(std::vector<std::string> entries, int initialRow, bool single);
    // The title of the list column ("报表名称").
    void SetListTitle(std::string_view gbTitle);
};

// True after naming the directory of `list` when it is there but did not open or read whole
// (damaged: its header or signature refused, or cut short of its count, "(<file>)文件已损坏";
// any other refusal "<file>读文件错!"): its tables are not offered as none, nor a new one in
// place of them.
bool SayTableListRefused(const TableList& list);

// One table of kind 10, 11, 20 or 30 (core/picklists); with `newTable` an entry for a new table
// follows the tables. Returns the chosen row (0 when left) and puts the table's parameters into
// `record` (zero for the inter-table and the new-table entries, and when left). Starts on
// `initialRow`, or on row 1 when the list is shorter.
int PickOneReport(int initialRow, TableParamRecord& record, int kind, bool newTable, std::string_view caption);
// Several tables: the chosen rows in row order into `rows` and each chosen table's parameters
// into `records` at (table number - 1), sized for every table of the directory. Returns their
// number; 0 after "没有报表" when there is no table, or when none was chosen (with
// `sayNoneChosen`, after "没有选择报表" when 确定 was pressed with no table marked).
int PickReports(std::vector<int>& rows, std::vector<TableParamRecord>& records, int kind, std::string_view caption,
                bool sayNoneChosen = false);
// One upload file of `folder` for the current period, listed by unit code and name; one whose
// header is there and did not read, or is damaged, is said, naming it, and not offered. Returns the chosen row
// and the file's name in `name`; 0 after "没有上报文件" when there is none, when none was offered,
// or when none was chosen.
int PickReportingUnitFile(std::string_view folder, std::string& name, int initialRow, std::string_view caption);

}  // namespace qv::orvenda

#pragma once
// "汇总表管理", the aggregation program's daily workplace: running units on the left, tables on
// the right, four tabs. 编 辑 opens the editor of one table for one unit (or the outside-data
// block of a table), 审 核 and 运 算 run the batch audit and compute over the marked units and
// tables (with the inter-table row " @.表间"), 打 印 previews one table of one unit or prints
// several as one job after the multi-table print settings. The batch work is done without
// windows by aggregation/tables/batch.

#include <functional>
#include <string>
#include <vector>

#include "controls/lists/ListFormControls.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"
#include "printing/pagelayout/PrintSettings.h"

namespace qv::sumbrant {

class THZBGL : public ui::TForm {
public:
    enum Tab : int { kEditTab = 0, kAuditTab, kComputeTab, kPrintTab, kTabCount };

    explicit THZBGL(QWidget* parent = nullptr);
    ~THZBGL() override;

    // Fills the lists and the period entry and shows the form modally; a list that did not read
    // is said and the form not shown.
    void ShowAggTableManager();
    // False after the read fault, naming the file, when the list is there but did not read (the
    // list then empty).
    bool FillUnitList(bool outsideRow);
    bool FillTableList(bool interTableRow);

    int CurrentTab() const;
    TMyStringGrid& Units() { return *XZDW; }
    TMyStringGrid& Tables() { return *XZBB; }
    QComboBox& Periods() { return *YFXZ; }
    const std::string& ResultName() const { return resultName_; }

    // The batch operations: marked units (from 1) and marked tables (0 the inter-table row).
    void BatchAudit(const std::vector<int>& units, const std::vector<int>& tables);
    void BatchCompute(const std::vector<int>& units, const std::vector<int>& tables);
    void PrintTables(const std::vector<int>& units, const std::vector<int>& tables);
    // One table of one unit, previewed or printed with `settings`; the pages printed.
    int PrintFixedTable(int table, const TableParamRecord& record, int unit, bool preview, const PrintSettings* settings);
    int PrintFloatingRowTable(int table, const TableParamRecord& record, int unit, bool preview,
                              const PrintSettings* settings);
    int PrintFloatingColumnTable(int table, const TableParamRecord& record, int unit, bool preview,
                                 const PrintSettings* settings);

    void HzbGlTabChanging(bool& allowChange);
    void HzbGlTabChange();
    void StartClick();
    void ExitClick();
    void YFXZChange();
    void XZDWDblClick();
    void XZDWKeyPress(char& key);
    void XZBBKeyPress(char& key);

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void ShowTab(int tab);
    void EditCurrent();
    std::vector<int> MarkedUnits() const;
    std::vector<int> MarkedTables() const;
    // The table record with the unit's compiling unit ("编制单位") put in.
    TableParamRecord WithCompilingUnit(const TableParamRecord& record, int unit) const;

    std::string resultName_;
    std::vector<std::string> unitNames_;  // whole names, remarks included
    int unitCount_ = 0;
    int tableCount_ = 0;
    int rememberedRow_ = 1;
    int rememberedTop_ = 1;

    TCEOTabControl* HzbGlTab;
    TMyStringGrid* XZDW;
    TMyStringGrid* XZBB;
    QComboBox* YFXZ;
    QToolButton* Start;
    QToolButton* Exit;
};

// The editors the edit tab opens, filled by the editors' libraries: (table, unit) of one type.
struct AggTableEditors {
    std::function<void(int table, int unit, const std::string& resultName)> Fixed;  // X
    std::function<void(int table, int unit)> FloatingColumns;                        // C
    std::function<void(int table, int unit)> FloatingRows;                           // F
    std::function<void(int table)> OutsideData;                                      // the outside-data row
};
AggTableEditors& TableEditors();

// Fills the main window's 汇总表管理 entry with this form.
void RegisterAggTableManager();

}  // namespace qv::sumbrant

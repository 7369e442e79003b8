#pragma once
// "测算分析管理": the one window from which the estimation tables of the current task are worked
// with. Six tabs, each a command on the tables chosen in the list on the left: produce results
// from the period's databases, edit a result, merge results into one, print results, define a
// table, and pass results into an aggregation task. Merging and printing several tables are
// done here; the other commands hand the choice to their forms.

#include <string>
#include <vector>

#include "analysis/estimationmanager/ManagerLists.h"
#include "controls/lists/ListFormControls.h"
#include "controls/lists/MarkPanel.h"
#include "core/context/TaskRecord.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"
#include "printing/pagelayout/PrintSettings.h"

namespace orvenda {

class TCSBGL : public qv::ui::TForm {
public:
    enum Tab : int { kProduceTab = 0, kEditTab, kMergeTab, kPrintTab, kDefineTab, kTransferTab, kTabCount };

    explicit TCSBGL(QWidget* parent = nullptr);
    ~TCSBGL() override;

    // Lists the tables of BT.CSB (" 001." alone when there is none) and shows the form.
    void ShowTableList();

    int CurrentTab() const;
    qv::TMyStringGrid& Tables() { return *XZCSB; }
    qv::TMyStringGrid& Results() { return *XZCSJG; }
    qv::TMyStringGrid& Pages() { return *XZHZB; }
    // The aggregation tasks the transfer tab offers.
    const std::vector<qv::TaskRecord>& AggregationTasks() const { return aggTasks_; }

    // The results of table n on the right, marked several at a time or one.
    void ListResults(int table, bool severalMarks);
    void ListDatabases();
    void ListDefinitionPages();
    void FillAggregationTasks();
    void MergeResults(int table, const std::vector<std::string>& names);
    void PrintTables(const std::vector<int>& tables, const std::vector<std::string>& names);
    void TransferResults(const std::vector<int>& tables);
    // One result of a table, previewed (`preview`) or printed with the settings applied; the
    // number of pages printed (0 when refused).
    int PrintFixedTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                        const PrintSettings* settings);
    int PrintFTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                    const PrintSettings* settings);
    int PrintCTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                    const PrintSettings* settings);

    // Handlers.
    void CsbGlTabChanging(bool& allowChange);
    void CsbGlTabChange();
    void StartClick();
    void ExitClick();
    void XZCSBClick();
    void XZCSBDblClick();
    void XZCSBKeyPress(char& key);
    void XZCSJGDblClick();
    void XZCSJGKeyPress(char& key);
    void XZHZBDblClick();
    void HzRwChange();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // Lists BT.CSB's tables (and the new-table slot); false after naming it when it did not read
    // whole, whose slots would pass for tables not yet defined.
    [[nodiscard]] bool FillTableList(bool withSlot);
    void ShowTab(int tab);
    // The list on the right on this tab (results or databases, or pages or aggregation tables).
    qv::TMyStringGrid& RightList();
    std::vector<int> MarkedTables() const;
    int CurrentTable() const;
    // The chosen names of the right-hand list; false after "没有选择".
    bool ChosenNames(std::vector<std::string>& names);
    void UpdateStartButton();
    void ClearList(qv::TMyStringGrid& grid);
    // The files on the right with their names kept; false when there are none.
    bool ShowFiles(const std::vector<qv::FileFindRecord>& files);

    std::vector<std::string> resultNames_;  // right-hand list, in list order
    bool listFlag_ = false;
    int rememberedRow_ = 1;
    int rememberedTop_ = 1;
    std::vector<qv::TaskRecord> aggTasks_;

    qv::TCEOTabControl* CsbGlTab;
    qv::TMyStringGrid* XZCSB;
    qv::TMyStringGrid* XZCSJG;
    qv::TMyStringGrid* XZHZB;
    QLabel* HintPanel;
    QLabel* Label;
    QComboBox* HzRw;
    QToolButton* Start;
    QToolButton* Exit;
    qv::MarkPanel marks1_;
    qv::MarkPanel marks2_;
};

// Fills the main window's entry for 测算表管理 with this form.
void RegisterEstimationManager();

}  // namespace orvenda

#pragma once
// "检索简表管理": the simple tables of the current task listed on the left, and on four tabs the
// commands on them: produce results from the period's databases, edit a result, print results
// (several tables and results as one job) and define a table.

#include <string>
#include <vector>

#include "controls/lists/ListFormControls.h"
#include "controls/lists/MarkPanel.h"
#include "core/helpers/FileList.h"
#include "core/layout/TableParamRecord.h"
#include "printing/pagelayout/PrintSettings.h"
#include "platform/ui/TForm.h"

namespace qv {
class Progress;
}  // namespace qv

namespace orvenda {

class TJBBGL : public qv::ui::TForm {
public:
    enum Tab : int { kProduceTab = 0, kEditTab, kPrintTab, kDefineTab, kTabCount };

    explicit TJBBGL(QWidget* parent = nullptr);
    ~TJBBGL() override;

    // Lists the tables of BT.JBB (" 001." alone when there is none) and shows the form.
    void ShowTableList();

    int CurrentTab() const;
    qv::TMyStringGrid& Tables() { return *XZJB; }
    qv::TMyStringGrid& Files() { return *XZJBJG; }
    qv::TMyStringGrid& Parts() { return *XZHZB; }
    // The names behind the rows of the file list, in list order.
    const std::vector<std::string>& FileNames() const { return fileNames_; }

    // Work routines.
    void ListResultFiles(int table, bool severalMarks);
    void ListDatabases();
    void PrintSimpleTables(const std::vector<int>& tables, const std::vector<std::string>& names);
    void GenerateSimpleTables(const std::vector<int>& tables, const std::vector<std::string>& databases);
    // One result of table n (its directory record `record`), previewed or printed with the
    // settings applied; the pages printed, -1 when the table cannot print (said).
    int PrintSimpleTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                         const qv::PrintSettings* settings);
    // Tests run generation against their own progress instead of the window.
    void SetProgress(qv::Progress* progress) { progress_ = progress; }

    // Handlers.
    void JbGlTabChanging(bool& allowChange);
    void JbGlTabChange();
    void StartClick();
    void ExitClick();
    void XZJBClick();
    void XZJBDblClick();
    void XZJBKeyPress(char& key);
    void XZJBJGDblClick();
    void XZJBJGKeyPress(char& key);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // False after naming the table directory that did not read.
    bool FillTableList(bool withSlot);
    void ShowTab(int tab);
    void ShowDefinitionParts();
    qv::TMyStringGrid& RightList();
    std::vector<int> MarkedTables() const;
    int CurrentTable() const;
    bool ChosenNames(std::vector<std::string>& names);
    void ClearList(qv::TMyStringGrid& grid);
    void FillFiles(qv::TMyStringGrid& grid, const std::vector<qv::FileFindRecord>& files);

    std::vector<std::string> fileNames_;
    bool listFlag_ = false;
    int rememberedRow_ = 1;
    int rememberedTop_ = 1;
    qv::Progress* progress_ = nullptr;

    qv::TCEOTabControl* JbGlTab;
    qv::TMyStringGrid* XZJB;
    qv::TMyStringGrid* XZJBJG;
    qv::TMyStringGrid* XZHZB;
    QToolButton* Start;
    QToolButton* Exit;
    qv::MarkPanel marks1_;
    qv::MarkPanel marks2_;
};

// Fills the main window's entry for 简表管理 with this form.
void RegisterSimpleTableManager();

}  // namespace orvenda

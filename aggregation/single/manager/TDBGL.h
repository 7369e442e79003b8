#pragma once
// "单表管理", the single tables' workplace: the task's single tables on the left and, for the
// chosen one, its results (报表编辑: open one in the editor or name a new one; 结果合并: tick
// several and merge them into a new result) or its seven definition pages (参数定义: open the
// definition form on one, or define a new table on the extra last row).

#include <string>
#include <vector>

#include "controls/lists/ListFormControls.h"
#include "platform/ui/TForm.h"

namespace qv::sumbrant {

class TDBGL : public ui::TForm {
public:
    enum Tab : int { kEditTab = 0, kMergeTab, kDefineTab, kTabCount };

    explicit TDBGL(QWidget* parent = nullptr);
    ~TDBGL() override;

    // Fills the table list from BT.DBB and shows the form modally.
    void ShowSingleTableManager();
    void ShowResultList(int table);
    void ShowPageList();
    // Merges the marked results of `table` into one named at the prompt; true when it was written.
    bool MergeResults(int table);

    void DbGlTabChanging(bool& allowChange);
    void DbGlTabChange();
    void XZDBClick();
    void XZDBDblClick();
    void XZDBKeyPress(char& key);
    void XZDBJGKeyPress(char& key);
    void StartClick();
    void ExitClick();

    int CurrentTab() const;
    TMyStringGrid& Tables() { return *XZDB; }
    TMyStringGrid& Results() { return *XZDBJG; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // The table list: one row per record of BT.DBB (" 001." alone when there is none), and on
    // 参数定义 the new-table row after them.
    // False after naming BT.DBB when it did not read (the list then empty).
    bool FillTableList(bool newRow);
    int CurrentTable() const;
    void EditResult(int table);
    void DefineTable(int table);

    bool hasTables_ = false;
    int tableCount_ = 0;  // records of BT.DBB
    bool newRow_ = false;
    std::vector<std::string> names_;  // the listed results of the chosen table
    int rememberedRow_ = 1;
    int rememberedTop_ = 1;

    TCEOTabControl* DbGlTab;
    TMyStringGrid* XZDB;
    TMyStringGrid* XZDBJG;
    QToolButton* Start;
    QToolButton* Exit;
};

// Fills the main window's 单表管理 entry with this form.
void RegisterSingleTableManager();

}  // namespace qv::sumbrant

#pragma once
// The database management form "数据库管理": the period's databases listed with size, date and
// time, and five tabs: 合并分离 (the marked databases handed to TDB_HB), 代码替换 (code fields
// refreshed from the code library), 改主代码 (TDB_GZDM), 数据转出 (a database as text in TEMP)
// and 数据转入 (a text of TEMP as a database). The work is done by tables/dbmanage.

#include <string>
#include <vector>

#include "controls/lists/ListGridsFwd.h"
#include "controls/lists/MarkPanel.h"
#include "controls/small/SmallControlsFwd.h"
#include "core/progress/ProgressForm.h"

class QPushButton;

namespace orvenda {

class TDB_GL : public qv::ProgressForm {
public:
    enum Tab : int { kMergeTab = 0, kCodesTab, kMainCodeTab, kExportTab, kImportTab };
    // Kinds of FillFileList.
    static constexpr int kTextFiles = 0;
    static constexpr int kDatabases = 1;
    static constexpr int kMaxFiles = 300;

    explicit TDB_GL(QWidget* parent = nullptr);
    ~TDB_GL() override;

    void ShowManager();
    int FillFileList(int kind);
    int ReplaceCodes(const std::string& name);
    void ExportText(const std::string& name);
    void ImportText(const std::string& name);

    // The name of list row `row` (a grid row), rebuilt from its 文件名 cell.
    std::string RowName(int row) const;
    int CurrentTab() const;

    void ExitClick();
    void DbglTabChanging(bool& allowChange);
    void DbglTabChange();
    void OKClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void ChangeMainCodes(const std::string& name);

    bool listFailed_ = false;  // the last FillFileList's folder did not list
    int savedRow_ = 1;
    int savedTop_ = 1;
    int listedTab_ = kMergeTab;
    std::vector<std::string> names_;  // the listed files, by data row

    qv::TCEOTabControl* DbglTab;
    qv::TMyStringGrid* XZDB;
    QPushButton* OK;
    QPushButton* Exit;
    qv::MarkPanel Marks;  // "Ctrl+", 全选, 全清
};

// Fills the main window's entries 数据库管理 and 增减项目指标.
void RegisterDatabaseManagement();

}  // namespace orvenda

#pragma once
// The data collection form "数据录入": one database of the current period, its units listed
// forty rows at a time; units found, added, deleted, recoded, read from an upload and edited in
// the unit table editor (录入); the marked units or several databases audited into the error
// list or computed (审核, 运算); the database locked with the task's key (保护); chosen tables
// or code sheets of the marked units printed (打印). The work itself is done by tables/unitdb.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/lists/ListGridsFwd.h"
#include "controls/lists/MarkPanel.h"
#include "controls/small/SmallControlsFwd.h"
#include "core/progress/ProgressForm.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/RuleStore.h"
#include "tables/unitdb/UnitOperations.h"
#include "tables/unitlist/UnitListGrid.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvenda {

class TDB_SJ : public qv::ProgressForm {
public:
    // The tabs, in order.
    enum Tab : int { kEntryTab = 0, kAuditTab, kComputeTab, kProtectTab, kPrintTab };
    // Modes of AuditUnits and ComputeUnits.
    static constexpr int kAllUnits = 1;
    static constexpr int kMarkedUnits = 2;
    // Rows the list fills at a time.
    static constexpr int kListRows = qv::kUnitListPageRows;

    explicit TDB_SJ(QWidget* parent = nullptr);
    ~TDB_SJ() override;

    // Opens `database` of the DATA folder and shows the form modally; returns when it closes.
    void OpenDatabase(std::string_view database);
    // Shows a layout that does not fit the task in the label; false when the database's
    // descriptors did not read (said, naming it).
    bool CheckDatabaseLayout();
    // Closes the open database and opens `database`: 1, or what the open gave when it did not
    // open (0 damaged, negative not read).
    int ReopenDatabase(std::string_view database);
    // The same, saying a database that did not open (naming it); false then.
    bool ReopenOrSay(std::string_view database);
    // Fills the list's page; false when a unit did not read (said, naming the database).
    bool ListUnits();
    std::int32_t FindUnit(std::string_view gbText);
    // The new unit's record number, or 0.
    std::int32_t AddUnit();
    bool DeleteUnit();
    // 0, 1 or 100 as the engine's runs give them (tables/unitdb/BatchRuns.h).
    int AuditUnits(int mode, bool first, const std::vector<qv::ChosenTable>& tables);
    // The open database computed and put in place; it is closed then (its file replaced).
    int ComputeUnits(int mode, const std::vector<qv::ChosenTable>& tables);
    // The values line of a rule on a unit's record of the open database.
    std::string FormatAuditValues(std::string_view valuesLine, std::span<const std::uint8_t> record);
    // The chosen tables of the marked units (their number): previewed when one table of one
    // unit is chosen, otherwise printed as one job with the multi-table print settings.
    void PrintUnitTables(int marked);

    // State the handlers keep.
    const std::string& DatabaseName() const { return databaseName_; }
    bool LayoutMatches() const { return layoutMatches_; }
    bool Protected() const { return protected_; }
    int CurrentTab() const;
    // The record number of the list's current row (0 when the list is empty).
    std::int32_t CurrentUnit() const;
    void SetCurrentUnit(std::int32_t n);

    void ExitClick();
    void DbListChange();
    void DbglTabChanging(bool& allowChange);
    void DbglTabChange();
    void SzTableClick();
    void SzTableDblClick();
    void SzTableTopLeftChanged();
    void SzTableChangeXzNum(int marked);
    void QydmChange();
    void OKClick();
    void ADDClick();
    void DBFClick();
    void XGDMClick();
    void DELClick();
    void BKClick();
    void DKClick();
    void DhdyClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // Reads the open database's header into the form: unit count, flag, caption, buttons; false
    // when the list's layout did not read (said, naming it).
    bool ShowDatabase();
    void SetCaptionFor();
    void SetEntryButtons();
    void ShowTabControls(int tab, bool show);
    void WriteSearchBox(const std::string& gbText);
    // The search box's length for the tab: a main code's on the entry tab, a count's elsewhere.
    void FitSearchBox(int tab);
    void MarkCount(int marked);
    // After 全选 (all) or 全清.
    void AfterMarks(bool all);
    bool MultipleMarks(int tab) const;
    // The tables for an audit or compute, from the table picker; empty when none was chosen.
    std::vector<qv::ChosenTable> PickTables(bool audit);
    std::vector<std::uint8_t> Marks() const;
    // A run over the open database; the request keeps a view of `marks`.
    qv::BatchRequest Request(int mode, const std::vector<qv::ChosenTable>& tables,
                             const std::vector<std::uint8_t>& marks) const;
    void ShowAuditReport();
    void EditUnit();
    void ProtectClick();
    // A buffer of the open database's record length; false after the out-of-memory message.
    bool AllocateRecord(std::vector<std::uint8_t>& record);
    // The unit code editor and the upload reader (see TDB_SJUnitForms.cpp).
    bool EditNewUnitCodes(std::vector<std::uint8_t>& record);
    std::int32_t EditUnitCodes(std::int32_t n, std::vector<std::uint8_t>& record);
    [[nodiscard]] bool ReadUnitUpload(std::vector<std::uint8_t>& record, const std::vector<qv::FieldDescriptor>& fields);

    qv::r_open database_;
    std::string databaseName_;
    std::vector<qv::FieldDescriptor> expected_;
    int expectedCodeFields_ = 0;
    bool protected_ = false;
    qv::UnitListBytes listBytes_;
    bool layoutMatches_ = false;
    bool quietSearch_ = false;
    int savedRow_ = 1;
    int savedTop_ = 1;
    int listedTop_ = 0;
    int databaseIndex_ = 0;
    std::vector<std::string> databases_;

    qv::TCEOTabControl* DbglTab;
    qv::TMyStringGrid* SzTable;
    QComboBox* DbList;
    QLineEdit* Qydm;
    QLabel* Label1;
    QFrame* StPanel;
    QPushButton* OK;
    QFrame* ZhPanel;
    QPushButton* ADD;
    QPushButton* DBF;
    QPushButton* XGDM;
    QPushButton* DEL;
    QFrame* XzPanel;
    QPushButton* BK;
    QPushButton* DK;
    QFrame* DhPanel;
    QPushButton* Dhdy;
    QFrame* Xz_Panel;
    qv::MarkPanel MarkButtons;  // "Ctrl+", 全选, 全清
    QPushButton* Exit;
};

// Fills the main window's entry for 数据收集 with this form.
void RegisterDataCollection();

}  // namespace orvenda

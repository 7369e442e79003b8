#pragma once
// "检索简表定义": one simple table of the current task defined on five tabs: its titles with the
// scope and total-row mode, the horizontal header, the total rows, the foot text and the
// extraction formulas. The pages' own objects load, show, check and save their files; the form
// lets one tab at a time hold unsaved changes (kept on cells or lines of its own while another
// tab is shown), asks before saving, keeps the table's record the same on every page and keeps
// the directory BT.JBB (a blank title deletes the table with every file of its number). The
// header commands are in TJBBDYHeader.cpp, the page work in TJBBDYPages.cpp.

#include <memory>
#include <string>

#include "analysis/simple/JB_HJH.h"
#include "analysis/simpleform/SimpleTitleScope.h"
#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/PageEditState.h"
#include "core/defpageui/DefinitionForm.h"
#include "core/layout/TableParamRecord.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace qv {
class GbEditRule;
class PageCells;
class TCEOTabControl;
}  // namespace qv

namespace orvenda {

class TJBBDY : public qv::DefinitionForm {
public:
    enum Tab : int { kTitleTab = 0, kHeaderTab, kTotalRowsTab, kFootTab, kExtractionTab, kTabCount };

    explicit TJBBDY(QWidget* parent = nullptr);
    ~TJBBDY() override;

    // Shows the form for table n (from 1) with its record (all zero for a new table), starting
    // on tab `startTab` (1..5); returns when it closes, `record` replaced by the form's copy.
    // True when BT.JBB changed (a modified title saved, or the table deleted).
    bool Execute(int n, qv::TableParamRecord& record, int startTab);

    int CurrentTab() const;
    const qv::PageEditState& EditState() const { return edit_; }
    const qv::TableParamRecord& Record() const { return record_; }
    const qv::SimpleScopeControls& Scope() const { return scope_; }

    // Work routines.
    void ShowTitleFields();
    void ReadTitleFields(qv::TableParamRecord& record) const;
    // kAnswerYes when written (or nothing to write), kAnswerCancel when a write failed.
    int SaveTitle();
    void EnterTab();
    // 'Y', 'N' or 'C'.
    int SaveTab(int tab, bool asked);
    void CopyTitlesFromTable();
    void ShowPageStatus();

    // Handlers.
    void JbdyTabChanging(bool& allowChange);
    void JbdyTabChange();
    void ExitClick() override;
    void CheckClick() override;
    void SaveClick() override;
    void CancleClick() override;
    void GetfileClick() override;
    void WriteFileClick() override;
    void PrintfileClick() override;
    void DKBBClick() override;
    void BtZbtChange();
    void BtHJClick();
    void DrwClick();
    void KndClick();
    void KybzClick();
    void SzTableModify() override;
    void SzTableAddRow(int lastRow) override;
    void SzTableKeyPress(char& key);
    void SzTableClick() override;
    void GsBoxChange() override;
    void Find1Click() override;
    void Replace1Click() override;
    void FindAgin1Click() override;
    void UpClick() override;
    void DownClick() override;
    void Page_AddClick() override;
    void Page_DecClick() override;
    void Page_UpClick() override;
    void Page_DownClick() override;
    void LKSetClick() override;
    void ArrowClick() override;
    void PHHClick() override {}

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyPress(char& key) override;

private:
    // The tab's content into its page object, then the object onto cells or lines of its own,
    // so that a later save of that page reads what it held and not what the shared grid shows.
    void TakeTab(int tab);
    void TakeIntoPage(int tab);
    void ParkPages();
    void LoadPages();
    void ShowTab(int tab);
    int WriteTab(int tab);
    int SaveHeader();
    void ReloadTableRecord();
    void MakeCaption();
    void ShareRecord();
    void Modified();
    void ShowScope();
    void ScopeClicked();
    qv::PageCells* GridCellsOf(int tab) const;

    int table_ = 0;
    int startTab_ = 0;
    bool changed_ = false;
    qv::TableParamRecord record_;
    qv::SimpleScopeControls scope_;
    qv::PageEditState edit_;

    std::unique_ptr<qv::FH_HBT> header_;
    std::unique_ptr<qv::JB_HJH> totals_;
    std::unique_ptr<qv::FH_BDSM> foot_;
    std::unique_ptr<qv::FH_KJ> extraction_;
    qv::MemoryCells parkedHeader_;
    qv::MemoryCells parkedTotals_;
    qv::MemoryLines parkedFoot_;

    qv::TCEOTabControl* JbdyTab;
    QLineEdit* BtZbt;
    QLineEdit* BtFbt;
    QLineEdit* BtBzdw;
    QLineEdit* BtBbbh;
    QComboBox* BtJedw;
    QComboBox* BtBbjg;
    QGroupBox* BtHJ;
    QRadioButton* BtHJ1;  // 单合计行
    QRadioButton* BtHJ2;  // 多合计行
    QRadioButton* Drw;
    QRadioButton* Knd;
    QCheckBox* Kybz;
    std::array<qv::GbEditRule*, 5> titleRules_{};
};

}  // namespace orvenda

#pragma once
// "检索简表定义": one simple table of the current task defined on five tabs: its titles with the
// scope and total-row mode, the horizontal header, the total rows, the foot text and the
// extraction formulas. The pages' own objects load, show, check and save their files; the form
// lets one tab at a time hold unsaved changes (kept on cells or lines of its own while another
// tab is shown), asks before saving, keeps the table's record the same on every page and keeps
// the directory BT.JBB (a blank title deletes the table with every file of its number). The
// paging and the lock are the shared definition form's (core/defpageui); the header's breaks
// are in TJBBDYHeader.cpp, the page work in TJBBDYPages.cpp.

#include <memory>
#include <string>

#include "analysis/simple/JB_HJH.h"
#include "analysis/simpleform/SimpleTitleScope.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_KJ.h"
#include "analysis/simpleform/TotalRowPageUi.h"
#include "core/defpageui/TableDefinitionForm.h"
#include "core/layout/TableParamRecord.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace orvenda {

// The shared definition form with five pages: the total rows and the extraction formulas are
// grid pages of the form's own, in the places of the vertical header and the audit formulas.
class TJBBDY : public qv::TableDefinitionForm {
public:
    enum Tab : int { kTitleTab = 0, kHeaderTab, kTotalRowsTab, kFootTab, kExtractionTab, kTabCount };

    explicit TJBBDY(QWidget* parent = nullptr);
    ~TJBBDY() override;

    // Shows the form for table n (from 1) with its record (all zero for a new table), starting
    // on tab `startTab` (1..5); returns when it closes, `record` replaced by the form's copy.
    // True when BT.JBB changed (a modified title saved, or the table deleted).
    bool Execute(int n, qv::TableParamRecord& record, int startTab);

    int CurrentTab() const { return CurrentPage(); }
    const qv::SimpleScopeControls& Scope() const { return scope_; }

    // kAnswerYes when written (or nothing to write), kAnswerCancel when a write failed.
    int SaveTitle();

    // Handlers.
    void SaveClick() override;
    void PrintfileClick() override;
    void DKBBClick() override;
    void BtHJClick();
    void DrwClick();
    void KndClick();
    void KybzClick();
    void Page_AddClick() override;
    void Page_DecClick() override;

protected:
    void MakePages() override;
    void ShowTitles() override;
    void ReadTitlesInto(qv::TableParamRecord& record) const override;
    int WriteTitlePage() override { return SaveTitle(); }
    const std::string& DirectoryFolder() const override;
    std::string TableCaptionText() const override;
    void AfterResize() override {}
    bool CopyTitlesFromSource() override;
    bool FormulasFromSource(int /*page*/) override { return false; }
    void WriteBlock(int page) override;
    void SetBlockButtons(bool allowed) override;
    int StartPage() const override;
    bool RefusePageChange(int from, int to) override;
    bool KeepsLabelPairs(int /*page*/) const override { return false; }
    int WritePage(int page) override;

    qv::OwnGridPage* OwnPage(int page) const override;

private:
    qv::FH_HBT& Header() const { return static_cast<qv::FH_HBT&>(*columns_); }
    int SaveHeader();
    void ShowScope();
    void ScopeClicked();

    int startTab_ = 0;
    bool changed_ = false;
    qv::SimpleScopeControls scope_;

    std::unique_ptr<qv::JB_HJH> totals_;
    std::unique_ptr<qv::FH_KJ> extraction_;
    std::unique_ptr<qv::TotalRowGridPage> totalsPage_;
    std::unique_ptr<qv::FormulaGridPage> extractionPage_;

    qv::TCEOTabControl* JbdyTab;
    QGroupBox* BtHJ;
    QRadioButton* BtHJ1;  // 单合计行
    QRadioButton* BtHJ2;  // 多合计行
    QRadioButton* Drw;
    QRadioButton* Knd;
    QCheckBox* Kybz;
};

}  // namespace orvenda

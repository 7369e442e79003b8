#pragma once
// "测算报表定义": one estimation table of the current task defined on seven pages: its titles
// with the scope of its data, the horizontal and vertical headers, the foot text, the
// extraction and compute formulas and the statistics criteria. The pages' own objects load,
// show, check and save their files; the form lets one page at a time hold unsaved changes,
// asks before saving, keeps the table's record the same on every page, keeps the directory
// BT.CSB (a blank title deletes the table) and recompiles the criteria when a cross-task
// table's extraction formulas change its task list. The paging, the lock and the grid commands
// are the shared definition form's (core/defpageui); the page work is in TCSBDYPages.cpp.

#include <memory>
#include <string>

#include "analysis/estimationdefinition/TitleScope.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpageui/TableDefinitionForm.h"
#include "core/layout/TableParamRecord.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QToolButton;

namespace orvenda {

// The shared definition form's pages with the criteria, a grid page of the form's own, in the
// place of the inter-table audit formulas.
class TCSBDY : public qv::TableDefinitionForm {
public:
    enum Page : int {
        kTitlePage = 0,
        kColumnsPage,
        kRowsPage,
        kFootPage,
        kExtractionPage,
        kComputePage,
        kCriteriaPage,
        kPageCount
    };

    explicit TCSBDY(QWidget* parent = nullptr);
    ~TCSBDY() override;

    // Shows the form for table n (from 1) with its record (all zero for a new table), starting
    // on page `startPage` (1..7); returns when it closes, `record` replaced by the form's copy.
    // True when the table directory changed (a title saved, or the table deleted).
    bool Execute(int n, qv::TableParamRecord& record, int startPage);

    const qv::ScopeControls& Scope() const { return scope_; }

    // Writes the title page: creates, overwrites or (blank titles) deletes the table. kAnswerYes,
    // or kAnswerCancel when a write failed.
    int SaveTitle();
    void ShowTitle() { ShowTitles(); }

    // Handlers.
    void SaveClick() override;
    void CheckClick() override;
    void PrintfileClick() override;
    void DKBBClick() override;
    void XzRwClick();
    void BtBblxChange() { BtZbtChange(); }
    void DrwClick();
    void KndClick();
    void KjiClick();
    void KybzClick();
    void DThbzClick();
    void KThbzClick();
    void Page_AutoClick() override;
    void PHHClick() override;

protected:
    void FormShow() override;
    void FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState shift) override;

    void MakePages() override;
    void ShowTitles() override;
    void ReadTitlesInto(qv::TableParamRecord& record) const override;
    int WriteTitlePage() override { return SaveTitle(); }
    const std::string& DirectoryFolder() const override;
    void AfterResize() override {}
    bool CopyTitlesFromSource() override;
    bool FormulasFromSource(int page) override;
    void WriteBlock(int page) override;
    void SetBlockButtons(bool allowed) override;
    void ShowPageExtras(int page, bool allowed) override;
    int StartPage() const override;
    bool RefusePageChange(int from, int to) override;
    int WritePage(int page) override;

    qv::OwnGridPage* OwnPage(int page) const override { return page == kCriteriaPage ? criteriaPage_.get() : nullptr; }

private:
    qv::FH_HBT& Columns() const { return static_cast<qv::FH_HBT&>(*columns_); }
    qv::FH_ZBT& Rows() const { return static_cast<qv::FH_ZBT&>(*rows_); }
    qv::FH_GS* Formulas(int page) const { return static_cast<qv::FH_GS*>(FormulaPageAt(page)); }
    void ShowScope();
    void ScopeClicked();
    int SaveHeader(int page);
    int SaveExtraction();
    // After a cross-task extraction save: the criteria compiled again against the new task list.
    void RecompileCriteria();
    void SetPageButtonHints();
    // The refusals of the criteria page, each told: no task list of a cross-task table, a table
    // of type X, the header that names the criteria missing.
    bool CriteriaPageReachable() const;

    int startPage_ = 0;
    bool changed_ = false;
    qv::ScopeControls scope_;
    std::unique_ptr<qv::FH_KJ> criteria_;
    std::unique_ptr<qv::FormulaGridPage> criteriaPage_;

    QToolButton* XzRw;
    qv::TCEOTabControl* CsdyTab;
    QComboBox* BtBblx;
    QRadioButton* Drw;
    QRadioButton* Knd;
    QRadioButton* Kji;
    QCheckBox* Kybz;
    QCheckBox* DThbz;
    QCheckBox* KThbz;
};

}  // namespace orvenda

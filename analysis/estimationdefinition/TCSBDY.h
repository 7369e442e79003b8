#pragma once
// "测算报表定义": one estimation table of the current task defined on seven pages: its titles
// with the scope of its data, the horizontal and vertical headers, the foot text, the
// extraction and compute formulas and the statistics criteria. The pages' own objects load,
// show, check and save their files; the form lets one page at a time hold unsaved changes,
// asks before saving, keeps the table's record the same on every page, keeps the directory
// BT.CSB (a blank title deletes the table) and recompiles the criteria when a cross-task
// table's extraction formulas change its task list. The header commands are in
// TCSBDYHeader.cpp, the page work in TCSBDYPages.cpp.

#include <array>
#include <memory>
#include <string>

#include "analysis/estimationdefinition/TitleScope.h"
#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/PageEditState.h"
#include "core/defpageui/DefinitionForm.h"
#include "core/layout/TableParamRecord.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace qv {
class PageCells;
class GbEditRule;
class TCEOTabControl;
}  // namespace qv

namespace orvenda {

class TCSBDY : public qv::DefinitionForm {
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

    int CurrentPage() const;
    const qv::PageEditState& EditState() const { return edit_; }
    const qv::TableParamRecord& Record() const { return record_; }
    const qv::ScopeControls& Scope() const { return scope_; }

    // Internal operations.
    void ShowPageControls();
    // 'Y', 'N' or 'C' (cancelled, or the save failed).
    int SavePage(int page, bool asked);
    // Writes the title page: creates, overwrites or (blank titles) deletes the table. kAnswerYes,
    // or kAnswerNo when nothing was written.
    int SaveTitle();
    void ShowTitle();
    void ReloadTableRecord();
    void ShowBlockStatus();

    // Handlers.
    void CsdyTabChanging(bool& allowChange);
    void CsdyTabChange();
    void ExitClick() override;
    void CheckClick() override;
    void SaveClick() override;
    void CancleClick() override;
    void GetfileClick() override;
    void WriteFileClick() override;
    void PrintfileClick() override;
    void DKBBClick() override;
    void XzRwClick();
    void BtZbtChang();
    void BtBblxChange();
    void DrwClick();
    void KndClick();
    void KjiClick();
    void KybzClick();
    void DThbzClick();
    void KThbzClick();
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
    void Page_AutoClick() override;
    void Page_AddClick() override;
    void Page_DecClick() override;
    void Page_UpClick() override;
    void Page_DownClick() override;
    void LKSetClick() override;
    void ArrowClick() override;
    void PHHClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState shift) override;
    void FormKeyPress(char& key) override;

private:
    // The page's content into its object, then the object onto cells or lines of its own, so
    // that a later save of that page reads what it held and not what the shared grid or editor
    // shows by then.
    void TakePage(int page);
    // The page's content into its object, which stays on the controls.
    void TakeIntoPage(int page);
    // Every page object onto its own cells or lines.
    void ParkPages();
    void LoadPages();
    void ReadTitleInto(qv::TableParamRecord& record) const;
    void ShowScope();
    void ScopeClicked();
    void ShowPage(int page);
    int WritePage(int page);
    int SaveHeader(int page);
    int SaveExtraction();
    // After a cross-task extraction save: the criteria compiled again against the new task list.
    void RecompileCriteria();
    void MakeCaptionText();
    void ShareRecord();
    void Modified();
    qv::FH_GS* FormulaPage(int page) const;
    void SetPageButtonHints();
    int PixelsPerInch() const;
    qv::PageCells* GridCellsOf(int page) const;
    // The refusals of the criteria page, each told: no task list of a cross-task table, a table
    // of type X, the header that names the criteria missing.
    bool CriteriaPageReachable() const;

    int table_ = 0;
    int startPage_ = 0;
    bool changed_ = false;
    qv::TableParamRecord record_;
    qv::ScopeControls scope_;
    std::string captionText_;
    qv::PageEditState edit_;

    std::unique_ptr<qv::FH_HBT> columns_;
    std::unique_ptr<qv::FH_ZBT> rows_;
    std::unique_ptr<qv::FH_BDSM> foot_;
    std::array<std::unique_ptr<qv::FH_GS>, 2> formulas_;  // extraction, compute
    std::unique_ptr<qv::FH_KJ> criteria_;
    // What a page holds while its tab is not shown.
    qv::MemoryCells parkedColumns_;
    qv::MemoryCells parkedRows_;
    std::array<qv::MemoryLines, 3> parkedLines_;  // foot text, extraction, compute

    QToolButton* XzRw;
    qv::TCEOTabControl* CsdyTab;
    QLineEdit* BtZbt;
    QLineEdit* BtFbt;
    QLineEdit* BtBzdw;
    QLineEdit* BtBbbh;
    QComboBox* BtJedw;
    QComboBox* BtBbjg;
    QComboBox* BtBblx;
    std::array<qv::GbEditRule*, 5> titleRules_{};
    QRadioButton* Drw;
    QRadioButton* Knd;
    QRadioButton* Kji;
    QCheckBox* Kybz;
    QCheckBox* DThbz;
    QCheckBox* KThbz;
};

}  // namespace orvenda

#pragma once
// "分户表定义": one base table of the current task defined on eight pages: its titles, the
// horizontal header (columns), the vertical header (rows), the foot text, its audit and compute
// formulas and the task's inter-table audit and compute formulas. The pages' own objects load,
// show, check and save their files; the form lets one page at a time hold unsaved changes,
// asks before saving, keeps the table's record the same on every page and, when a header save
// changes the table's size, renumbers the task's value cells and shifts the compiled formulas
// (tables/basetables). The header pages' commands are in TFHBDYHeader.cpp.

#include <array>
#include <memory>
#include <string>

#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/PageEditState.h"
#include "core/defpageui/DefinitionForm.h"
#include "core/layout/TableParamRecord.h"

class QComboBox;
class QLineEdit;

namespace qv {
class GbEditRule;
class TCEOTabControl;
}  // namespace qv

namespace orvenda {

class TFHBDY : public qv::DefinitionForm {
public:
    enum Page : int {
        kTitlesPage = 0,
        kColumnsPage,
        kRowsPage,
        kFootPage,
        kAuditPage,
        kComputePage,
        kInterAuditPage,
        kInterComputePage,
        kPageCount
    };

    explicit TFHBDY(QWidget* parent = nullptr);
    ~TFHBDY() override;

    // Shows the form for table n (from 1) with its record (all zero for a new table); returns
    // when it closes, `record` replaced by the form's working copy.
    void EditTable(int n, qv::TableParamRecord& record);

    int CurrentPage() const;
    const qv::PageEditState& EditState() const { return edit_; }
    const qv::TableParamRecord& Record() const { return record_; }

    // Internal operations.
    void ShowPageControls();
    // 'Y', 'N' or 'C' (cancelled, or the save failed).
    int SavePage(int page, bool asked);
    void ShowTitles();
    void ReadTitles();
    void ReloadTableRecord();
    void ShowBlockStatus();
    void FindNextInFormulaBox();
    void ReplaceAllInFormulaBox();

    // Handlers.
    void FhdyTabChanging(bool& allowChange);
    void FhdyTabChange();
    void ExitClick() override;
    void CheckClick() override;
    void SaveClick() override;
    void CancleClick() override;
    void GetfileClick() override;
    void WriteFileClick() override;
    void PrintfileClick() override;
    void DKBBClick() override;
    void BtZbtChange();
    void SzTableModify() override;
    void SzTableAddRow(int lastRow) override;
    void SzTableKeyPress(char& key);
    void SzTableClick() override;
    void GsBoxChange() override;
    void Find1Click() override;
    void Replace1Click() override;
    void FindAgin1Click() override;
    // The header pages' commands.
    void UpClick() override;
    void DownClick() override;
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
    void ReadTitlesInto(qv::TableParamRecord& record) const;
    void ShowPage(int page);
    // Writes page p; the answer PageEditState::SavePage expects.
    int WritePage(int page);
    int SaveHeader(int page);
    // The record's title (subtitle, else main title) with its macros expanded.
    void MakeCaptionText();
    void SetFormCaption(int page);
    // The record into every page's copy.
    void ShareRecord();
    void Modified();
    qv::FH_GS* FormulaPage(int page) const;
    int PixelsPerInch() const;

    int table_ = 0;
    qv::TableParamRecord record_;
    std::string captionText_;
    qv::PageEditState edit_;

    std::unique_ptr<qv::FH_HBT> columns_;
    std::unique_ptr<qv::FH_ZBT> rows_;
    std::unique_ptr<qv::FH_BDSM> foot_;
    std::array<std::unique_ptr<qv::FH_GS>, 4> formulas_;  // audit, compute, inter-table audit, compute
    // What a page holds while its tab is not shown.
    qv::MemoryCells parkedColumns_;
    qv::MemoryCells parkedRows_;
    std::array<qv::MemoryLines, 5> parkedLines_;  // foot text, then the four formula pages

    qv::TCEOTabControl* FhdyTab;
    QLineEdit* BtZbt;
    QLineEdit* BtFbt;
    QLineEdit* BtBbbh;
    QComboBox* BtJedw;
    QComboBox* BtBbjg;
    QComboBox* BtXbt;
    std::array<qv::GbEditRule*, 4> titleRules_{};
};

// Fills the main window's entry for 基层表定义 with this form.
void RegisterBaseTableDefinition();

}  // namespace orvenda

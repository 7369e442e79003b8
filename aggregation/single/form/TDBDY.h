#pragma once
// "单表定义": one single table of the current aggregation task defined on seven pages: its
// titles, horizontal header, vertical header, foot text and its audit, compute and extraction
// formulas, each saved on its own into SING. The pages' objects (aggregation/core/pages with
// kind 50, aggregation/single's DB_GS) load, check and save their files; the form lets one page
// at a time hold unsaved changes, keeps the table's record the same on every page, keeps BT.DBB
// (made on the first title save, the cell positions rewritten when a header changes the size,
// the table deleted when its titles are emptied) and refuses the pages a floating single table
// has none of. The header pages' commands are in TDBDYHeader.cpp, the page work in
// TDBDYPages.cpp.

#include <array>
#include <memory>
#include <string>

#include "aggregation/core/pages/HZ_BDSM.h"
#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/pages/HZ_ZBT.h"
#include "aggregation/single/DB_GS.h"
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

namespace qv::sumbrant {

class TDBDY : public DefinitionForm {
public:
    enum Page : int {
        kTitlesPage = 0,
        kColumnsPage,
        kRowsPage,
        kFootPage,
        kAuditPage,
        kComputePage,
        kExtractionPage,
        kPageCount
    };

    explicit TDBDY(QWidget* parent = nullptr);
    ~TDBDY() override;

    // Shows the form for table n (from 1) with its record (empty for a new table), opening on
    // page `startPage` (1 to 7); returns the changed flag (titles saved or the table deleted),
    // `record` replaced by the form's working copy.
    bool ShowSingleTableDefinition(int n, TableParamRecord& record, int startPage);

    int CurrentPage() const;
    const PageEditState& EditState() const { return edit_; }
    const TableParamRecord& Record() const { return record_; }
    bool Changed() const { return changed_; }

    // The title routines.
    void ShowSingleTableTitle();
    void ReadSingleTableTitle(TableParamRecord& record) const;
    void ReloadSingleTableTitle();
    // kAnswerYes when stored (or the deletion asked for was done), kAnswerNo when the person kept
    // the table (its titles shown again), kAnswerCancel after a write error.
    int SaveSingleTableTitle();
    bool CopySingleTableTitleFromSource();

    void UpdatePageControls();
    void SetBlockButtons();
    void ShowBlockStatus();
    // 'Y', 'N' or 'C' (cancelled, or the save failed).
    int SavePage(int page, bool asked);
    void FindInFormulaBox();
    void ReplaceAllInFormulaBox();

    // Handlers.
    void DbdyTabChanging(bool& allowChange);
    void DbdyTabChange();
    void ExitClick() override;
    void CheckClick() override;
    void SaveClick() override;
    void CancleClick() override;
    void GetfileClick() override;
    void WriteFileClick() override;
    void PrintfileClick() override;  // DYCS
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
    void FormKeyPress(char& key) override;

private:
    // The page's content into its object, then the object onto cells or lines of its own, so
    // that a later save of that page reads what it held and not what the shared grid or editor
    // shows by then.
    void TakePage(int page);
    void TakeIntoPage(int page);
    void ShowPage(int page);
    // Writes page p; the answer PageEditState::SavePage expects.
    int WritePage(int page);
    int SaveHeader(int page);
    void CreatePages();
    void LoadPages();
    void ParkPages();
    void MakeCaption();
    void ShareRecord();
    void Modified();
    // A table whose header's first item is no row-text column ('W').
    bool Floating() const;
    DB_GS* FormulaPage(int page) const;
    int PixelsPerInch() const;

    int table_ = 0;
    int startPage_ = 0;
    TableParamRecord record_;
    PageEditState edit_;
    bool changed_ = false;

    std::unique_ptr<HZ_HBT> columns_;
    std::unique_ptr<HZ_ZBT> rows_;
    std::unique_ptr<HZ_BDSM> foot_;
    std::array<std::unique_ptr<DB_GS>, 3> formulas_;  // audit, compute, extraction
    MemoryCells parkedColumns_;
    MemoryCells parkedRows_;
    std::array<MemoryLines, 4> parkedLines_;  // foot text, then the three formula pages

    TCEOTabControl* DbdyTab;
    QLineEdit* BtZbt;
    QLineEdit* BtFbt;
    QLineEdit* BtBzdw;
    QLineEdit* BtBbbh;
    QComboBox* BtJedw;
    QComboBox* BtBbjg;
    std::array<GbEditRule*, 5> titleRules_{};
};

}  // namespace qv::sumbrant

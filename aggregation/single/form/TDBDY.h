#pragma once
// "单表定义": one single table of the current aggregation task defined on seven pages: its
// titles, horizontal header, vertical header, foot text and its audit, compute and extraction
// formulas, each saved on its own into SING. The pages' objects (aggregation/core/pages with
// kind 50, aggregation/single's DB_GS) load, check and save their files; the form lets one page
// at a time hold unsaved changes, keeps the table's record the same on every page, keeps BT.DBB
// (made on the first title save, the cell positions rewritten when a header changes the size,
// the table deleted when its titles are emptied) and refuses the pages a floating single table
// has none of. The paging and the lock are the shared definition form's (core/defpageui); the
// header pages' own commands are in TDBDYHeader.cpp, the page work in TDBDYPages.cpp.

#include <memory>
#include <string>

#include "aggregation/core/pages/HZ_BDSM.h"
#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/pages/HZ_ZBT.h"
#include "aggregation/single/DB_GS.h"
#include "core/defpageui/TableDefinitionForm.h"
#include "core/layout/TableParamRecord.h"

namespace qv::sumbrant {

// The shared definition form with seven pages, the extraction formulas (the table's own) in the
// place of the inter-table audit formulas.
class TDBDY : public TableDefinitionForm {
public:
    // The shared pages up to the compute formulas, then the extraction formulas.
    static constexpr Page kExtractionPage = kInterAuditPage;
    static constexpr int kPageCount = kExtractionPage + 1;

    explicit TDBDY(QWidget* parent = nullptr);
    ~TDBDY() override;

    // Shows the form for table n (from 1) with its record (empty for a new table), opening on
    // page `startPage` (1 to 7); returns the changed flag (titles saved or the table deleted),
    // `record` replaced by the form's working copy.
    bool ShowSingleTableDefinition(int n, TableParamRecord& record, int startPage);

    bool Changed() const { return changed_; }

    // The title routines.
    void ShowSingleTableTitle();
    void ReadSingleTableTitle(TableParamRecord& record) const;
    void ReloadSingleTableTitle();
    // kAnswerYes when stored (or the deletion asked for was done), kAnswerNo when the person kept
    // the table (its titles shown again), kAnswerCancel after a write error.
    int SaveSingleTableTitle();

    void SetBlockButtons();

    // Handlers.
    void PrintfileClick() override;  // DYCS
    void DKBBClick() override;
    void Page_AutoClick() override;
    void Page_AddClick() override;
    void Page_DecClick() override;

protected:
    void FormShow() override;

    void MakePages() override;
    void ShowTitles() override { ShowSingleTableTitle(); }
    void ReadTitlesInto(TableParamRecord& record) const override { ReadSingleTableTitle(record); }
    int WriteTitlePage() override { return SaveSingleTableTitle(); }
    void ReloadTableRecord() override { ReloadSingleTableTitle(); }
    bool ResizeWith(WorkCopies& work, TableParamRecord& working) override;
    bool CopyTitlesFromSource() override;
    bool FormulasFromSource(int page) override;
    void WriteBlock(int page) override;
    void SetBlockButtons(bool allowed) override;
    int StartPage() const override;
    bool RefusePageChange(int from, int to) override;
    bool KeepsLabelPairs(int page) const override { return page == kColumnsPage && !Floating(); }
    bool TaskPage(int /*page*/) const override { return false; }
    int WritePage(int page) override;

private:
    HZ_HBT& Columns() const { return static_cast<HZ_HBT&>(*columns_); }
    HZ_ZBT& Rows() const { return static_cast<HZ_ZBT&>(*rows_); }
    DB_GS* Formulas(int page) const { return static_cast<DB_GS*>(FormulaPageAt(page)); }
    // A table whose header's first item is no row-text column ('W').
    bool Floating() const;

    int startPage_ = 0;
    bool changed_ = false;

    TCEOTabControl* DbdyTab;
};

}  // namespace qv::sumbrant

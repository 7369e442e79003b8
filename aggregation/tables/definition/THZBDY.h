#pragma once
// "汇总报表定义": one aggregation table of the current task defined on eight pages (the shared
// definition form, core/defpageui): its titles, structure and type, the horizontal and vertical
// headers, the foot text, its audit and compute formulas and the task's inter-table audit and
// compute formulas. The title page keeps BT.HZB (aggregation/tables' AggTableDirectory); a
// header save that changes the table's size numbers every table again and asks for the table's
// formulas to be saved again.

#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/pages/HZ_ZBT.h"
#include "aggregation/tables/HZ_GS.h"
#include "core/defpageui/TableDefinitionForm.h"

class QComboBox;

namespace qv::sumbrant {

class THZBDY : public TableDefinitionForm {
public:
    explicit THZBDY(QWidget* parent = nullptr);
    ~THZBDY() override;

    // Shows the form for table n with its directory record (all zero for a new table); the
    // record comes back as the form left it.
    void ShowAggTableDefinition(int n, TableParamRecord& record) { EditTable(n, record); }

    void PrintfileClick() override;  // the print button of each page (DYCS)
    void DKBBClick() override;
    void Page_AutoClick() override;

protected:
    void MakePages() override;
    void ShowTitles() override;
    void ReadTitlesInto(TableParamRecord& record) const override;
    int WriteTitlePage() override;
    bool ResizeWith(WorkCopies& work, TableParamRecord& working) override;
    void AfterResize() override;
    bool CopyTitlesFromSource() override;
    bool FormulasFromSource(int page) override;
    void WriteBlock(int page) override;
    void SetBlockButtons(bool allowed) override;

private:
    HZ_HBT& Columns() const { return static_cast<HZ_HBT&>(*columns_); }
    HZ_ZBT& Rows() const { return static_cast<HZ_ZBT&>(*rows_); }
    HZ_GS& Formulas(int page) const { return static_cast<HZ_GS&>(*FormulaPageAt(page)); }

    TCEOTabControl* HzdyTab;
    QComboBox* BtBblx;
    std::string resizeSaid_;  // what a resize has to say once it is in place
};

// Fills the main window's entry of 汇总报表定义 with this form.
void RegisterAggTableDefinition();

}  // namespace qv::sumbrant

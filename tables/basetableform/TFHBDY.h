#pragma once
// "分户表定义": one base table of the current task defined on eight pages (the shared definition
// form, core/defpageui): its titles, the horizontal header (columns), the vertical header (rows),
// the foot text, its audit and compute formulas and the task's inter-table audit and compute
// formulas. When a header save changes the table's size, the task's value cells are renumbered
// and the compiled formulas shifted (tables/basetables).

#include <string>

#include "core/defpages/FH_HBT.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpageui/TableDefinitionForm.h"

class QComboBox;

namespace orvenda {

class TFHBDY : public qv::TableDefinitionForm {
public:
    explicit TFHBDY(QWidget* parent = nullptr);
    ~TFHBDY() override;

    void PrintfileClick() override;
    void DKBBClick() override;

protected:
    void FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState shift) override;

    void MakePages() override;
    void ShowTitles() override;
    void ReadTitlesInto(qv::TableParamRecord& record) const override;
    int WriteTitlePage() override;
    bool ResizeWith(qv::WorkCopies& work, qv::TableParamRecord& working) override;
    void AfterResize() override;
    bool CopyTitlesFromSource() override;
    bool FormulasFromSource(int page) override;
    void WriteBlock(int page) override;

private:
    qv::FH_HBT& Columns() const { return static_cast<qv::FH_HBT&>(*columns_); }
    qv::FH_ZBT& Rows() const { return static_cast<qv::FH_ZBT&>(*rows_); }

    qv::TCEOTabControl* FhdyTab;
    QComboBox* BtXbt;
    std::string resizeSaid_;  // what a resize has to say once it is in place
};

// Fills the main window's entry for 基层表定义 with this form.
void RegisterBaseTableDefinition();

}  // namespace orvenda

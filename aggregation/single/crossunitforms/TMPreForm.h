#pragma once
// "明细表打印": the detail table of a fixed aggregation table, the running units as rows and the
// table's columns repeated for every indicator (table row) that fits a page, on Sumbrant's print
// preview. Its spin counts indicators per page ("页指标数"), or horizontal pages ("横分页数")
// for a header with parallel blocks; the widths are set as on the worksheet.

#include <string>

#include <QtWidgets/QToolButton>

#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/single/crossunit/DetailLayout.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/layout/TableParamRecord.h"

namespace qv::sumbrant {

class TMPreForm : public TPreForm {
public:
    explicit TMPreForm(QWidget* parent = nullptr);

    // Lays table n out over `valueFile` in DATA, previews it modally and closes the file;
    // returns 1, or 0 when the file or a page's records did not read (said, nothing shown). The caller's record is printed with structure "N".
    int PrintDetailTable(int table, TableParamRecord& record, const std::string& valueFile);

    void RenderPages(int first, int last) override;
    void PLNum_UDClick() override;
    void ACWidthClick();
    void AddSpaceClick();
    void SunSpaceClick();
    void RCWidchClick();

    const DetailLayout& Layout() const { return layout_; }

protected:
    void FormCreate() override;
    std::string ValuesPath() const override;

private:
    // The header, the pages and the spin after any change; the current page drawn again.
    void Relayout(bool setWidths, bool automatic);
    void Attach();
    void ShowSpin();

    DetailLayout layout_;
    AggValueFile file_;
    TableParamRecord record_;

    QToolButton* ACWidth;
    QToolButton* RCWidch;
    QToolButton* SunSpace;
    QToolButton* AddSpace;
};

}  // namespace qv::sumbrant

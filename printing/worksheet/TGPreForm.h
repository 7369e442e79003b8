#pragma once
// "工作表打印": the preview of a worksheet. One base table laid out with a group of columns per
// unit, the groups side by side, the first the totals of all units ("合计"); each unit page is
// filled from the database just before it is drawn. The rows-per-page spin counts units per
// page here ("页单位数"), and four buttons set the data columns' widths.

#include <span>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "printing/preview/TPreForm.h"
#include "printing/unitcolumns/WorksheetLayout.h"

class QToolButton;

namespace orvenda {

class TGPreForm : public TPreForm {
public:
    explicit TGPreForm(QWidget* parent = nullptr);
    ~TGPreForm() override;

    // Lays the worksheet out, shows it modally and closes the database; returns 1. `totals` and
    // `cells` hold one entry per cell (rows x columns, row by row) and live until it returns;
    // `indicators` are positions in the chooser's list (from 1).
    int PrintWorksheet(int table, const qv::TableParamRecord& record, std::span<const double> totals,
                       std::span<const qv::HeaderColumnItem> columns, const std::string& database,
                       std::span<const qv::FieldDescriptor> cells, std::span<const int> indicators);

    void RenderPages(int first, int last) override;
    void PLNum_UDClick() override;
    void RCWidchClick();
    void ACWidthClick();
    void AddSpaceClick();
    void SunSpaceClick();

    const WorksheetLayout& Layout() const { return layout_; }

private:
    // The layout's pages and spins after any change, and the current page drawn again.
    void Relayout();
    void Attach();

    WorksheetLayout layout_;
    qv::r_open database_;
    qv::FieldDescriptor nameField_;

    QToolButton* RCWidch;
    QToolButton* ACWidth;
    QToolButton* AddSpace;
    QToolButton* SunSpace;
};

}  // namespace orvenda

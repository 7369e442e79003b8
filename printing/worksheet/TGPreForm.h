#pragma once
// Orvenda's "工作表打印": the worksheet preview over a unit database, the first group of columns
// the totals of all units ("合计"); its header edited with the per-unit printed-header editor.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "printing/preview/TPreForm.h"
#include "printing/printedits/TXGHBT.h"
#include "printing/unitcolumns/DatabaseUnitColumns.h"
#include "printing/worksheet/WorksheetPreview.h"

namespace orvenda {

class TGPreForm : public qv::WorksheetPreview<TPreForm, TXGHBT> {
public:
    explicit TGPreForm(QWidget* parent = nullptr);
    ~TGPreForm() override;

    // Lays the worksheet out, shows it modally and closes the database; returns 1, or 0 when the
    // database or a page's records did not read (said, nothing shown). `totals` and
    // `cells` hold one entry per cell (rows x columns, row by row) and live until it returns;
    // `indicators` are positions in the chooser's list (from 1).
    int PrintWorksheet(int table, const qv::TableParamRecord& record, std::span<const double> totals,
                       std::span<const qv::HeaderColumnItem> columns, const std::string& database,
                       std::span<const qv::FieldDescriptor> cells, std::span<const int> indicators);

protected:
    std::string ValuesPath() const override;

private:
    qv::r_open database_;
    qv::FieldDescriptor nameField_;
    std::unique_ptr<DatabaseUnitColumns> source_;
};

}  // namespace orvenda

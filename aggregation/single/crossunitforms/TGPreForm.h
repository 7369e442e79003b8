#pragma once
// Sumbrant's "工作表打印": the worksheet preview over a fixed table's value file, the running
// units side by side in their combination order; its header edited with Sumbrant's
// printed-header editor.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/core/printedits/TXGHBT.h"
#include "aggregation/single/crossunit/AggUnitColumns.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "printing/worksheet/WorksheetPreview.h"

namespace qv::sumbrant {

class TGPreForm : public WorksheetPreview<TPreForm, TXGHBT> {
public:
    explicit TGPreForm(QWidget* parent = nullptr);

    // Lays table n's worksheet out over `valueFile` in DATA for the chosen indicators (ordinals
    // among the F and N items, from 1), previews it modally and closes the file; returns 1, or 0
    // when the file or a page's records did not read (said, nothing shown).
    int PreviewWorksheet(int table, const TableParamRecord& record, std::span<const int> chosen,
                         const std::string& valueFile, std::span<const HeaderColumnItem> items);

protected:
    void FormCreate() override;
    std::string ValuesPath() const override;

private:
    // The layout from the headers, the running units and the value file; false after the read
    // fault when the row header or a unit's record did not read.
    bool BuildWorksheetLayout(int table, const TableParamRecord& record, std::span<const int> chosen,
                              std::span<const HeaderColumnItem> items);

    AggValueFile file_;
    std::unique_ptr<AggUnitColumns> source_;
};

}  // namespace qv::sumbrant

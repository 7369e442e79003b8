#pragma once
// Sumbrant's "参数打印": the definition of an aggregation or single table, or the list of running
// units, printed as ruled text tables on the shared definition print. The job is named
// "汇总系统参数打印模块", 运算公式 comes before 提取公式, Enter prints and Esc closes.

#include <span>

#include "core/blocks/ItemRecords.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "printing/defprintform/DefinitionPreviewForm.h"

namespace qv::sumbrant {

class TCSPreForm : public DefinitionPreviewForm {
public:
    explicit TCSPreForm(QWidget* parent = nullptr);

    // Each entry lays the pages out and shows the form: 1 after it was shown, 0 when the
    // printer's page is too small for a column of three lines (said in a message).
    //
    // An aggregation table: 横表头, 纵表头, 审核公式, 运算公式, 表间审核公式, 表间运算公式.
    int PreviewAggTableParameters(std::span<const HeaderColumnItem> columns, const TableParamRecord& record,
                                  std::span<const HeaderRowItem> rows, const FormulaLines* audit,
                                  const FormulaLines* compute, const FormulaLines* interAudit,
                                  const FormulaLines* interCompute);
    // A single table: 横表头, 纵表头, 审核公式, 运算公式, 提取公式.
    int PreviewSingleTableParameters(std::span<const HeaderColumnItem> columns, const TableParamRecord& record,
                                     std::span<const HeaderRowItem> rows, const FormulaLines* audit,
                                     const FormulaLines* compute, const FormulaLines* extraction);
    // The running units under the titles of `titleRecord` (its main title "汇总运行单位").
    int PreviewRunningUnitList(std::span<const RunningUnitRecord> units, const TableParamRecord& titleRecord);
};

}  // namespace qv::sumbrant

#pragma once
// Orvenda's "参数打印": the definition print with the entries of base, simple and estimation
// tables and of the code library.

#include <span>

#include "printing/defprintform/DefinitionPreviewForm.h"

namespace orvenda {

class TCSPreForm : public qv::DefinitionPreviewForm {
public:
    explicit TCSPreForm(QWidget* parent = nullptr);

    // The entries. Each returns 1 after the form was shown, 0 when the printer's page is too small
    // for a column of three lines (said in a message; the form is not shown).
    //
    // A base table: 横表头, 纵表头, 审核公式, 运算公式, 表间审核公式, 表间运算公式.
    int PrintTableDefinition(std::span<const qv::HeaderColumnItem> columns, const qv::TableParamRecord& record,
                             std::span<const qv::HeaderRowItem> rows, const FormulaLines* audit,
                             const FormulaLines* compute, const FormulaLines* interAudit,
                             const FormulaLines* interCompute);
    // A simple table: 横表头, 合计行, 提取公式.
    int PrintSimpleTableDefinition(std::span<const qv::HeaderColumnItem> columns, const qv::TableParamRecord& record,
                                   std::span<const qv::TotalRowItem> totals, const FormulaLines* extraction);
    // An estimation table: 横表头, 纵表头, 提取公式, 运算公式, 统计口径.
    int PrintEstimationTableDefinition(std::span<const qv::HeaderColumnItem> columns,
                                       const qv::TableParamRecord& record, std::span<const qv::HeaderRowItem> rows,
                                       const FormulaLines* extraction, const FormulaLines* compute,
                                       const FormulaLines* scope);
    // The code library: 代码结构, 代码含义, 代码打印格式, 单户代码打印格式, 审核公式. The record is
    // the caller's own (main title "分户代码参数"); for the meanings its subtitle is "$!" and the
    // code field's name, which the meaning section's caption takes.
    int PrintCodeDefinition(std::span<const qv::CodeStructureRecord> structure, const qv::TableParamRecord& record,
                            std::span<const qv::PrintLayoutItem> codeFormat,
                            std::span<const qv::PrintLayoutItem> unitFormat, const FormulaLines* audit,
                            std::span<const qv::CodeMeaningRecord> meanings);
};

}  // namespace orvenda

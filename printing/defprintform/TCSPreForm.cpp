/*
 * Turns the arguments of each entry into one DefinitionSources and passes it with the record to
 * Entry, which does the layout, the modal display and the 1 or 0 returned. A section that an entry
 * does not fill keeps its default and is left out of the print. The entries keep no state of their
 * own.
 */
#include "printing/defprintform/TCSPreForm.h"

#include "platform/ui/FormRegistry.h"

namespace orvenda {

// The default profile: 提取公式 comes before 运算公式, and Enter does not print.
TCSPreForm::TCSPreForm(QWidget* parent) : DefinitionPreviewForm(parent, qv::DefinitionPrintProfile{}) {}

int TCSPreForm::PrintTableDefinition(std::span<const qv::HeaderColumnItem> columns, const qv::TableParamRecord& record,
                                     std::span<const qv::HeaderRowItem> rows, const FormulaLines* audit,
                                     const FormulaLines* compute, const FormulaLines* interAudit,
                                     const FormulaLines* interCompute) {
    return Entry(record, TableDefinitionSources(columns, rows, audit, compute, interAudit, interCompute));
}

int TCSPreForm::PrintSimpleTableDefinition(std::span<const qv::HeaderColumnItem> columns,
                                           const qv::TableParamRecord& record,
                                           std::span<const qv::TotalRowItem> totals, const FormulaLines* extraction) {
    DefinitionSources sources;
    sources.columns = columns;
    sources.totals = totals;
    sources.extraction = extraction;
    return Entry(record, sources);
}

int TCSPreForm::PrintEstimationTableDefinition(std::span<const qv::HeaderColumnItem> columns,
                                               const qv::TableParamRecord& record,
                                               std::span<const qv::HeaderRowItem> rows, const FormulaLines* extraction,
                                               const FormulaLines* compute, const FormulaLines* scope) {
    // The nulls stand for the audit, inter-table audit and inter-table compute lists, which this
    // print leaves out; the extraction list goes last. The scope list has no place in this call
    // and is set afterwards.
    DefinitionSources sources = TableDefinitionSources(columns, rows, nullptr, compute, nullptr, nullptr, extraction);
    sources.scope = scope;
    return Entry(record, sources);
}

int TCSPreForm::PrintCodeDefinition(std::span<const qv::CodeStructureRecord> structure,
                                    const qv::TableParamRecord& record,
                                    std::span<const qv::PrintLayoutItem> codeFormat,
                                    std::span<const qv::PrintLayoutItem> unitFormat, const FormulaLines* audit,
                                    std::span<const qv::CodeMeaningRecord> meanings) {
    // The order of these assignments is not the order on paper: the meanings are set last but
    // print second, right after the structure.
    DefinitionSources sources;
    sources.structure = structure;
    sources.codeFormat = codeFormat;
    sources.unitFormat = unitFormat;
    sources.audit = audit;
    sources.meanings = meanings;
    return Entry(record, sources);
}

QV_REGISTER_FORM(TCSPreForm)

}  // namespace orvenda

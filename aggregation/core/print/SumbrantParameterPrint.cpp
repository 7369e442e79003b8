/*
 * Gathers the parts of a table's definition, or the running units, into a DefinitionSources and
 * passes it with the title record to the shared form's Entry, whose result the caller gets
 * unchanged. The three entries differ only in the parts they fill in; the job's name, the section
 * order and the Enter key are fixed by the profile given in the constructor.
 */
#include "aggregation/core/print/SumbrantParameterPrint.h"

#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TCSPreForm::TCSPreForm(QWidget* parent)
    : DefinitionPreviewForm(parent, DefinitionPrintProfile{.utf8JobTitle = "汇总系统参数打印模块",
                                                           .extractionFirst = false,
                                                           .enterPrints = true}) {}

int TCSPreForm::PreviewAggTableParameters(std::span<const HeaderColumnItem> columns, const TableParamRecord& record,
                                          std::span<const HeaderRowItem> rows, const FormulaLines* audit,
                                          const FormulaLines* compute, const FormulaLines* interAudit,
                                          const FormulaLines* interCompute) {
    return Entry(record, TableDefinitionSources(columns, rows, audit, compute, interAudit, interCompute));
}

int TCSPreForm::PreviewSingleTableParameters(std::span<const HeaderColumnItem> columns,
                                             const TableParamRecord& record, std::span<const HeaderRowItem> rows,
                                             const FormulaLines* audit, const FormulaLines* compute,
                                             const FormulaLines* extraction) {
    // A single table has no inter-table formulas, so their two places are passed as null; leaving
    // them out would put `extraction` in the place of the inter-table audit.
    return Entry(record, TableDefinitionSources(columns, rows, audit, compute, nullptr, nullptr, extraction));
}

int TCSPreForm::PreviewRunningUnitList(std::span<const RunningUnitRecord> units, const TableParamRecord& titleRecord) {
    DefinitionSources sources;
    // The header and formula parts keep their defaults here.
    sources.runningUnits = units;
    return Entry(titleRecord, sources);
}

QV_REGISTER_FORM(TCSPreForm)

}  // namespace qv::sumbrant

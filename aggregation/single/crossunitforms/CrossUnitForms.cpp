/*
 * Fills three entries of Forms() with functions that make a new form at each call, so
 * RegisterCrossUnitForms has to run before the entries are used.
 */
#include "aggregation/single/crossunitforms/CrossUnitForms.h"

#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/crossunitforms/TGZBGL.h"
#include "aggregation/single/crossunitforms/TMPreForm.h"
#include "aggregation/single/crossunitforms/TSWBBJ.h"
#include "platform/ui/TForm.h"

namespace qv::sumbrant {

void RegisterCrossUnitForms() {
    Forms().WorksheetPrint = [] { ui::NewForm<TGZBGL>()->ShowWorksheetPrint(); };
    Forms().PrintDetailTable = [](int table, const TableParamRecord& record, const std::string& valueFile) {
        // The form gets a copy, so a change it makes does not reach the caller's record.
        TableParamRecord printed = record;
        ui::NewForm<TMPreForm>()->PrintDetailTable(table, printed, valueFile);
    };
    Forms().Show3DTableEditor = [](int table, const std::string& resultName) {
        ui::NewForm<TSWBBJ>()->Show3DTableEditor(table, resultName);
    };
}

}  // namespace qv::sumbrant

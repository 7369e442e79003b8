/*
 * Once RegisterFixedEditors has run, the table manager's two fixed-table entries each build a new
 * form per call and hand it the table number to show.
 */
#include "aggregation/tables/editor/FixedEditorEntries.h"

#include "aggregation/tables/editor/THZBBJ.h"
#include "aggregation/tables/editor/THZBWJBJ.h"
#include "aggregation/tables/manager/THZBGL.h"

namespace qv::sumbrant {

void RegisterFixedEditors() {
    TableEditors().Fixed = [](int table, int unit, const std::string& resultName) {
        ui::NewForm<THZBBJ>()->ShowAggTableEditor(table, unit, resultName);
    };
    TableEditors().OutsideData = [](int table) { ui::NewForm<THZBWJBJ>()->ShowOutsideDataEditor(table); };
}

}  // namespace qv::sumbrant

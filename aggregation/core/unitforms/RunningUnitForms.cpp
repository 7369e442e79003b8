/*
 * Fills three form entries: two build a new form on each call and show it, while the unit picker
 * is a plain function whose address is stored.
 */
#include "aggregation/core/unitforms/RunningUnitForms.h"

#include "aggregation/core/unitforms/TPICK_DW.h"
#include "aggregation/core/unitforms/TSET_YXDW.h"
#include "aggregation/core/unitforms/TZHSX.h"
#include "aggregation/shell/FormEntries.h"

namespace qv::sumbrant {

void RegisterRunningUnitForms() {
    Forms().RunningUnits = [] { ui::NewForm<TSET_YXDW>()->ShowRunningUnits(); };
    Forms().CombinationOrder = [] { ui::NewForm<TZHSX>()->ShowCombinationOrder(); };
    Forms().PickRunningUnit = &PickRunningUnit;
}

}  // namespace qv::sumbrant

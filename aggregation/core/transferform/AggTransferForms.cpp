/*
 * Fills two slots of the shared table of form entries, so that a caller can open either form
 * without including its class.
 */
#include "aggregation/core/transferform/AggTransferForms.h"

#include "aggregation/core/transferform/THZBBZX.h"
#include "aggregation/core/transferform/THZDBZX.h"
#include "aggregation/shell/FormEntries.h"

namespace qv::sumbrant {

void RegisterAggTransferForms() {
    Forms().MoveAggParameters = [] { ui::NewForm<THZBBZX>()->PrepareAndShow(); };
    Forms().MoveAggData = [] { ui::NewForm<THZDBZX>()->PrepareAndShow(); };
}

}  // namespace qv::sumbrant

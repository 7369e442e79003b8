/*
 * Points the shared modify dialog at the aggregation task list during construction.
 */
#include "aggregation/shell/TXGRW.h"

#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TXGRW::TXGRW(QWidget* parent) : orvenda::TXGRW(parent) { SetTaskList(kAggTaskList); }

QV_REGISTER_FORM(TXGRW)

}  // namespace qv::sumbrant

/*
 * Points the shared add dialog at the aggregation task list during construction.
 */
#include "aggregation/shell/TZSXRW.h"

#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TZSXRW::TZSXRW(QWidget* parent) : orvenda::TZSXRW(parent) { SetTaskList(kAggTaskList); }

QV_REGISTER_FORM(TZSXRW)

}  // namespace qv::sumbrant

/*
 * Ties the shared task picker to the aggregation task list and to this program's main window,
 * looked up at each call.
 */
#include "aggregation/shell/TPICK_RW.h"

#include "aggregation/shell/TQVH.h"
#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TPICK_RW* PICK_RW = nullptr;

TPICK_RW::TPICK_RW(QWidget* parent) : orvenda::TPICK_RW(parent, kAggTaskList) {}

MainWindow* TPICK_RW::Owner() const { return QVH; }

QV_REGISTER_FORM(TPICK_RW)

}  // namespace qv::sumbrant

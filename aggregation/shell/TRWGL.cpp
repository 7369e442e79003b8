/*
 * Binds the shared task manager to the aggregation task list; its add and modify dialogs are this
 * program's own forms, built over that same list.
 */
#include "aggregation/shell/TRWGL.h"

#include "aggregation/shell/TXGRW.h"
#include "aggregation/shell/TZSXRW.h"
#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TRWGL::TRWGL(QWidget* parent) : orvenda::TRWGL(parent, kAggTaskList, "汇总任务管理", kHelpContext) {}

std::unique_ptr<orvenda::TZSXRW> TRWGL::MakeAddDialog() const { return ui::NewForm<TZSXRW>(); }

std::unique_ptr<orvenda::TXGRW> TRWGL::MakeModifyDialog() const { return ui::NewForm<TXGRW>(); }

QV_REGISTER_FORM(TRWGL)

}  // namespace qv::sumbrant

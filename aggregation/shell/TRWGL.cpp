#include "aggregation/shell/TRWGL.h"

#include <QtWidgets/QToolButton>

#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TRWGL::TRWGL(QWidget* parent) : orvenda::TRWGL(parent, kAggTaskList, "汇总任务管理", kHelpContext) {
    XZ->hide();
}

QV_REGISTER_FORM(TRWGL)

}  // namespace qv::sumbrant

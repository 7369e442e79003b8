#include "aggregation/shell/TRWGL.h"

#include <QtWidgets/QToolButton>

#include "core/tasks/TaskList.h"

namespace qv::sumbrant {

TRWGL::TRWGL(QWidget* parent) : orvenda::TRWGL(parent, kAggTaskList, "汇总任务管理", kHelpContext) {
    XZ->hide();
}

}  // namespace qv::sumbrant

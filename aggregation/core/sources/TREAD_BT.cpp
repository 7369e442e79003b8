#include "aggregation/core/sources/TREAD_BT.h"

#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TREAD_BT::TREAD_BT(QWidget* parent) : qv::TREAD_BT(parent) { SetProgram(kAggTaskList); }

int TREAD_BT::CopyAggTitles(int kind, TableParamRecord& record) { return CopyTitles(kind, record); }

QV_REGISTER_FORM(TREAD_BT)

}  // namespace qv::sumbrant

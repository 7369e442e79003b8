#include "aggregation/core/sources/TREAD_BT.h"

#include "core/blocks/SourceTasks.h"
#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TREAD_BT::TREAD_BT(QWidget* parent) : qv::TREAD_BT(parent) { SetProgram(kAggTaskList); }

int TREAD_BT::CopyAggTitles(int kind, TableParamRecord& record) {
    // An aggregation or single table most often takes a base table's titles: its own tab lists
    // nothing while the task's first table is defined.
    return CopyTitles(kind, record, kSourceBaseTables);
}

QV_REGISTER_FORM(TREAD_BT)

}  // namespace qv::sumbrant

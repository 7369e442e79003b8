/*
 * Opens the shared formula source dialog on the aggregation task list and passes the caller's
 * editor through to it.
 */
#include "aggregation/core/sources/TREAD_GS.h"

#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TREAD_GS::TREAD_GS(QWidget* parent) : TGSLY(parent) { SetProgram(kAggTaskList); }

int TREAD_GS::CopyAggFormulas(int kind, KvlRichEdit* editor) { return CopyFormulasToEditor(kind, editor); }

QV_REGISTER_FORM(TREAD_GS)

}  // namespace qv::sumbrant

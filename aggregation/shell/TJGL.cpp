/*
 * Ties the shared task-set manager to the aggregation task list and guards its closing.
 */
#include "aggregation/shell/TJGL.h"

#include "aggregation/core/messages/ShowPrompt.h"
#include "core/messages/CodedMessage.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TJGL::TJGL(QWidget* parent) : orvenda::TJGL(parent, kAggTaskList, kHelpContext) {}

void TJGL::FormCloseQuery(bool& canClose) {
    // With no changes canClose keeps the caller's value; otherwise any answer but Yes keeps the
    // form open.
    if (!book_.Changed()) return;
    canClose = ShowPrompt(kPromptPlain, kMessageYesNo, "%s", Gb("任务集有调整,是否放弃?").c_str()) == kAnswerYes;
}

QV_REGISTER_FORM(TJGL)

}  // namespace qv::sumbrant

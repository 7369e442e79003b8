/*
 * Shows task messages through ShowCodedMessage, turning UTF-8 wording into GB text first, and
 * compares identifiers without regard to case.
 */
#include "core/taskops/TaskMessages.h"

#include "core/messages/CodedMessage.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"

namespace qv {

// The text is passed as the argument of %s, so a percent sign in a path is shown as it stands.
void ReportTaskError(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

int ShowTaskMessage(int kind, const char* utf8Text) { return ShowCodedMessage(kMsgNone, kind, "%s", Gb(utf8Text).c_str()); }

bool SameIdentifier(const std::string& a, const std::string& b) { return text::UpperCase(a) == text::UpperCase(b); }

void ReportTaskListNotRead(int which) {
    ReportTaskError(Gb("任务表") + std::string(TaskListName(which)) + Gb("不能读出,任务没有改动"));
}

void ReportTaskListNotWritten(int which) {
    ReportTaskError(Gb("任务表") + std::string(TaskListName(which)) + Gb("不能写入,任务没有改动"));
}

}  // namespace qv

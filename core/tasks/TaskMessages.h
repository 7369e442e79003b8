#pragma once
// The task library's messages (a damaged task record, a task list it cannot convert) go through
// one replaceable function, so the library links without the window layer. The programs point
// it at the message function (an error box); tests record the texts. Until someone does, the
// texts go to standard error.

#include <functional>
#include <string>

namespace qv {

using TaskMessageFunction = std::function<void(const std::string& gbText)>;

// Replaces the function; an empty one restores the default. Returns the previous one.
TaskMessageFunction SetTaskMessageFunction(TaskMessageFunction function);

// Shows a GB2312 text through the current function.
void ShowTaskMessage(const std::string& gbText);

}  // namespace qv

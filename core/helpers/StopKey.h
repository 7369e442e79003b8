#pragma once
// How a long loop notices that the user asked it to stop: the progress window of the operation
// (its stop button) is registered as the stop source while the loop runs.

#include "core/progress/Progress.h"

namespace qv {

// The progress window of the long operation now running, or nullptr.
extern Progress* StopWindowHandle;

// Registers a progress window as the stop source for one scope and clears it again.
class StopWindowScope {
public:
    explicit StopWindowScope(Progress& window) { StopWindowHandle = &window; }
    ~StopWindowScope() { StopWindowHandle = nullptr; }
    StopWindowScope(const StopWindowScope&) = delete;
    StopWindowScope& operator=(const StopWindowScope&) = delete;
};

// 1 when the registered window reports a stop request (it looks at its stop button's input
// without counting a step and without dispatching anything else), else 0; also 0 without one.
int PollStopKey();

}  // namespace qv

/*
 * Counts an operation's steps and answers each Step call with whether to go on. Start clears the
 * counts but keeps the stop settings, so these hold for later runs too.
 */
#include "testing/RecordingProgress.h"

#include <utility>

namespace qv::test {

void RecordingProgress::Start(std::string_view gbText, int total, bool canStop) {
    starts.push_back({std::string(gbText), total, canStop});
    steps = 0;
    stepCalls = 0;
    stopped = false;
}

bool RecordingProgress::Step(int n) {
    steps += n;
    ++stepCalls;
    // Runs before the stop checks, so a stop set by the call already counts in this step.
    if (atStep_ && stepCalls == atCall_) {
        // A copy runs: the call may set another.
        const std::function<void()> then = std::exchange(atStep_, {});
        then();
    }
    const bool canStop = !starts.empty() && starts.back().canStop;
    if (canStop && stopAfter_ >= 0 && steps >= stopAfter_) stopped = true;
    if (canStop && stopAtCall_ >= 0 && stepCalls >= stopAtCall_) stopped = true;
    return !stopped;
}

}  // namespace qv::test

#pragma once
// A Progress that records what an operation reported, and stops it where the test says, as a
// person pressing the stop button would.

#include <functional>
#include <string>
#include <vector>

#include "core/progress/Progress.h"

namespace qv::test {

class RecordingProgress : public Progress {
public:
    struct Started {
        std::string text;  // GB2312
        int total = 0;
        bool canStop = false;
    };

    // Asks for a stop once `steps` steps have been counted since the last start (only when the
    // operation offered a stop, as with the real window).
    void StopAfter(int steps) { stopAfter_ = steps; }
    // Asks for a stop at the `call`th Step call since the last start, counting looks for a stop
    // (Step(0)) too: a press at a chosen poll, such as a sort's first look (same condition).
    void StopAtCall(int call) { stopAtCall_ = call; }
    // Calls `then` once, at the `call`th Step call since the last start (another program at work
    // while the run goes on, after the run's look at what it is to write); cleared once called.
    void AtStepCall(int call, std::function<void()> then) {
        atCall_ = call;
        atStep_ = std::move(then);
    }

    void Start(std::string_view gbText, int total, bool canStop) override;
    bool Step(int steps = 1) override;
    void End() override { ++ends; }

    std::vector<Started> starts;
    int steps = 0;      // steps counted since the last start
    int stepCalls = 0;  // Step calls since the last start
    int ends = 0;
    bool stopped = false;

private:
    int stopAfter_ = -1;
    int stopAtCall_ = -1;
    int atCall_ = 0;
    std::function<void()> atStep_;
};

}  // namespace qv::test

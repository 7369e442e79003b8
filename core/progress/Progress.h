#pragma once
// What a long operation reports while it works (reading a database, sorting, extracting,
// auditing, sending). The progress window implements it; engine code takes it, so the same loop
// runs in tests with a recording implementation and a scripted stop. No window code here.

#include <string_view>

namespace qv {

class Progress {
public:
    virtual ~Progress() = default;
    // An operation of `total` steps begins; `gbText` says what it does; `canStop` offers the
    // person a way to stop it.
    virtual void Start(std::string_view gbText, int total, bool canStop) = 0;
    // `steps` more steps are done (0: none, only look for a stop now). False when a stop was
    // asked for: the operation then ends before its next step.
    virtual bool Step(int steps = 1) = 0;
    // The operation is over (finished or stopped).
    virtual void End() = 0;
};

// For callers that show nothing and never stop.
class NoProgress final : public Progress {
public:
    void Start(std::string_view, int, bool) override {}
    bool Step(int) override { return true; }
    void End() override {}
};

}  // namespace qv

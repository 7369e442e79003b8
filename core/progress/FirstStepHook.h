#pragma once
// A seam for tests of two programs: the moment a run's progress window counts its first step.

#include <functional>

namespace qv {

// `hook` is called at the first step of a progress window (TSTEP) after its start, before the step
// is counted: the run has looked at what it works on and goes on. An empty one calls nothing.
// Production sets none.
void SetFirstStepHook(std::function<void()> hook);

}  // namespace qv

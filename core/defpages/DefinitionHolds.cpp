/*
 * Chains the holds standing on a thread, so that a definition read goes to the newest one.
 */
#include "core/defpages/DefinitionHolds.h"

namespace qv {

namespace {
thread_local DefinitionHolds* innermost = nullptr;
}  // namespace

DefinitionHolds::DefinitionHolds()
    : hook_([](const std::string& winPath) { return Hold(winPath); }), outer_(innermost) {
    innermost = this;
}

// Holds must end in reverse order of their making, or innermost would point to one already gone.
DefinitionHolds::~DefinitionHolds() { innermost = outer_; }

bool DefinitionHolds::Hold(const std::string& winPath) {
    if (innermost == nullptr) return true;
    const WorkCopies::Made held = innermost->holds_.Keep(winPath);
    return held == WorkCopies::Made::Ready || held == WorkCopies::Made::Missing;
}

}  // namespace qv

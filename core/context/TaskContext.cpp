/*
 * Builds the process's one TaskContext on first use, and stores a new caption before
 * CaptionChanged hears of it.
 */
#include "core/context/TaskContext.h"

namespace qv {

TaskContext& Context() {
    static TaskContext context;
    return context;
}

void SetMainCaption(const std::string& caption) {
    TaskContext& context = Context();
    context.MainCaption = caption;
    if (context.CaptionChanged) {
        context.CaptionChanged(caption);
    }
}

}  // namespace qv

#include "core/context/TaskContext.h"

namespace qv {

TaskContext& Context() {
    static TaskContext context;
    return context;
}

}  // namespace qv

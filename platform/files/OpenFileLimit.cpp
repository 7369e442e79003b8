#include "platform/files/OpenFileLimit.h"

#include <sys/resource.h>

#include <cerrno>
#include <climits>

namespace qv::files {

long RaiseOpenFileLimit() {
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // A hard limit above what the kernel takes (nr_open) is refused: the soft one stays.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur >= static_cast<rlim_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(limit.rlim_cur);
}

bool OpenFileLimitReached(int error) { return error == -EMFILE || error == -ENFILE; }

}  // namespace qv::files

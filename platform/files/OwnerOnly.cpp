#include "platform/files/OwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"

namespace qv::files {

bool CreateOwnerOnly(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) return false;
    if (InjectedFault(FileOp::Open, host.path) != 0) return false;
    const int fd = ::open(host.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open is masked by the umask, which can only take bits away.
    const bool owner = ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && owner;
}

}  // namespace qv::files

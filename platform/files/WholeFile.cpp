#include "platform/files/WholeFile.h"

#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"

namespace qv::files {

bool ReadWholeFile(std::string_view winPath, std::string& bytes) {
    const HostPath host = ToHostPath(winPath);
    if (!host) return false;
    const int fd = OpenShared(host.path, Access::Read, Disposition::OpenExisting, Share::DenyNone);
    if (fd < 0) return false;
    std::string read;
    char buffer[65536];
    bool ok = true;
    for (off_t at = 0;;) {
        const ssize_t n = ReadAt(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        read.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    (void)CloseShared(fd);  // read only: a failed close loses nothing
    if (ok) bytes = std::move(read);
    return ok;
}

}  // namespace qv::files

/*
 * Reads a file to its end in pieces of up to 64 KiB through a shared open, gathering them in a
 * local string. The Windows-path form translates the path, then reduces the error code to true or
 * false.
 */
#include "platform/files/WholeFile.h"

#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"

namespace qv::files {

bool ReadWholeFile(std::string_view winPath, std::string& bytes) {
    const HostPath host = ToHostPath(winPath);
    return host && ReadWholeHostFile(host.path, bytes) == 0;
}

int ReadWholeHostFile(const std::filesystem::path& host, std::string& bytes) {
    const int fd = OpenShared(host, Access::Read, Disposition::OpenExisting, Share::DenyNone);
    if (fd < 0) return fd;
    std::string read;
    char buffer[65536];
    int result = 0;
    for (off_t at = 0;;) {
        const ssize_t n = ReadAt(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            result = static_cast<int>(n);
            break;
        }
        // Zero bytes mark the end, so an empty file succeeds and leaves `bytes` empty.
        if (n == 0) break;
        read.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    (void)CloseShared(fd);  // read only: a failed close loses nothing
    if (result == 0) bytes = std::move(read);
    return result;
}

}  // namespace qv::files

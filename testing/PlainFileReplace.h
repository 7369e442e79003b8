#pragma once
// How a hand-written baseline replaces a result a user relies on, as plain POSIX calls: the file
// written under a work name is flushed to disk, renamed over the target, and the rename made
// durable by flushing the folder. Benchmarks hold the engine's replace against this.

#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/HostPath.h"

namespace qv::bench {

inline bool PlainReplaceFile(std::string_view folder, std::string_view work, std::string_view target) {
    const files::HostPath from = files::ToHostPath(files::JoinWindowsPath(folder, work));
    const files::HostPath to = files::ToHostPath(files::JoinWindowsPath(folder, target));
    if (!from || !to) return false;
    const int fd = ::open(from.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    if (!flushed || ::rename(from.path.c_str(), to.path.c_str()) != 0) return false;
    const int dir = ::open(to.path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool durable = ::fsync(dir) == 0;
    ::close(dir);
    return durable;
}

}  // namespace qv::bench

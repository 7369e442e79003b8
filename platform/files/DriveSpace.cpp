/*
 * Answers how many bytes a drive letter has free and whether its disk takes a new file.
 * DriveFreeBytes resolves the letter through DriveTable, then uses statvfs or, where a test
 * capacity is set, that capacity less what RoundedUsage counts. The capacities sit in one
 * process-wide map keyed by upper-case letter and reached under CapacityLock.
 */
#include "platform/files/DriveSpace.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/files/DriveTable.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"

namespace qv::files {

namespace {

std::mutex& CapacityLock() {
    static std::mutex lock;
    return lock;
}

std::map<char, std::int64_t>& Capacities() {
    static std::map<char, std::int64_t> capacities;
    return capacities;
}

std::int64_t RoundedUsage(const std::filesystem::path& folder) {
    std::int64_t used = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = static_cast<std::int64_t>(it->file_size(sizeError));
            // Rounds up to whole 512-byte units: 1 byte counts as 512, 513 bytes as 1024, an empty
            // file as 0.
            if (!sizeError) used += (size + 511) / 512 * 512;
        }
    }
    return used;
}

}  // namespace

DriveSpace DriveFreeBytes(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const DriveTable& drives = DriveTable::Instance();
    const auto folder = drives.DriveFolder(upper);
    if (!folder || drives.Kind(upper) == DriveKind::Absent) return {ENOENT, 0};
    std::optional<std::int64_t> capacity;
    {
        // The capacity is copied out so that the lock is not held during the folder walk below.
        std::lock_guard guard(CapacityLock());
        if (auto it = Capacities().find(upper); it != Capacities().end()) capacity = it->second;
    }
    struct statvfs info {};
    // Runs even with a test capacity set, so a folder that cannot be queried still reports its
    // errno.
    if (::statvfs(folder->c_str(), &info) != 0) return {errno, 0};
    if (capacity) {
        const std::int64_t free = *capacity - RoundedUsage(*folder);
        // Files may already exceed the capacity: 1024 less 1536 gives 0, not -512.
        return {0, free < 0 ? 0 : free};
    }
    // Both factors are widened before the multiplication, so the product is formed in 64 bits.
    return {0, static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize)};
}

void SetDriveCapacityForTests(char letter, std::optional<std::int64_t> capacity) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::lock_guard guard(CapacityLock());
    if (capacity) {
        Capacities()[upper] = *capacity;
    } else {
        Capacities().erase(upper);
    }
}

int ProbeWritable(const char* winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) return -PathErrno(host);
    if (int fault = InjectedFault(FileOp::Open, host.path)) return -fault;
    const int fd = ::open(host.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    (void)RemovePath(host.path);  // the create answered the question; a probe left behind is empty
    return 0;
}

}  // namespace qv::files

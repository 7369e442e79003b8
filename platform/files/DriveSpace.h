#pragma once
// A drive's free bytes and the probe that tells a write-protected disk from an unformatted one.
// Free space is 64-bit: a large disk must never look full or tiny through a wrapped count.
//
// Tests give a drive a capacity: its free space is then that capacity less the files in its
// folder tree, each rounded up to 512 bytes, as a floppy's file system counts them.

#include <cstdint>
#include <optional>

namespace qv::files {

struct DriveSpace {
    int error = 0;             // 0, or the errno of the failed query
    std::int64_t freeBytes = 0;
};

// The free bytes of drive `letter` (statvfs of its host folder, or the test capacity).
[[nodiscard]] DriveSpace DriveFreeBytes(char letter);

// Test seam: drive `letter` holds `capacity` bytes from now on; nullopt takes the seam away.
void SetDriveCapacityForTests(char letter, std::optional<std::int64_t> capacity);

// Creates and removes the file `winPath` as a disk's write test. 0 when both worked, else the
// errno of the failed create (EROFS, EACCES or EPERM mean write protection).
[[nodiscard]] int ProbeWritable(const char* winPath);

}  // namespace qv::files

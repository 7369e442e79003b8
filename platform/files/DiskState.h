#pragma once
// Whether a floppy drive holds a readable disk, as the free-space query of a drive answered on
// Windows. A removable drive that drives.ini maps holds a disk only while something is mounted
// on its folder; the machine root's own A and B folders hold one whenever they exist.

#include <string_view>

namespace qv::files {

enum class DiskState {
    Ready,
    NotReady,    // no such drive, or nothing mounted on its folder
    Unreadable,  // the folder is there but cannot be read
};

[[nodiscard]] DiskState FloppyDiskState(char letter);
// The same against a mount table in the form of /proc/self/mounts (for tests).
[[nodiscard]] DiskState FloppyDiskState(char letter, std::string_view mounts);

}  // namespace qv::files

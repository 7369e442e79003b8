#pragma once
// Which process of which machine left a file in the commit folder, for a machine root on a file
// system without byte locks (a home on a network file system refuses them): a lock refused says
// nothing of its owner, so the owner is written down and looked up in the system's process table.

#include <sys/types.h>

#include <optional>
#include <string>

namespace qv::files {

struct ProcessOwner {
    std::string host;            // the machine's name
    std::string boot;            // the running system's boot id: a process number is reused after a restart
    pid_t pid = 0;
    unsigned long long start = 0;  // when the process started (ticks since boot): a number reused is another process

    // This process, now (a child forked from another is its own).
    [[nodiscard]] static ProcessOwner Self();
    [[nodiscard]] std::string Format() const;
    [[nodiscard]] static std::optional<ProcessOwner> Parse(const std::string& text);

    enum class Life {
        Live,     // the process runs
        Ended,    // it ended (or its machine was restarted since)
        Unknown,  // a process of another machine: nothing here can tell
    };
    [[nodiscard]] Life Look() const;
};

// A byte lock on `fd`, as flock takes it (exclusive; `wait` waits for it).
enum class ByteLock {
    Taken,
    Held,     // another open of the file holds it: its process runs
    Refused,  // the file system takes no locks: nothing is known of an owner
};
[[nodiscard]] ByteLock LockWhole(int fd, bool wait);
// Whether a refusal (-errno of a lock call) is the file system's (no locks there) rather than a
// lock another holds.
[[nodiscard]] bool NoLocksThere(int error);

// A small file read whole around the counted calls (the process table's, a note of the commit
// folder); empty when it is not there.
[[nodiscard]] std::string SmallFileText(const char* path);

// For a test: every byte lock of the commit folder and the machine root is refused, as a file
// system without them refuses it.
void RefuseByteLocks(bool refuse);
[[nodiscard]] bool ByteLocksRefused();

}  // namespace qv::files

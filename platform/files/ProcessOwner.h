#pragma once
// Which process of which machine left a file in the commit folder, for a machine root on a file
// system without byte locks (a home on a network file system refuses them): a lock refused says
// nothing of its owner, so the owner is written down and looked up in the system's process table.
// A machine is told by its running system's boot id, never by its name: a machine cloned from
// another, or one left with a default name, shares its name (and /etc/machine-id), never a boot
// id. A note of another boot is taken for ended only when that boot was this machine's own (the
// machine restarted since): each machine keeps the boots it ran on its own disk, outside the
// machine root that machines may share. A clone shares only the boots before it was cloned.

#include <sys/types.h>

#include <optional>
#include <string>

namespace qv::files {

struct ProcessOwner {
    std::string host;            // the machine's name, as a message names it
    std::string boot;            // the running system's boot id: a process number is reused after a restart
    pid_t pid = 0;
    unsigned long long start = 0;  // when the process started (ticks since boot): a number reused is another process
    // Its process number space ("pid:[n]"): a container on the same system numbers its own. Empty
    // in a note written before it was kept.
    std::string space;

    // This process, now (a child forked from another is its own).
    [[nodiscard]] static ProcessOwner Self();
    [[nodiscard]] std::string Format() const;
    [[nodiscard]] static std::optional<ProcessOwner> Parse(const std::string& text);

    enum class Life {
        Live,     // the process runs
        Ended,    // it ended, or this machine was restarted since it ran
        Unknown,  // a process of another machine (or of a boot this machine does not know as its own)
    };
    [[nodiscard]] Life Look() const;
};

// Notes this boot among the boots of this machine, before a note of this process is written: so
// that after a restart this machine knows the note for one of its own, ended. Once per boot.
void NoteThisBoot();
// Whether `boot` is a boot this machine ran before (noted by NoteThisBoot).
[[nodiscard]] bool BootedHereBefore(const std::string& boot);
// Where this machine's boots are kept: /var/tmp (on the machine's own disk, kept across a
// restart), one file per user. For a test: `file` instead (empty: the default again).
void KeepBootsIn(const std::string& file);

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

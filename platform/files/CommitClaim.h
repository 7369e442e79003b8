#pragma once
// The targets of a commit under way, claimed where every program of the machine looks before it
// makes a file: a note in the machine root's claims folder naming them, in place before the
// commit looks at any target, and gone when the commit ends. An open that makes a file and a
// commit that checks its targets are refused at a path another live process claims, so a target
// not yet there is not made by another program between the commit's look and its rename. Each
// side puts itself where the other looks before it looks (an open makes its file before it looks
// for claims, and takes it away again where one stands): of the two, one always sees the other.
// The note counts only while its process runs (its lock, or its owner where the file system takes
// no locks): nothing of it is flushed, and one whose process ended is removed at the next look, and
// at every program's first touch of the layer (CommitRecovery.h).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::files {

class CommitClaim {
public:
    CommitClaim() = default;
    ~CommitClaim() { LetGo(); }
    CommitClaim(const CommitClaim&) = delete;
    CommitClaim& operator=(const CommitClaim&) = delete;

    // Claims `files` (host paths) and `folders` (each with every path below it). False when the
    // note could not be put in place (nothing is claimed then).
    [[nodiscard]] bool Take(const std::vector<std::filesystem::path>& files,
                            const std::vector<std::filesystem::path>& folders);
    void LetGo();

private:
    int fd_ = -1;
    std::filesystem::path note_;
};

// Where the claims lie (for a message when one could not be put there); empty without a machine
// root.
[[nodiscard]] std::filesystem::path ClaimFolder();

// Whether a live commit of another process claims `path` (a host path): one of its targets, or at
// or below a folder it places or removes; with `orBelow`, also a target of it below `path`. The
// claims folder is listed through the layer's fault seam, as a listing made for `path` (a fault
// names `path`: the call on it fails); a listing that failed tells no "no claim": it counts as
// claimed, and `unread`, where given, is set to its -errno (0 otherwise).
[[nodiscard]] bool ClaimedByAnother(const std::filesystem::path& path, bool orBelow = false, int* unread = nullptr);

// A claim whose process this machine cannot tell ended, where the file system takes no locks: of
// another machine, or of a boot this machine does not know as its own. It refuses what it claims
// until a program of its own machine finds its process ended, so it is said, naming that machine.
struct UnknownClaim {
    std::vector<std::filesystem::path> paths;  // the files and folders it claims
    std::string owner;                         // its owner's machine
    std::string name;                          // the claim's own name (in the claims folder)
};

// Removes the claims whose process is known ended on this machine (a program killed in its
// commit leaves its claim), as the first touch of a program does; returns those of an unknown
// owner.
[[nodiscard]] std::vector<UnknownClaim> SweepEndedClaims();

// The machine of an unknown owner's claim on `winPath` (the file, a folder above it claimed, or,
// for a folder, a file or folder below it; a database named without its folder by its name, as
// RefusedAsHeld takes it): said with a refusal of it as in use. Empty when none.
[[nodiscard]] std::string UnknownClaimerOf(std::string_view winPath);

}  // namespace qv::files

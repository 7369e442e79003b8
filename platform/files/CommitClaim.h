#pragma once
// The targets of a commit under way, claimed where every program of the machine looks before it
// makes a file: a note in the machine root's claims folder naming them, in place before the
// commit looks at any target, and gone when the commit ends. An open that makes a file and a
// commit that checks its targets are refused at a path another live process claims, so a target
// not yet there is not made by another program between the commit's look and its rename. The
// note counts only while its process runs (its lock, or its owner where the file system takes no
// locks): nothing of it is flushed, and one whose process ended is removed at the next look.

#include <filesystem>
#include <vector>

namespace qv::files {

class CommitClaim {
public:
    CommitClaim() = default;
    ~CommitClaim() { LetGo(); }
    CommitClaim(const CommitClaim&) = delete;
    CommitClaim& operator=(const CommitClaim&) = delete;

    // Claims `files` (host paths) and `folders` (each with every path below it). False when the
    // note could not be put in place (nothing is claimed then; Error tells why).
    [[nodiscard]] bool Take(const std::vector<std::filesystem::path>& files,
                            const std::vector<std::filesystem::path>& folders);
    void LetGo();
    // The errno of the last Take that failed (0 after one that went through).
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::filesystem::path note_;
};

// Where the claims lie (for a message when one could not be put there); empty without a machine
// root.
[[nodiscard]] std::filesystem::path ClaimFolder();

// Whether a live commit of another process claims `path` (a host path): one of its targets, or at
// or below a folder it places or removes; with `orBelow`, also a target of it below `path`.
[[nodiscard]] bool ClaimedByAnother(const std::filesystem::path& path, bool orBelow = false);

}  // namespace qv::files

#include "platform/files/FileCommit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/files/CommitRecovery.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WorkNames.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "QV COMMIT 1\n";
constexpr std::string_view kEnd = "END\n";

bool Present(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Present, or could not be looked up: then it may be there, and is never removed as new.
// `folder`: what is there is a folder.
bool MayBePresent(const fs::path& path, bool& folder) {
    folder = false;
    if (InjectedFault(FileOp::Info, path) != 0) return true;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno != ENOENT;
    folder = S_ISDIR(st.st_mode);
    return true;
}

bool IsFolder(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {};
    struct stat sb {};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool Unlinked(const fs::path& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

void FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void FlushFolders(const std::vector<CommitEntry>& entries) {
    std::set<fs::path> folders;
    for (const CommitEntry& e : entries) folders.insert(e.target.parent_path());
    for (const fs::path& folder : folders) FlushFolder(folder);
}

// A file system without second names (one of floppies or other machines) keeps the old file
// under its second name by a rename instead.
bool NoSecondNames(int error) {
    return error == -EPERM || error == -ENOTSUP || error == -EXDEV || error == -EMLINK || error == -ENOSYS;
}

}  // namespace

std::string FormatCommitRecord(const std::vector<CommitEntry>& entries) {
    std::string text(kHeader);
    for (const CommitEntry& e : entries) {
        text += e.work.empty() ? "D\t" : "R\t";
        text += e.target.string() + '\t' + e.work.string() + '\t' + e.kept.string() + '\t' + (e.had ? "1" : "0") + '\n';
    }
    text += kEnd;
    return text;
}

bool ParseCommitRecord(const std::string& text, std::vector<CommitEntry>& entries) {
    entries.clear();
    if (text.size() < kHeader.size() + kEnd.size() || text.compare(0, kHeader.size(), kHeader) != 0 ||
        text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
        return false;
    }
    std::istringstream lines(text.substr(kHeader.size(), text.size() - kHeader.size() - kEnd.size()));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(line.substr(start, tab - start));
        }
        fields.push_back(line.substr(start));
        if (fields.size() != 5 || (fields[0] != "R" && fields[0] != "D") || fields[1].empty() || fields[3].empty() ||
            (fields[0] == "R") == fields[2].empty() || (fields[4] != "0" && fields[4] != "1")) {
            return false;
        }
        entries.push_back(CommitEntry{fields[1], fields[2], fields[3], fields[4] == "1"});
    }
    return !entries.empty();
}

bool RollForward(const std::vector<CommitEntry>& entries) {
    bool all = true;
    for (const CommitEntry& e : entries) {
        if (e.work.empty()) {
            // A removal: the old file went to its second name, or is still at the target.
            all = Unlinked(e.target) && all;
        } else if (Present(e.work)) {
            all = ::rename(e.work.c_str(), e.target.c_str()) == 0 && all;
        }
    }
    if (!all) return false;
    FlushFolders(entries);
    for (const CommitEntry& e : entries) all = Unlinked(e.kept) && all;
    return all;
}

bool RollBack(const std::vector<CommitEntry>& entries) {
    bool all = true;
    for (const CommitEntry& e : entries) {
        if (Present(e.kept)) {
            // The old file's second name is made before its target changes: it holds the old bytes.
            // Still the target's own name (the rename over it never came), it only goes.
            all = (SameFile(e.kept, e.target) ? Unlinked(e.kept) : ::rename(e.kept.c_str(), e.target.c_str()) == 0) && all;
        } else if (!e.had && !e.work.empty() && !Present(e.work)) {
            all = Unlinked(e.target) && all;  // the work file went in place of no file
        }
        if (!e.work.empty()) all = Unlinked(e.work) && all;
    }
    if (all) FlushFolders(entries);
    return all;
}

void FileCommit::Replace(const fs::path& target, const fs::path& work) {
    entries_.push_back(Entry{target, work, fs::path(work.string() + "K"), false, false});
}

void FileCommit::Remove(const fs::path& target) {
    entries_.push_back(Entry{target, {}, target.parent_path() / (RandomWorkName(target.parent_path()) + "K"), false, false});
}

bool FileCommit::Run() {
    failed_.clear();
    if (entries_.empty()) return true;
    if (entries_.size() == 1 && !entries_[0].work.empty()) {
        // One file replaced: its rename is all or none by itself, and needs no record (nor the
        // three flushes that writing and dropping one cost).
        const Entry e = entries_[0];
        entries_.clear();
        const int rc = IsFolder(e.target) ? -EISDIR : RenameFile(e.work, e.target);
        if (rc != 0) {
            failed_ = e.target;
            (void)Unlinked(e.work);
            return false;
        }
        FlushFolder(e.target.parent_path());
        return true;
    }
    std::vector<CommitEntry> said;
    for (Entry& e : entries_) {
        e.had = MayBePresent(e.target, e.folder);
        said.push_back(CommitEntry{e.target, e.work, e.kept, e.had});
    }
    const auto giveUp = [&] {
        for (const Entry& e : entries_) {
            if (!e.work.empty()) (void)Unlinked(e.work);
        }
        entries_.clear();
        return false;
    };

    // The record, whole and flushed under a name of its own before it is renamed to the name the
    // recovery takes: a record found is a whole one. Its lock tells a live commit from one whose
    // process ended.
    const fs::path folder = CommitFolder();
    const std::string base = RandomWorkName(folder).substr(3, 5);
    const fs::path first = folder / (base + ".TMP");
    fs::path record = folder / (base + ".QVC");
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        ::mkdir(folder.c_str(), 0700);  // another commit may have removed it as it ended
        fd = ::open(first.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != ENOENT) break;
    }
    if (fd < 0) return giveUp();
    (void)::flock(fd, LOCK_EX);  // a lock refused leaves a record that looks ended: still whole
    const std::string text = FormatCommitRecord(said);
    if (WriteAt(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) || SyncFile(fd) != 0 ||
        ::rename(first.c_str(), record.c_str()) != 0) {
        (void)Unlinked(first);
        ::close(fd);
        return giveUp();
    }
    FlushFolder(folder);

    std::size_t placed = 0;
    for (; placed < entries_.size(); ++placed) {
        Entry& e = entries_[placed];
        int rc = 0;
        if (e.folder) {
            rc = -EISDIR;  // a folder in a file's place is never moved aside
        } else if (e.work.empty()) {
            rc = e.had ? RenameFile(e.target, e.kept) : 0;
            if (rc == -ENOENT) rc = 0;  // nothing to remove
        } else {
            if (e.had) {
                rc = LinkFile(e.target, e.kept);
                if (NoSecondNames(rc)) rc = RenameFile(e.target, e.kept);
                if (rc == -ENOENT && !Present(e.target)) rc = 0;  // went meanwhile: nothing to keep
            }
            if (rc == 0) rc = RenameFile(e.work, e.target);
        }
        if (rc != 0) break;
    }

    bool done = placed == entries_.size();
    if (!done) {
        failed_ = entries_[placed].target;
        // The undoing is said in the record first: a cut while it runs then finishes it.
        const fs::path undo = folder / (base + ".QVU");
        if (::rename(record.c_str(), undo.c_str()) == 0) {
            record = undo;
            if (!RollBack(said)) {
                NotePendingCommit();
                ::close(fd);
                entries_.clear();
                return false;
            }
        } else if (RollForward(said)) {
            done = true;  // could not say it undoes: finished instead
            failed_.clear();
        } else {
            NotePendingCommit();
            ::close(fd);
            entries_.clear();
            return false;
        }
    } else {
        (void)RollForward(said);  // flushes the folders and drops the second names
    }
    (void)Unlinked(record);
    FlushFolder(folder);
    ::close(fd);
    ::rmdir(folder.c_str());  // gone when no other commit runs: nothing of it stays in the machine root
    entries_.clear();
    return done;
}

bool CommitWorkFiles(std::span<ReplaceFile* const> replaces, std::span<const std::string> removes, std::string& failed,
                     bool* lookUpFailed) {
    failed.clear();
    if (lookUpFailed != nullptr) *lookUpFailed = false;
    FileCommit commit;
    std::map<fs::path, std::string> byHost;  // target's host path -> target
    FolderListings listings;                 // a folder of many files listed once, not per target
    // `work` null: the target is removed.
    const auto add = [&](const std::string& target, const fs::path* work) {
        const HostPath host = listings.ToHostPath(target);
        if (lookUpFailed != nullptr) *lookUpFailed = host.error == PathError::LookUpFailed;
        // A target named twice (in two spellings) would be put in place twice: never half of it.
        if (!host || byHost.contains(host.path)) return false;
        if (work != nullptr) {
            commit.Replace(host.path, *work);
        } else {
            commit.Remove(host.path);
        }
        byHost.emplace(host.path, target);
        return true;
    };
    for (ReplaceFile* replace : replaces) {
        if (!replace->WorkHost() || !add(replace->Target(), &replace->WorkHost().path)) {
            failed = replace->Target();
            return false;
        }
    }
    for (const std::string& target : removes) {
        if (!add(target, nullptr)) {
            failed = target;
            return false;
        }
    }
    if (!commit.Run()) {
        const auto named = byHost.find(commit.FailedTarget());
        failed = named != byHost.end() ? named->second : replaces.empty() ? removes.front() : replaces.front()->Target();
        return false;
    }
    for (ReplaceFile* replace : replaces) replace->Placed();
    return true;
}

}  // namespace qv::files

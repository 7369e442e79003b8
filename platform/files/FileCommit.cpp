#include "platform/files/FileCommit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/files/CommitClaim.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OpenFileLimit.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/SaveUnderHold.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader1 = "QV COMMIT 1\n";
constexpr std::string_view kHeader2 = "QV COMMIT 2\n";
constexpr std::string_view kHeader3 = "QV COMMIT 3\n";
constexpr std::string_view kHeader = "QV COMMIT 4\n";
constexpr std::string_view kEnd = "END\n";

thread_local fs::path lastHeld;  // the target the last refused commit of this thread met held
thread_local fs::path overLimit;  // the folder whose files the last hold of this thread could not all open

bool Present(const fs::path& path) { return IdOf(path).Known(); }

bool SameFile(const fs::path& a, const fs::path& b) {
    const FileId ia = IdOf(a);
    return ia.Known() && ia == IdOf(b);
}

// Removed, or not there.
bool Removed(const fs::path& path) {
    const int rc = RemovePath(path);
    return rc == 0 || rc == -ENOENT;
}

bool RemovedTree(const fs::path& path) { return RemoveTree(path) == 0; }

bool Renamed(const fs::path& from, const fs::path& to) { return RenameFile(from, to) == 0; }

bool FlushFolders(const std::vector<CommitEntry>& entries) {
    std::set<fs::path> folders;
    for (const CommitEntry& e : entries) folders.insert(e.target.parent_path());
    bool all = true;
    for (const fs::path& folder : folders) all = SyncFolder(folder) && all;
    return all;
}

// A file system without second names (one of floppies or other machines) keeps the old file
// under its second name by a rename instead.
bool NoSecondNames(int error) {
    return error == -EPERM || error == -ENOTSUP || error == -EXDEV || error == -EMLINK || error == -ENOSYS;
}

// An identity of `parts` numbers, or (`orStamped`) of five: "dev:ino" of a version 2 record,
// "dev:ino:birth" of a version 3 one, either of IdText's forms since.
bool ParseId(std::string_view text, FileId& id, std::size_t parts, bool orStamped) {
    id = {};
    if (text == "-") return true;
    unsigned long long n[5] = {};
    std::size_t count = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (;;) {
        if (count == 5) return false;
        const auto [ptr, ec] = std::from_chars(at, end, n[count]);
        if (ec != std::errc{} || ptr == at) return false;
        at = ptr;
        ++count;
        if (at == end) break;
        if (*at != ':') return false;
        ++at;
    }
    const bool stamped = orStamped && count == 5;
    if ((count != parts && !stamped) || n[1] == 0) return false;
    if (stamped && n[3] > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    id = FileId{static_cast<dev_t>(n[0]), static_cast<ino_t>(n[1]), count > 2 ? n[2] : 0};
    if (stamped) {
        id.size = static_cast<long long>(n[3]);
        id.written = n[4];
    }
    return true;
}

FileId IdOfStatx(int dirfd, const char* path, int flags) {
    struct statx st {};
    if (::statx(dirfd, path, flags, STATX_INO | STATX_BTIME | STATX_SIZE | STATX_MTIME, &st) != 0) return {};
    FileId id{static_cast<dev_t>(makedev(st.stx_dev_major, st.stx_dev_minor)), static_cast<ino_t>(st.stx_ino), 0};
    if ((st.stx_mask & STATX_BTIME) != 0) {
        id.birth = static_cast<unsigned long long>(st.stx_btime.tv_sec) * 1000000000ULL + st.stx_btime.tv_nsec;
    }
    if ((st.stx_mask & (STATX_SIZE | STATX_MTIME)) == (STATX_SIZE | STATX_MTIME)) {
        id.size = static_cast<long long>(st.stx_size);
        id.written = static_cast<unsigned long long>(st.stx_mtime.tv_sec) * 1000000000ULL + st.stx_mtime.tv_nsec;
    }
    return id;
}

bool HoldsControlByte(const std::string& text) {
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// An absolute path with no empty, "." or ".." part.
bool PlainAbsolute(const fs::path& path) {
    if (!path.is_absolute() || path.string().size() < 2 || path.string().back() == '/') return false;
    if (path.string().find("//") != std::string::npos) return false;
    for (const fs::path& part : path.relative_path()) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    return true;
}

// A work name in the target's own folder, or in a work folder there (members of a load on
// their way).
bool WorkNameBeside(const fs::path& name, const fs::path& target) {
    if (!PlainAbsolute(name) || name == target) return false;
    const fs::path folder = name.parent_path();
    if (folder == target.parent_path()) return IsWorkFileName(name.filename().string());
    return folder.parent_path() == target.parent_path() && IsWorkFileName(folder.filename().string());
}

// Once every new file is in place and flushed: the old files' second names go (only the
// record's own old files).
bool DropKept(const std::vector<CommitEntry>& entries, std::vector<fs::path>* notRight) {
    bool all = true;
    for (const CommitEntry& e : entries) {
        const FileId kept = IdOf(e.kept);
        if (!kept.Known()) continue;
        if (e.old.Known() && kept != e.old) {
            if (notRight != nullptr) notRight->push_back(e.target);
            all = false;
        } else {
            all = (e.folder ? RemovedTree(e.kept) : Removed(e.kept)) && all;
        }
    }
    return all;
}

}  // namespace

FileId IdOf(const fs::path& path) { return IdOfStatx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW); }

std::string IdText(const FileId& id) {
    if (!id.Known()) return "-";
    std::string text = std::to_string(id.dev) + ":" + std::to_string(id.ino) + ":" + std::to_string(id.birth);
    if (id.size >= 0) text += ":" + std::to_string(id.size) + ":" + std::to_string(id.written);
    return text;
}

bool IdFromText(std::string_view text, FileId& id) { return ParseId(text, id, 3, true) || ParseId(text, id, 2, false); }

FileId IdOfOpen(int fd) { return IdOfStatx(fd, "", AT_EMPTY_PATH); }

std::string FormatCommitRecord(const std::vector<CommitEntry>& entries) {
    std::string text(kHeader);
    for (const CommitEntry& e : entries) {
        text += e.folder ? (e.work.empty() ? "E\t" : "P\t") : (e.work.empty() ? "D\t" : "R\t");
        text += e.target.string() + '\t' + e.work.string() + '\t' + e.kept.string() + '\t' + (e.had ? "1" : "0") + '\t' +
                IdText(e.old) + '\t' + IdText(e.made) + '\n';
    }
    text += kEnd;
    return text;
}

bool ParseCommitRecord(const std::string& text, std::vector<CommitEntry>& entries) {
    entries.clear();
    const bool first = text.compare(0, kHeader1.size(), kHeader1) == 0;
    const bool second = text.compare(0, kHeader2.size(), kHeader2) == 0;
    const bool third = text.compare(0, kHeader3.size(), kHeader3) == 0;
    if (text.size() < kHeader.size() + kEnd.size() ||
        (!first && !second && !third && text.compare(0, kHeader.size(), kHeader) != 0) ||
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
        if (fields.size() != (first ? 5u : 7u) || fields[0].size() != 1) return false;
        const char kind = fields[0][0];
        const bool folder = kind == 'P' || kind == 'E';
        const bool replaces = kind == 'R' || kind == 'P';
        if ((kind != 'R' && kind != 'D' && (first || !folder)) || fields[1].empty() || fields[3].empty() ||
            replaces == fields[2].empty() || (fields[4] != "0" && fields[4] != "1")) {
            return false;
        }
        for (const std::string& field : fields) {
            if (HoldsControlByte(field)) return false;
        }
        CommitEntry e{fields[1], fields[2], fields[3], fields[4] == "1", folder, {}, {}};
        const std::size_t parts = second ? 2 : 3;
        if (!first && (!ParseId(fields[5], e.old, parts, !third) || !ParseId(fields[6], e.made, parts, !third))) return false;
        entries.push_back(std::move(e));
    }
    return !entries.empty();
}

bool CommitRecordSound(const std::vector<CommitEntry>& entries) {
    std::set<fs::path> targets;
    for (const CommitEntry& e : entries) {
        for (const fs::path* name : {&e.target, &e.work, &e.kept}) {
            if (HoldsControlByte(name->string())) return false;
        }
        if (!PlainAbsolute(e.target) || !ToWindowsPath(e.target) || !targets.insert(e.target).second) return false;
        if (!WorkNameBeside(e.kept, e.target) || (!e.work.empty() && !WorkNameBeside(e.work, e.target)) || e.work == e.kept) {
            return false;
        }
        // Every step moves, removes or writes over only a file the record knows.
        if ((!e.work.empty() && !e.made.Known()) || e.had != e.old.Known()) return false;
    }
    return !entries.empty();
}

bool RollForward(const std::vector<CommitEntry>& entries, std::vector<fs::path>* notRight) {
    bool all = true;
    const auto wrong = [&](const CommitEntry& e) {
        if (notRight != nullptr) notRight->push_back(e.target);
        all = false;
    };
    for (const CommitEntry& e : entries) {
        const FileId now = IdOf(e.target);
        // At the target stands the record's old file, its new one, or nothing: anything else was
        // put there since, and is neither removed nor written over.
        if (now.Known() && !(e.had && now == e.old) && !(e.made.Known() && now == e.made)) {
            wrong(e);
            continue;
        }
        if (e.work.empty()) {
            // A removal: the old file went to its second name, or is still at the target.
            if (!e.had || !now.Known()) continue;
            all = (e.folder ? Renamed(e.target, e.kept) : Removed(e.target)) && all;
        } else if (Present(e.work)) {
            if (IdOf(e.work) != e.made) {
                wrong(e);
            } else if (now.Known()) {
                all = Renamed(e.work, e.target) && all;
            } else if (const int rc = RenameToNew(e.work, e.target); rc == -EEXIST) {
                wrong(e);  // made by another program since the look: never written over
            } else {
                all = rc == 0 && all;
            }
        } else if (!(now.Known() && now == e.made)) {
            wrong(e);  // the new file is neither on its way nor in place: gone
        }
    }
    // The old files' second names go only once every target is put right: a commit that is not
    // is kept with every file it names.
    return FlushFolders(entries) && all && DropKept(entries, notRight);
}

bool RollBack(const std::vector<CommitEntry>& entries, std::vector<fs::path>* notRight) {
    bool all = true;
    const auto wrong = [&](const CommitEntry& e) {
        if (notRight != nullptr) notRight->push_back(e.target);
        all = false;
    };
    for (const CommitEntry& e : entries) {
        const FileId kept = IdOf(e.kept);
        const FileId now = IdOf(e.target);
        if (!e.had && !e.work.empty() && IdOf(e.work).Known() && IdOf(e.work) == e.made) {
            // The new file never left its work name: whatever stands at a target that had none
            // is another program's, and stays.
            all = (e.folder ? RemovedTree(e.work) : Removed(e.work)) && all;
            continue;
        }
        if (now.Known() && !(e.had && now == e.old) && !(e.made.Known() && now == e.made)) {
            wrong(e);  // put there since: neither removed nor written over
            continue;
        }
        if (e.folder && !e.work.empty()) {
            // A folder placed goes back to its work name and is removed with what is in it.
            if (now.Known()) all = Renamed(e.target, e.work) && all;
            if (IdOf(e.work).Known() && IdOf(e.work) == e.made) all = RemovedTree(e.work) && all;
            continue;
        }
        if (kept.Known()) {
            // The old file's second name is made before its target changes: it holds the old
            // bytes. Still the target's own name (the rename over it never came), it only goes.
            if (kept != e.old) {
                wrong(e);
                continue;
            }
            all = (SameFile(e.kept, e.target) ? Removed(e.kept) : Renamed(e.kept, e.target)) && all;
        } else if (e.had) {
            // The old file at neither name: not put back.
            if (!(now.Known() && now == e.old)) {
                wrong(e);
                continue;
            }
        } else if (!e.work.empty() && now.Known() && now == e.made) {
            all = Removed(e.target) && all;  // the work file went in place of no file
        }
        if (!e.work.empty()) {
            const FileId work = IdOf(e.work);
            if (work.Known() && work == e.made) all = Removed(e.work) && all;
        }
    }
    return all && FlushFolders(entries);
}

void FileCommit::Replace(const fs::path& target, const fs::path& work, int heldFd, bool sawNone) {
    Entry e;
    e.target = target;
    e.work = work;
    e.kept = fs::path(work.string() + "K");
    e.heldFd = heldFd;
    e.sawNone = sawNone;
    entries_.push_back(std::move(e));
}

void FileCommit::Remove(const fs::path& target, int heldFd) {
    Entry e;
    e.target = target;
    e.kept = target.parent_path() / (RandomWorkName(target.parent_path()) + "K");
    e.heldFd = heldFd;
    entries_.push_back(std::move(e));
}

void FileCommit::PlaceFolder(const fs::path& target, const fs::path& built) {
    Entry e;
    e.target = target;
    e.work = built;
    e.kept = fs::path(built.string() + "K");
    e.kind = Kind::Folder;
    entries_.push_back(std::move(e));
}

void FileCommit::RemoveFolder(const fs::path& target) {
    Entry e;
    e.target = target;
    e.kept = target.parent_path() / (RandomWorkName(target.parent_path()) + "K");
    e.kind = Kind::Folder;
    entries_.push_back(std::move(e));
}

bool FileCommit::Fail(Failure why, const fs::path& where) {
    const fs::path at = where;  // may be an entry's own
    LetGo();
    for (const Entry& e : entries_) {
        if (!e.work.empty() && e.kind == Kind::File) (void)Removed(e.work);
    }
    entries_.clear();
    failure_ = why;
    failed_ = at;
    lastHeld = why == Failure::Held ? at : fs::path();
    if (why != Failure::LookUp || overLimit != at) overLimit.clear();
    return false;
}

// A run that held a target itself keeps holding it: its descriptor is made the hold of the new
// file, so that no other program saves into the file between this commit and the run's next.
void FileCommit::HandOverNewHolds() {
    for (Entry& e : entries_) {
        // Only a hold is carried over: an open its owner reads or writes through stays its own.
        if (e.kind != Kind::File || e.heldFd < 0 || e.workFd < 0 || !IsHold(e.heldFd)) continue;
        if (::dup3(e.workFd, e.heldFd, O_CLOEXEC) < 0) continue;  // the old hold stays: a gap, no harm
    }
}

void FileCommit::LetGo() {
    for (Entry& e : entries_) {
        if (e.ownFd >= 0) (void)CloseShared(e.ownFd);
        if (e.workFd >= 0) (void)CloseShared(e.workFd);
        e.ownFd = -1;
        for (const int fd : e.belowFds) (void)CloseShared(fd);
        e.belowFds.clear();
        e.workFd = -1;
    }
}

// The new file (or folder) renamed to its target: over the old file the look found, or only
// where still nothing stands, so that a file another program made there since is never written
// over (-EEXIST).
int FileCommit::Place(const Entry& e) {
    return e.had ? RenameFile(e.work, e.target) : RenameToNew(e.work, e.target);
}

// Looks up each target and holds each existing file as an open for writing would, before
// anything changes: a target that could not be looked up may be there, and one another program
// holds is not replaced under it.
bool FileCommit::HoldTargets() {
    for (Entry& e : entries_) {
        // A target another program's live commit is changing (moved aside, or yet to come) or
        // claims is never made or replaced meanwhile (nor, for a folder, anything below it).
        int claimsUnread = 0;
        if (ChangedByLiveCommit(e.target) || ClaimedByAnother(e.target, e.kind == Kind::Folder, &claimsUnread)) {
            // Claims that could not be read leave the target as one that could not be looked up.
            return Fail(claimsUnread != 0 ? Failure::LookUp : Failure::Held, e.target);
        }
        if (InjectedFault(FileOp::Info, e.target) != 0) return Fail(Failure::LookUp, e.target);
        struct stat st {};
        if (::lstat(e.target.c_str(), &st) != 0) {
            if (errno != ENOENT) return Fail(Failure::LookUp, e.target);
            e.had = false;
        } else {
            e.had = true;
            e.old = IdOf(e.target);
            if (!e.old.Known()) return Fail(Failure::LookUp, e.target);
            e.folder = S_ISDIR(st.st_mode);
        }
        // The run decided on no file here: one that stands now was made by another program
        // since, whose save would be lost under this one.
        if (e.sawNone && e.had) return Fail(Failure::Held, e.target);
        if (e.kind == Kind::Folder) {
            // A folder placed goes where nothing is; one removed is a folder.
            if (e.work.empty() ? !(e.had && e.folder) : e.had) return Fail(Failure::Step, e.target);
            if (!e.work.empty()) e.made = IdOf(e.work);
            if (!e.work.empty() && !e.made.Known()) return Fail(Failure::Step, e.target);
            e.folder = true;
            // Every file below a folder removed is held as a target is: a file another program
            // holds (a database open in its data entry) refuses the commit, naming that file;
            // otherwise its save would go into the removed folder without a word.
            fs::path below;
            if (const int rc = e.work.empty() ? HoldFilesBelow(e.target, e.belowFds, below) : 0; rc != 0) {
                return Fail(rc == -EACCES ? Failure::Held : Failure::LookUp, below);
            }
            continue;
        }
        if (e.folder) return Fail(Failure::Step, e.target);  // a folder in a file's place is never moved aside
        if (!e.work.empty()) {
            // The new file is held as the old one is, from before its rename until the commit
            // ends: another program writing it meanwhile would make it a file the record does
            // not know.
            e.workFd = HoldForCommit(e.work);
            if (e.workFd < 0) return Fail(Failure::Step, e.target);
            e.made = IdOfOpen(e.workFd);
            if (!e.made.Known() || IdOf(e.work) != e.made) return Fail(Failure::Step, e.target);
        }
        if (!e.had) continue;
        if (e.heldFd >= 0) {
            struct stat held {};
            if (::fstat(e.heldFd, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
                return Fail(Failure::Held, e.target);
            }
            // A descriptor handed over is the run's hold only when it keeps other writers out:
            // a plain read open does not.
            const int kept = KeepsWritersOut(e.heldFd);
            if (kept == -EACCES) return Fail(Failure::Held, e.target);
            if (kept < 0) return Fail(Failure::LookUp, e.target);
            continue;
        }
        const int fd = HoldForCommit(e.target);
        if (fd == -ENOENT) {
            e.had = false;  // went meanwhile: nothing to keep
            e.old = {};
        } else if (fd == -EACCES) {
            return Fail(Failure::Held, e.target);
        } else if (fd < 0) {
            return Fail(Failure::LookUp, e.target);
        } else {
            e.ownFd = fd;
            // What was held must be what was looked up.
            if (IdOf(e.target) != e.old) return Fail(Failure::Held, e.target);
        }
    }
    return true;
}

namespace {
std::function<void(const std::vector<fs::path>&)>& BeforeCommit() {
    static std::function<void(const std::vector<fs::path>&)> hook;
    return hook;
}
}  // namespace

void SetBeforeCommitHook(std::function<void(const std::vector<fs::path>& targets)> hook) {
    BeforeCommit() = std::move(hook);
}

bool FileCommit::Run() {
    failed_.clear();
    failure_ = Failure::None;
    if (entries_.empty()) return true;
    // Every target is claimed before any is looked at: from here on no other program makes one
    // that is not there yet (ClaimedByAnother), and one that made it before is found by the look.
    std::vector<fs::path> targets;
    std::vector<fs::path> folders;
    for (const Entry& e : entries_) (e.kind == Kind::Folder ? folders : targets).push_back(e.target);
    CommitClaim claim;
    if (!claim.Take(targets, folders)) return Fail(Failure::Record, ClaimFolder());
    // A copy: a hook may clear or replace itself, which would destroy the one it runs in.
    if (const auto hook = BeforeCommit()) {
        std::vector<fs::path> all;
        for (const Entry& e : entries_) all.push_back(e.target);
        hook(all);
    }
    if (!HoldTargets()) return false;
    if (entries_.size() == 1 && !entries_[0].work.empty() && entries_[0].kind == Kind::File) {
        // One file replaced: its rename is all or none by itself, and needs no record (nor the
        // three flushes that writing and dropping one cost). A folder flush that fails leaves the
        // new file in place, or after a power cut the old one whole: not reported.
        Entry& e = entries_[0];
        if (const int rc = Place(e); rc != 0) return Fail(rc == -EEXIST ? Failure::Held : Failure::Step, e.target);
        if (flushSingle_) SyncFolderQuietly(e.target.parent_path());
        HandOverNewHolds();
        LetGo();
        entries_.clear();
        return true;
    }
    std::vector<CommitEntry> said;
    for (const Entry& e : entries_) {
        said.push_back(CommitEntry{e.target, e.work, e.kept, e.had, e.kind == Kind::Folder, e.had ? e.old : FileId{}, e.made});
    }

    // The record, whole and flushed under a name of its own before it is renamed to the name the
    // recovery takes: a record found is a whole one. Its name begins with the time it was made,
    // so that records of one target are put right in the order of their runs. Its lock tells a
    // live commit from one whose process ended.
    const fs::path folder = CommitFolder();
    if (folder.empty()) return Fail(Failure::Record, CommitFolderPath());
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char stamp[24];
    std::snprintf(stamp, sizeof stamp, "%016llX", static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL +
                                                      static_cast<unsigned long long>(now.tv_nsec));
    const std::string base = stamp + RandomWorkName(folder).substr(3, 5);
    const fs::path first = folder / (base + ".TMP");
    fs::path record = folder / (base + ".QVC");
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        fd = ::open(first.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != ENOENT) break;
        if (fd < 0) (void)CommitFolder();  // another commit removed the folder as it ended
    }
    if (fd < 0) return Fail(Failure::Record, folder);
    // Where the file system takes no lock, the owner written beside the record tells instead; a
    // record whose owner no one could tell is never written.
    if (!HoldRecord(fd, first)) {
        ::close(fd);
        (void)Removed(first);
        return Fail(Failure::Record, folder);
    }
    const struct RecordHeld {
        const fs::path& first;
        ~RecordHeld() { LetGoRecord(first); }
    } held{first};
    const std::string text = FormatCommitRecord(said);
    if (WriteAt(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) || SyncFile(fd) != 0 ||
        ::rename(first.c_str(), record.c_str()) != 0 || !SyncFolder(folder)) {
        (void)Removed(first);
        (void)Removed(record);
        ::close(fd);
        return Fail(Failure::Record, folder);
    }

    std::size_t placed = 0;
    bool madeMeanwhile = false;  // a target that had no file was made by another program since the look
    for (; placed < entries_.size(); ++placed) {
        Entry& e = entries_[placed];
        int rc = 0;
        if (e.work.empty()) {
            rc = e.had ? RenameFile(e.target, e.kept) : 0;
        } else {
            if (e.had) {
                rc = LinkFile(e.target, e.kept);
                if (NoSecondNames(rc)) rc = RenameFile(e.target, e.kept);
            }
            if (rc == 0) rc = Place(e);
        }
        if (rc != 0) {
            madeMeanwhile = rc == -EEXIST;
            break;
        }
    }

    bool done = placed == entries_.size() && FlushFolders(said);
    bool kept = false;  // the record stays for the next touch to finish
    if (done) {
        kept = !DropKept(said, nullptr);
    } else {
        failure_ = madeMeanwhile ? Failure::Held : Failure::Step;
        failed_ = placed < entries_.size() ? entries_[placed].target : entries_.front().target;
        lastHeld = madeMeanwhile ? failed_ : fs::path();
        // The undoing is said in the record first: a cut while it runs then finishes it.
        const fs::path undo = folder / (base + ".QVU");
        if (::rename(record.c_str(), undo.c_str()) == 0) {
            record = undo;
            if (!RollBack(said)) {
                NotePendingCommit();
                ::close(fd);
                LetGo();
                entries_.clear();
                return false;
            }
        } else if (RollForward(said)) {
            done = true;  // could not say it undoes: finished instead
            failure_ = Failure::None;
            failed_.clear();
            lastHeld.clear();
        } else {
            NotePendingCommit();
            ::close(fd);
            LetGo();
            entries_.clear();
            return false;
        }
    }
    if (kept || (::unlink(record.c_str()) != 0 && errno != ENOENT)) {
        NotePendingCommit();  // put right again at the next touch: every new file is in place already
    } else {
        // Should this flush not go through, a cut may bring the record back: putting it right
        // again finds every step done.
        SyncFolderQuietly(folder);
        ::rmdir(folder.c_str());  // gone when no other commit runs: nothing of it stays in the machine root
    }
    ::close(fd);
    if (done) HandOverNewHolds();
    LetGo();
    entries_.clear();
    return done;
}

bool CommitWorkFiles(std::span<ReplaceFile* const> replaces, std::span<const std::string> removes,
                     const FolderChanges& folders, std::string& failed, bool* lookUpFailed) {
    failed.clear();
    if (lookUpFailed != nullptr) *lookUpFailed = false;
    FileCommit commit;
    std::map<fs::path, std::string> byHost;  // target's host path -> target
    FolderListings listings;  // a folder of many files listed once, not per target
    enum class What { File, Removal, FolderPlace, FolderRemoval };
    const auto add = [&](const std::string& target, What what, const fs::path& work, int heldFd, bool sawNone = false) {
        const HostPath host = listings.ToHostPath(target);
        if (lookUpFailed != nullptr) *lookUpFailed = host.error == PathError::LookUpFailed;
        // A target named twice (in two spellings) would be put in place twice: never half of it.
        if (!host || byHost.contains(host.path)) return false;
        switch (what) {
        case What::File: commit.Replace(host.path, work, heldFd, sawNone); break;
        // A removal under a save's hold (SaveUnderHold) goes under that hold, as a replacement does.
        case What::Removal: commit.Remove(host.path, SaveUnderHold::HoldOf(target)); break;
        case What::FolderPlace: commit.PlaceFolder(host.path, work); break;
        case What::FolderRemoval: commit.RemoveFolder(host.path); break;
        }
        byHost.emplace(host.path, target);
        return true;
    };
    const auto bare = [](std::string folder) {
        while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        return folder;
    };
    for (ReplaceFile* replace : replaces) {
        if (!replace->WorkHost() ||
            !add(replace->Target(), What::File, replace->WorkHost().path, replace->HeldTarget(), replace->SawNone())) {
            failed = replace->Target();
            return false;
        }
    }
    for (const std::string& target : removes) {
        if (!add(target, What::Removal, {}, -1)) {
            failed = target;
            return false;
        }
    }
    for (const auto& [target, built] : folders.places) {
        const HostPath work = ToHostPath(bare(built));
        if (!work || !add(bare(target), What::FolderPlace, work.path, -1)) {
            if (lookUpFailed != nullptr && work.error == PathError::LookUpFailed) *lookUpFailed = true;
            failed = target;
            return false;
        }
    }
    for (const std::string& target : folders.removes) {
        if (!add(bare(target), What::FolderRemoval, {}, -1)) {
            failed = target;
            return false;
        }
    }
    if (!commit.Run()) {
        // A target as it was given, or the commit folder where the record could not be written.
        const auto named = byHost.find(commit.FailedTarget());
        // A file below a folder removed is named as the person knows it.
        const std::optional<std::string> below =
            named == byHost.end() ? ToWindowsPath(commit.FailedTarget()) : std::nullopt;
        failed = named != byHost.end() ? named->second : below && commit.LastFailure() != FileCommit::Failure::Record
                                                             ? *below
                                                             : commit.FailedTarget().string();
        if (lookUpFailed != nullptr) *lookUpFailed = commit.LastFailure() == FileCommit::Failure::LookUp;
        return false;
    }
    for (ReplaceFile* replace : replaces) replace->Placed();
    return true;
}

bool CommitWorkFiles(std::span<ReplaceFile* const> replaces, std::span<const std::string> removes, std::string& failed,
                     bool* lookUpFailed) {
    return CommitWorkFiles(replaces, removes, FolderChanges{}, failed, lookUpFailed);
}

int HoldFilesBelow(const fs::path& folder, std::vector<int>& fds, fs::path& at) {
    overLimit.clear();
    // Listed through the layer (its fault seam), each folder below in turn.
    std::vector<fs::path> folders{folder};
    while (!folders.empty()) {
        const fs::path listed = std::move(folders.back());
        folders.pop_back();
        int error = 0;
        const std::optional<std::vector<HostEntry>> entries = ListHostFolder(listed, &at, &error);
        int rc = entries ? 0 : error;
        for (std::size_t i = 0; rc == 0 && i < entries->size(); ++i) {
            const HostEntry& entry = (*entries)[i];
            if (entry.lookup.IsFolder()) {
                folders.push_back(entry.path);
                continue;
            }
            if (!entry.lookup.IsFile()) continue;
            const int fd = HoldForCommit(entry.path);
            if (fd == -ENOENT) continue;  // went meanwhile
            if (fd >= 0) {
                fds.push_back(fd);
                continue;
            }
            at = entry.path;
            if (fd == -EACCES) lastHeld = at;
            rc = fd;
        }
        if (rc == 0) continue;
        if (OpenFileLimitReached(rc)) {
            // Not a read that failed: the folder holds more files than this process may open.
            at = folder;
            overLimit = folder;
        }
        return rc;
    }
    return 0;
}

int HoldForRun(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) {
        if (host.error == PathError::LookUpFailed) return host.lookUpError < 0 ? host.lookUpError : -EIO;
        return host.error == PathError::BadName ? -EINVAL : -ENOENT;
    }
    if (int fault = InjectedFault(FileOp::Open, host.path)) return fault;
    const int fd = HoldForCommit(host.path);
    if (fd == -EACCES) lastHeld = host.path;
    return fd;
}

bool HoldsFileAt(int fd, std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) return false;
    // A file held open keeps its inode number: no later file takes it meanwhile.
    const FileId held = IdOfOpen(fd);
    const FileId there = IdOf(host.path);
    return held.Known() && there.dev == held.dev && there.ino == held.ino;
}

namespace {
// A folder named with its last backslash or without.
std::string Bare(std::string_view winPath) {
    while (winPath.size() > 3 && winPath.back() == '\\') winPath.remove_suffix(1);
    return text::UpperCase(winPath);
}

bool Names(const fs::path& host, std::string_view winPath) {
    if (host.empty()) return false;
    std::optional<std::string> named = ToWindowsPath(host);
    if (!named) return false;
    // A database named without its folder (as the data collection names it).
    if (winPath.find_first_of("\\/:") == std::string_view::npos) named = named->substr(named->find_last_of('\\') + 1);
    return Bare(*named) == Bare(winPath);
}
}  // namespace

bool RefusedAsHeld(std::string_view winPath) { return Names(lastHeld, winPath); }

bool StoppedByOpenFileLimit(std::string_view winPath) { return Names(overLimit, winPath); }

void NoteOpenRefused(const fs::path& host, bool held) {
    if (held) {
        lastHeld = host;
    } else if (lastHeld == host) {
        lastHeld.clear();
    }
}

}  // namespace qv::files

#include "platform/files/CommitRecovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/files/CommitClaim.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileCommit.h"
#include "platform/files/CommitNotes.h"
#include "platform/files/FileIo.h"
#include "platform/files/ProcessOwner.h"
#include "platform/files/TrashNote.h"
#include "platform/files/WorkNames.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCommitFolder = ".commits";
// Records that name what they may not, moved out of the way (said once) where a person finds them.
constexpr const char* kSetAsideFolder = "damaged-commits";
// What running programs put right, kept for the next start of any program to say.
constexpr const char* kToldFolder = ".told-commits";

// Notes in the commit folder, beside a record under its stem: ".QVO" the owner of a commit whose
// record lock the file system refused, ".QVR" the owner of a recovery of it under way there,
// ".QVM" what stood at each file of a record a recovery could not put right, as it left them. Of
// their own: ".QVL" a live process whose live lock was refused; ".QVT" a delete's trash entries
// (TrashNote.h). And in the told folder, ".QVS": what a running program put right, said at the
// next start.
constexpr const char* kOwnerNote = ".QVO";
constexpr const char* kClaimNote = ".QVR";
constexpr const char* kMixNote = ".QVM";
constexpr const char* kToldNote = ".QVS";
constexpr const char* kLiveNote = ".QVL";

struct State {
    std::recursive_mutex mutex;
    fs::path root;                             // the machine root the state below is of
    bool commitsChecked = false;
    bool pending = false;
    bool recovering = false;                   // a recovery runs: its own steps do not start another
    struct timespec seen {};                   // the commit folder's change time at the last look
    ino_t seenIno = 0;
    std::unordered_set<std::string> touched;   // folders looked at for work files left behind
    std::set<fs::path> live;                   // this process's work files
    // What a live commit of another process changes: its targets' folders, its targets, and the
    // folders it moves or removes (every path below them changes with them).
    struct Changing {
        std::set<fs::path> folders;
        std::set<fs::path> targets;
        std::set<fs::path> trees;
    };
    std::map<fs::path, Changing> running;  // by record
    std::set<fs::path> needed;                 // work files and second names a record names
    bool unsure = false;                       // a record that did not read: what it needs is unknown
    std::set<std::string> told;                // records already told of by this process
    std::vector<RecoveredCommit> recovered;
    bool atStart = false;                      // a program's start recovers: it tells what it finds itself
    int liveFd = -1;                           // holds the live lock while the process runs
    pid_t liveFor = 0;
    LeftTrashPlacer placer = nullptr;
    std::vector<fs::path> unwritten;           // told notes that could not be written, to be said at once
    UnwrittenNoteTeller teller = nullptr;
};

State& TheState() {
    static State state;
    return state;
}

fs::path NoteOf(const fs::path& record, const char* ext) { return record.parent_path() / (record.stem().string() + ext); }

bool IsSelf(const ProcessOwner& owner) {
    const ProcessOwner self = ProcessOwner::Self();
    return owner.pid == self.pid && owner.start == self.start && owner.boot == self.boot && owner.space == self.space;
}

// Whether the process that wrote a note still runs, where locks are refused: this process's
// notes of what still runs in it are live, its others ended.
enum class Owner { Runs, Ended, Unknown };
Owner LifeOf(const State& s, const fs::path& note, const std::optional<ProcessOwner>& owner) {
    if (s.live.count(note)) return Owner::Runs;
    if (!owner) return Owner::Unknown;
    if (IsSelf(*owner)) return Owner::Ended;
    switch (owner->Look()) {
    case ProcessOwner::Life::Live: return Owner::Runs;
    case ProcessOwner::Life::Ended: return Owner::Ended;
    case ProcessOwner::Life::Unknown: break;
    }
    return Owner::Unknown;
}

// The names in the commit folder ending in `ext`.
std::vector<fs::path> NotesIn(const fs::path& folder, std::string_view ext) {
    std::vector<fs::path> notes;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ext) notes.push_back(it->path());
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// This process runs: said by a note, as its live lock was refused.
fs::path OwnLiveNote(const State& s) { return s.root / kCommitFolder / ("L" + std::to_string(::getpid()) + kLiveNote); }

void NoteLiveElsewhere(State& s) {
    const fs::path note = OwnLiveNote(s);
    if (::mkdir(note.parent_path().c_str(), 0700) != 0 && errno != EEXIST) return;
    if (WriteNote(note, OwnerBody(), false)) s.live.insert(note);
}

// Another process runs that has said so by a note; the notes of processes that ended go.
bool OtherLiveNote(State& s) {
    const fs::path own = OwnLiveNote(s);
    for (const fs::path& note : NotesIn(s.root / kCommitFolder, kLiveNote)) {
        if (note == own) continue;
        if (LifeOf(s, note, ReadOwner(note)) != Owner::Ended) return true;
        (void)::unlink(note.c_str());
    }
    return false;
}

// The lock every process of the machine holds while it has work files: a shared lock on the
// byte of its own process number in the machine root folder, taken on this process's own open of
// it. Another process's lock stands on another byte, so asking whether one is there never asks
// for, or lets go of, this one's (a child forked from another takes its own, so that its end lets
// go of it).
void HoldLiveLock(State& s) {
    if (s.liveFd >= 0 && s.liveFor == ::getpid()) return;
    s.liveFd = -1;  // a parent's descriptor stays open in the child: the parent still holds it
    const int fd = ::open(s.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = ::getpid();
    lock.l_len = 1;
    s.liveFd = fd;
    s.liveFor = ::getpid();
    // A lock refused is seen by no other process: a note in the commit folder tells them instead.
    if (ByteLocksRefused() || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) NoteLiveElsewhere(s);
}

enum class Locks { Other, None, Refused };

// Whether a lock of another process stands in [start, start + length) (length 0: to the end).
Locks OtherLockIn(int fd, off_t start, off_t length) {
    if (ByteLocksRefused()) return Locks::Refused;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return NoLocksThere(-errno) ? Locks::Refused : Locks::Other;
    return probe.l_type != F_UNLCK ? Locks::Other : Locks::None;
}

// No other process of the machine holds work files: none holds its live lock, nor (where a lock
// was refused) has a live note of a process still running.
bool Alone(State& s) {
    HoldLiveLock(s);
    if (s.liveFd < 0) return false;
    const off_t own = ::getpid();
    if (OtherLockIn(s.liveFd, 0, own) == Locks::Other || OtherLockIn(s.liveFd, own + 1, 0) == Locks::Other) return false;
    return !OtherLiveNote(s);
}

void ResetFor(State& s, const fs::path& root) {
    if (s.root == root) return;
    if (s.liveFd >= 0 && s.liveFor == ::getpid()) ::close(s.liveFd);
    s.liveFd = -1;
    s.liveFor = 0;
    s.root = root;
    s.commitsChecked = false;
    s.pending = false;
    s.seen = {};
    s.seenIno = 0;
    s.touched.clear();
    s.running.clear();
    s.needed.clear();
    s.unsure = false;
    s.told.clear();
    s.recovered.clear();
}

bool ReadAll(int fd, std::string& text) {
    char buffer[8192];
    for (off_t at = 0;;) {
        const ssize_t n = ReadAt(fd, buffer, sizeof buffer, at);
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

void Tell(State& s, const fs::path& record, RecoveredCommit said) {
    said.record = record.stem().string();
    if (s.told.insert(said.record).second) s.recovered.push_back(std::move(said));
}

constexpr std::string_view kToldHeader = "QV TOLD 1\n";

// An outcome that ends a record: told, and when a running program found it, kept in the commit
// folder for the next start of any program to say (the person who ran the run may start
// another program to look, and must not run a finished run again).
void Told(State& s, const fs::path& record, RecoveredCommit said) {
    said.record = record.stem().string();
    if (!s.atStart) {
        std::string body(kToldHeader);
        body += std::string(said.unreadable ? "D" : said.finished ? "F" : "U") + '\t' + said.setAside.string() + '\n';
        for (const fs::path& target : said.targets) body += "T\t" + target.string() + '\n';
        for (const fs::path& place : said.notTrashed) body += "N\t" + place.string() + '\n';
        const fs::path folder = s.root / kToldFolder;
        const fs::path note = folder / (record.stem().string() + kToldNote);
        // No start will tell it: the program that found it says at once that it was not written.
        const bool made = ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
        if (!made || InjectedFault(FileOp::Open, note) != 0 || !WriteNote(note, body, false)) s.unwritten.push_back(note);
    }
    Tell(s, record, std::move(said));
}

// What running programs put right since the last start, taken by this one to say.
void TakeToldNotes(State& s) {
    const fs::path folder = s.root / kToldFolder;
    for (const fs::path& note : NotesIn(folder, kToldNote)) {
        const std::optional<std::string> body = ReadNote(note);
        // Taken by the one start that removes it; one still being written is left.
        if (!body || body->compare(0, kToldHeader.size(), kToldHeader) != 0 || ::unlink(note.c_str()) != 0) continue;
        RecoveredCommit said;
        bool shaped = false;
        for (const std::vector<std::string>& line : NoteLines(body->substr(kToldHeader.size()))) {
            if (line.size() != 2 || line[0].size() != 1) continue;
            switch (line[0][0]) {
            case 'F': case 'U': case 'D':
                shaped = true;
                said.finished = line[0] == "F";
                said.unreadable = line[0] == "D";
                said.failed = said.unreadable;
                said.setAside = line[1];
                break;
            case 'T': said.targets.push_back(line[1]); break;
            case 'N': said.notTrashed.push_back(line[1]); break;
            default: break;
            }
        }
        if (!said.notTrashed.empty()) said.failed = true;
        if (shaped) Tell(s, note, std::move(said));
    }
    ::rmdir(folder.c_str());  // gone when nothing else is there
}

// A record of the stem of `record` stands: its first write, the record, or its undoing (looked
// for in the order a commit renames them, so that a rename meanwhile is never missed).
bool RecordStands(const fs::path& record) {
    for (const char* ext : {".TMP", ".QVC", ".QVU"}) {
        if (IdOf(NoteOf(record, ext)).Known()) return true;
    }
    return false;
}

void RemoveNotesOf(const fs::path& record) {
    for (const char* ext : {kOwnerNote, kMixNote}) (void)::unlink(NoteOf(record, ext).c_str());
}

// The process of `record` (open as `fd`): its lock tells whether it runs, or where the file
// system takes no lock, the owner written beside the record. One that ended is claimed (`claim`
// names the claim, which the caller removes when done) so that no two recoveries act at once.
Owner RecordOwner(State& s, const fs::path& record, int fd, fs::path& claim) {
    switch (LockWhole(fd, false)) {
    case ByteLock::Taken: return Owner::Ended;
    case ByteLock::Held: return Owner::Runs;
    case ByteLock::Refused: break;
    }
    const fs::path note = NoteOf(record, kOwnerNote);
    const std::optional<ProcessOwner> owner = ReadOwner(note);
    // A first write's owner is written just after it.
    if (!owner && !s.live.count(note) && record.extension() == ".TMP") return Owner::Runs;
    const Owner life = LifeOf(s, note, owner);
    if (life != Owner::Ended) return life;
    const fs::path mine = NoteOf(record, kClaimNote);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (WriteNote(mine, OwnerBody(), true)) {
            claim = mine;
            return Owner::Ended;
        }
        if (errno != EEXIST || LifeOf(s, mine, ReadOwner(mine)) != Owner::Ended) return Owner::Runs;
        (void)::unlink(mine.c_str());  // a recovery whose process ended
    }
    return Owner::Runs;
}

std::string OwnerHost(const fs::path& record) {
    const std::optional<ProcessOwner> owner = ReadOwner(NoteOf(record, kOwnerNote));
    return owner ? owner->host : std::string();
}

// What stands at `path` as its writes leave it: its identity, size and last write ("-" when
// nothing does). Never its change time: a change of mode, owner or links (a link copy to the
// trash makes one) writes nothing, and must not pass for the person's remedy.
std::string StandingAt(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A standing as StandingAt notes it: "-", or four numbers, the last with its nanoseconds.
bool IsStanding(std::string_view text) {
    if (text == "-") return true;
    int fields = 1;
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
            continue;
        }
        const bool separator = fields < 4 ? c == ':' : c == '.' && fields == 4;
        if (!digit || !separator) return false;
        ++fields;
        digit = false;
    }
    return fields == 5 && digit;
}

// A note of an earlier shape (the files not put right alone, or standings of their change time)
// counts as none: it is written anew.
constexpr std::string_view kMixHeader = "QV MIX 3\n";

// What stood at each target of a record as the last recovery that could not put it right left
// it: the person's remedy is what changed since (restored from a backup, or the run again).
using Mix = std::map<fs::path, std::string>;

// The note of `record`, when it names each of its targets, and nothing else, with a standing as
// this recovery takes them: any other counts as none, so that no line this recovery did not write
// passes for a write of the person's.
std::optional<Mix> ReadMix(const fs::path& record, const std::vector<CommitEntry>& entries) {
    const std::optional<std::string> body = ReadNote(NoteOf(record, kMixNote));
    if (!body || body->compare(0, kMixHeader.size(), kMixHeader) != 0) return std::nullopt;
    Mix mix;
    for (const std::vector<std::string>& line : NoteLines(body->substr(kMixHeader.size()))) {
        if (line.size() != 2 || line[0].empty() || !IsStanding(line[1])) return std::nullopt;
        mix[line[0]] = line[1];
    }
    std::set<fs::path> targets;
    for (const CommitEntry& e : entries) targets.insert(e.target);
    if (mix.size() != targets.size()) return std::nullopt;
    for (const fs::path& target : targets) {
        if (!mix.contains(target)) return std::nullopt;
    }
    return mix;
}

// What stands at each target now.
std::vector<std::string> Standing(const std::vector<CommitEntry>& entries) {
    std::vector<std::string> now;
    for (const CommitEntry& e : entries) now.push_back(StandingAt(e.target));
    return now;
}

// Notes what stands at every target as this recovery leaves them. A note already there keeps what
// it says of a target this recovery did not change (`before`: as it found them), so that a write
// of the person's since stays seen as one.
void NoteMix(const fs::path& record, const std::vector<CommitEntry>& entries, std::optional<Mix> mix,
             const std::vector<std::string>& before) {
    const std::vector<std::string> after = Standing(entries);
    bool changed = !mix;
    if (!mix) mix.emplace();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string& noted = (*mix)[entries[i].target];
        if (noted.empty() || (i < before.size() && before[i] != after[i])) {
            changed = changed || noted != after[i];
            noted = after[i];
        }
    }
    if (!changed) return;
    std::string body(kMixHeader);
    for (const auto& [target, standing] : *mix) body += target.string() + '\t' + standing + '\n';
    (void)WriteNote(NoteOf(record, kMixNote), body, false);
}

// Every target of the record is whole again since the last recovery left it not put right: each
// was written since (a recovery changes none it could not put right), or is right with nothing at
// it, as both a finished removal and an undone new file leave it. Only then is no target new
// while another is old: the person restored every file from a backup, or ran the run again. A
// target the note does not name keeps the record, whatever else the note names.
bool WholeAgain(const Mix& mix, const std::vector<CommitEntry>& entries, const std::vector<std::string>& before,
                const std::vector<fs::path>& notRight) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto noted = mix.find(entries[i].target);
        if (noted == mix.end()) return false;
        if (before[i] != noted->second) continue;
        const bool right = std::find(notRight.begin(), notRight.end(), entries[i].target) == notRight.end();
        if (!right || noted->second != "-") return false;
    }
    return true;
}

// A record that names what it may not, moved where a person finds it; empty when it could not be.
fs::path SetAside(const State& s, const fs::path& record) {
    const fs::path folder = s.root / kSetAsideFolder;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    const fs::path aside = folder / record.filename();
    if (::rename(record.c_str(), aside.c_str()) != 0) return {};
    (void)SyncFolder(record.parent_path());
    return aside;
}

void Need(State& s, const std::vector<CommitEntry>& entries) {
    for (const CommitEntry& e : entries) {
        if (!e.work.empty()) s.needed.insert(e.work);
        s.needed.insert(e.kept);
    }
}

// What a start tells of a record: one that does not read, or a commit finished (`finished`) or
// undone, or not put right with the files in `notRight`.
RecoveredCommit Unreadable() {
    RecoveredCommit said;
    said.failed = true;
    said.unreadable = true;
    return said;
}

RecoveredCommit Outcome(bool finished, const std::vector<CommitEntry>& entries, std::vector<fs::path> notRight = {}) {
    RecoveredCommit said;
    said.finished = finished;
    for (const CommitEntry& e : entries) said.targets.push_back(e.target);
    said.failed = !notRight.empty();
    said.notRight = std::move(notRight);
    return said;
}

// Removes a recovery's claim as it ends.
struct ClaimHeld {
    fs::path path;
    ~ClaimHeld() {
        if (!path.empty()) ::unlink(path.c_str());
    }
};

// One record (or a record's unfinished first write): finished, undone, or left for its live
// owner. A record that is not put right keeps every file it names.
bool RecoverRecord(State& s, const fs::path& record) {
    if (InjectedFault(FileOp::Open, record) != 0) {
        s.unsure = true;
        Tell(s, record, Unreadable());
        return false;
    }
    const int fd = ::open(record.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const std::string ext = record.extension().string();
    const bool isRecord = ext == ".QVC" || ext == ".QVU";
    std::string text;
    std::vector<CommitEntry> entries;
    ClaimHeld claim;
    const Owner owner = RecordOwner(s, record, fd, claim.path);
    if (owner != Owner::Ended) {
        // Its commit is running in a live process: what it names stays, and its folders are
        // looked at again as they are touched, in case that process ends.
        const bool read = isRecord && ReadAll(fd, text) && ParseCommitRecord(text, entries);
        if (read) {
            Need(s, entries);
            State::Changing& changing = s.running[record];
            for (const CommitEntry& e : entries) {
                changing.folders.insert(e.target.parent_path());
                changing.targets.insert(e.target);
                if (e.folder) changing.trees.insert(e.target);
            }
        }
        if (owner == Owner::Unknown && isRecord) {
            // Where locks are refused a process of another machine may run it: never taken for
            // one that ended, never left in silence.
            if (!read) s.unsure = true;
            RecoveredCommit said = Outcome(ext == ".QVC", entries);
            said.failed = true;
            said.ownerUnknown = true;
            said.owner = OwnerHost(record);
            Tell(s, record, std::move(said));
        }
        ::close(fd);
        return true;
    }
    struct stat st {};
    // The owner may have removed the record and let go of its lock just before this one took it.
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return true;
    }
    bool done = true;
    if (isRecord) {
        const bool read = ReadAll(fd, text);
        const bool parsed = read && ParseCommitRecord(text, entries);
        if (!parsed || !CommitRecordSound(entries)) {
            // Nothing is done on a record that does not read or names what it may not. One that
            // read is moved out of the way, said once where it went; no work file it names (any,
            // when it does not parse) is taken for one left behind while it lies there.
            RecoveredCommit said = Unreadable();
            if (read) said.setAside = SetAside(s, record);
            ::close(fd);
            if (parsed) {
                Need(s, entries);
            } else {
                s.unsure = true;
            }
            if (said.setAside.empty()) {
                s.unsure = true;
                Tell(s, record, said);
                return false;
            }
            RemoveNotesOf(record);
            Told(s, record, said);
            return true;
        }
        // The roll is tried first, whatever a note says: it acts only on the record's own files.
        const std::optional<Mix> mix = ReadMix(record, entries);
        const std::vector<std::string> before = mix ? Standing(entries) : std::vector<std::string>{};
        std::vector<fs::path> notRight;
        done = ext == ".QVC" ? RollForward(entries, &notRight) : RollBack(entries, &notRight);
        if (!done && mix && WholeAgain(*mix, entries, before, notRight)) {
            // Put right by the person: the record ends, said no more.
            ::close(fd);
            const int removed = RemovePath(record);
            if (removed != 0 && removed != -ENOENT) {
                Need(s, entries);
                return false;
            }
            RemoveNotesOf(record);
            return true;
        }
        if (!done) {
            Need(s, entries);
            if (!notRight.empty()) NoteMix(record, entries, mix, before);
            if (notRight.empty()) {
                for (const CommitEntry& e : entries) notRight.push_back(e.target);
            }
            Tell(s, record, Outcome(ext == ".QVC", entries, std::move(notRight)));
            ::close(fd);
            return false;
        }
    }
    // Told only once the record is gone: one that stays is put right (and told) again.
    const int removed = RemovePath(record);
    if (removed != 0 && removed != -ENOENT) {
        if (isRecord) Need(s, entries);
        ::close(fd);
        return false;
    }
    (void)SyncFolder(record.parent_path());
    RemoveNotesOf(record);
    if (isRecord) Told(s, record, Outcome(ext == ".QVC", entries));
    ::close(fd);
    return true;
}

void RemoveLeftWork(State& s, std::vector<fs::path> paths);

// The notes of the commit folder once its records were looked at: notes whose record is gone go,
// and the trash entries of deletes whose process ended are made, once every record was put right
// (a delete not put right keeps its second names, which may be the only copies). The work folders
// the entries were kept in then go as work left behind: nothing else looks in their folder (a
// task's folder of folders) at a start.
void RecoverNotes(State& s, const fs::path& folder, bool allRight) {
    for (const char* ext : {kOwnerNote, kClaimNote, kMixNote}) {
        for (const fs::path& note : NotesIn(folder, ext)) {
            if (!RecordStands(note)) (void)::unlink(note.c_str());
        }
    }
    for (const fs::path& note : NotesIn(folder, kTrashNoteExt)) {
        const int fd = ::open(note.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const std::optional<TrashNote::Left> left = TrashNote::Read(note);
        Owner life = Owner::Ended;
        switch (LockWhole(fd, false)) {
        case ByteLock::Taken: break;
        case ByteLock::Held: life = Owner::Runs; break;
        case ByteLock::Refused: life = LifeOf(s, note, left ? left->owner : std::nullopt); break;
        }
        if (!left) {
            // Cut while it was written, before its delete began: nothing of it to keep.
            if (life == Owner::Ended) (void)::unlink(note.c_str());
            ::close(fd);
            continue;
        }
        if (life != Owner::Ended || !allRight || s.placer == nullptr) {
            for (const TrashNote::Entry& e : left->entries) s.needed.insert(e.second.parent_path());
            // A live delete of another program claims what it takes to the trash, from before its
            // copies are made to its end: nothing is made at or below a place meanwhile, which
            // the copies would miss and the delete remove.
            if (life != Owner::Ended && !(left->owner && IsSelf(*left->owner))) {
                State::Changing& changing = s.running[note];
                for (const TrashNote::Entry& e : left->entries) {
                    changing.folders.insert(e.place.parent_path());
                    changing.trees.insert(e.place);
                }
            }
            ::close(fd);
            continue;
        }
        RecoveredCommit said;
        std::set<fs::path> works;
        std::set<fs::path> kept;  // holding a second name that did not go into the trash
        for (const TrashNote::Entry& e : left->entries) {
            const fs::path work = IsWorkFileName(e.second.parent_path().filename().string()) ? e.second.parent_path() : e.second;
            if (IsWorkFileName(work.filename().string())) works.insert(work);
            // The file still in place was not deleted (the delete undone, or never begun): its
            // second name is a work file. Gone, or another file in its place, it was.
            if (!IdOf(e.second).Known() || TrashNote::StillThere(e)) continue;
            if (!s.placer(e.second, e.place)) {
                said.notTrashed.push_back(e.place);
                kept.insert(work);
            }
        }
        (void)::unlink(note.c_str());
        ::close(fd);
        std::vector<fs::path> gone;
        std::set_difference(works.begin(), works.end(), kept.begin(), kept.end(), std::back_inserter(gone));
        RemoveLeftWork(s, std::move(gone));
        if (!said.notTrashed.empty()) {
            said.failed = true;
            Told(s, note, std::move(said));
        }
    }
}

// Every record in the commit folder, oldest first (a record's name begins with the time it was
// made): two of one target are put right in the order of their runs.
bool RecoverIn(State& s, const fs::path& folder) {
    s.running.clear();
    s.needed.clear();
    s.unsure = false;
    if (InjectedFault(FileOp::List, folder) != 0) {
        s.unsure = true;
        return false;
    }
    std::error_code ec;
    std::vector<fs::path> records;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (ext == ".QVC" || ext == ".QVU" || ext == ".TMP") records.push_back(it->path());
    }
    if (ec && ec != std::errc::no_such_file_or_directory) {
        s.unsure = true;
        return false;
    }
    std::sort(records.begin(), records.end(), [](const fs::path& a, const fs::path& b) { return a.stem() < b.stem(); });
    bool all = true;
    for (const fs::path& record : records) all = RecoverRecord(s, record) && all;
    RecoverNotes(s, folder, all);
    ::rmdir(folder.c_str());  // gone when empty: nothing of it stays in the machine root (a commit makes it again)
    return all;
}

// Whether the record's commit still runs in a live process (or one of another machine).
bool StillRunning(const fs::path& record) {
    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool running = true;
    switch (LockWhole(fd, false)) {
    case ByteLock::Taken: running = false; break;
    case ByteLock::Held: break;
    case ByteLock::Refused: {
        // A delete's trash note names its owner itself.
        if (record.extension() == kTrashNoteExt) {
            const std::optional<TrashNote::Left> left = TrashNote::Read(record);
            running = LifeOf(TheState(), record, left ? left->owner : std::nullopt) != Owner::Ended;
            break;
        }
        const fs::path note = NoteOf(record, kOwnerNote);
        running = LifeOf(TheState(), note, ReadOwner(note)) != Owner::Ended;
        break;
    }
    }
    ::close(fd);
    return running;
}

// `path` is `tree` or lies below it.
bool Below(const fs::path& path, const fs::path& tree) {
    const std::string& p = path.native();
    const std::string& t = tree.native();
    return p.size() >= t.size() && p.compare(0, t.size(), t) == 0 && (p.size() == t.size() || p[t.size()] == '/');
}

// `path` lies in a folder the commit moves or removes.
bool InATree(const State::Changing& changing, const fs::path& path) {
    return std::any_of(changing.trees.begin(), changing.trees.end(), [&](const fs::path& tree) { return Below(path, tree); });
}

bool Changes(const State::Changing& changing, const fs::path& folder) {
    return changing.folders.contains(folder) || InATree(changing, folder);
}

// The claims of processes that ended go at a program's first look, as their records are put
// right: a program killed in its commit leaves its claim. One whose owner this machine cannot
// tell ended stays, refusing what it claims: a start says so, as it says such a record.
void SweepClaims(State& s) {
    for (UnknownClaim& claim : SweepEndedClaims()) {
        if (!s.atStart) continue;
        RecoveredCommit said;
        said.claim = true;
        said.failed = true;
        said.ownerUnknown = true;
        said.owner = std::move(claim.owner);
        said.targets = std::move(claim.paths);
        Tell(s, fs::path(claim.name), std::move(said));
    }
}

// The commit folder looked at again when it changed since the last look, or when a commit of
// another process was changing `folder` (or a folder above it) and that process may have ended:
// a dead commit is put right before anything of its folders is read.
bool CheckCommits(State& s, const fs::path* folder) {
    if (s.recovering) return true;
    if (!s.commitsChecked) SweepClaims(s);
    const fs::path commits = s.root / kCommitFolder;
    struct stat st {};
    const bool there = ::lstat(commits.c_str(), &st) == 0;
    bool look = !s.commitsChecked || s.pending ||
                (there && (st.st_ino != s.seenIno || st.st_mtim.tv_sec != s.seen.tv_sec || st.st_mtim.tv_nsec != s.seen.tv_nsec));
    if (!look && folder != nullptr) {
        for (const auto& [record, changing] : s.running) {
            if (Changes(changing, *folder) && !StillRunning(record)) look = true;
        }
    }
    if (!there) {
        s.commitsChecked = true;
        s.pending = false;
        s.running.clear();
        s.needed.clear();
        s.unsure = false;
        return true;
    }
    if (!look) return true;
    s.commitsChecked = true;
    s.pending = false;
    // The folder's state as it is before the listing: a record made while it is listed changes
    // it again, so the next touch looks again.
    s.seenIno = st.st_ino;
    s.seen = st.st_mtim;
    s.recovering = true;
    const bool all = RecoverIn(s, commits);
    s.recovering = false;
    return all;
}

// What the records set aside name, added to `needed`: a work file one names is not taken for one
// left behind while it lies there. False when one did not read or parse (what it names is
// unknown), or the folder did not list.
bool SetAsideNeeds(const State& s, std::set<fs::path>& needed) {
    const fs::path folder = s.root / kSetAsideFolder;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT) return true;  // none was ever set aside
    if (InjectedFault(FileOp::List, folder) != 0) return false;
    std::error_code ec;
    std::vector<fs::path> records;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) records.push_back(it->path());
    if (ec) return ec == std::errc::no_such_file_or_directory;
    for (const fs::path& record : records) {
        if (InjectedFault(FileOp::Open, record) != 0) return false;
        const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        std::string text;
        std::vector<CommitEntry> entries;
        const bool parsed = ReadAll(fd, text) && ParseCommitRecord(text, entries);
        ::close(fd);
        if (!parsed) return false;
        for (const CommitEntry& e : entries) {
            if (!e.work.empty()) needed.insert(e.work);
            needed.insert(e.kept);
        }
    }
    return true;
}

bool IsLive(const State& s, const fs::path& path) {
    if (s.live.count(path) || s.needed.count(path)) return true;
    std::string name = path.string();
    if (!name.empty() && name.back() == 'K') name.pop_back();  // an old file's second name
    return s.live.count(fs::path(name)) > 0;
}

// Removes the work files and work folders in `paths` left by processes that ended: only when
// no other program of the machine may be writing one, and never one a record names.
void RemoveLeftWork(State& s, std::vector<fs::path> paths) {
    std::erase_if(paths, [&](const fs::path& path) { return IsLive(s, path); });
    std::set<fs::path> setAside;
    if (paths.empty() || s.unsure || !SetAsideNeeds(s, setAside) || !Alone(s)) return;
    for (const fs::path& path : paths) {
        if (setAside.contains(path)) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            (void)RemovePath(path);
        } else if (S_ISDIR(st.st_mode)) {
            (void)RemoveTree(path);  // a work folder (members of a load on their way)
        }
    }
}

void SweepLeftWork(State& s, const fs::path& folder) {
    if (s.unsure) return;
    std::error_code ec;
    std::vector<fs::path> left;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsWorkFileName(it->path().filename().string())) left.push_back(it->path());
    }
    RemoveLeftWork(s, std::move(left));
}

}  // namespace

fs::path CommitFolder() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    HoldLiveLock(s);
    const fs::path folder = s.root / kCommitFolder;
    // A folder made is durable before a record in it counts on it.
    if (::mkdir(folder.c_str(), 0700) == 0 && !SyncFolder(s.root)) {
        ::rmdir(folder.c_str());
        return {};
    }
    return folder;
}

fs::path CommitFolderPath() { return DriveTable::Instance().MachineRoot() / kCommitFolder; }

namespace {

// The told notes a recovery of this running program could not write, said once its state is let
// go of (the teller shows a message).
struct UnwrittenNotes {
    std::vector<fs::path> notes;
    UnwrittenNoteTeller teller = nullptr;
    void Take(State& s) {
        notes = std::exchange(s.unwritten, {});
        teller = s.teller;
    }
    ~UnwrittenNotes() {
        if (teller == nullptr) return;
        for (const fs::path& note : notes) teller(note);
    }
};

}  // namespace

void TouchFolder(const fs::path& folder) {
    State& s = TheState();
    UnwrittenNotes unwritten;
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    if (s.root.empty()) return;
    // A record that could not be put right is told (TakeRecoveredCommits) and tried again at
    // the next start; its files stay as they are meanwhile.
    (void)CheckCommits(s, &folder);
    if (s.touched.insert(folder.string()).second) SweepLeftWork(s, folder);
    unwritten.Take(s);
}

bool RecoverCommits() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    if (!s.root.empty()) HoldLiveLock(s);  // a program runs from its start (OtherProgramsRun)
    s.commitsChecked = false;
    s.atStart = true;
    const bool all = CheckCommits(s, nullptr);
    if (!s.root.empty()) TakeToldNotes(s);
    s.atStart = false;
    return all;
}

std::vector<RecoveredCommit> TakeRecoveredCommits() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.recovered, {});
}

bool ChangedByLiveCommit(const fs::path& path) {
    State& s = TheState();
    UnwrittenNotes unwritten;
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    if (s.root.empty()) return false;
    const fs::path folder = path.parent_path();
    (void)CheckCommits(s, &folder);
    unwritten.Take(s);
    for (const auto& [record, changing] : s.running) {
        if ((changing.targets.contains(path) || InATree(changing, path)) && StillRunning(record)) return true;
    }
    return false;
}

bool LiveCommitsSeen() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return !s.running.empty();
}

void NoteLiveWork(const fs::path& work) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    HoldLiveLock(s);
    s.live.insert(work);
}

void DropLiveWork(const fs::path& work) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.live.erase(work);
}

bool HoldRecord(int fd, const fs::path& record) {
    if (LockWhole(fd, true) != ByteLock::Refused) return true;
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    const fs::path note = NoteOf(record, kOwnerNote);
    if (!WriteNote(note, OwnerBody(), true)) return false;
    s.live.insert(note);
    return true;
}

void LetGoRecord(const fs::path& record) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    const fs::path note = NoteOf(record, kOwnerNote);
    if (s.live.erase(note) == 0) return;  // its lock went with its descriptor
    if (!RecordStands(record)) (void)::unlink(note.c_str());
}

bool OtherProgramsRun() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    return !s.root.empty() && !Alone(s);
}

void TellUnwrittenNotesWith(UnwrittenNoteTeller teller) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.teller = teller;
}

void PlaceLeftTrashWith(LeftTrashPlacer placer) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.placer = placer;
}

void NotePendingCommit() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.pending = true;
}

void ForgetTouchedFolders() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.commitsChecked = false;
    s.touched.clear();
    s.told.clear();
}

}  // namespace qv::files

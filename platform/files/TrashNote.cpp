#include "platform/files/TrashNote.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/CommitNotes.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileCommit.h"
#include "platform/files/WorkNames.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTrashHeader = "QV TRASH 1\n";

}  // namespace

TrashNote::~TrashNote() {
    if (path_.empty()) return;
    (void)::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);
    DropLiveWork(path_);
    ::rmdir(path_.parent_path().c_str());  // gone when no commit runs: nothing of it stays in the machine root
}

bool TrashNote::Write(const Entries& entries) {
    const fs::path folder = CommitFolder();
    if (folder.empty()) return false;
    std::string body(kTrashHeader);
    body += OwnerLine();
    for (const auto& [second, place] : entries) {
        body += "E\t" + second.string() + '\t' + place.string() + '\t' + IdText(IdOf(place)) + '\n';
    }
    const fs::path note = folder / ("T" + std::to_string(::getpid()) + RandomWorkName(folder).substr(3, 5) + std::string(kTrashNoteExt));
    NoteLiveWork(note);  // this process's own while it stands, where locks are refused
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != ENOENT) break;
        if (fd < 0 && CommitFolder().empty()) break;  // a recovery removed the folder as it found it empty
    }
    // Its lock, taken before it is written, tells a live delete from one whose process ended
    // (where locks are refused, the owner in it does).
    if (fd >= 0) (void)LockWhole(fd, true);
    if (fd < 0 || !WriteNoteTo(fd, note, body)) {
        if (fd >= 0) ::close(fd);
        DropLiveWork(note);
        return false;
    }
    path_ = note;
    fd_ = fd;
    return true;
}

// As a commit record's identity: one that tells no later file under a freed inode apart (no
// birth time, size or write time) is not taken for the file still there, and its copy goes to
// the trash.
bool TrashNote::StillThere(const Entry& entry) {
    FileId then;
    return IdFromText(entry.file, then) && then.Known() && IdOf(entry.place) == then;
}

std::optional<TrashNote::Left> TrashNote::Read(const fs::path& note) {
    const std::optional<std::string> body = ReadNote(note);
    if (!body || body->compare(0, kTrashHeader.size(), kTrashHeader) != 0) return std::nullopt;
    Left left;
    for (const std::vector<std::string>& line : NoteLines(body->substr(kTrashHeader.size()))) {
        if (line.empty()) continue;
        if (line[0] == "O") {
            left.owner = OwnerOfLine(line);
        } else if (line[0] == "E" && line.size() == 4 && !line[1].empty() && !line[2].empty()) {
            left.entries.push_back(Entry{line[1], line[2], line[3]});
        } else {
            return std::nullopt;
        }
    }
    return left;
}

}  // namespace qv::files

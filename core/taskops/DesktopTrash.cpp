#include "core/taskops/DesktopTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "core/messages/PageMessages.h"
#include "platform/clock/Clock.h"
#include "platform/files/CommitNotes.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ProcessOwner.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Gb2312.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTopTrashPrefix = ".Trash-";
constexpr int kMaxNameAttempts = 10000;

std::optional<dev_t> DeviceOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_dev;
}

// The home trash; nullopt when neither $XDG_DATA_HOME nor $HOME says where the home is.
std::optional<fs::path> HomeTrash() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return fs::path(data) / "Trash";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "share" / "Trash";
    }
    return std::nullopt;
}

// The device of the nearest folder of `path` that exists.
std::optional<dev_t> DeviceOfNearest(fs::path path) {
    for (;;) {
        if (auto device = DeviceOf(path)) return device;
        if (!path.has_relative_path()) return std::nullopt;
        path = path.parent_path();
    }
}

// The highest folder above `item` on the same file system.
fs::path TopOf(const fs::path& item, dev_t device) {
    fs::path top = item.parent_path();
    while (top.has_relative_path()) {
        const auto above = DeviceOf(top.parent_path());
        if (!above || *above != device) break;
        top = top.parent_path();
    }
    return top;
}

std::string PercentEncoded(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string DeletionDate() {
    const DateTime now = Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return text;
}

TrashMove Unread(const fs::path& path) { return TrashMove{false, path}; }
TrashMove Unwritten(const fs::path& path) {
    TrashMove move;
    move.unwritten = path;
    return move;
}

// A descriptor of a claimed .trashinfo that keeps its lock until the entry is made.
struct ClaimHeld {
    int fd = -1;
    ~ClaimHeld() {
        if (fd >= 0) ::close(fd);
    }
};

// Whether something is at `path`; nullopt when its look-up failed (something may be).
std::optional<bool> Exists(const fs::path& path) {
    const PathLookup found = files::LookUpHostPath(path, false);
    if (found.Failed()) return std::nullopt;
    return !found.Missing();
}

// Makes the trash's folders; a trash at the top of a file system is the user's own (0700).
// Moved set when they are there.
TrashMove MakeTrash(const fs::path& trash) {
    std::error_code ec;
    if (trash.filename().string().starts_with(kTopTrashPrefix)) {
        const std::optional<bool> there = Exists(trash);
        if (!there) return Unread(trash);
        if (!*there && ::mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST) return {};
    }
    for (const char* part : {"files", "info"}) {
        fs::create_directories(trash / part, ec);
        const PathLookup found = files::LookUpHostPath(trash / part);
        if (found.Failed()) return Unread(trash / part);
        if (!found.IsFolder()) return {};
    }
    return TrashMove{true, {}};
}

std::string InfoText(const fs::path& recordedPath) {
    return "[Trash Info]\nPath=" + PercentEncoded(recordedPath.string()) + "\nDeletionDate=" + DeletionDate() + "\n";
}

// The entry of `item` a delete cut part way left half made in `trash`: its .trashinfo written
// (Path `recordedPath`, as this entry's), its file never moved, and no live program making it
// (its claim's lock is free). Completed by moving `item` in under that name, so that the entry
// is made once: never a second under the next name with a .trashinfo naming no file. Moved is
// false when there is none (looked for up to the first free name).
TrashMove CompleteHalfMade(const fs::path& item, const fs::path& trash, const fs::path& recordedPath) {
    const std::string base = item.filename().string();
    const std::string path = "\nPath=" + PercentEncoded(recordedPath.string()) + "\n";
    for (int n = 1; n <= kMaxNameAttempts; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const fs::path infoPath = trash / "info" / (name + ".trashinfo");
        const fs::path target = trash / "files" / name;
        const std::optional<bool> claimed = Exists(infoPath);
        if (!claimed || !*claimed) return {};
        const std::optional<bool> made = Exists(target);
        if (!made) return {};
        std::string info;
        if (*made || ReadWholeHostFile(infoPath, info) != 0 || !info.starts_with("[Trash Info]\n") ||
            info.find(path) == std::string::npos) {
            continue;
        }
        // A name whose claim did not open is skipped.
        const ClaimHeld claim{OpenHostFile(infoPath, O_RDONLY)};
        if (claim.fd < 0 || LockWhole(claim.fd, false) == ByteLock::Held) continue;
        return TrashMove{RenameFile(item, target) == 0, {}};
    }
    return {};
}

}  // namespace

fs::path TrashFolderFor(const fs::path& item) {
    const fs::path absolute = fs::absolute(item).lexically_normal();
    const auto device = DeviceOf(absolute);
    const auto home = HomeTrash();
    if (home && (!device || DeviceOfNearest(*home) == device)) return *home;
    const fs::path top = device ? TopOf(absolute, *device) : absolute.parent_path();
    return top / (std::string(kTopTrashPrefix) + std::to_string(::getuid()));
}

TrashMove MoveIntoTrash(const fs::path& item, const fs::path& trash, const fs::path& recordedPath) {
    const std::optional<bool> there = Exists(item);
    if (!there) return Unread(item);
    if (!*there) return {};
    if (TrashMove made = MakeTrash(trash); !made) return made;
    const std::string base = item.filename().string();
    const std::string info = InfoText(recordedPath);
    for (int n = 1; n <= kMaxNameAttempts; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const fs::path infoPath = trash / "info" / (name + ".trashinfo");
        const fs::path target = trash / "files" / name;
        // The .trashinfo is claimed first (O_EXCL), as the freedesktop.org layout asks, so two deletions
        // never take the same name. Its lock, held until the entry is made, tells an entry being
        // made from one a cut left half made (CompleteHalfMade).
        const int fd = OpenHostFile(infoPath, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd == -EEXIST) continue;
        if (fd < 0) return Unwritten(infoPath);
        (void)LockWhole(fd, false);
        const bool written = WriteAllOf(fd, info);
        const ClaimHeld held{::fcntl(fd, F_DUPFD_CLOEXEC, 0)};
        const bool closed = ::close(fd) == 0;
        // A name whose look-up failed is never taken for a free one, nor skipped for a taken one.
        const std::optional<bool> taken = written && closed ? Exists(target) : std::optional<bool>(true);
        if (!taken || *taken) {
            ::unlink(infoPath.c_str());
            if (!taken) return Unread(target);
            if (written && closed) continue;
            return Unwritten(infoPath);
        }
        if (RenameFile(item, target) != 0) {
            ::unlink(infoPath.c_str());
            return {};
        }
        return TrashMove{true, {}};
    }
    return {};
}

namespace {

// A path that did not resolve: a look-up that failed on the way is said, naming it.
TrashMove NotResolved(const HostPath& host, std::string_view winPath) {
    TrashMove move;
    if (host.error == PathError::LookUpFailed) move.unreadWinPath = std::string(winPath);
    return move;
}

// Host `item` into the trash of host path `place` as the entry of the file there; `once`: as
// the entry a delete cut part way may have half made.
TrashMove MoveToTrashOf(const fs::path& item, fs::path place, bool once = false) {
    place = fs::absolute(place).lexically_normal();
    if (!place.has_filename()) place = place.parent_path();  // a folder path given with its separator
    const fs::path trash = TrashFolderFor(place);
    const bool topTrash = trash.filename().string().starts_with(kTopTrashPrefix);
    const fs::path recorded = topTrash ? place.lexically_relative(trash.parent_path()) : place;
    TrashMove moved = once ? CompleteHalfMade(item, trash, recorded) : TrashMove{};
    if (!moved) moved = MoveIntoTrash(item, trash, recorded);
    // The second name is the file the person knows, never its passing name in a work folder.
    if (moved.unread == item) moved.unread = place;
    return moved;
}

// The second names a delete left when its program ended are its files' entries all the same.
bool PlaceLeft(const fs::path& second, const fs::path& place) { return MoveToTrashOf(second, place, true).moved; }
[[maybe_unused]] const bool kPlacesLeftEntries = (PlaceLeftTrashWith(&PlaceLeft), true);

}  // namespace

TrashMove MoveToTrashAs(const fs::path& item, std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) return NotResolved(host, winPath);
    return MoveToTrashOf(item, host.path);
}

TrashMove MoveToTrash(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) return NotResolved(host, winPath);
    fs::path item = fs::absolute(host.path).lexically_normal();
    if (!item.has_filename()) item = item.parent_path();
    return MoveToTrashAs(item, winPath);
}

namespace {

// A host path as the person is shown it: its Windows path where it lies under a drive.
std::string Shown(const fs::path& path) {
    if (const std::optional<std::string> win = ToWindowsPath(path)) return *win;
    std::string shown;
    if (!text::TryFromUtf8(path.string(), shown)) shown = path.string();
    return shown;
}

}  // namespace

std::string TrashFaultText(const TrashMove& move) {
    if (move.moved) return {};
    if (!move.unreadWinPath.empty()) return FileReadFaultText(move.unreadWinPath);
    if (!move.unread.empty()) return FileReadFaultText(Shown(move.unread));
    if (!move.unwritten.empty()) return FileWriteFaultText(Shown(move.unwritten));
    return {};
}

}  // namespace qv::files

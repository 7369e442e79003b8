/*
 * Answers questions about files named by Windows paths and changes their times, names and
 * existence. Functions taking such a path first turn it into a host path with ToHostPath, and the
 * queries then go through LookUpHostPath, which fills one PathLookup that they read in different
 * ways. Removing and renaming go through FileIo, so injected faults and the record of recently
 * written files apply to them too. When ToHostPath fails because a look-up failed, stamping and
 * removing fall back on that record. DOS stamps are converted in local time, in both directions.
 */
#include "platform/files/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/RecentlyWritten.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

// Where the look-up of `winPath` failed (`host`), the path of a file this process made there
// (RecentlyWritten.h): a work file is still stamped and taken away behind a listing that keeps
// failing, as the process knows the file it made.
std::optional<fs::path> MadeHere(const HostPath& host, std::string_view winPath) {
    if (host.error != PathError::LookUpFailed) return std::nullopt;
    return RecentlyWrittenAt(winPath);
}


// The range a DOS stamp can hold: 1980-01-01 00:00:00 to 2107-12-31 23:59:58.
constexpr int kDosFirstYear = 1980;
// The year has seven bits in the stamp, so the last one is 1980 + 127 = 2107.
constexpr int kDosLastYear = kDosFirstYear + 127;


// Uses lstat, so a link whose target is gone still counts as existing; a failed lstat counts as
// nothing there.
bool Exists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// The last name of a Windows path, as given (UTF-8), or empty.
std::string LastNameUtf8(std::string_view winPath) {
    // A byte equal to a separator may be the second half of a two-byte character; the boundary
    // test keeps such a name from being cut in the middle.
    while (!winPath.empty() && (winPath.back() == '\\' || winPath.back() == '/') &&
           text::IsCharBoundary(winPath, winPath.size() - 1)) {
        winPath.remove_suffix(1);
    }
    std::size_t start = 0;
    // Walks forward by whole characters for the same reason. The name starts after the last
    // separator or drive colon, so "C:\A\B" gives "B" and "C:X" gives "X".
    for (std::size_t pos = 0; pos < winPath.size(); pos += text::CharLength(winPath, pos)) {
        if (winPath[pos] == '\\' || winPath[pos] == '/' || winPath[pos] == ':') {
            start = pos + 1;
        }
    }
    std::string utf8;
    return text::TryToUtf8(winPath.substr(start), utf8) ? utf8 : std::string();
}

}  // namespace

// Times outside the DOS range are clamped to its ends instead of wrapping in the seven-bit year.
std::uint32_t ToDosDateTime(std::time_t t) {
    std::tm tm {};
    if (::localtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 < kDosFirstYear) {
        return ((1u << 5) | 1u) << 16;  // 1980-01-01 00:00:00
    }
    if (tm.tm_year + 1900 > kDosLastYear) {
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    }
    // For 2024-03-15 13:45:31 the date is 44 << 9 | 3 << 5 | 15 = 0x586F and the time 13 << 11 |
    // 45 << 5 | 15 = 0x6DAF, together 0x586F6DAF. The odd second is lost: it reads back as 30.
    const std::uint32_t date = (static_cast<std::uint32_t>(tm.tm_year + 1900 - kDosFirstYear) << 9) |
                               (static_cast<std::uint32_t>(tm.tm_mon + 1) << 5) |
                               static_cast<std::uint32_t>(tm.tm_mday);
    const std::uint32_t time = (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
                               (static_cast<std::uint32_t>(tm.tm_min) << 5) |
                               static_cast<std::uint32_t>(tm.tm_sec / 2);
    return (date << 16) | time;
}

// Does not refuse impossible fields, unlike SetFileDosDateTime: mktime rolls them over, so month
// 13 becomes January of the next year.
std::time_t FromDosDateTime(std::uint32_t dos) {
    const std::uint32_t date = dos >> 16;
    const std::uint32_t time = dos & 0xFFFF;
    std::tm tm {};
    tm.tm_year = static_cast<int>(date >> 9) + kDosFirstYear - 1900;
    // A zero month or day (an empty stamp) stands for the first.
    tm.tm_mon = std::max(static_cast<int>((date >> 5) & 0x0F), 1) - 1;
    tm.tm_mday = std::max(static_cast<int>(date & 0x1F), 1);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // A negative value lets mktime work out whether daylight saving time applied at that moment.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

PathLookup LookUpPath(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) {
        // A look-up on the way that failed is no missing file; a bad name or no drive names none.
        PathLookup found;
        if (host.error == PathError::LookUpFailed) found.error = PathErrno(host);
        return found;
    }
    return LookUpHostPath(host.path);
}

PathLookup LookUpHostPath(const fs::path& host, bool followLinks) {
    PathLookup found;
    // Asked before the real look-up, so an injected fault is reported as a failed one without
    // touching the disk.
    if (int fault = InjectedFault(FileOp::Info, host)) {
        found.error = fault;
        return found;
    }
    struct stat st {};
    if ((followLinks ? ::stat(host.c_str(), &st) : ::lstat(host.c_str(), &st)) != 0) {
        // A path through a file ("A.DAT\\X") or a name too long names nothing, as a missing one.
        found.error = errno == ENOTDIR || errno == ENAMETOOLONG ? -ENOENT : -errno;
        return found;
    }
    found.error = 0;
    found.info.isDirectory = S_ISDIR(st.st_mode);
    // A folder reports size 0 here, while the stamp below keeps the size the system gave.
    found.info.size = found.info.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
    found.info.dosDateTime = ToDosDateTime(st.st_mtime);
    // Looks at the owner's write bit only, not at whether this process may write the file.
    found.info.readOnly = (st.st_mode & S_IWUSR) == 0;
    found.regular = S_ISREG(st.st_mode);
    // Uses the change time, not the last-write time: the latter can be set back, as
    // SetFileDosDateTime does, and would then hide a change.
    found.stamp = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
                   static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec};
    return found;
}

bool CopyHostFileTime(const fs::path& from, const fs::path& to) {
    if (InjectedFault(FileOp::Info, from) != 0) return false;
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return false;
    // The access time is carried over along with the last-write time, both in full precision
    // rather than in two-second DOS steps.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, to.c_str(), times, 0) == 0;
}

std::optional<FileInfo> GetFileInfo(std::string_view winPath) {
    const PathLookup found = LookUpPath(winPath);
    if (!found.Found()) return std::nullopt;
    return found.info;
}

bool FileExists(std::string_view winPath) {
    const PathLookup found = LookUpPath(winPath);
    // After a failed look-up both this and FolderExists answer true for the same path, so neither
    // answer alone proves the kind.
    return found.IsFile() || found.Failed();
}

bool FolderExists(std::string_view winPath) {
    const PathLookup found = LookUpPath(winPath);
    return found.IsFolder() || found.Failed();
}

bool MakeFolder(std::string_view winPath) {
    bool lookUpFailed = false;
    return MakeFolder(winPath, lookUpFailed);
}

bool MakeFolder(std::string_view winPath, bool& lookUpFailed) {
    const HostPath host = ToHostPath(winPath);
    lookUpFailed = host.error == PathError::LookUpFailed;
    if (!host) {
        return false;
    }
    std::error_code ec;
    // create_directories returns true only when it made something, so a folder that was already
    // there is not noted as made by this process.
    if (fs::create_directories(host.path, ec)) NoteMadeFolderHostPath(host.path);
    // The result rests on this test, not on the creation, so an existing folder is a success and a
    // plain file in its place is not.
    return fs::is_directory(host.path, ec);
}

bool SetFileDosDateTime(std::string_view winPath, std::uint32_t dosDateTime) {
    const std::uint32_t date = dosDateTime >> 16;
    const std::uint32_t time = dosDateTime & 0xFFFF;
    const int month = static_cast<int>((date >> 5) & 0x0F);
    const int day = static_cast<int>(date & 0x1F);
    const int hour = static_cast<int>(time >> 11);
    const int minute = static_cast<int>((time >> 5) & 0x3F);
    const int second = static_cast<int>(time & 0x1F) * 2;
    // The bit fields can hold more than a clock does: a seconds field of 30 means 60 and is
    // refused, while 29 gives 58.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    std::tm tm {};
    tm.tm_year = static_cast<int>(date >> 9) + kDosFirstYear - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    // mktime normalizes the structure it is given, so it works on a copy that can be compared with
    // the fields asked for.
    std::tm check = tm;
    const std::time_t when = std::mktime(&check);
    // 31 February and the like roll over into another day: no such date.
    if (when == static_cast<std::time_t>(-1) || check.tm_mday != day || check.tm_mon != month - 1) {
        return false;
    }
    const HostPath host = ToHostPath(winPath);
    const std::optional<fs::path> path = host ? std::optional<fs::path>(host.path) : MadeHere(host, winPath);
    if (!path) {
        return false;
    }
    // The access time is set to the stamp as well.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    return ::utimensat(AT_FDCWD, path->c_str(), times, 0) == 0;
}

bool RemoveFile(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    if (!host) {
        const std::optional<fs::path> made = MadeHere(host, winPath);
        return made && RemovePath(*made) == 0;
    }
    struct stat st {};
    // RemovePath would take away an empty folder, so folders are turned down before it is called.
    if (::lstat(host.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return false;  // a folder is not a file to remove
    }
    const int rc = RemovePath(host.path);
    // A file that was already missing counts as removed.
    return rc == 0 || rc == -ENOENT;
}

bool RemoveFolderTree(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    std::optional<fs::path> path;
    if (host) {
        path = host.path;
    } else if (host.error == PathError::LookUpFailed) {
        // Only a failed look-up leads to the record; a path refused for another reason leaves
        // `path` empty and nothing is removed.
        path = RecentlyMadeFolderAt(winPath);
    }
    if (!path) return false;
    (void)RemoveTree(*path);
    std::error_code ec;
    // Looks at the name itself without following a link, so a link left behind still counts as
    // there.
    return !fs::exists(fs::symlink_status(*path, ec));
}

bool RenamePath(std::string_view fromWinPath, std::string_view toWinPath) {
    const HostPath from = ToHostPath(fromWinPath);
    HostPath to = ToHostPath(toWinPath);
    if (!from || !to || !Exists(from.path)) {
        return false;
    }
    if (to.path == from.path) {
        // The target names the source itself in another case: a change of case only.
        const std::string given = LastNameUtf8(toWinPath);
        if (given.empty()) {
            return false;
        }
        // The name already has exactly this spelling, so there is nothing to rename and that is a
        // success.
        if (given == from.path.filename().string()) {
            return true;
        }
        // Keeps the source's folder and takes only the new spelling, so "a.dat" becomes "A.DAT" in
        // place.
        to.path = from.path.parent_path() / given;
    }
    // Renaming never replaces an existing file or folder, as on the system's own disks.
    if (Exists(to.path)) {
        return false;
    }
    // The system's rename would replace a file at the target, so the test above has to come first.
    return RenameFile(from.path, to.path) == 0;
}

}  // namespace qv::files

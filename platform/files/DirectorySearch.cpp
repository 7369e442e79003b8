#include "platform/files/DirectorySearch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/files/CommitRecovery.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

// A text cut into characters (one or two bytes each), ASCII letters upper-cased.
std::vector<std::string_view> Characters(std::string_view upperGb) {
    std::vector<std::string_view> chars;
    for (std::size_t pos = 0; pos < upperGb.size();) {
        const std::size_t len = text::CharLength(upperGb, pos);
        chars.push_back(upperGb.substr(pos, len));
        pos += len;
    }
    return chars;
}

// Plain wildcard match over characters: '*' any run, '?' exactly one character.
bool Glob(const std::vector<std::string_view>& name, const std::vector<std::string_view>& pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;  // pattern position after the last '*'
    std::size_t starN = 0;                       // name position that '*' stretches to
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == "*") {
            starP = ++p;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == "*") {
        ++p;
    }
    return p == pattern.size();
}

bool HasDot(std::string_view gb) {
    for (std::size_t pos = 0; pos < gb.size(); pos += text::CharLength(gb, pos)) {
        if (gb[pos] == '.') {
            return true;
        }
    }
    return false;
}

// Position just after the last whole-character '\' or '/' of `path` (0 when none; 2 after a
// bare drive such as "C:").
std::size_t NameStart(std::string_view path) {
    std::size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    for (std::size_t pos = 0; pos < path.size(); pos += text::CharLength(path, pos)) {
        if (path[pos] == '\\' || path[pos] == '/') {
            start = pos + 1;
        }
    }
    return start;
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
    const std::string upperName = text::UpperCase(name);
    const std::string upperPattern = text::UpperCase(pattern);
    const auto nameChars = Characters(upperName);
    auto patternChars = Characters(upperPattern);
    if (nameChars.empty() || patternChars.empty()) {
        return false;
    }
    // "X." asks for a name without an extension.
    if (patternChars.back() == "." && patternChars.size() > 1) {
        patternChars.pop_back();
        return !HasDot(upperName) && Glob(nameChars, patternChars);
    }
    if (Glob(nameChars, patternChars)) {
        return true;
    }
    // "X.*" also matches the bare name X, so "*.*" matches every name.
    const std::size_t n = patternChars.size();
    if (n >= 2 && patternChars[n - 2] == "." && patternChars[n - 1] == "*" && !HasDot(upperName)) {
        patternChars.resize(n - 2);
        return Glob(nameChars, patternChars);
    }
    return false;
}

DirListing ListDirectory(std::string_view winPattern, bool includeDirectories) {
    DirListing listing;
    std::vector<DirEntry>& entries = listing.entries;
    const std::size_t nameStart = NameStart(winPattern);
    const std::string_view namePattern = winPattern.substr(nameStart);
    std::string folder(winPattern.substr(0, nameStart));
    if (folder.empty()) {
        folder = std::string(1, DriveTable::Instance().ProgramDrive()) + ":\\";
    } else if (folder.size() == 2 && folder[1] == ':') {
        folder += '\\';
    }
    const auto fail = [&](int error) {
        listing.entries.clear();
        listing.error = error;
        return std::move(listing);
    };
    if (namePattern.empty()) return listing;
    // A search for one file resolves that file's path, so that a look-up on the way that fails
    // names it, as the listing's own fault does.
    const bool plain = namePattern.find_first_of("*?") == std::string_view::npos;
    HostPath host = ToHostPath(plain ? JoinWindowsPath(folder, namePattern) : folder);
    if (host.error == PathError::LookUpFailed) return fail(PathErrno(host));
    if (!host) return listing;
    if (plain) host.path = host.path.parent_path();
    // A fault names what the caller asked for: the folder for a pattern, the file for a plain
    // name (a search for one file tells of that file).
    const std::filesystem::path folderNamed = host.path.has_filename() ? host.path : host.path.parent_path();
    std::filesystem::path named = folderNamed;
    std::string utf8Name;
    if (namePattern.find_first_of("*?") == std::string_view::npos && text::TryToUtf8(namePattern, utf8Name)) {
        named = folderNamed / utf8Name;
    }
    if (int fault = InjectedFault(FileOp::List, named)) return fail(fault);
    TouchFolder(host.path);

    std::error_code ec;
    for (std::filesystem::directory_iterator it(host.path, ec), end; !ec && it != end; it.increment(ec)) {
        DirEntry entry;
        // A work file is no data: never listed, whatever the pattern.
        if (!text::TryFromUtf8(it->path().filename().string(), entry.name) || IsWorkFileName(entry.name) ||
            !MatchesDosPattern(entry.name, namePattern)) {
            continue;
        }
        if (int fault = InjectedFault(FileOp::Info, named)) return fail(fault);
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0) {
            if (errno == ENOENT) continue;  // a dangling link or an entry removed meanwhile
            return fail(-errno);
        }
        entry.isDirectory = S_ISDIR(st.st_mode);
        if ((entry.isDirectory && !includeDirectories) || (!entry.isDirectory && !S_ISREG(st.st_mode))) {
            continue;
        }
        entry.size = entry.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.dosDateTime = ToDosDateTime(st.st_mtime);
        entry.readOnly = (st.st_mode & S_IWUSR) == 0;
        entries.push_back(std::move(entry));
    }
    // A missing folder (or a path through a file) is an empty one.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) return fail(-ec.value());
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const std::string upperA = text::UpperCase(a.name);
        const std::string upperB = text::UpperCase(b.name);
        return upperA != upperB ? upperA < upperB : a.name < b.name;
    });
    return listing;
}

std::optional<std::vector<HostEntry>> ListHostFolder(const std::filesystem::path& host, std::filesystem::path* unread,
                                                     int* error) {
    const auto failed = [&](const std::filesystem::path& at, int rc) {
        if (unread != nullptr) *unread = at;
        if (error != nullptr) *error = rc < 0 ? rc : -EIO;
        return std::nullopt;
    };
    if (int fault = InjectedFault(FileOp::List, host)) return failed(host, fault);
    std::vector<HostEntry> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        HostEntry entry{it->path(), LookUpHostPath(it->path(), false)};
        if (!entry.lookup.Found()) return failed(entry.path, entry.lookup.error);
        entries.push_back(std::move(entry));
    }
    if (ec) return failed(host, -ec.value());
    return entries;
}

std::vector<DirEntry> SearchDirectory(std::string_view winPattern, bool includeDirectories) {
    return ListDirectory(winPattern, includeDirectories).entries;
}

}  // namespace qv::files

#include "platform/files/HostPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/CommitRecovery.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

bool IsSeparatorAt(std::string_view s, std::size_t i) {
    return s[i] == '\\' || s[i] == '/';
}

// Splits at '\' and '/' that stand as whole characters (a GBK trail byte may be 0x5C).
// Empty parts (doubled or trailing separators) are dropped.
std::vector<std::string_view> SplitComponents(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); i += text::CharLength(s, i)) {
        if (IsSeparatorAt(s, i)) {
            if (i > start) parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < s.size()) parts.push_back(s.substr(start));
    return parts;
}

// Whether a path is there, as written; Failed with the -errno of a look-up that failed.
struct Presence {
    enum { There, NotThere, Failed } state;
    int error = 0;
};

// Whether `p` is there, as written; a look-up that failed (counted for `target`, the path being
// resolved) is said as such, never as "not there".
Presence Look(const fs::path& p, const fs::path& target) {
    if (int fault = InjectedResolveFault(FileOp::Info, target)) return {Presence::Failed, fault};
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) return {Presence::There};
    // A path through a file or a name too long names nothing, as a missing one.
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return {Presence::NotThere};
    return {Presence::Failed, -errno};
}

// One listing of a folder: each entry's GB2312 name with ASCII letters upper-cased, and the
// first entry (in byte order) of each such name.
struct Listing {
    fs::path folder;
    std::vector<std::pair<std::string, std::string>> entries;  // sorted by the upper-cased name
};

// The listing of `folder`; nullopt, `error` set, when it failed (a missing folder lists as empty).
std::optional<Listing> ListFolder(const fs::path& folder, const fs::path& target, int& error) {
    if ((error = InjectedResolveFault(FileOp::List, target)) != 0) return std::nullopt;
    Listing listing{folder, {}};
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string host = it->path().filename().string();
        std::string gb;
        if (text::TryFromUtf8(host, gb)) listing.entries.emplace_back(text::UpperCase(gb), std::move(host));
    }
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        error = -ec.value();
        return std::nullopt;
    }
    std::sort(listing.entries.begin(), listing.entries.end());
    return listing;
}

std::optional<std::string> Lookup(const Listing& listing, const std::string& upperName) {
    const auto it = std::lower_bound(listing.entries.begin(), listing.entries.end(), std::make_pair(upperName, std::string()));
    if (it == listing.entries.end() || it->first != upperName) return std::nullopt;
    return it->second;
}

// Listings kept for later look-ups in their folders.
struct KeptListings {
    std::vector<Listing> listings;
    // Each look-up in a kept listing counted (and failed) as the listing it stands for: the
    // paths of an operation then meet the fault seam as they would one by one.
    bool countEachUse = false;
};

// The listings kept while a FolderListingScope lives on the thread.
thread_local int listingScopes = 0;
thread_local KeptListings scopeListings;
thread_local std::string presentDrives;  // drive letters whose folder was there

// How a path is resolved: the listings it may take and keep (none: the thread's scope's, if
// any), and whether its last name is kept as written (a name of our own making).
struct Resolution {
    KeptListings* kept = nullptr;
    bool lastAsWritten = false;
};

// What stands in a folder for a name: the entry's host name, none, or a look-up that failed.
struct Entry {
    std::optional<fs::path> name;
    int error = 0;  // the -errno of a look-up or listing that failed
};

// The entry of `folder` that stands for `gbName`: the exact UTF-8 name when it exists, else the
// first (in byte order) whose GB2312 form equals it with ASCII letters upper-cased.
Entry FindEntry(const fs::path& folder, std::string_view gbName, const std::string& utf8Name, const fs::path& target,
                KeptListings* kept) {
    const Presence exact = Look(folder / utf8Name, target);
    if (exact.state == Presence::Failed) return {std::nullopt, exact.error};
    if (exact.state == Presence::There) return {fs::path(utf8Name)};
    int error = 0;
    const std::string wanted = text::UpperCase(gbName);
    std::optional<std::string> found;
    if (kept == nullptr && listingScopes > 0) kept = &scopeListings;
    if (kept != nullptr) {
        auto& listings = kept->listings;
        auto at = std::find_if(listings.begin(), listings.end(), [&](const Listing& l) { return l.folder == folder; });
        if (at == listings.end()) {
            std::optional<Listing> listing = ListFolder(folder, target, error);
            if (!listing) return {std::nullopt, error};  // not kept: the next look-up lists again
            listings.push_back(std::move(*listing));
            at = listings.end() - 1;
        } else if (kept->countEachUse) {
            if ((error = InjectedResolveFault(FileOp::List, target)) != 0) return {std::nullopt, error};
        }
        found = Lookup(*at, wanted);
    } else {
        const std::optional<Listing> listing = ListFolder(folder, target, error);
        if (!listing) return {std::nullopt, error};
        found = Lookup(*listing, wanted);
    }
    if (found) return {fs::path(*found)};
    return {};
}

// Appends the components of `rest` to `base`, each matched against existing entries. The path as
// written is looked up whole first, then its folder: where that is there, each name is as
// written, and only the names below need matching.
HostPath Resolve(fs::path base, std::string_view rest, const Resolution& how) {
    std::vector<std::pair<std::string_view, std::string>> parts;  // GB2312, UTF-8
    fs::path target = base;
    for (std::string_view part : SplitComponents(rest)) {
        if (part == "." || part == "..") return {{}, PathError::BadName};
        for (char c : part) {
            // Control characters and ':' never stand in a stored name.
            if (static_cast<unsigned char>(c) < 0x20 || c == ':') return {{}, PathError::BadName};
        }
        std::string utf8;
        if (!text::TryToUtf8(part, utf8)) return {{}, PathError::BadName};
        target /= utf8;
        parts.emplace_back(part, std::move(utf8));
    }
    if (parts.empty()) return {std::move(base), PathError::None};
    const auto failed = [](int error) { return HostPath{{}, PathError::LookUpFailed, error}; };
    // A last name kept as written is the same whether or not it is there: only its folder counts.
    if (!how.lastAsWritten) {
        const Presence whole = Look(target, target);
        if (whole.state == Presence::Failed) return failed(whole.error);
        if (whole.state == Presence::There) return {std::move(target), PathError::None};
    }
    std::size_t from = 0;
    if (parts.size() > 1) {
        const fs::path folder = target.parent_path();
        const Presence there = Look(folder, target);
        if (there.state == Presence::Failed) return failed(there.error);
        if (there.state == Presence::There) {
            base = folder;
            from = parts.size() - 1;
        }
    }
    const std::size_t matched = how.lastAsWritten ? parts.size() - 1 : parts.size();
    bool existing = true;
    for (std::size_t i = from; i < parts.size(); ++i) {
        const auto& [part, utf8] = parts[i];
        if (existing && i < matched) {
            const Entry entry = FindEntry(base, part, utf8, target, how.kept);
            if (entry.error != 0) return failed(entry.error);
            if (entry.name) {
                base /= *entry.name;
                continue;
            }
            existing = false;
        }
        base /= utf8;
    }
    return {std::move(base), PathError::None};
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

FolderListingScope::FolderListingScope() { ++listingScopes; }

FolderListingScope::~FolderListingScope() {
    if (--listingScopes == 0) {
        scopeListings.listings.clear();
        presentDrives.clear();
    }
}

namespace {

HostPath Map(std::string_view winPath, const Resolution& how);

// What a process ended part way left there is put right before the path is used (and in the
// folder itself, for a folder's path).
HostPath Touched(HostPath host, std::string_view winPath) {
    if (host) {
        TouchFolder(host.path.parent_path());
        if (winPath.back() == '\\' || winPath.back() == '/') TouchFolder(host.path);
    }
    return host;
}

}  // namespace

HostPath ToHostPath(std::string_view winPath) { return Touched(Map(winPath, {}), winPath); }

HostPath ToHostPathOfOwnName(std::string_view winPath) { return Touched(Map(winPath, {nullptr, true}), winPath); }

struct FolderListings::Kept : KeptListings {};

FolderListings::FolderListings() : kept_(std::make_unique<Kept>()) { kept_->countEachUse = true; }

FolderListings::~FolderListings() = default;

HostPath FolderListings::ToHostPath(std::string_view winPath) {
    return Touched(Map(winPath, {kept_.get(), false}), winPath);
}

namespace {

HostPath Map(std::string_view winPath, const Resolution& how) {
    if (winPath.empty()) return {{}, PathError::BadName};
    const DriveTable& drives = DriveTable::Instance();

    if (winPath.front() == '/') return Resolve("/", winPath.substr(1), how);

    if (winPath.size() >= 2 && winPath[0] == '\\' && winPath[1] == '\\') {
        // "\\SERVER\SHARE\rest"
        const auto parts = SplitComponents(winPath);
        if (parts.size() < 2) return {{}, PathError::BadName};
        const std::string_view share = parts[1];
        const std::size_t shareEnd = static_cast<std::size_t>(share.data() - winPath.data()) + share.size();
        const auto folder = drives.ShareFolder(winPath.substr(0, shareEnd));
        if (!folder || !IsFolder(*folder)) return {{}, PathError::Absent};
        return Resolve(*folder, winPath.substr(shareEnd), how);
    }

    char letter = drives.ProgramDrive();
    std::string_view rest = winPath;
    if (winPath.size() >= 2 && winPath[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(winPath[0]))) return {{}, PathError::BadName};
        letter = winPath[0];
        rest = winPath.substr(2);
    }
    // Within a listing scope a drive's folder is looked for once.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (listingScopes == 0 || presentDrives.find(upper) == std::string::npos) {
        if (drives.Kind(letter) == DriveKind::Absent) return {{}, PathError::Absent};
        if (listingScopes > 0) presentDrives.push_back(upper);
    }
    return Resolve(*drives.DriveFolder(letter), rest, how);
}

}  // namespace

std::optional<std::string> ToWindowsPath(const fs::path& host) {
    std::error_code ec;
    const fs::path full = fs::absolute(host, ec).lexically_normal();
    if (ec) return std::nullopt;
    const DriveTable& drives = DriveTable::Instance();

    // The deepest drive or share folder that holds the path wins.
    std::string prefix;
    fs::path relative;
    std::size_t bestDepth = 0;
    auto consider = [&](const fs::path& folder, std::string name) {
        const fs::path base = fs::absolute(folder, ec).lexically_normal();
        if (ec) return;
        const fs::path rel = full.lexically_relative(base);
        if (rel.empty() || *rel.begin() == "..") return;
        const std::size_t depth = static_cast<std::size_t>(std::distance(base.begin(), base.end()));
        if (!prefix.empty() && depth <= bestDepth) return;
        prefix = std::move(name);
        relative = rel;
        bestDepth = depth;
    };
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (const auto folder = drives.DriveFolder(c)) consider(*folder, std::string(1, c) + ":");
    }
    for (const auto& [unc, folder] : drives.Shares()) consider(folder, unc);
    if (prefix.empty()) return std::nullopt;

    std::string win = prefix;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        std::string gb;
        if (!text::TryFromUtf8(name, gb)) return std::nullopt;
        win += '\\';
        win += gb;
    }
    // The root of a drive, and a host path given with a trailing separator, name folders.
    if (win == prefix || (host.has_relative_path() && !host.has_filename())) win += '\\';
    return win;
}

int PathErrno(const HostPath& host) {
    switch (host.error) {
        case PathError::None: return 0;
        case PathError::Absent: return -ENOENT;
        case PathError::LookUpFailed: return host.lookUpError != 0 ? host.lookUpError : -EIO;
        case PathError::BadName: break;
    }
    return -EINVAL;
}

std::string JoinWindowsPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty()) {
        const std::size_t last = joined.size() - 1;
        const bool hasSeparator = (joined[last] == '\\' || joined[last] == '/') && text::IsCharBoundary(joined, last);
        if (!hasSeparator) joined += '\\';
    }
    joined += name;
    return joined;
}

}  // namespace qv::files

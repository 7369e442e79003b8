/*
 * Keeps two short in-memory lists of host paths, files written and folders made, each ordered
 * oldest to newest and shared by all threads under one mutex. Noting a path puts it at the back
 * and drops the oldest beyond the limit, while removals and renames update the file list only. A
 * look-up turns the kept paths back into their Windows form and compares those with the one asked
 * for.
 */
#include "platform/files/RecentlyWritten.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

// Work files live for one run: the last few dozen are all a failing removal can want.
constexpr std::size_t kKept = 64;
constexpr std::size_t kKeptFolders = 16;

std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

std::deque<std::filesystem::path>& Kept() {
    static std::deque<std::filesystem::path> kept;
    return kept;
}

std::deque<std::filesystem::path>& KeptFolders() {
    static std::deque<std::filesystem::path> kept;
    return kept;
}

// `host` as the newest of `kept`, which holds at most `most`. Under Guard().
void Note(std::deque<std::filesystem::path>& kept, const std::filesystem::path& host, std::size_t most) {
    // Erasing first keeps a path in the list once: noting A, B, A leaves B, A, and writing a known
    // file again pushes no other out.
    if (const auto it = std::find(kept.begin(), kept.end(), host); it != kept.end()) kept.erase(it);
    kept.push_back(host);
    if (kept.size() > most) kept.pop_front();
}

// A Windows path as compared: '/' as '\', ASCII letters upper-cased.
std::string Comparable(std::string_view winPath) {
    std::string s(winPath);
    std::replace(s.begin(), s.end(), '/', '\\');
    return text::UpperCase(s);
}

}  // namespace

void NoteWrittenHostPath(const std::filesystem::path& host) {
    const std::lock_guard lock(Guard());
    Note(Kept(), host, kKept);
}

void NoteMadeFolderHostPath(const std::filesystem::path& host) {
    const std::lock_guard lock(Guard());
    Note(KeptFolders(), host, kKeptFolders);
}

void ForgetWrittenHostPath(const std::filesystem::path& host) {
    const std::lock_guard lock(Guard());
    std::deque<std::filesystem::path>& kept = Kept();
    if (const auto it = std::find(kept.begin(), kept.end(), host); it != kept.end()) kept.erase(it);
}

void MoveWrittenHostPath(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::lock_guard lock(Guard());
    std::deque<std::filesystem::path>& kept = Kept();
    const auto it = std::find(kept.begin(), kept.end(), from);
    // A path that was not kept, or has already dropped off, is not added under its new name.
    if (it == kept.end()) return;
    kept.erase(it);
    // The rename replaced whatever `to` named, so its earlier entry goes too: A, B, C with A moved
    // to B leaves C, B.
    if (const auto old = std::find(kept.begin(), kept.end(), to); old != kept.end()) kept.erase(old);
    kept.push_back(to);
}

namespace {

// The newest of `kept` whose Windows form is `winPath`; a folder's with or without its last '\'.
std::optional<std::filesystem::path> Find(const std::deque<std::filesystem::path>& kept, std::string_view winPath) {
    // Both sides lose their trailing separators once the slashes are unified: "c:/work/" is
    // compared as "C:\WORK". A lone "\" stays.
    std::string wanted = Comparable(winPath);
    while (wanted.size() > 1 && wanted.back() == '\\') wanted.pop_back();
    // Searched from the back, so that of several host paths that compare equal the one noted last
    // is returned.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const std::optional<std::string> win = ToWindowsPath(*it);
        if (!win) continue;
        std::string found = Comparable(*win);
        while (found.size() > 1 && found.back() == '\\') found.pop_back();
        if (found == wanted) return *it;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> RecentlyWrittenAt(std::string_view winPath) {
    const std::lock_guard lock(Guard());
    return Find(Kept(), winPath);
}

std::optional<std::filesystem::path> RecentlyMadeFolderAt(std::string_view winPath) {
    const std::lock_guard lock(Guard());
    return Find(KeptFolders(), winPath);
}

}  // namespace qv::files

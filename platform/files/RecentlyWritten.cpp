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

std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

std::deque<std::filesystem::path>& Kept() {
    static std::deque<std::filesystem::path> kept;
    return kept;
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
    std::deque<std::filesystem::path>& kept = Kept();
    if (const auto it = std::find(kept.begin(), kept.end(), host); it != kept.end()) kept.erase(it);
    kept.push_back(host);
    if (kept.size() > kKept) kept.pop_front();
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
    if (it == kept.end()) return;
    kept.erase(it);
    if (const auto old = std::find(kept.begin(), kept.end(), to); old != kept.end()) kept.erase(old);
    kept.push_back(to);
}

std::optional<std::filesystem::path> RecentlyWrittenAt(std::string_view winPath) {
    const std::string wanted = Comparable(winPath);
    const std::lock_guard lock(Guard());
    const std::deque<std::filesystem::path>& kept = Kept();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const std::optional<std::string> win = ToWindowsPath(*it);
        if (win && Comparable(*win) == wanted) return *it;
    }
    return std::nullopt;
}

}  // namespace qv::files

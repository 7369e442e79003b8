/*
 * Turns drive letters and UNC shares into host folders. Reload takes the machine root from the
 * environment and fills the letter and share maps from drives.ini; lookups try those maps first,
 * and a letter without a mapping falls back to its own folder under the root. Kind builds on
 * DriveFolder and asks the file system at each call, so a folder that appears or goes is noticed
 * without a Reload. Nothing here locks the table, so a Reload must not run alongside lookups on
 * other threads.
 */
#include "platform/files/DriveTable.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <sstream>
#include <system_error>

#include "platform/files/WholeFile.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

char UpperLetter(char c) {
    // The cast matters: toupper is undefined for negative values, which bytes above 0x7F become
    // where char is signed.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsLetter(char c) {
    const char u = UpperLetter(c);
    return u >= 'A' && u <= 'Z';
}

// The carriage return is cut from the end only, so files with CRLF line ends read the same.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperLetter(c);
    return out;
}

std::optional<DriveKind> KindNamed(std::string_view name) {
    const std::string upper = AsciiUpper(name);
    if (upper == "FIXED") return DriveKind::Fixed;
    if (upper == "REMOVABLE") return DriveKind::Removable;
    if (upper == "REMOTE") return DriveKind::Remote;
    if (upper == "CDROM") return DriveKind::CdRom;
    return std::nullopt;
}

std::filesystem::path DefaultRoot() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; the user database is asked next, and "/" is the last resort.
    if (home == nullptr || *home == '\0') {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    return std::filesystem::path(home != nullptr ? home : "/") / ".local" / "share" / "qv";
}

// "\\SERVER\SHARE" in the key form: GB2312, '/' taken as '\', ASCII upper case, no trailing
// separator. Empty when `unc` is not a server and a share.
std::string ShareKey(std::string_view unc) {
    std::string key = text::UpperCase(unc);
    // Steps by whole characters, so a byte inside a two-byte character is not taken for a
    // separator.
    for (std::size_t i = 0; i < key.size(); i += text::CharLength(key, i)) {
        if (key[i] == '/') key[i] = '\\';
    }
    while (key.size() > 2 && key.back() == '\\' && text::IsCharBoundary(key, key.size() - 1)) key.pop_back();
    // The shortest key that passes is five bytes long: two backslashes, a one-byte server, a
    // backslash and a one-byte share.
    if (key.size() < 5 || key[0] != '\\' || key[1] != '\\') return {};
    // Exactly one separator between a non-empty server and a non-empty share.
    std::size_t separators = 0;
    std::size_t at = 0;
    for (std::size_t i = 2; i < key.size(); i += text::CharLength(key, i)) {
        if (key[i] == '\\') {
            ++separators;
            at = i;
        }
    }
    // "//srv/data/" has become "\\SRV\DATA" by now: one separator, at index 5 of 10 bytes, so it
    // passes. A separator at index 2 means an empty server.
    if (separators != 1 || at == 2 || at + 1 == key.size()) return {};
    return key;
}

}  // namespace

DriveTable& DriveTable::Instance() {
    static DriveTable table;
    return table;
}

DriveTable::DriveTable() { Reload(); }

void DriveTable::Reload() {
    const char* machine = std::getenv("QV_MACHINE");
    // An empty QV_MACHINE counts as unset.
    root_ = (machine != nullptr && *machine != '\0') ? std::filesystem::path(machine) : DefaultRoot();
    programDrive_ = 'C';
    drives_.clear();
    shares_.clear();
    unread_ = false;

    std::string bytes;
    const int read = ReadWholeHostFile(IniPath(), bytes);
    // No drives.ini is a normal state: the defaults set above stand, and letters resolve to
    // folders under the root.
    if (read == -ENOENT) return;
    if (read != 0) {
        // Which drives it maps is not known: none is taken for a local folder.
        unread_ = true;
        return;
    }
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        const auto eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = TrimBlanks(text.substr(0, eq));
        const std::string_view value = TrimBlanks(text.substr(eq + 1));
        if (value.empty()) continue;

        if (AsciiUpper(key) == "PROGRAM") {
            // Takes a bare letter only: "program=d" gives D, while "program=D:" is ignored and
            // leaves the drive as it was.
            if (value.size() == 1 && IsLetter(value[0])) programDrive_ = UpperLetter(value[0]);
        } else if (key.size() == 1 && IsLetter(key[0])) {
            // Splits at the first colon, so later ones stay in the folder: "D=fixed:/srv/a:b" maps
            // D to "/srv/a:b".
            const auto colon = value.find(':');
            if (colon == std::string_view::npos) continue;
            const auto kind = KindNamed(TrimBlanks(value.substr(0, colon)));
            const std::string_view folder = TrimBlanks(value.substr(colon + 1));
            if (!kind || folder.empty()) continue;
            // A relative folder is taken from the machine root.
            drives_[UpperLetter(key[0])] = Mapping{*kind, root_ / std::filesystem::path(folder)};
        } else if (key.starts_with("\\\\")) {
            // The file is host text (UTF-8); the share is kept in the system's encoding.
            std::string gbKey;
            if (!text::TryFromUtf8(key, gbKey)) continue;
            gbKey = ShareKey(gbKey);
            // An absolute value replaces the root in this join, a relative one is appended to it.
            // A later line for the same share wins.
            if (!gbKey.empty()) shares_[gbKey] = root_ / std::filesystem::path(value);
        }
    }
}

DriveKind DriveTable::Kind(char letter) const {
    const auto folder = DriveFolder(letter);
    std::error_code ec;
    // The error code keeps a failed look from throwing; such a drive counts as absent.
    if (!folder || !std::filesystem::is_directory(*folder, ec)) return DriveKind::Absent;
    const char upper = UpperLetter(letter);
    // A mapping decides the kind even for A and B, so "A=fixed:..." makes A a fixed drive.
    if (auto it = drives_.find(upper); it != drives_.end()) return it->second.kind;
    return (upper == 'A' || upper == 'B') ? DriveKind::Removable : DriveKind::Fixed;
}

std::optional<std::filesystem::path> DriveTable::DriveFolder(char letter) const {
    if (!IsLetter(letter) || unread_) return std::nullopt;
    const char upper = UpperLetter(letter);
    if (auto it = drives_.find(upper); it != drives_.end()) return it->second.folder;
    // The folder name is the upper-case letter, so 'c' and 'C' both give <root>/C on a
    // case-sensitive host.
    return root_ / std::string(1, upper);
}

std::optional<std::filesystem::path> DriveTable::ShareFolder(std::string_view unc) const {
    // The query goes through the same key form as the stored shares; without that, a different
    // case or slash would miss.
    const std::string key = ShareKey(unc);
    if (key.empty()) return std::nullopt;
    if (auto it = shares_.find(key); it != shares_.end()) return it->second;
    return std::nullopt;
}

bool DriveTable::CreateProgramDrive() {
    // A mapped drive can be Absent too, so the map is asked separately to keep its folder from
    // being made here.
    if (unread_ || Kind(programDrive_) != DriveKind::Absent || drives_.contains(programDrive_)) return false;
    std::error_code ec;
    std::filesystem::create_directories(root_ / std::string(1, programDrive_), ec);
    // Asks for the drive again instead of using the result of create_directories, which is false
    // when the folder already exists.
    return !ec && Kind(programDrive_) != DriveKind::Absent;
}

std::string DriveTable::PresentDrives() const {
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (Kind(c) != DriveKind::Absent) letters += c;
    }
    return letters;
}

}  // namespace qv::files

#include "platform/files/DiskState.h"

#include <dirent.h>

#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/files/DriveTable.h"
#include "platform/files/FileIo.h"
#include "platform/files/WholeFile.h"

namespace qv::files {

namespace {

// Mount points escape blanks, tabs, newlines and backslashes as three octal digits.
std::string Unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            field.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
            out.push_back(static_cast<char>(std::stoi(std::string(field.substr(i + 1, 3)), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

bool IsMountPoint(const std::filesystem::path& folder, std::string_view mounts) {
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(folder, error);
    std::istringstream lines{std::string(mounts)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        if (fields >> device >> point && std::filesystem::path(Unescape(point)) == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// `mounts` gives the mount table (nullopt when it did not read); it is asked only for a
// removable drive of the host.
template <typename Mounts>
DiskState StateOf(char letter, const Mounts& mounts) {
    const DriveTable& drives = DriveTable::Instance();
    const auto folder = drives.DriveFolder(letter);
    if (!folder || drives.Kind(letter) == DriveKind::Absent) {
        return DiskState::NotReady;
    }
    const bool ownFolder = *folder == drives.MachineRoot() / std::string(1, static_cast<char>(std::toupper(letter)));
    if (!ownFolder && drives.Kind(letter) == DriveKind::Removable) {
        const std::optional<std::string> table = mounts();
        // A mount table that did not read says nothing of the disk: not "no disk in the drive".
        if (!table) return DiskState::Unreadable;
        if (!IsMountPoint(*folder, *table)) return DiskState::NotReady;
    }
    if (InjectedFault(FileOp::Open, *folder) != 0) return DiskState::Unreadable;
    DIR* directory = ::opendir(folder->c_str());
    if (directory == nullptr) {
        return DiskState::Unreadable;
    }
    ::closedir(directory);
    return DiskState::Ready;
}

}  // namespace

DiskState FloppyDiskState(char letter, std::string_view mounts) {
    return StateOf(letter, [&] { return std::optional<std::string>(mounts); });
}

DiskState FloppyDiskState(char letter) {
    // Read only where it decides: a drive in the machine's own folder is always there.
    return StateOf(letter, [] {
        std::string text;
        return ReadWholeHostFile("/proc/self/mounts", text) == 0 ? std::optional<std::string>(std::move(text))
                                                                 : std::nullopt;
    });
}

}  // namespace qv::files

/*
 * Tests the parent's name before it looks at the disk, then makes a single level with mkdir: a
 * missing parent is never created.
 */
#include "platform/files/TaskSubfolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace qv::files {

namespace {

bool IsFolder(const std::filesystem::path& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names on the host may be of any case: the drive table matches them case-insensitively.
bool EndsWithIgnoringCase(const std::string& name, std::string_view tail) {
    // A bare ".QF3" is refused: its 4 characters are not more than the tail's 4, so something must
    // stand before the extension.
    if (name.size() <= tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = name[name.size() - tail.size() + i];
        // Only the name is folded, so `tail` must be given in upper case.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != tail[i]) return false;
    }
    return true;
}

}  // namespace

bool MakeMissingTaskSubfolder(const std::filesystem::path& hostFolder) {
    std::filesystem::path folder = hostFolder;
    if (!folder.has_filename()) folder = folder.parent_path();  // "…\ANAL\" as well as "…\ANAL"
    const std::filesystem::path task = folder.parent_path();
    const std::string taskName = task.filename().string();
    if (!EndsWithIgnoringCase(taskName, kUnitTaskFolderExtension) &&
        !EndsWithIgnoringCase(taskName, kAggTaskFolderExtension))
        return false;
    if (!IsFolder(task)) return false;
    // Another process may make the folder first: EEXIST then still counts, unless what stands
    // there is no folder.
    return ::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(folder));
}

}  // namespace qv::files

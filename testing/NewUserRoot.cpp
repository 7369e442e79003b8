/*
 * Copies a stored directory tree over a test machine's root, makes it writable, and only then
 * reloads the drive table and the current task.
 */
#include "testing/NewUserRoot.h"

#include <filesystem>

#include "core/tasks/CurrentTask.h"
#include "platform/files/DriveTable.h"

namespace qv::test {

void UseNewUserRoot(const MachineRoot& machine) {
    namespace fs = std::filesystem;
    const fs::path from = QV_NEW_USER_ROOT;
    ASSERT_TRUE(fs::is_directory(from)) << from;
    // Files of the same name are replaced; others already in the root stay.
    fs::copy(from, machine.Root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The stored copy may be read-only; the programs rewrite their files.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(machine.Root())) {
        // Adding keeps the other bits, such as the search bit of folders: 0444 becomes 0644, 0555
        // becomes 0755.
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    files::DriveTable::Instance().Reload();
    // A failed assertion returns from this function only; the caller runs on.
    ASSERT_EQ(LoadCurrentTask(), 1);
}

}  // namespace qv::test

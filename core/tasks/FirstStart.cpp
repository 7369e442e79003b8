#include "core/tasks/FirstStart.h"

#include <string>

#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"

namespace qv {

bool PrepareFirstStart() {
    files::DriveTable& drives = files::DriveTable::Instance();
    if (drives.Unread()) {
        ShowFileReadFault(drives.IniPath().string());
        return false;
    }
    if (!drives.CreateProgramDrive()) return false;
    bool made = true;
    for (std::string folder : {Context().InstallRoot, Context().TempFolder}) {
        if (folder.empty()) continue;
        folder[0] = drives.ProgramDrive();
        made = files::MakeFolder(folder) && made;
    }
    return made;
}

}  // namespace qv

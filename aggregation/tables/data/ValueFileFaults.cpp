#include "aggregation/tables/data/ValueFileFaults.h"

#include <string>

#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"

namespace qv {

bool ShowValueFileFault(const AggValueFile& file, AggValueFile::State state, std::string_view folder, std::string_view name) {
    const std::string path = files::JoinWindowsPath(folder, name);
    if (state == AggValueFile::State::Damaged) {
        // The state also covers a file that did not open at all (refused to this user, a
        // failing disk): that one may be sound, and is said as not read.
        if (file.NotRead()) {
            ShowFileReadFault(path);
        } else {
            ShowFileStructureFault(path);
        }
        return true;
    }
    // A refused open (an I/O error, no permission) leaves the file there.
    if (state != AggValueFile::State::Open && files::FileExists(path)) {
        ShowFileReadFault(path);
        return true;
    }
    return false;
}

}  // namespace qv

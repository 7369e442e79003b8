#include "aggregation/tables/data/ValueFileFaults.h"

#include <string>

#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"

namespace qv {

bool ShowValueFileFault(AggValueFile::State state, std::string_view folder, std::string_view name) {
    const std::string path = files::JoinWindowsPath(folder, name);
    if (state == AggValueFile::State::Damaged) {
        ShowFileStructureFault(path);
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

#include "aggregation/tables/data/ValueFileFaults.h"

#include <cerrno>
#include <string>

#include "core/helpers/WorkCopies.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"

namespace qv {

void DataFileFault::Show() const {
    if (Path.empty()) return;
    if (Held) {
        ShowFileWriteFault(Path);
    } else if (Damaged) {
        ShowFileStructureFault(Path);
    } else {
        ShowFileReadFault(Path);
    }
}

DataFileFault ValueFileFaultOf(const AggValueFile& file, AggValueFile::State state, std::string_view path) {
    if (state == AggValueFile::State::Damaged) {
        // The state also covers a file that did not open at all (refused to this user, a
        // failing disk): that one may be sound, and is said as not read.
        return {std::string(path), !file.NotRead()};
    }
    // A refused open (an I/O error, no permission) leaves the file there.
    if (state != AggValueFile::State::Open && files::FileExists(path)) return {std::string(path), false};
    return {};
}

bool ShowValueFileFault(const AggValueFile& file, AggValueFile::State state, std::string_view folder, std::string_view name) {
    const DataFileFault fault = ValueFileFaultOf(file, state, files::JoinWindowsPath(folder, name));
    fault.Show();
    return !fault.empty();
}

DataFileFault HoldValueFile(std::string_view path, r_open& hold) {
    const int opened = hold.Open(path, "", kAccessUpdate);
    if (opened > 0 || opened == -ENOENT) return {};
    if (opened == -EACCES) {
        // Refused by the share marks of another open: one holding it for writing (or for a
        // run of its own) is said as in use, not as a file that did not read.
        const int probe = files::HoldForRun(path);
        if (probe == -EACCES) return {std::string(path), false, true};
        if (probe >= 0) (void)files::CloseShared(probe);
    }
    // A header refused is damage; anything else a file that did not read.
    return {std::string(path), opened == 0};
}

DataFileFault KeepForRun(WorkCopies& work, const std::string& path) {
    switch (work.Keep(path)) {
    case WorkCopies::Made::Ready:
    case WorkCopies::Made::Missing:
        return {};
    case WorkCopies::Made::Held:
        return {path, false, true};
    case WorkCopies::Made::Unread:
    case WorkCopies::Made::NotWritten:
        break;
    }
    return {path, false};
}

}  // namespace qv

#include "core/layout/TableDirectory.h"

#include <string>

#include "core/helpers/WorkCopies.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

int RemoveTableParams(r_open& directory, int n) {
    bool done = true;
    if (n >= directory.RecordCount()) {
        done = directory.Truncate(n - 1) != 0;
        for (int last = directory.RecordCount(); done && last >= 1; --last) {
            TableParamRecord slot;
            if (ReadTableParams(directory, last, slot) == 0 || slot.IsDefined()) break;
            done = directory.Truncate(last - 1) != 0;
        }
    } else {
        done = WriteTableParams(directory, n, TableParamRecord{}) != 0;
    }
    return done ? directory.RecordCount() : -1;
}

bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n, WorkCopies& work) {
    const std::string path = files::JoinWindowsPath(folder, name);
    std::string copy;
    int left = -1;
    if (work.CopyOf(path, copy) == WorkCopies::Made::Ready) {
        r_open directory(copy, "", kAccessUpdate);
        if (directory.IsOpen() && directory.RecordLength() == kTableParamLength) {
            left = RemoveTableParams(directory, n);
            if (directory.Close() != 0) left = -1;
        }
    }
    if (left < 0) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", (path + Gb("写文件错!")).c_str());
        return false;
    }
    // A directory left with no records lists no tables, as a missing one does.
    if (left == 0) work.Remove(path);
    return true;
}

bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n) {
    WorkCopies work;
    if (!RemoveTableFromDirectory(name, folder, n, work)) return false;
    if (!work.Commit()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", (work.FailedTarget() + Gb("写文件错!")).c_str());
        return false;
    }
    return true;
}

}  // namespace qv

#include "exchange/transferform/TransferTargets.h"

#include "core/helpers/CheckTargetPath.h"
#include "core/inout/InOutPaths.h"
#include "platform/files/DriveTable.h"

namespace orvenda {

std::vector<std::string> TransferTargets(bool inOutPaths) {
    std::vector<std::string> targets;
    const qv::files::DriveTable& drives = qv::files::DriveTable::Instance();
    for (const char letter : {'A', 'B'}) {
        if (drives.Kind(letter) != qv::files::DriveKind::Absent) targets.push_back(std::string(1, letter) + ":\\");
    }
    if (inOutPaths) {
        for (const std::string& path : qv::ReadInOutPaths().value_or(std::vector<std::string>{})) targets.push_back(path);
    }
    return targets;
}

int CheckTransferTarget(const std::string& text, int mode, std::string& checked) {
    checked = text;
    const int drive = qv::CheckTargetPath(checked, mode);
    if (drive == 0) return kTargetRefused;
    return drive == 1 ? kTargetFloppySet : kTargetFolder;
}

}  // namespace orvenda

#include "exchange/transferform/TransferTargets.h"

#include "core/helpers/CheckTargetPath.h"
#include "core/inout/InOutPaths.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"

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

std::string NoTransferTargetText(bool inOutPaths) {
    const std::string ini = (qv::files::DriveTable::Instance().MachineRoot() / "drives.ini").string();
    if (!inOutPaths) return qv::Gb("没有软盘驱动器,请在" + ini + "中设置软盘驱动器(A=removable:文件夹)");
    return qv::Gb("没有软盘驱动器和报入报出路径,请在系统设置的报入报出路径中设置(软盘驱动器在" + ini + "中设置)");
}

}  // namespace orvenda

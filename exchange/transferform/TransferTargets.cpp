/*
 * Builds the list of places a transfer may use, drives first, and sorts a chosen one into refused,
 * floppy set or folder.
 */
#include "exchange/transferform/TransferTargets.h"

#include "core/helpers/CheckTargetPath.h"
#include "core/inout/InOutPaths.h"
#include "core/messages/CodedMessage.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"

namespace orvenda {

std::optional<std::vector<std::string>> TransferTargets(bool inOutPaths) {
    std::vector<std::string> targets;
    const qv::files::DriveTable& drives = qv::files::DriveTable::Instance();
    for (const char letter : {'A', 'B'}) {
        if (drives.Kind(letter) != qv::files::DriveKind::Absent) targets.push_back(std::string(1, letter) + ":\\");
    }
    if (inOutPaths) {
        const qv::InOutPathsRead read = qv::ReadInOutPathsSayingWhy();
        if (!read.Paths) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", read.Fault.c_str());
            // The drives already found are dropped too, so the caller gets either the full list or
            // nothing.
            return std::nullopt;
        }
        targets.insert(targets.end(), read.Paths->begin(), read.Paths->end());
    }
    return targets;
}

int CheckTransferTarget(const std::string& text, int mode, std::string& checked) {
    // The check works on this copy and text stays as given; checked is overwritten even when the
    // target is then refused.
    checked = text;
    const int drive = qv::CheckTargetPath(checked, mode);
    if (drive == 0) return kTargetRefused;
    // Only result 1 is a floppy set; every other result but 0 is handled as a folder.
    return drive == 1 ? kTargetFloppySet : kTargetFolder;
}

std::string NoTransferTargetText(bool inOutPaths) {
    const std::string ini = (qv::files::DriveTable::Instance().MachineRoot() / "drives.ini").string();
    if (!inOutPaths) return qv::Gb("没有软盘驱动器,请在" + ini + "中设置软盘驱动器(A=removable:文件夹)");
    return qv::Gb("没有软盘驱动器和报入报出路径,请在系统设置的报入报出路径中设置(软盘驱动器在" + ini + "中设置)");
}

}  // namespace orvenda

#include "exchange/floppy/FloppyTransfer.h"

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/progress/Progress.h"
#include "platform/text/Gb2312.h"

namespace qv {

TransferResult CopyToFolder(const std::vector<TransferItem>& items, const std::string& targetFolder, Progress& progress) {
    TransferResult result;
    if (items.empty()) return result;
    progress.Start(Gb("正在复制文件"), static_cast<int>(items.size()), true);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TransferItem& item = items[i];
        const int copied = item.Offset >= 0
                               ? CopyFilePart(item.Source, "", item.Name, targetFolder, item.Offset, item.Length)
                               : CopyFileData(item.Source, JoinPath(item.Name, targetFolder), item.Append);
        if (copied == 0) {
            result.Outcome = FloppyOutcome::CopyFailed;
            result.FailedName = item.Name;
            break;
        }
        // A stop asked for during the last file comes too late to leave anything out.
        if (!progress.Step(1) && i + 1 < items.size()) {
            result.Outcome = FloppyOutcome::Stopped;
            break;
        }
    }
    progress.End();
    return result;
}

}  // namespace qv

#include "exchange/floppy/FloppyTransfer.h"

#include <memory>

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/progress/Progress.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Copies written whole beside their targets and not yet in place. Each file would otherwise
// pay for its own flush and its own flush of the folder: on a floppy those dominate the copy.
class PendingCopies {
public:
    explicit PendingCopies(const std::string& targetFolder) : folder_(targetFolder) {}
    ~PendingCopies() { Place(); }

    bool Write(const TransferItem& item) {
        auto replace = std::make_unique<files::ReplaceFile>(JoinPath(item.Name, folder_));
        const bool written = item.Content      ? replace->WriteWork(*item.Content)
                             : item.Offset >= 0 ? WriteCopyWork(item.Source, *replace, item.Offset, item.Length)
                                                : WriteCopyWork(item.Source, *replace);
        if (written) pending_.push_back({std::move(replace), item.Name});
        return written;
    }

    // Flushes every copy, then puts them in place in the order written and flushes the folder
    // once. "" when all are in place, else the name of the first that is not (those before it
    // are in place, the rest are dropped).
    std::string Place() {
        std::string failed;
        std::size_t whole = 0;
        while (whole < pending_.size() && pending_[whole].Replace->Flush()) ++whole;
        for (std::size_t i = 0; i < whole && failed.empty(); ++i) {
            if (!pending_[i].Replace->Commit(false)) failed = pending_[i].Name;
        }
        if (failed.empty() && whole < pending_.size()) failed = pending_[whole].Name;
        if (!pending_.empty()) files::FlushFolderOf(pending_.front().Replace->Target());
        pending_.clear();
        return failed;
    }

private:
    struct Pending {
        std::unique_ptr<files::ReplaceFile> Replace;
        std::string Name;
    };
    std::string folder_;
    std::vector<Pending> pending_;
};

}  // namespace

TransferResult CopyToFolder(const std::vector<TransferItem>& items, const std::string& targetFolder, Progress& progress) {
    TransferResult result;
    if (items.empty()) return result;
    progress.Start(Gb("正在复制文件"), static_cast<int>(items.size()), true);
    PendingCopies pending(targetFolder);
    const auto fail = [&](const std::string& name, const std::string& source = {}) {
        result.Outcome = FloppyOutcome::CopyFailed;
        result.FailedName = name;
        result.FailedSource = source;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TransferItem& item = items[i];
        // An append may add to a file copied just before it, so what is written goes in place first.
        if (item.Append) {
            if (const std::string failed = pending.Place(); !failed.empty()) {
                fail(failed);
                break;
            }
            if (CopyFileData(item.Source, JoinPath(item.Name, targetFolder), true) == 0) {
                fail(item.Name, item.Source);
                break;
            }
        } else if (!pending.Write(item)) {
            fail(item.Name, item.Content ? std::string() : item.Source);
            break;
        }
        // A stop asked for during the last file comes too late to leave anything out.
        if (!progress.Step(1) && i + 1 < items.size()) {
            result.Outcome = FloppyOutcome::Stopped;
            break;
        }
    }
    // Copies already whole go in place even when a later one failed, as each would have alone.
    if (const std::string failed = pending.Place(); !failed.empty() && result.Outcome != FloppyOutcome::CopyFailed) fail(failed);
    progress.End();
    return result;
}

}  // namespace qv

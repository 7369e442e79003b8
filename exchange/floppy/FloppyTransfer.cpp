#include "exchange/floppy/FloppyTransfer.h"

#include <memory>

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/progress/Progress.h"
#include "platform/files/FileCommit.h"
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

    CopyOutcome Write(const TransferItem& item) {
        // The work name ends in the file's extension, so a message naming the file names it too.
        const std::size_t dot = item.Name.rfind('.');
        auto replace = std::make_unique<files::ReplaceFile>(JoinPath(item.Name, folder_),
                                                            dot == std::string::npos ? std::string() : item.Name.substr(dot));
        const CopyOutcome written =
            item.Content       ? (replace->WriteWork(*item.Content) ? CopyOutcome::Copied : CopyOutcome::NotWritten)
            : item.Offset >= 0 ? (WriteCopyWork(item.Source, *replace, item.Offset, item.Length) ? CopyOutcome::Copied
                                                                                                  : CopyOutcome::NotWritten)
                               : CopyIntoWork(item.Source, *replace);
        if (written == CopyOutcome::Copied) pending_.push_back({std::move(replace), item.Name});
        return written;
    }

    // Flushes every copy, then puts them in place in the order written and flushes the folder
    // once. "" when all are in place, else the name of the first that is not (those before it
    // are in place; the rest are dropped). With `wholeOrNone` they go in place as one commit: a
    // failure or a cut leaves none of them.
    std::string Place(bool wholeOrNone = false) {
        std::string failed;
        std::size_t whole = 0;
        while (whole < pending_.size() && pending_[whole].Replace->Flush()) ++whole;
        if (wholeOrNone) {
            if (whole < pending_.size()) {
                failed = pending_[whole].Name;
            } else if (!pending_.empty()) {
                failed = PlaceTogether();
            }
            Drop();
            return failed;
        }
        for (std::size_t placed = 0; placed < whole && failed.empty(); ++placed) {
            if (!pending_[placed].Replace->Commit(false)) failed = pending_[placed].Name;
        }
        if (failed.empty() && whole < pending_.size()) failed = pending_[whole].Name;
        if (!pending_.empty()) files::FlushFolderOf(pending_.front().Replace->Target());
        pending_.clear();
        return failed;
    }
    // Copies written and not yet in place are given up (their work files removed).
    void Drop() { pending_.clear(); }

private:
    // Every flushed copy in place as one commit; "" when it went through, else the name of the
    // file that stopped it.
    std::string PlaceTogether() {
        std::vector<files::ReplaceFile*> replaces;
        for (const Pending& p : pending_) replaces.push_back(p.Replace.get());
        std::string failedTarget;
        if (files::CommitWorkFiles(replaces, {}, failedTarget)) return {};
        for (const Pending& p : pending_) {
            if (p.Replace->Target() == failedTarget) return p.Name;
        }
        return pending_.front().Name;
    }

    struct Pending {
        std::unique_ptr<files::ReplaceFile> Replace;
        std::string Name;
    };
    std::string folder_;
    std::vector<Pending> pending_;
};

}  // namespace

TransferResult CopyToFolder(const std::vector<TransferItem>& items, const std::string& targetFolder, Progress& progress,
                            bool wholeOrNone) {
    TransferResult result;
    if (items.empty()) return result;
    progress.Start(Gb("正在复制文件"), static_cast<int>(items.size()), true);
    PendingCopies pending(targetFolder);
    const auto fail = [&](const std::string& name, const std::string& source = {}, bool unread = false) {
        result.Outcome = FloppyOutcome::CopyFailed;
        result.FailedName = name;
        result.FailedSource = source;
        result.SourceUnread = unread;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TransferItem& item = items[i];
        // An append may add to a file copied just before it, so what is written goes in place first.
        if (item.Append) {
            if (const std::string failed = pending.Place(); !failed.empty()) {
                fail(failed);
                break;
            }
            if (const CopyOutcome appended = AppendFileWhole(item.Source, JoinPath(item.Name, targetFolder));
                appended != CopyOutcome::Copied) {
                fail(item.Name, item.Source, appended == CopyOutcome::SourceUnread);
                break;
            }
        } else if (const CopyOutcome written = pending.Write(item); written != CopyOutcome::Copied) {
            fail(item.Name, item.Content ? std::string() : item.Source, written == CopyOutcome::SourceUnread);
            break;
        }
        // A stop asked for during the last file comes too late to leave anything out.
        if (!progress.Step(1) && i + 1 < items.size()) {
            result.Outcome = FloppyOutcome::Stopped;
            break;
        }
    }
    // Copies already whole go in place even when a later one failed, as each would have alone,
    // unless the items go whole or not at all.
    if (wholeOrNone && result.Outcome == FloppyOutcome::CopyFailed) pending.Drop();
    if (const std::string failed = pending.Place(wholeOrNone); !failed.empty() && result.Outcome != FloppyOutcome::CopyFailed) {
        fail(failed);
    }
    progress.End();
    return result;
}

}  // namespace qv

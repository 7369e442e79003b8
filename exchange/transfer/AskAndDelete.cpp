#include "exchange/transfer/AskAndDelete.h"

#include <filesystem>
#include <map>

#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "exchange/transfer/DeleteHolds.h"
#include "exchange/transfer/TrashEntries.h"
#include "platform/files/FileCommit.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The files removed as one commit; false with the file that stopped it named (all of them when
// the commit's record could not be written): every file is still there then. `holdOf[i]` is the
// delete's hold of names[i] (-1: none), which the commit takes as its own.
bool RemoveTogether(const std::vector<std::string>& names, const std::string& folder, const std::vector<int>& holdOf) {
    files::FileCommit commit;
    std::map<std::filesystem::path, std::string> byHost;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const files::HostPath host = files::ToHostPath(JoinPath(name, folder));
        if (!host) {
            const bool unread = host.error == files::PathError::LookUpFailed;
            SayNotDeleted({name}, unread ? FileReadFaultText(JoinPath(name, folder)) + "\n" : std::string());
            return false;
        }
        // Two names of one file (in another case) are one removal.
        if (byHost.emplace(host.path, name).second) commit.Remove(host.path, holdOf[i]);
    }
    if (commit.Run()) return true;
    const auto named = byHost.find(commit.FailedTarget());
    // A file whose look-up failed may be there: a read that failed, said naming it; one another
    // program holds is said in use.
    const files::FileCommit::Failure why = commit.LastFailure();
    const bool unread = why == files::FileCommit::Failure::LookUp && named != byHost.end();
    const bool held = why == files::FileCommit::Failure::Held && named != byHost.end();
    SayNotDeleted(named == byHost.end() ? names : std::vector<std::string>{named->second},
                  unread ? FileReadFaultText(JoinPath(named->second, folder)) + "\n"
                  : held ? InUseLine(JoinPath(named->second, folder))
                         : std::string());
    return false;
}

}  // namespace

bool AskToDelete(bool toTrash) {
    const char* question = toTrash ? "确实要将文件放入回收站吗?" : "确实要将文件删除吗?";
    return ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb(question).c_str()) == kAnswerYes;
}

DeleteOutcome AskAndDelete(const std::vector<std::string>& names, const std::string& folder, bool toTrash,
                           const ShownTarget* shown) {
    // Every file held from before the question until the commit: a save of another program
    // meanwhile (in place, or a file saved whole under the name) would go with the file, told
    // done. The shown file first: the names are of what it listed.
    WorkCopies holds;
    if (shown != nullptr) {
        if (const std::string fault = HoldToReplace(shown->path, holds, shown, "删除"); !fault.empty()) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
            return DeleteOutcome::NotAsShown;
        }
    }
    DeleteHolds held;
    if (!held.Take(names, folder, shown, shown != nullptr ? holds.HoldOf(shown->path) : -1)) return DeleteOutcome::Failed;
    if (!AskToDelete(toTrash)) return DeleteOutcome::Declined;
    if (!toTrash) return RemoveTogether(names, folder, held.Each()) ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
    TrashEntries trash(folder);
    if (!trash.Prepare(names, &held.Each()) || !RemoveTogether(names, folder, held.Each())) return DeleteOutcome::Failed;
    // Only files that are gone reach the trash.
    return trash.PutInTrash() ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

}  // namespace qv

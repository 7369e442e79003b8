#include "exchange/transfer/AskAndDelete.h"

#include <filesystem>
#include <map>

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/DesktopTrash.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// `unread`: what did not read first, a line each.
void SayNotDeleted(const std::string& names, const std::string& unread = "") {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (unread + "(" + names + ")" + Gb("不能删除")).c_str());
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

// Each file put into the desktop's trash as a second name of it, made in a work folder beside
// it: a run ended before the commit leaves the file where it was (and a copy in the trash). False
// when a file could not go, said: the names that could not go, after what did not read where a
// look-up failed.
bool PutInTrash(const std::vector<std::string>& names, const std::string& folder) {
    const std::string work = folder + files::RandomWorkName() + "\\";
    bool lookUpFailed = false;
    if (!files::MakeFolder(work, lookUpFailed)) {
        // A look-up in the folder that failed is its read that failed.
        SayNotDeleted(Joined(names), lookUpFailed ? FileReadFaultText(folder) + "\n" : std::string());
        return false;
    }
    const files::HostPath workHost = files::ToHostPath(work);
    std::vector<std::string> left;
    std::string unread;
    for (const std::string& name : names) {
        const std::string path = JoinPath(name, folder);
        const files::HostPath source = files::ToHostPath(path);
        const files::HostPath copy = files::ToHostPath(work + name);
        // A look-up of the file or of its copy's place that failed, or a copy whose source did
        // not read, is a read that failed: said naming the file, never as a plain refusal.
        bool unreadHere = source.error == files::PathError::LookUpFailed || copy.error == files::PathError::LookUpFailed;
        bool made = false;
        if (source && copy) {
            made = files::LinkFile(source.path, copy.path) == 0;
            if (!made) {
                const CopyOutcome copied = CopyFileWhole(path, work + name);
                made = copied == CopyOutcome::Copied;
                unreadHere = copied == CopyOutcome::SourceUnread;
            }
        }
        files::TrashMove moved;
        if (made) moved = files::MoveToTrashAs(copy.path, path);
        if (moved) continue;
        left.push_back(name);
        const std::string text = unreadHere ? FileReadFaultText(path) : files::TrashReadFaultText(moved);
        if (!text.empty()) unread += text + "\n";
    }
    if (workHost) (void)files::RemoveTree(workHost.path);  // empty unless a file stayed; a work folder either way
    if (left.empty()) return true;
    SayNotDeleted(Joined(left), unread);
    return false;
}

// The files removed as one commit; false with the file that stopped it named (all of them when
// the commit's record could not be written): every file is still there then.
bool RemoveTogether(const std::vector<std::string>& names, const std::string& folder) {
    files::FileCommit commit;
    std::map<std::filesystem::path, std::string> byHost;
    for (const std::string& name : names) {
        const files::HostPath host = files::ToHostPath(JoinPath(name, folder));
        if (!host) {
            const bool unread = host.error == files::PathError::LookUpFailed;
            SayNotDeleted(name, unread ? FileReadFaultText(JoinPath(name, folder)) + "\n" : std::string());
            return false;
        }
        // Two names of one file (in another case) are one removal.
        if (byHost.emplace(host.path, name).second) commit.Remove(host.path);
    }
    if (commit.Run()) return true;
    const auto named = byHost.find(commit.FailedTarget());
    // A file whose look-up failed may be there: a read that failed, said naming it.
    const bool unread = commit.LastFailure() == files::FileCommit::Failure::LookUp && named != byHost.end();
    SayNotDeleted(named == byHost.end() ? Joined(names) : named->second,
                  unread ? FileReadFaultText(JoinPath(named->second, folder)) + "\n" : std::string());
    return false;
}

// The question, then (with `toTrash`) each file into the trash: Deleted here means the
// files may go.
DeleteOutcome AskThenTrash(const std::vector<std::string>& names, const std::string& folder, bool toTrash) {
    const char* question = toTrash ? "确实要将文件放入回收站吗?" : "确实要将文件删除吗?";
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb(question).c_str()) != kAnswerYes) return DeleteOutcome::Declined;
    if (!toTrash) return DeleteOutcome::Deleted;
    if (!PutInTrash(names, folder)) return DeleteOutcome::Failed;
    return DeleteOutcome::Deleted;
}

}  // namespace

bool AskAndTrash(const std::vector<std::string>& names, const std::string& folder, bool toTrash) {
    return AskThenTrash(names, folder, toTrash) == DeleteOutcome::Deleted;
}

DeleteOutcome AskAndDelete(const std::vector<std::string>& names, const std::string& folder, bool toTrash) {
    const DeleteOutcome asked = AskThenTrash(names, folder, toTrash);
    if (asked != DeleteOutcome::Deleted) return asked;
    return RemoveTogether(names, folder) ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

}  // namespace qv

#include "exchange/transfer/AskAndDelete.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/DesktopTrash.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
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

// The trash entries of files of a folder, made ready in a work folder there: each file's second
// name (a copy where the file system has none) and its .trashinfo, put in place by the commit
// that removes the files. A run ended before that commit leaves no entry (the work folder goes
// at the next touch of the folder): an entry of a file still there would put a copy over it when
// restored.
class TrashEntries {
public:
    explicit TrashEntries(std::string folder) : folder_(std::move(folder)) {}
    ~TrashEntries() {
        if (workHost_) (void)files::RemoveTree(workHost_.path);  // empty once placed; a work folder either way
    }
    TrashEntries(const TrashEntries&) = delete;
    TrashEntries& operator=(const TrashEntries&) = delete;

    // False when a file could not be made ready, said: the names that could not go, after what
    // did not read where a look-up failed.
    bool Prepare(const std::vector<std::string>& names) {
        const std::string work = folder_ + files::RandomWorkName() + "\\";
        bool lookUpFailed = false;
        if (!files::MakeFolder(work, lookUpFailed)) {
            // A look-up in the folder that failed is its read that failed.
            SayNotDeleted(Joined(names), lookUpFailed ? FileReadFaultText(folder_) + "\n" : std::string());
            return false;
        }
        workHost_ = files::ToHostPath(work);
        std::set<std::filesystem::path> taken;
        std::vector<std::string> left;
        std::string unread;
        for (const std::string& name : names) {
            const std::string path = JoinPath(name, folder_);
            std::string text;
            if (!PrepareOne(path, work + name, taken, text)) {
                left.push_back(name);
                if (!text.empty()) unread += text + "\n";
            }
        }
        if (left.empty()) return true;
        SayNotDeleted(Joined(left), unread);
        return false;
    }

    // Every entry goes in place with `commit`.
    void AddTo(files::FileCommit& commit) const {
        for (const auto& [target, work] : places_) commit.Replace(target, work);
    }
    // The commit went through: the .trashinfo work files are in place.
    void Placed() {
        for (const auto& info : infos_) info->Placed();
    }

private:
    // One file's entry; false with `unread` the read fault to say, if any.
    bool PrepareOne(const std::string& path, const std::string& copyPath, std::set<std::filesystem::path>& taken,
                    std::string& unread) {
        const files::HostPath source = files::ToHostPath(path);
        const files::HostPath copy = files::ToHostPath(copyPath);
        // A look-up of the file or of its copy's place that failed, or a copy whose source did
        // not read, is a read that failed: said naming the file, never as a plain refusal.
        bool unreadHere = source.error == files::PathError::LookUpFailed || copy.error == files::PathError::LookUpFailed;
        bool made = false;
        if (source && copy) {
            made = files::LinkFile(source.path, copy.path) == 0;
            if (!made) {
                const CopyOutcome copied = CopyFileWhole(path, copyPath);
                made = copied == CopyOutcome::Copied;
                unreadHere = copied == CopyOutcome::SourceUnread;
            }
        }
        if (!made) {
            if (unreadHere) unread = FileReadFaultText(path);
            return false;
        }
        files::TrashEntry entry;
        const files::TrashMove planned = files::PlanTrashEntry(path, taken, entry);
        if (!planned) {
            unread = files::TrashReadFaultText(planned);
            return false;
        }
        auto info = std::make_unique<files::ReplaceFile>(copyPath, ".INF");
        if (!info->WorkHost() || !info->WriteWork(entry.infoText) || !info->Flush()) return false;
        places_.emplace_back(entry.file, copy.path);
        places_.emplace_back(entry.info, info->WorkHost().path);
        infos_.push_back(std::move(info));
        return true;
    }

    std::string folder_;
    files::HostPath workHost_;
    std::vector<std::unique_ptr<files::ReplaceFile>> infos_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> places_;  // (place in the trash, work file)
};

// The files removed as one commit, with their trash entries (`trash`, where given) put in place
// by it; false with the file that stopped it named (all of them when the commit's record could
// not be written, or an entry could not go): every file is still there then, and no entry made.
bool RemoveTogether(const std::vector<std::string>& names, const std::string& folder, TrashEntries* trash) {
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
    // After the removals: the first target a finished or undone run is named by is a file of the folder.
    if (trash != nullptr) trash->AddTo(commit);
    if (commit.Run()) {
        if (trash != nullptr) trash->Placed();
        return true;
    }
    const auto named = byHost.find(commit.FailedTarget());
    SayNotDeleted(named == byHost.end() ? Joined(names) : named->second);
    return false;
}

// The question; true when the person said Yes.
bool Asked(bool toTrash) {
    const char* question = toTrash ? "确实要将文件放入回收站吗?" : "确实要将文件删除吗?";
    return ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb(question).c_str()) == kAnswerYes;
}

}  // namespace

bool AskAndTrash(const std::vector<std::string>& names, const std::string& folder, bool toTrash) {
    if (!Asked(toTrash)) return false;
    if (!toTrash) return true;
    TrashEntries trash(folder);
    if (!trash.Prepare(names)) return false;
    files::FileCommit commit;
    trash.AddTo(commit);
    if (!commit.Run()) {
        SayNotDeleted(Joined(names));
        return false;
    }
    trash.Placed();
    return true;
}

DeleteOutcome AskAndDelete(const std::vector<std::string>& names, const std::string& folder, bool toTrash) {
    if (!Asked(toTrash)) return DeleteOutcome::Declined;
    if (!toTrash) return RemoveTogether(names, folder, nullptr) ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
    TrashEntries trash(folder);
    if (!trash.Prepare(names)) return DeleteOutcome::Failed;
    return RemoveTogether(names, folder, &trash) ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

}  // namespace qv

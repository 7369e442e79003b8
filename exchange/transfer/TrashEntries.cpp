#include "exchange/transfer/TrashEntries.h"

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/DesktopTrash.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::string NotDeletedText(const std::vector<std::string>& names, const std::string& unread) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return unread + "(" + joined + ")" + Gb("不能删除");
}

TrashEntries::~TrashEntries() {
    if (workHost_) (void)files::RemoveTree(workHost_.path);  // empty once placed; a work folder either way
}

bool TrashEntries::Prepare(const std::vector<std::string>& names) {
    const auto say = [](const std::vector<std::string>& left, const std::string& unread) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", NotDeletedText(left, unread).c_str());
        return false;
    };
    const std::string work = folder_ + files::RandomWorkName() + "\\";
    bool lookUpFailed = false;
    if (!files::MakeFolder(work, lookUpFailed)) {
        // A look-up in the folder that failed is its read that failed.
        return say(names, lookUpFailed ? FileReadFaultText(folder_) + "\n" : std::string());
    }
    workHost_ = files::ToHostPath(work);
    std::set<std::filesystem::path> taken;
    std::vector<std::string> left;
    std::string unread;
    for (const std::string& name : names) {
        std::string text;
        if (!PrepareOne(JoinPath(name, folder_), work + name, taken, text)) {
            left.push_back(name);
            if (!text.empty()) unread += text + "\n";
        }
    }
    return left.empty() || say(left, unread);
}

void TrashEntries::AddTo(files::FileCommit& commit) const {
    for (const auto& [target, work] : places_) commit.Replace(target, work);
}

void TrashEntries::Placed() {
    for (const auto& info : infos_) info->Placed();
}

// One file's entry; false with `unread` the read fault to say, if any.
bool TrashEntries::PrepareOne(const std::string& path, const std::string& copyPath, std::set<std::filesystem::path>& taken,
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

}  // namespace qv

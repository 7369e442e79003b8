#include "exchange/transfer/TrashEntries.h"

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/DesktopTrash.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// `bytes` as the whole of the new file `host` (in a work folder: nothing else sees it), flushed.
bool WriteNewFile(const std::filesystem::path& host, std::string_view bytes) {
    const int fd = files::OpenShared(host, files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyNone);
    if (fd < 0) return false;
    bool written = files::WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
                   files::SyncFile(fd) == 0;
    if (files::CloseShared(fd) != 0) written = false;
    return written;
}

}  // namespace

std::string NotDeletedText(const std::vector<std::string>& names, const std::string& unread) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return unread + "(" + joined + ")" + Gb("不能删除");
}

TrashEntries::~TrashEntries() {
    // Empty once placed; work folders either way.
    if (workHost_) (void)files::RemoveTree(workHost_.path);
    if (infoHost_) (void)files::RemoveTree(infoHost_.path);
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
    // Beside it, not in it: a work folder of a work folder is no place a message could name.
    const std::string infoFolder = folder_ + files::RandomWorkName() + "\\";
    if (!files::MakeFolder(infoFolder, lookUpFailed)) {
        return say(names, lookUpFailed ? FileReadFaultText(folder_) + "\n" : std::string());
    }
    infoHost_ = files::ToHostPath(infoFolder);
    infoFolder_ = infoFolder;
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

// One file's entry; false with `fault` the read or write fault to say, if any.
bool TrashEntries::PrepareOne(const std::string& path, const std::string& copyPath, std::set<std::filesystem::path>& taken,
                              std::string& fault) {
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
        if (unreadHere) fault = FileReadFaultText(path);
        return false;
    }
    files::TrashEntry entry;
    const files::TrashMove planned = files::PlanTrashEntry(path, taken, entry);
    if (!planned) {
        fault = files::TrashReadFaultText(planned);
        return false;
    }
    // Under the file's own name in a work folder of its own: a write that fails names the file.
    const std::string infoPath = infoFolder_ + copyPath.substr(copyPath.rfind('\\') + 1);
    const files::HostPath info = files::ToHostPath(infoPath);
    if (!info || !WriteNewFile(info.path, entry.infoText)) {
        // Its entry could not be written: said as a write of the file the person knows.
        fault = FileWriteFaultText(path);
        return false;
    }
    places_.emplace_back(entry.file, copy.path);
    places_.emplace_back(entry.info, info.path);
    return true;
}

}  // namespace qv

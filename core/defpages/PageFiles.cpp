#include "core/defpages/PageFiles.h"

#include <algorithm>
#include <future>
#include <system_error>

#include "core/helpers/PathHelpers.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/FileList.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::string TextFileBytes(std::span<const std::string> lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// Flushes every work file; each flush waits for the disk, and side by side the waits overlap.
// The first that could not be flushed, or none.
const files::ReplaceFile* FlushWorkFiles(const std::vector<std::unique_ptr<files::ReplaceFile>>& replaces) {
    std::vector<std::future<bool>> others;
    for (std::size_t i = 1; i < replaces.size(); ++i) {
        try {
            others.push_back(std::async(std::launch::async, [&replace = *replaces[i]] { return replace.Flush(); }));
        } catch (const std::system_error&) {
            others.push_back(std::async(std::launch::deferred, [&replace = *replaces[i]] { return replace.Flush(); }));
        }
    }
    const files::ReplaceFile* failed = replaces.empty() || replaces[0]->Flush() ? nullptr : replaces[0].get();
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (!others[i].get() && failed == nullptr) failed = replaces[i + 1].get();
    }
    return failed;
}

}  // namespace

files::ReplaceFile& PageFiles::Add(std::string winTarget) {
    // The work file's name carries its target's extension: a fault on it names the target.
    const std::string suffix = files::TargetWorkSuffix(winTarget);
    return *replaces_.emplace_back(std::make_unique<files::ReplaceFile>(std::move(winTarget), suffix));
}

bool PageFiles::Work(std::string winTarget, const std::function<bool(const std::string& workPath)>& write) {
    const files::ReplaceFile& replace = Add(std::move(winTarget));
    if (!write(replace.WorkPath())) Failed(replace.Target());
    return failed_.empty();
}

bool PageFiles::Text(std::string winTarget, std::span<const std::string> lines) {
    files::ReplaceFile& replace = Add(std::move(winTarget));
    if (!replace.WriteWork(TextFileBytes(lines))) Failed(replace.Target());
    return failed_.empty();
}

void PageFiles::Failed(const std::string& target) {
    if (failed_.empty()) failed_ = target;
}

bool PageFiles::TaskList(std::string winTarget, std::span<const TaskRecord> tasks,
                         std::span<const std::int32_t> userInts) {
    return Work(std::move(winTarget),
                [&](const std::string& work) { return CreateTaskRecordFile(work, tasks, userInts); });
}

void PageFiles::Remove(std::string winTarget) { removes_.push_back(std::move(winTarget)); }

bool PageFiles::Fail(std::string target) {
    replaces_.clear();  // each removes its work file
    olds_.clear();
    ShowFileWriteFault(target);
    return false;
}

const std::string* PageFiles::CopyOldFilesAside() {
    olds_.clear();
    for (const auto& replace : replaces_) {
        const std::string& target = replace->Target();
        const files::PathLookup found = files::LookUpPath(target);
        if (found.Failed()) return &target;  // an old file that may be there cannot be kept aside
        if (found.Missing()) {
            olds_.push_back(nullptr);
            continue;
        }
        auto old = std::make_unique<files::ReplaceFile>(target);
        // A second name keeps the old file: the replacement makes a new one. Where the disk
        // cannot give one, a copy.
        if (!old->LinkWork(target) && (CopyFileData(target, old->WorkPath(), false) != 1 || !old->Flush())) {
            return &target;
        }
        olds_.push_back(std::move(old));
    }
    return nullptr;
}

void PageFiles::PutBack(std::size_t count) {
    for (std::size_t i = 0; i < count && i < olds_.size(); ++i) {
        if (olds_[i]) {
            // The target keeps the new content: say which, before the disk fault that follows.
            if (!olds_[i]->Commit()) {
                ShowCodedMessage(kMsgNone, kMessageError, "%s", (olds_[i]->Target() + Gb("写文件错!")).c_str());
            }
        } else {
            const std::string& target = replaces_[i]->Target();
            const std::string folder = FolderPart(target);
            DeleteFiles(std::string_view(target).substr(folder.size()), folder);
        }
    }
}

bool PageFiles::Commit() {
    if (!failed_.empty()) {
        return Fail(failed_);
    }
    if (const files::ReplaceFile* unflushed = FlushWorkFiles(replaces_)) {
        return Fail(unflushed->Target());
    }
    // With several files, a replacement that fails after others were made puts those back.
    if (replaces_.size() > 1) {
        if (const std::string* kept = CopyOldFilesAside()) return Fail(*kept);
    }
    for (std::size_t i = 0; i < replaces_.size(); ++i) {
        if (!replaces_[i]->Commit(false)) {
            const std::string target = replaces_[i]->Target();
            PutBack(i);
            return Fail(target);
        }
    }
    // Each folder made durable once, after its last rename.
    std::vector<std::string> folders;
    for (const auto& replace : replaces_) {
        std::string folder = FolderPart(replace->Target());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            files::FlushFolderOf(replace->Target());
            folders.push_back(std::move(folder));
        }
    }
    for (const std::string& target : removes_) {
        const std::string folder = FolderPart(target);
        DeleteFiles(std::string_view(target).substr(folder.size()), folder);
    }
    return true;
}

}  // namespace qv

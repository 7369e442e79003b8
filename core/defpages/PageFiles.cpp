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
bool FlushWorkFiles(const std::vector<std::unique_ptr<files::ReplaceFile>>& replaces) {
    std::vector<std::future<bool>> others;
    for (std::size_t i = 1; i < replaces.size(); ++i) {
        try {
            others.push_back(std::async(std::launch::async, [&replace = *replaces[i]] { return replace.Flush(); }));
        } catch (const std::system_error&) {
            others.push_back(std::async(std::launch::deferred, [&replace = *replaces[i]] { return replace.Flush(); }));
        }
    }
    bool flushed = replaces.empty() || replaces[0]->Flush();
    for (auto& other : others) {
        flushed = other.get() && flushed;
    }
    return flushed;
}

}  // namespace

files::ReplaceFile& PageFiles::Add(std::string winTarget) {
    return *replaces_.emplace_back(std::make_unique<files::ReplaceFile>(std::move(winTarget)));
}

bool PageFiles::Work(std::string winTarget, const std::function<bool(const std::string& workPath)>& write) {
    if (!write(Add(std::move(winTarget)).WorkPath())) failed_ = true;
    return !failed_;
}

bool PageFiles::Text(std::string winTarget, std::span<const std::string> lines) {
    if (!Add(std::move(winTarget)).WriteWork(TextFileBytes(lines))) failed_ = true;
    return !failed_;
}

bool PageFiles::TaskList(std::string winTarget, std::span<const TaskRecord> tasks,
                         std::span<const std::int32_t> userInts) {
    return Work(std::move(winTarget),
                [&](const std::string& work) { return CreateTaskRecordFile(work, tasks, userInts); });
}

void PageFiles::Remove(std::string winTarget) { removes_.push_back(std::move(winTarget)); }

bool PageFiles::Fail() {
    replaces_.clear();  // each removes its work file
    olds_.clear();
    ShowDiskFault();
    return false;
}

bool PageFiles::CopyOldFilesAside() {
    olds_.clear();
    for (const auto& replace : replaces_) {
        const std::string& target = replace->Target();
        const files::PathLookup found = files::LookUpPath(target);
        if (found.Failed()) return false;  // an old file that may be there cannot be kept aside
        if (found.Missing()) {
            olds_.push_back(nullptr);
            continue;
        }
        auto old = std::make_unique<files::ReplaceFile>(target);
        // A second name keeps the old file: the replacement makes a new one. Where the disk
        // cannot give one, a copy.
        if (!old->LinkWork(target) && (CopyFileData(target, old->WorkPath(), false) != 1 || !old->Flush())) {
            return false;
        }
        olds_.push_back(std::move(old));
    }
    return true;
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
    if (failed_) {
        return Fail();
    }
    if (!FlushWorkFiles(replaces_)) {
        return Fail();
    }
    // With several files, a replacement that fails after others were made puts those back.
    if (replaces_.size() > 1 && !CopyOldFilesAside()) {
        return Fail();
    }
    for (std::size_t i = 0; i < replaces_.size(); ++i) {
        if (!replaces_[i]->Commit(false)) {
            PutBack(i);
            return Fail();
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

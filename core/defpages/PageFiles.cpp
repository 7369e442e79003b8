#include "core/defpages/PageFiles.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/FileList.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/TaskList.h"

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

bool PageFiles::Text(std::string winTarget, std::span<const std::string> lines) {
    auto& replace = replaces_.emplace_back(std::make_unique<files::ReplaceFile>(std::move(winTarget)));
    if (!replace->WriteWork(TextFileBytes(lines))) {
        failed_ = true;
    }
    return !failed_;
}

bool PageFiles::TaskList(std::string winTarget, std::span<const TaskRecord> tasks,
                         std::span<const std::int32_t> userInts) {
    auto& replace = replaces_.emplace_back(std::make_unique<files::ReplaceFile>(std::move(winTarget)));
    if (!CreateTaskRecordFile(replace->WorkPath(), tasks, userInts)) {
        failed_ = true;
    }
    return !failed_;
}

void PageFiles::Remove(std::string winTarget) { removes_.push_back(std::move(winTarget)); }

bool PageFiles::Fail() {
    replaces_.clear();  // each removes its work file
    ShowDiskFault();
    return false;
}

bool PageFiles::Commit() {
    if (failed_) {
        return Fail();
    }
    for (auto& replace : replaces_) {
        if (!replace->Flush()) {
            return Fail();
        }
    }
    for (auto& replace : replaces_) {
        if (!replace->Commit()) {
            return Fail();
        }
    }
    for (const std::string& target : removes_) {
        const std::string folder = FolderPart(target);
        DeleteFiles(std::string_view(target).substr(folder.size()), folder);
    }
    return true;
}

}  // namespace qv

#include "core/defpages/PageFiles.h"

#include <future>
#include <system_error>

#include "core/messages/PageMessages.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileCommit.h"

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

void PageFiles::HoldTarget(const std::string& winTarget, int fd) {
    for (const auto& replace : replaces_) {
        if (replace->Target() == winTarget) replace->HoldsTarget(fd);
    }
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
    ShowFileWriteFault(target);
    return false;
}

bool PageFiles::Commit() {
    if (!failed_.empty()) {
        return Fail(failed_);
    }
    if (const files::ReplaceFile* unflushed = FlushWorkFiles(replaces_)) {
        return Fail(unflushed->Target());
    }
    // One commit for every file, the removals with them: a process ended part way leaves a
    // record that the next touch of any path finishes or undoes, so the page's files are never
    // part old, part new.
    std::vector<files::ReplaceFile*> replaces;
    for (const auto& replace : replaces_) replaces.push_back(replace.get());
    std::string failed;
    if (!files::CommitWorkFiles(replaces, removes_, failed)) return Fail(failed);
    return true;
}

}  // namespace qv

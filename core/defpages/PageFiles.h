#pragma once
// The files one Save of a definition page writes, replaced together: every work file (source,
// compiled, task list) is written first, and only when all of them were written does any of
// them replace its file. A failed write shows "硬盘错误/硬盘没有空间" and leaves every old file as
// it was. Files the page gives up (a task list no longer needed, an empty foot text) are
// removed only after every replacement succeeded.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

// The bytes of a text file as the system writes it: each line followed by CR LF.
std::string TextFileBytes(std::span<const std::string> lines);

class PageFiles {
public:
    PageFiles() = default;
    PageFiles(const PageFiles&) = delete;
    PageFiles& operator=(const PageFiles&) = delete;

    // Each writes the new content of `winTarget` into its work file; false (and nothing
    // replaced by Commit) when the write failed.
    bool Text(std::string winTarget, std::span<const std::string> lines);
    bool TaskList(std::string winTarget, std::span<const TaskRecord> tasks, std::span<const std::int32_t> userInts);
    // Removes `winTarget` after the replacements.
    void Remove(std::string winTarget);

    // Replaces the targets in the order they were given, then removes. False when any write
    // failed: the old files stay, nothing is removed, and the disk error is shown.
    bool Commit();

private:
    bool Fail();

    std::vector<std::unique_ptr<files::ReplaceFile>> replaces_;
    std::vector<std::string> removes_;
    bool failed_ = false;
};

}  // namespace qv

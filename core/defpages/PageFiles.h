#pragma once
// The files one Save of a definition page writes, put in place as one: every work file (source,
// compiled, task list, header, directory) is written and flushed first, then every one replaces
// its file and the files the page gives up (a task list no longer needed, an empty foot text or
// header) are removed, in one commit that a failure undoes and a process ended part way leaves
// for the next touch to finish or undo. A failed write or commit names the file that failed
// ("<target>写文件错!", its work file told by the target) and leaves every old file as it was.

#include <cstdint>
#include <functional>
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
    // `write` writes the whole work file at the Windows path it is given; false when it failed.
    bool Work(std::string winTarget, const std::function<bool(const std::string& workPath)>& write);
    // Removes `winTarget` with the replacements.
    void Remove(std::string winTarget);
    // The caller holds `winTarget` (added above) through `fd` (a ShownFile's hold): the commit
    // takes it as its hold and carries it over to the new file.
    void HoldTarget(const std::string& winTarget, int fd);

    // Replaces the targets and removes, all or none. False when any write, flush, replacement
    // or removal failed: the old files stay (or are put back), and the target that failed is
    // named.
    bool Commit();

private:
    files::ReplaceFile& Add(std::string winTarget);
    // Keeps the first target whose work file could not be written.
    void Failed(const std::string& target);
    // Drops every work file and names `target` as not written; false.
    bool Fail(std::string target);
    std::vector<std::unique_ptr<files::ReplaceFile>> replaces_;
    std::vector<std::string> removes_;
    std::string failed_;  // the first target whose work file could not be written
};

}  // namespace qv

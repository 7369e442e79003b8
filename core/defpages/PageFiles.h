#pragma once
// The files one Save of a definition page writes, replaced together: every work file (source,
// compiled, task list, header, directory) is written first, and only when all of them were
// written does any of them replace its file. A failed write, or a replacement that fails after
// others were made (the old files were copied aside first and go back), names the file that
// failed ("<target>写文件错!", its work file told by the target) and leaves every old file as it
// was. Files the page gives up (a task
// list no longer needed, an empty foot text or header) are removed only after every
// replacement succeeded.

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
    // Removes `winTarget` after the replacements.
    void Remove(std::string winTarget);

    // Replaces the targets in the order they were given, then removes. False when any write
    // or replacement failed: the old files stay (or are put back), nothing is removed, and the
    // target that failed is named.
    bool Commit();

private:
    files::ReplaceFile& Add(std::string winTarget);
    // Keeps the first target whose work file could not be written.
    void Failed(const std::string& target);
    // Drops every work file and names `target` as not written; false.
    bool Fail(std::string target);
    // Copies of the targets that exist, each to put its old file back; the target of one that
    // could not be made, or none.
    const std::string* CopyOldFilesAside();
    // Puts back the old files of the first `count` targets (removes those that were new).
    void PutBack(std::size_t count);

    std::vector<std::unique_ptr<files::ReplaceFile>> replaces_;
    std::vector<std::unique_ptr<files::ReplaceFile>> olds_;  // null where the target was new
    std::vector<std::string> removes_;
    std::string failed_;  // the first target whose work file could not be written
};

}  // namespace qv

#pragma once
// The files of a receive folder as the received-file list shows them: normal files only, the
// first ones the folder gives up to a limit, sorted by name without regard to letter case, with
// the texts of their size, date and time. Each entry keeps its name as it is on disk, so that a
// delete removes that file and never another one whose name differs only in case.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileCommit.h"

namespace qv::dialserver {

inline constexpr std::size_t kMaxListedFiles = 500;
inline constexpr std::size_t kMaxListFolder = 199;  // bytes of a folder the list is given

struct ReceivedFile {
    std::string diskName;   // GB2312, as on disk
    std::string shownName;  // upper-cased for the list
    std::int32_t size = 0;  // bytes; a file past 2 GB shows the largest value
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    files::FileId id;       // the file as listed; unknown when it did not look up
};

// Lists `folder` (ending in a backslash): no folders, no hidden files (a name beginning with a
// dot), at most `maximum` in listing order, then stably sorted by the upper-cased name. A missing
// folder lists nothing; one that did not list is said, naming it, and gives nullopt.
std::optional<std::vector<ReceivedFile>> ListReceivedFiles(std::string_view folder, std::size_t maximum = kMaxListedFiles);

// The list's column texts: "%9ld" of the size; "%02d-%02d-%02d" of month, day and the year's
// last two digits; "%2d:%02d" of hours and minutes.
std::string SizeText(std::int32_t size);
std::string DateText(std::uint16_t dosDate);
std::string TimeText(std::uint16_t dosTime);

// Removes `chosen` of `folder` by their names on disk (never a twin in another case) as one commit: all of them or none, even
// when the process ends part way. Each is held from its check to the commit and must be the file
// the list showed: one another program replaced, changed or removed since is not removed, nor
// any other. Empty when they went; else what to say, every file still there: the file whose
// look-up failed ("<path>读文件错!"), the ones changed since they were listed
// ("(<names>)显示后已被其它程序改变,...", "...删除,..." for one removed) or the ones that could not
// go ("(<names>)不能删除"; "(<name>)正被其它程序使用,不能删除,..." when another program holds
// one, followed by InUseText's words for a claim of another machine).
[[nodiscard]] std::string DeleteReceivedFiles(std::string_view folder, const std::vector<ReceivedFile>& chosen);

}  // namespace qv::dialserver

#pragma once
// What the file pickers offer: the databases, code libraries and results of the current task,
// one kind at a time, with the texts of their rows. No window code; a listing that failed is
// said through the message seam.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"

namespace qv {

// File kinds (the pickers' modes).
inline constexpr int kPickDatabases = 0;
inline constexpr int kPickCodeLibraries = 1;
inline constexpr int kPickRetrievalResults = 20;  // of one simple table
inline constexpr int kPickEstimationResults = 30;  // of one estimation table
inline constexpr int kPickStatisticsResults = 60;

// The search pattern of a kind in the current task ("C:\A1.QF3\DATA\*.05D"); empty when the kind
// is unknown or has no folder (no task is current), so that nothing relative to the working
// folder is ever listed. `table` is used by the result kinds only.
std::string FilePickPattern(int mode, int table);

// True for the definition files a simple or estimation table keeps beside its results
// ("CSBHBT.007"): the first six characters of the name are one of their prefixes.
bool IsTableDefinitionFile(const std::string& name);

// Every file of the kind, sorted by name; result kinds leave out the tables' definition files.
// A folder that did not list is a failed listing, never an empty one.
[[nodiscard]] FileListing ListPickFiles(int mode, int table);
// The same, with a folder that did not list said ("<folder>读文件错!") and no list (nullopt).
std::optional<std::vector<FileFindRecord>> ListPickFilesOrSay(int mode, int table);
// The files matching `pattern` as ListFileRecords gives them, with a folder that did not list
// said as above and no list.
std::optional<std::vector<FileFindRecord>> ListFilesOrSay(std::string_view pattern, std::size_t maximum);

// The texts of a file's row after the mark column: name "%-8s %-3s", size "%9ld", date
// "MM-DD-YY" and time "%2d:%02d" of its packed stamps.
std::array<std::string, 4> FileRowTexts(const FileFindRecord& file);

}  // namespace qv

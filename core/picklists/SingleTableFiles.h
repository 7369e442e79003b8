#pragma once
// The file set of single tables in an aggregation task's SING folder: table n's definition
// files "DBBHBT.%03d" and the like, its results (any other stem with the table's extension),
// and the directory BT.DBB. No window code: callers show the messages, but for a folder that did
// not list, said here.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"
#include "core/layout/HeaderItems.h"

namespace qv::sumbrant {

// The six definition files of a single table.
enum class SingleFile { HorizontalHeader, VerticalHeader, FootText, Audit, Compute, Extraction };

// "DBBHBT.007" for table 7's horizontal header.
std::string SingleFileName(SingleFile file, int table);
// "*.007": every file of table 7, results included.
std::string SingleTablePattern(int table);
// Whether `fileName` is a definition file: its first six characters are one of the six stems.
bool IsSingleDefinitionName(std::string_view fileName);
// Table n's results in `folder`: every "*.%03d" file that is no definition file, by name; nullopt,
// said naming the folder, when it did not list.
std::optional<std::vector<std::string>> ListSingleResults(std::string_view folder, int table);
// The same with each file's size and stamps.
std::optional<std::vector<FileFindRecord>> ListSingleResultFiles(std::string_view folder, int table);
// The same, or the error with which the folder did not list (then none), for a caller that says
// it its own way.
[[nodiscard]] FileListing ListSingleResultFileRecords(std::string_view folder, int table);

// Whether `stem` may name a result: 1 to 8 letters, digits, '+' or '-' that the shared name
// check takes, not beginning with a definition stem and none of the program's own files (BT,
// MMM, LSDAT, LSDATA, $$$), so a result never replaces or passes for one of them.
bool IsValidSingleResultStem(std::string_view stem);
// The name proposed for a new result: "DBJG%02d" with the current period, "DBJG" without one.
std::string DefaultSingleResultStem(int period);

// A table is floating when the first item of its horizontal header is no row-text column ('W');
// one without a header counts as fixed.
bool IsFloatingSingleTable(std::span<const HeaderColumnItem> header);

}  // namespace qv::sumbrant

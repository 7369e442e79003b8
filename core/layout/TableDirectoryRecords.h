#pragma once
// A table directory (BT.FHB, BT.HZB, ...) read for its records, with what kept it from reading:
// a directory that is there but refused is no task without tables, and nothing may be shown,
// computed or written as if it were.

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/TableParamRecord.h"

namespace qv {

struct TableDirectoryRecords {
    // Read: every record (up to the limit asked for) read. Missing: not there, no tables.
    // Damaged: its header is refused, its records are not directory records or it is cut short
    // of its count. Unread: it could not be opened or a record it holds did not read.
    enum class State { Read, Missing, Damaged, Unread };

    State Status = State::Missing;
    std::string Path;                     // the directory's Windows path
    std::vector<TableParamRecord> Tables; // record n at n - 1; none unless Read

    bool Refused() const { return Status == State::Damaged || Status == State::Unread; }
};

// Reads directory `name` of `folder`, at most `most` records. Shows nothing.
[[nodiscard]] TableDirectoryRecords ReadTableDirectoryRecords(std::string_view name, std::string_view folder,
                                                              int most = INT_MAX);

// For a refused directory "(<path>)文件的结构不对" (damaged) or "<path>读文件错!" (unread), and
// true; false with nothing shown for one read or missing.
bool SayTableDirectoryRefused(const TableDirectoryRecords& directory);

}  // namespace qv

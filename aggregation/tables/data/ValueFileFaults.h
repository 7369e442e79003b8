#pragma once
// What a reader of a fixed table's value file says when the file did not open: a file that is
// not there holds no data yet, one that is there and did not open is never read as empty.

#include <string_view>

#include "aggregation/tables/data/AggValueFile.h"

namespace qv {

// After `file`'s Open gave `state` (not Open) for `name` in `folder`: the damaged file's
// message ("(<file>)文件已损坏") for a damaged file, the read fault ("<file>读文件错!") for one
// that is there but did not open or read; true then. False, nothing said, when the file is not
// there.
bool ShowValueFileFault(const AggValueFile& file, AggValueFile::State state, std::string_view folder, std::string_view name);

}  // namespace qv

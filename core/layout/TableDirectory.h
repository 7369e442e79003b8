#pragma once
// A table's record taken out of a table directory (BT.FHB, BT.CSB, ...) when the table is
// deleted.

#include <string_view>

namespace qv {

class r_open;
class WorkCopies;

// Removes table n's record from an open directory: the last record goes with every undefined
// slot before it, one in the middle is zeroed so that the later tables keep their numbers.
// Returns the records left, or -1 when a write failed.
int RemoveTableParams(r_open& directory, int n);

// The same on the directory `name` in `folder`, which is deleted when no record is left, put in
// place whole. False after "<path>写文件错!" when it could not be opened as a directory or
// rewritten (it is as it was).
bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n);
// The same into `work`'s copy of the directory (or its removal), put in place with the run.
bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n, WorkCopies& work);

}  // namespace qv

#pragma once
// A table's record taken out of a table directory (BT.FHB, BT.CSB, ...) when the table is
// deleted.

#include <string_view>

namespace qv {

class r_open;

// Removes table n's record from an open directory: the last record goes with every undefined
// slot before it, one in the middle is zeroed so that the later tables keep their numbers.
// Returns the records left, or -1 when a write failed.
int RemoveTableParams(r_open& directory, int n);

// The same on the directory `name` in `folder`, which is deleted when no record is left. False
// after "<path>写文件错!" when it could not be opened as a directory or rewritten.
bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n);

// A table deleted with its files: table n's record taken out of the directory `name` as
// RemoveTableFromDirectory does, and every file matching `filesPattern` in `folder` removed, as
// one commit, so that a process ended part way leaves the table whole or gone; a directory that
// is missing or ends before table n stays as it is, the files going alone. False, nothing
// changed, after "<path>写文件错!" (the directory could not be read or rewritten),
// "(name)不能删除" (a file of the table could not go) or the folder's read fault (its files did
// not list).
bool RemoveTableWithFiles(std::string_view name, std::string_view folder, int n, std::string_view filesPattern);

}  // namespace qv

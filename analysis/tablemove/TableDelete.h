#pragma once
// Deleting analysis tables. A whole-table delete takes every file of the marked tables and their
// records, and closes the gaps: the kept tables are numbered 1..count again, records and files
// alike, all put in place as one commit (a process ended part way leaves every table as before or
// renumbered whole). Deleting results leaves the directory and the numbering alone. Each function
// asks and tells the person itself.

#include <functional>
#include <string>
#include <vector>

#include "analysis/tablemove/TableMoveMode.h"

namespace qv {

struct ShownTarget;

inline constexpr int kDirectoryNotAsListed = -2;


// Deletes the marked tables (numbers) after "确实要将文件放入回收站吗?" (`toTrash`) or
// "确实要将文件删除吗?", then renumbers the rest. A marked table without files goes from the
// directory all the same. With `toTrash` each file goes into the trash as a second name before the
// commit removes it. When a file cannot be renamed or the directory cannot be written, nothing has
// changed, and then the kept tables keep their old numbers and the deleted ones leave empty slots. Returns the tables
// left, or -1 when nothing changed (nothing marked, the person said No, the directory is
// damaged, or a file could not be deleted). The directory is held from its first read to the
// commit, and every file that goes from its name (a deleted table's, a renumbered one's old name)
// from before the question (DeleteHolds): one another program holds is said before anything is
// asked, and one it saved whole meanwhile stops the delete (or the renumbering), said in use.
// `shown`, when given, is the directory as the list the marks were made on read it: changed or
// removed since, nothing changes and kDirectoryNotAsListed is returned, said
// ("(<path>)显示后已被其它程序改变,没有删除"), as when it is held by another program or its hold
// did not read. `follow`, when given, is written into every directory the delete writes, in its
// commit: a delete ended part way leaves no directory renumbered but not followed.
int DeleteTables(const TableMoveMode& mode, const std::vector<int>& marked, bool toTrash,
                 const ShownTarget* shown = nullptr, const DirectoryFollow& follow = {});

// Deletes the chosen results (names in the mode's folder) after the same question, all of them
// or (said, naming the file that stopped it) none, each held from before the question
// (AskAndDelete). 1 when deleted, 0 when not.
int DeleteResultFiles(const TableMoveMode& mode, const std::vector<std::string>& names, bool toTrash);

}  // namespace qv

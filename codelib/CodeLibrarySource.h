#pragma once
// Filling a code library of the current task from a task's files (the current task or another
// of the task list with the same code structure): a whole library copied from the task's CODE
// folder, or the code part of one of its databases of the current period kind. Another task's
// files are read under that task's folders and year, so a database of another year opens. The
// target is written to a work file and replaces the old one only when whole. No window code.

#include <string>
#include <string_view>

#include "codelib/CodeLibraryLayout.h"
#include "core/context/TaskRecord.h"

namespace qv {

class Progress;

enum class SourceStructure { Same, Missing, Different, Unread };

// How the source task's DMJG.QVF compares with `current`: the same number of fields, each of
// the same width and enumerable digits (names are not compared). Unread, after naming it, when
// it is there but did not read.
SourceStructure CompareSourceStructure(const CodeLibraryLayout& current, const TaskRecord& source);

// Copies the library `fileName` of the source task's CODE folder to `targetName` in the current
// task's CODE folder. 1, or 0 after a message: the library does not open ("代码库[%s]不存在"),
// its code part is not `layout` ("代码库与参数不符"), or the copy failed.
int CopySourceLibrary(const TaskRecord& source, std::string_view fileName, std::string_view targetName,
                      const CodeLibraryLayout& layout);

// Writes the code part of every unit of the database `fileName` of the source task's DATA folder
// as the library `targetName` of the current task's CODE folder. 1, or 0 after a message: the
// database does not open ("数据库[%s]不存在"), its code part is not `layout`, the target cannot
// be written ("硬盘错误/硬盘没有空间"), or the progress was stopped (the old target kept).
int ExtractSourceDatabase(const TaskRecord& source, std::string_view fileName, std::string_view targetName,
                          const CodeLibraryLayout& layout, Progress& progress);

}  // namespace qv

#pragma once
// A table's record taken out of a table directory (BT.FHB, BT.CSB, ...) when the table is
// deleted.

#include <functional>
#include <string_view>

namespace qv {

class r_open;
class WorkCopies;
struct TableParamRecord;

// Removes table n's record from an open directory: the last record goes with every undefined
// slot before it (what followed the counted records following the ones left), one in the middle
// is zeroed so that the later tables keep their numbers. Returns the records left, or -1 when a
// write failed (`unread`, when given, set when a read failed).
int RemoveTableParams(r_open& directory, int n, bool* unread = nullptr);

// The same on the directory `name` in `folder`, which is deleted when no record is left, put in
// place whole. False after "<path>读文件错!" when it did not read, the damage said when it is no
// directory of table records (ShowFileStructureFault), "<path>写文件错!" when it could not be
// rewritten, or "<path>正被其它程序使用,没有写入!" when another program holds it (it is as it was).
bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n);
// The same into `work`'s copy of the directory (or its removal), put in place with the run.
bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n, WorkCopies& work);

// How writing a table's record into its directory ended.
enum class DirectoryRecordWrite {
    Written,
    Refused,     // the file is no directory of table records (damaged), or n lies past its end + 1 (without filling)
    Unread,      // the directory is there but did not read
    NotWritten,  // a write failed, or another program holds the directory (files::RefusedAsHeld)
    Changed,     // record n is not as the form showed it: another program saved it since
};

// Writes table n's record into `work`'s whole copy of the directory `name` in `folder`, put in
// place with the run; a missing directory is made ("V1.0", type code 10, 185-byte records), and
// `made`, when given, sets the new file's header. With `fillSlots` the slots between its end and
// n are written undefined; without, a record past the end + 1 is Refused. `shown`, when given,
// is record n as a form showed it (all zero for a table not there): found otherwise in the copy
// read under the run's hold, nothing is written (Changed), so that another program's save of it
// since is not written over. Record n is written over its bytes as read (EncodeOver: only the
// fields `record` changes are rewritten); a table added goes before what followed the counted
// records, which stays after them.
DirectoryRecordWrite WriteDirectoryRecord(std::string_view name, std::string_view folder, int n, const TableParamRecord& record,
                                          WorkCopies& work, bool fillSlots,
                                          const std::function<bool(r_open&)>& made = {},
                                          const TableParamRecord* shown = nullptr);

// Says why table `path`'s record was not written (not Written): "<path>读文件错!",
// a damaged file, "<path>写文件错!" (or in use), or "(<path>)显示后已被其它程序改变,没有存盘".
void ShowDirectoryRecordFault(DirectoryRecordWrite how, std::string_view path);

// A table deleted with its files: every file matching `filesPattern` in `folder` removed and
// table n's record taken out of the directory `name` as RemoveTableFromDirectory does, as one
// commit, so that a process ended part way leaves the table whole or gone; a directory that is
// missing or ends before table n stays as it is, the files going alone. False, nothing changed,
// after "<folder>读文件错!" (its files did not list) or "<path>写文件错!" (the directory could
// not be read or rewritten, or a file could not go).
bool RemoveTableWithFiles(std::string_view name, std::string_view folder, int n, std::string_view filesPattern);
// Its two steps, for a delete that holds what it removes from before its question: the
// directory held by `work` from now to its commit (false after "<path>写文件错!" when another
// program holds it), `holdsTable` telling whether it has table n's record to take out (a missing
// directory or one ending before n has none); `shown`, when given, is record n as the form showed
// it: found otherwise under the hold, nothing is held (false after "(<path>)显示后已被其它程序改变,
// 没有存盘"). Then, after the question, the record taken out and `work`'s run committed, false
// after RemoveTableWithFiles' messages.
[[nodiscard]] bool HoldTableDirectory(std::string_view name, std::string_view folder, int n, WorkCopies& work, bool& holdsTable,
                                      const TableParamRecord* shown = nullptr);
[[nodiscard]] bool CommitTableRemoval(std::string_view name, std::string_view folder, int n, WorkCopies& work, bool holdsTable);

}  // namespace qv

#pragma once
// BT.DBB, the directory of an aggregation task's single tables: record n is table n's
// TableParamRecord, the first cell and cell end kept in its last two fields. Made on the first
// save of a title, deleted with its last record. No window code: failures come back as texts
// for the caller to show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/TableParamRecord.h"

namespace qv {
class WorkCopies;
}

namespace qv::sumbrant {

// The tables of `folder`'s BT.DBB, record n as element n - 1; none when the file is missing;
// nullopt when it cannot be read as a directory, `fault` (when given) then the message that
// says so, naming BT.DBB: damaged ("文件已损坏") or a read that failed ("读文件错!").
std::optional<std::vector<TableParamRecord>> ReadSingleTables(std::string_view folder, std::string* fault = nullptr);

// Writes table n (at most one past the last), making BT.DBB when it is missing. False when
// the file cannot be made, read as a directory or written; `fault` then says which, naming
// the file. `shown`, when given, is record n as a form showed it: one another program saved since
// is not written over (false, `fault` "(<BT.DBB>)显示后已被其它程序改变,没有存盘").
bool WriteSingleTable(std::string_view folder, int n, const TableParamRecord& record, std::string* fault = nullptr,
                      const TableParamRecord* shown = nullptr);

// After a header page changed a table's rows or columns: every record in order gets first cell
// = a running position from 1 and cell end = that position + BT.DBB's user integer 2; the
// position grows by rows x columns (empty slots with their own sizes), in a copy put in place
// whole. False, BT.DBB as it was, when it did not read, a record could not be written or the copy
// did not go in place: `fault` then says which, naming the file, for the caller to say.
bool RewriteSingleCellPositions(std::string_view folder, std::string& fault);
// The same into `work`'s copy of BT.DBB, put in place with the run (a header save's); table n's
// new numbers also into `working` when given. `fault` as WriteSingleTable's.
bool RewriteSingleCellPositions(std::string_view folder, WorkCopies& work, int n, TableParamRecord* working,
                                std::string* fault = nullptr);
// The same into `workPath`, a whole work copy of the folder's BT.DBB that a run writes and puts
// in place itself (a delete's renumbered directory, a load's, in its one commit), from table
// `from` on: the records before it, whose places did not change, are left as they are. `fault`
// as above.
bool RewriteSingleCellPositionsIn(const std::string& workPath, std::string_view folder, int from, std::string& fault);

// Deletes table n with every "*.%03d" file of it, as one commit; its record goes when last (with
// the empty slots before it), else is cleared; BT.DBB goes with its last record. False, nothing
// changed, after the message of the directory upkeep (RemoveTableWithFiles).
bool DeleteSingleTable(std::string_view folder, int n);

// Drops the tables of `removed` (numbers from 1) and numbers the others 1, 2, 3 ... in their
// order: their records move and their files take the new extension. When a file cannot be
// renamed, the files renamed so far go back, BT.DBB stays as it was and `failed` names the file.
// The removed tables' files are deleted first. BT.* is deleted when nothing survives.
bool CompactSingleTables(std::string_view folder, const std::vector<int>& removed, std::string& failed);

}  // namespace qv::sumbrant

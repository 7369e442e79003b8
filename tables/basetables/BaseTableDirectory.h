#pragma once
// Writing, creating and deleting a base table's record in the task's directory PARA\BT.FHB
// (185-byte records, record n is table n, user integer 2 the code fields the first field numbers
// were computed with, at most 24 tables; an all-zero record is an undefined slot).

#include "core/layout/TableParamRecord.h"

namespace qv {

inline constexpr int kMaxBaseTables = 24;

enum class TitleSaveResult {
    Written,         // the record was written (the directory created when it was missing)
    NothingWritten,  // a blank record for a table that is not in the directory
    DeleteRefused,   // the person answered No; `record` holds the stored titles again
    Deleted,         // the table's files and record are gone; its pages must show nothing
    Failed,          // the directory could not be opened or written (after a message)
};

// True when the four titles (main title, subtitle, report number, money unit) hold nothing but
// blanks: saving such titles deletes the table.
bool TitlesBlank(const TableParamRecord& record);

// Saves the working record of table n from the title page. A blank record (all zero) deletes
// the table after "确实要删除吗?": its PARA files *.<yy><letter> go, its record is zeroed (or
// removed with the undefined slots before it when it is the last), and the later tables are
// renumbered as if it had shrunk to no cells, their compiled formulas shifted. `shown`, when
// given, is record n as the form showed it: a record written finds it so under the directory's
// hold, else writes nothing (Failed, "(<BT.FHB>)显示后已被其它程序改变,没有存盘" said).
TitleSaveResult SaveTitles(int n, TableParamRecord& record, const TableParamRecord* shown = nullptr);

}  // namespace qv

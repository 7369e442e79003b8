#pragma once
// The aggregation task's table directory PARA\BT.HZB as the definition form keeps it: record n
// is table n (letter 'A' + n - 1, at most 24), an all-zero record a hole left by a deleted table;
// header user integer 2 (1 at creation) is added to a table's first cell number to give its
// first value position. The directory is read whole and written through a work file over its bytes
// as read, so a failed write keeps the old one and a save keeps what it does not change.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/layout/TableParamRecord.h"

namespace qv {
class WorkCopies;
}

namespace qv::sumbrant {

inline constexpr int kMaxAggTables = 24;

struct AggDirectory {
    std::vector<TableParamRecord> Tables;  // record n at n - 1
    std::int32_t ValueOffset = 1;          // header user integer 2
    // The file as read (empty when it was not there) and each record's bytes (record n at n - 1):
    // written over, so that its header, the bytes no field carries and what follows the counted
    // records stay.
    std::string File;
    std::vector<std::array<std::uint8_t, kTableParamLength>> Bytes;
};

// Reads BT.HZB whole; an absent file gives an empty directory. False for one that did not read
// or is damaged (not a directory of 185-byte records, or shorter than its count): nothing read.
[[nodiscard]] bool ReadAggDirectory(AggDirectory& out);
// Writes the directory through a work file, over the file as read (its header, what follows the
// counted records, and each record's bytes no field carries kept; a record the save left as read
// stays byte for byte), else anew ("V1.0", plain records of 185 bytes), with user integer 2; or
// removes BT.HZB when it holds no record. False after "<BT.HZB>写文件错!", the
// old file kept.
bool WriteAggDirectory(const AggDirectory& directory);
// The same into a work file of `work` (or BT.HZB's removal), put in place with the run; false
// after the message when the work file could not be written.
bool WriteAggDirectory(const AggDirectory& directory, WorkCopies& work);

// Every table's first cell number (one running count over the tables in order, each advancing
// it by rows x columns, holes by nothing; the low 16 bits kept) and first value position (the
// first cell number plus the value offset).
void NumberAggTables(AggDirectory& directory);

enum class AggTitleSave {
    Written,         // record n written (appended, or BT.HZB created)
    NothingWritten,  // blank titles for a table the directory does not hold
    DeleteRefused,   // "确实要删除吗?" answered No: `record` holds the stored record again
    Deleted,         // the table's files in PARA are gone, its record a hole or cut with the holes before it
    Failed,          // BT.HZB could not be read or written (after a message)
};

// Saves the title page's working record of table n: written as record n (n = count + 1
// appends), or, when it is all zero, after "确实要删除吗?" the table's PARA files "*.<yy><L>"
// deleted and its record made a hole, or cut with every hole before it when it is the last
// (BT.HZB removed when nothing is left). `previous` gets the record n held before (all zero for a
// new table). `shown`, when given, is record n as the form showed it: one another program changed
// since is said ("(<BT.HZB>)显示后已被其它程序改变,没有存盘") and nothing is written (Failed).
AggTitleSave SaveAggTitles(int n, TableParamRecord& record, TableParamRecord& previous,
                           const TableParamRecord* shown = nullptr);

// After a header save changed table n's size: every table numbered again and BT.HZB rewritten;
// `working` (table n's record) takes its new numbers. False after a message when BT.HZB could not
// be read or written.
bool RenumberAggTables(int n, TableParamRecord& working);
// The same into `work`, put in place with the run.
bool RenumberAggTables(int n, TableParamRecord& working, WorkCopies& work);

// After a header save changed table n's size: RenumberAggTables, and the compiled formulas of
// table n and the inter-table ones dropped (DropResizedTableFormulas), put in place as one; the
// message that asks for them to be saved again into `said`. False after a message when BT.HZB
// could not be read (or is damaged), a formula source could not be looked up or a file written:
// every file as it was, `working` too.
bool ResizeAggTable(int n, TableParamRecord& working, std::string& said);
// The same into `work`, put in place with the run (a header save's).
bool ResizeAggTable(int n, TableParamRecord& working, WorkCopies& work, std::string& said);

}  // namespace qv::sumbrant

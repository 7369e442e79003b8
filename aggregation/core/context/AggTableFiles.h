#pragma once
// What the aggregation-table forms ask of a table's files in the current task. Table n of
// BT.HZB has the letter 'A' + n - 1 (T below); yy are the last two digits of the year text.
//   PARA  HZBHBT.yyT   horizontal header (HZBHBTC.yyT for a C table)
//   PARA  HZBZBT.yyT   vertical header (HZBZBTF.yyT for an F table)
//   SING  DBBHBT.nnn, DBBZBT.nnn  the headers of single table n
//   DATA  HZBDATA.T (annual), HZBDATA.MMT (period MM), <result>.HZT  values of a fixed table

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

struct TableParamRecord;

// Table kinds.
inline constexpr int kAggTableKind = 40;     // an aggregation table of BT.HZB
inline constexpr int kSingleTableKind = 50;  // a single table of BT.DBB

// The header files' names of table n of `kind` (empty for another kind or a table outside
// its range).
std::string AggColumnHeaderName(int kind, int n, char type);
std::string AggRowHeaderName(int kind, int n, char type);

// 1 when table n's header files hold enough items for its directory record, else 0:
// nothing without a structure letter; kind 40 needs rows and columns and, by type, C: one
// HZBHBTC item and rows HZBZBT items, F: columns HZBHBT items and one HZBZBTF item, other:
// columns HZBHBT and rows HZBZBT items; kind 50 needs columns DBBHBT items and, when its first
// item is a label column (W), rows and rows DBBZBT items; another kind 1. A missing or damaged
// file holds no items; files are read whole, whatever their length. `unread`, when given, names
// a header that is there but did not read whole.
int CheckAggTableParameters(int kind, int n, const TableParamRecord& record, std::string* unread = nullptr);

// The decimals of every cell of table n, row by row, rows x columns entries (rows 1 when the
// record has none): each the larger of its column's decimals (the F and N columns of the
// horizontal header, not for a C table) and its row's (the value rows of the vertical header,
// only when the first column item is a label column W and the table is not F); 0 where a header
// gives none. 0, `out` empty, when a header that is read is missing or empty, or when the record
// claims more than 4,194,304 cells (a damaged directory). A header that is there but did not read
// whole gives 0 too, and names itself in `unread` when given.
int BuildAggCellDecimals(int kind, int n, const TableParamRecord& record, std::vector<std::int8_t>& out,
                         std::string* unread = nullptr);

// The value file of fixed table n for the current period: "HZBDATA.T" in an annual task
// (period 0), "<result>.HZT" for a named period result, else "HZBDATA.MMT". Returns the
// length of `out`; 0 (out empty) for a table outside 1 to 26.
int AggDataFileName(int n, std::string_view resultName, std::string& out);

// Every record of BT.HZB up to the 25 letters (A to Y), empty records for tables that are not
// defined. When the directory is there but did not read (or is no record file), `unread` names it
// and `damaged`, when given, says whether it is damaged (its header refused, cut short of its
// records) rather than a read that failed.
std::vector<TableParamRecord> ReadAggTableRecords(std::string& unread, bool* damaged = nullptr);

}  // namespace qv

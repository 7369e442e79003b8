#pragma once
// The batch audit and batch compute of one unit database: every unit (or the marked ones) read
// once, the chosen tables' rules evaluated on it, failures written into the audit report or
// computed values stored into a work copy of the database, behind the progress interface. A press
// over several databases runs them once per database (BatchPress.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/RecordFileFormat.h"
#include "tables/unitdb/RuleStore.h"

namespace qv {

class AuditReportFile;
class BdsQz;
class Progress;
class cffx;
class r_open;
class WorkCopies;

// Results of AuditDatabase.
inline constexpr int kRunNothing = 0;   // nothing audited or computed
inline constexpr int kRunDone = 1;      // done, or the database refused for its layout
inline constexpr int kRunStopped = 100; // the person stopped it

struct BatchRequest {
    std::string Database;                       // its name in DATA (GB2312)
    std::span<const FieldDescriptor> Expected;  // the task's layout
    int ExpectedCodeFields = 0;
    // Marks by record number - 1 (non-zero = marked). Empty: every unit. With no unit marked,
    // an audit takes every unit and a compute refuses with "没有选择".
    std::span<const std::uint8_t> Marks;
    bool MarkedOnly = false;
    std::vector<ChosenTable> Tables;
};

// Audits the open database into `report`, the report of a press, opened anew by the first
// database that reaches it and put in place whole by the caller at the end of the press
// (AuditReportFile::Close). kRunNothing when no rule was loaded or a rule file was refused
// (said), the database's descriptors did not read (said), the report could not be opened (said)
// or a record of the previous period did not read (said; this database's part of the report
// dropped); kRunDone (also for a layout that does not fit the task, said); kRunStopped.
int AuditDatabase(r_open& database, const BatchRequest& request, AuditReportFile& report, Progress& progress);
// The same for a press of one database: TEMP\SHERR.PRN made anew when `first`, else the report
// there with this database's part after it, put in place whole (a cut leaves the old report).
int AuditDatabase(r_open& database, const BatchRequest& request, bool first, Progress& progress);

// The end of a database's part of the report after its units: the rules that could not be
// evaluated on some unit, then the stop, the count of failing units or "全部正确".
void EndAuditedDatabase(AuditReportFile& report, const RuleStore& store, std::string_view database, bool stopped,
                        std::int64_t failingUnits, bool unreadable);

// Computes the open database into its work copy in `work`, which the caller puts in place with
// the other databases of its press by one WorkCopies::Commit: kRunNothing (nothing marked, no
// formulas, a refused formula file, a protected database, a database refused for its layout, a
// record of it or of another period that did not read, a record that could not be written; the
// caller then discards `work`), or kRunDone. Every marked unit is computed or none: a run that
// stops leaves the database as it was and says why, naming the file that did not read. Values
// that their field refuses and formulas that cannot be computed are counted and said in one
// message at the end. `database` is opened for update (kAccessUpdate), its share marks keeping
// other programs from writing it; it stays open on return, and the caller closes it only after
// the commit (or the discard): the file is then replaced, and read again from its name.
int ComputeDatabase(r_open& database, const BatchRequest& request, Progress& progress, WorkCopies& work);
// The same for a press of one database, put in place at once (`database` still open after it).
int ComputeDatabase(r_open& database, const BatchRequest& request, Progress& progress);

// Says that `database` (of the DATA folder, named by its path) was not computed, its copy not
// written or not put in place; kRunNothing.
int SayNotWritten(std::string_view database);
// The same naming `path` whole: the file or folder a run's commit failed at, a database or the
// commit's own folder of records.
int SayPathNotWritten(std::string_view path);

// The values line of a failing rule on the unit's record: unchanged when blank; else ten blanks
// and "item=value  " per ';'-separated item, each item compiled once per run (a compile failure
// ends the line; an item that cannot be evaluated adds nothing). Numbers print with up to four
// decimals, trailing zeros and a trailing point removed.
std::string FormatAuditValues(AuditRule& rule, cffx& compiler, BdsQz& evaluator, std::span<const std::uint8_t> record,
                              int codeFields, std::span<const FieldDescriptor> fields);
// The "item=value  " parts of that line alone (empty for a blank values line).
std::string AuditValueItems(AuditRule& rule, cffx& compiler, BdsQz& evaluator, std::span<const std::uint8_t> record,
                            int codeFields, std::span<const FieldDescriptor> fields);

// A number of a values line: "%.4f" with its trailing zeros and then a trailing point removed.
std::string AuditValueText(double value);

}  // namespace qv

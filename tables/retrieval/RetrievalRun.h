#pragma once
// The retrieval engine behind the retrieval-result dialog and the query's totals dialog: the
// units of one or more databases that meet a compiled condition are gathered in memory (into
// LSSJK when they would not fit), one 72-byte key record each into INX, INX is sorted (its keys
// in order into INXKEY when the units are in memory), and the units are copied in key order into
// JSJGZ, cut to the units kept. Two endings take JSJGZ over: a retrieval result (with its
// settings file) and the query's DATA\$$LS (values as doubles, the totals as record 1).
// No window code: the caller shows the messages that the outcome names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/conditions/ConditionRecord.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"

namespace qv {

class WorkCopies;
class r_open;
}

namespace qv {

// Work files in the task's DATA folder, present only while a retrieval runs.
inline constexpr std::string_view kSelectionWorkFile = "LSSJK";
inline constexpr std::string_view kKeyWorkFile = "INX";
inline constexpr std::string_view kOrderWorkFile = "JSJGZ";
// INX's keys in key order with their unit numbers, when the units are held in memory.
inline constexpr std::string_view kSortedKeyWorkFile = "INXKEY";
// The query's retrieval database.
inline constexpr std::string_view kQueryResultName = "$$LS";

// INX: bytes 1.. the key text (zero-terminated), 61..68 the key number, 69..72 the unit's record
// number in LSSJK.
inline constexpr int kKeyRecordLength = 72;
inline constexpr int kKeyNumberOffset = 60;
inline constexpr int kKeyRecordNumberOffset = 68;
// How many bytes of a text key the INX text field holds (its terminating zero not counted).
inline constexpr std::size_t kResultTextKeyBytes = 51;
inline constexpr std::size_t kQueryTextKeyBytes = 59;

struct RetrievalSpec {
    std::vector<std::string> Databases;  // in DATA; the first gives the layout
    std::string Condition;               // compiled condition; empty: every unit
    std::string SortKey;                 // compiled value expression
    bool Descending = false;
    std::int32_t UnitsKept = 0;          // 0 or less: all
    std::size_t TextKeyBytes = kResultTextKeyBytes;
    // Labels of the selection: "正在检索文件：<name>" per database, or one "正在检索...".
    bool LabelEachDatabase = true;
    // The selected units are held in memory when every unit of the databases fits in this many
    // bytes (the memory the record sort allows itself); otherwise they go through LSSJK. The
    // result is the same either way.
    std::size_t MemoryBudget = kSortMemoryBudget;
};

enum class RetrievalStatus {
    Done,
    SourceMissing,  // the first database does not open
    LayoutDiffers,  // a later database's layout is not the first's (Database names it)
    DiskError,      // a work file or the result could not be created or written (Database names it)
    ReadError,      // a database or a work file did not read (Database names it): nothing is left out unsaid
    Damaged,        // a database's header does not fit its file (Database names it)
    // A file the condition or sort key read did not read (another period's database, a code's
    // meaning list): Fault says it, and nothing is selected
    FormulaReadError,
    NoneSelected,   // no unit met the condition
    MixedKeys,      // the sort expression gave texts for some units and numbers for others
    Stopped,        // the person stopped it
};

struct RetrievalOutcome {
    RetrievalStatus Status = RetrievalStatus::Done;
    std::int32_t Selected = 0;  // units that met the condition
    std::int32_t Kept = 0;      // units in the result
    // The database a SourceMissing, LayoutDiffers, ReadError or Damaged is about; with DiskError the
    // file in DATA that could not be made or written (a work file, or the result).
    std::string Database;
    std::string Fault;  // with FormulaReadError, what to tell the user, naming the file
    // Seconds spent selecting, sorting and copying in key order.
    double SelectSeconds = 0;
    double SortSeconds = 0;
    double CopySeconds = 0;
};

// Selection, sort and copy: on Done JSJGZ holds the kept units in key order and LSSJK and INX
// are gone; on anything else no work file is left.
RetrievalOutcome RunRetrieval(const RetrievalSpec& spec, Progress& progress);

// The retrieval result DATA\<resultName> (with its extension) and its settings file
// <stem>.JTJ written from `settings`: both replace their files only once complete, so a stopped
// or failed run leaves the earlier result as it was. `holds`: the caller's holds of the old
// result and its settings file, taken when it asked about replacing them (WorkCopies::Keep): each
// is replaced through its hold.
RetrievalOutcome ProduceRetrievalResult(const RetrievalSpec& spec, std::string_view resultName,
                                        const ConditionRecord& settings, Progress& progress,
                                        const WorkCopies* holds = nullptr);

// DATA\$$LS from one source database: the code fields as they are, every value field as a
// double; record 1 the totals of the kept units with "合计" as the name, then the kept units in
// key order. Built under a work name and put in place only when complete. `holds`: the caller's
// hold of $$LS, or its claim where there was none, taken before the run (WorkCopies::Keep): the
// list is replaced through it.
RetrievalOutcome ProduceQueryRetrieval(const RetrievalSpec& spec, Progress& progress, const WorkCopies* holds = nullptr);

// The copy in key order: the units of `selection` (LSSJK) named by the first `kept` key records
// of `keys` (INX), in their order, appended to `order` (JSJGZ). A key record that names no unit of
// `selection` ends it with DiskError; one that cannot be read, or a unit that cannot, with
// ReadError (the unit's sets *selectionUnread).
RetrievalStatus CopyInKeyOrder(r_open& keys, r_open& selection, r_open& order, std::int32_t kept, Progress& progress,
                               bool* selectionUnread = nullptr);

// Deletes the work files of a retrieval in `dataFolder` (after a crash of an earlier run).
void DeleteRetrievalWorkFiles(std::string_view dataFolder);

}  // namespace qv

/*
 * Selects the units of one or more databases that meet a condition, sorts their keys, and copies
 * the units in key order to an order work file. That file then becomes the result with its
 * settings beside it, or is converted into a query result that starts with a totals record.
 * Selected units stay in memory if the budget allows and otherwise go through a selection work
 * file; in both cases a key record names its unit by its place in the selection, counted from 1.
 * The stages hand work over through files with fixed names in the data folder, so a stage closes
 * its files before the next one opens them.
 */
#include "tables/retrieval/RetrievalRun.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <span>
#include <utility>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/UnitPass.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/FileList.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/sort/RecordSort.h"
#include "core/sort/WorkArea.h"
#include "core/store/RecordAppender.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/FileCommit.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "tables/retrieval/ResultSettings.h"

namespace qv {

namespace {

// Records read or written in one go.
constexpr std::int32_t kBatch = 256;
// Type codes for the sort key; the double code is also given to the value fields of a query
// result.
constexpr std::uint8_t kTextType = 1;
constexpr std::uint8_t kDoubleType = 6;

using Clock = std::chrono::steady_clock;

// The steady clock does not follow changes of the system time, so a duration cannot come out
// negative.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The work files of one run, deleted unless the run hands them on.
class WorkFiles {
public:
    explicit WorkFiles(std::string folder) : folder_(std::move(folder)) {}
    ~WorkFiles() {
        for (std::string_view name : {kSelectionWorkFile, kKeyWorkFile, kSortedKeyWorkFile, kOrderWorkFile}) {
            // Until Keep is called the kept name is empty and matches none of the four, so an
            // early return deletes them all.
            if (name != kept_) {
                DeleteFiles(name, folder_);
            }
        }
    }
    // Only a view is stored, so the characters of the name must outlive this object.
    void Keep(std::string_view name) { kept_ = name; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string_view kept_;
};

// What the selecting pass hands to the sort and the copy. Count is also the highest unit number a
// key record may carry.
struct Selection {
    RetrievalStatus Status = RetrievalStatus::Done;
    std::string Unread;  // with ReadError the database, with DiskError the work file
    std::string Fault;   // with FormulaReadError, what to say
    std::int32_t Count = 0;
    // In bytes after the cut to the key width; it becomes the length of a text sort key.
    std::size_t LongestText = 0;
    bool Text = false;
};

std::string Label(std::string_view utf8) { return Gb(utf8); }

// True when the condition ends in a comparison or a logical operator (or decides by IF), so that
// its value is a truth; a condition that is only a number selects nothing.
bool GivesTruth(const FormulaProgram& program) {
    const std::vector<FormulaInstruction>& code = program.Instructions();
    // A condition without instructions is no truth, and returning here keeps back() off an empty
    // vector.
    if (code.empty()) {
        return false;
    }
    for (const FormulaInstruction& instruction : code) {
        if (instruction.Op == FormulaOp::If) {
            return true;
        }
    }
    return IsTruthOp(code.back().Op);
}

// Selects the units of every database into `held` (room for `room` units) or, without it, into
// LSSJK, and their keys into INX.
Selection Select(const RetrievalSpec& spec, const UnitDatabaseLayout& layout, std::uint8_t* held, std::size_t room,
                 r_open& selection, r_open& keys, Progress& progress, std::string_view dataFolder) {
    Selection out;
    FormulaProgram condition;
    FormulaProgram sortKey;
    // An empty condition takes every unit and is never decoded or evaluated.
    const bool everyUnit = spec.Condition.empty();
    if (!everyUnit) {
        condition.Decode(spec.Condition, FormulaDialect::Record);
    }
    // A condition that is no truth does not end the run here: the databases are still passed over,
    // nothing is taken, and the status becomes NoneSelected.
    const bool truth = everyUnit || GivesTruth(condition);
    sortKey.Decode(spec.SortKey, FormulaDialect::Record);
    const std::size_t length = layout.RecordLength;
    // Fields are numbered from 1 with the code fields in front, so with 3 code fields the values
    // start at field 4.
    const int firstValue = layout.CodeFields + 1;
    const int lastField = static_cast<int>(layout.Fields.size());
    // With `held` given, this appender is neither filled nor flushed, as the units go straight to
    // memory.
    RecordAppender units(selection, length);
    RecordAppender keyRecords(keys, kKeyRecordLength);
    bool sawText = false;
    bool sawNumber = false;
    bool overflow = false;
    std::string overflowed;  // the database that grew

    // One progress display covers all databases, so their records are added up before the first is
    // read. Otherwise the loop below starts a new display for each database.
    if (!spec.LabelEachDatabase) {
        std::int32_t total = 0;
        for (const std::string& name : spec.Databases) {
            r_open source(name, dataFolder, kAccessRead);
            total += source.RecordCount();
        }
        progress.Start(Label("正在检索..."), total, true);
    }
    for (const std::string& name : spec.Databases) {
        r_open source;
        const int opened = source.Open(name, dataFolder, kAccessRead);
        if (!source.IsOpen()) {
            // A database that does not exist is passed over; one that exists but does not open
            // ends the selection.
            if (opened == -ENOENT) continue;
            out.Status = RetrievalStatus::ReadError;
            out.Unread = name;
            return out;
        }
        if (spec.LabelEachDatabase) {
            progress.Start(Label("正在检索文件：") + name, source.RecordCount(), true);
        }
        UnitPass pass(source, name);
        BdsQz& evaluator = pass.Evaluator();
        const UnitPassStatus status = pass.Run(progress, [&](std::int32_t, std::span<const std::uint8_t> record) {
            FormulaResult result;
            if (!truth) {
                return;
            }
            if (!everyUnit) {
                const int kind = evaluator.EvaluateFormula(condition, record, result, kLogicalMode, firstValue,
                                                           lastField, layout.Fields);
                // Only a nonzero integer selects the unit; any other kind of result leaves it out.
                if (kind != kResultInteger || result.Integer == 0) {
                    return;
                }
                // The sort key starts from an empty result, so nothing of the condition's value
                // can pass into the key.
                result = FormulaResult{};
            }
            // With room for 100 units, the 101st selected one would be written past the end of the
            // area. It is left out and the pass goes on, but the selection ends in ReadError.
            if (held != nullptr && static_cast<std::size_t>(out.Count) >= room) {
                // A database grew since it was counted: what it holds now is not what was read.
                if (!overflow) overflowed = name;
                overflow = true;
                return;
            }
            // Count is still the zero-based slot here and becomes the one-based number on the next
            // line. The first unit goes to offset 0 and its key carries 1.
            std::memcpy(held != nullptr ? held + length * static_cast<std::size_t>(out.Count) : units.Next(),
                        record.data(), length);
            ++out.Count;
            std::uint8_t* key = keyRecords.Next();
            // Zeros pad a text shorter than the key, so equal texts have equal bytes over the
            // whole compared length, and the unused number field holds nothing left over.
            std::memset(key, 0, kKeyRecordLength);
            if (evaluator.EvaluateFormula(sortKey, record, result, 1, firstValue, lastField, layout.Fields) ==
                kResultText) {
                sawText = true;
                // TextKeyBytes has to fit the text field of the key record, since the copy below
                // relies on this cut alone.
                const std::string text = text::CutAt(result.TextView(), spec.TextKeyBytes);
                std::memcpy(key, text.data(), text.size());
                out.LongestText = std::max(out.LongestText, text.size());
            } else {
                sawNumber = true;
                le::PutDouble(key + kKeyNumberOffset, result.Number);
            }
            // Written last and after the increment, this number is the link from the sorted keys
            // back to the units.
            le::PutInt32(key + kKeyRecordNumberOffset, out.Count);
        });
        // The three early exits leave buffered records unflushed. That does no harm, because the
        // caller deletes the work files of a run that does not end in Done.
        if (status == UnitPassStatus::ReadError) {
            out.Status = RetrievalStatus::ReadError;
            out.Unread = name;
            return out;
        }
        if (status == UnitPassStatus::FormulaReadError) {
            out.Status = RetrievalStatus::FormulaReadError;
            out.Fault = evaluator.ReadFaultText();
            return out;
        }
        if (status == UnitPassStatus::Stopped) {
            out.Status = RetrievalStatus::Stopped;
            return out;
        }
    }
    // Write failures are reported ahead of the other outcomes. Overflow comes next, then a mix of
    // text and number keys, which no single sort key can order, and an empty selection is reported
    // only if nothing else went wrong.
    if (held == nullptr && !units.Flush()) {
        out.Status = RetrievalStatus::DiskError;
        out.Unread = kSelectionWorkFile;
    } else if (!keyRecords.Flush()) {
        out.Status = RetrievalStatus::DiskError;
        out.Unread = kKeyWorkFile;
    } else if (overflow) {
        out.Status = RetrievalStatus::ReadError;
        out.Unread = overflowed;
    } else if (sawText && sawNumber) {
        out.Status = RetrievalStatus::MixedKeys;
    } else if (out.Count == 0) {
        out.Status = RetrievalStatus::NoneSelected;
    }
    out.Text = sawText;
    return out;
}

// The outcome comes in by value, so the counts and times gathered so far are returned together
// with the failure.
RetrievalOutcome Fail(RetrievalOutcome outcome, RetrievalStatus status) {
    outcome.Status = status;
    return outcome;
}

RetrievalOutcome Fail(RetrievalOutcome outcome, RetrievalStatus status, std::string_view file) {
    outcome.Database = file;
    return Fail(std::move(outcome), status);
}

// A header whose count the file does not hold, or whose code-field count cannot be one, is
// damaged: its records would be read short or its codes taken for values.
bool HeaderSound(const r_open& database) { return database.HoldsItsRecords() && DatabaseCodeFields(database) >= 0; }

// Calls copy(unit number, where it goes) for the units named by the first `kept` key records in
// their order (records of `keyLength` bytes ending in the unit's number); a unit number outside
// 1..units ends it with DiskError, key records that did not read with ReadError, and so does a
// unit that did not read (copy gives false), which sets *unitUnread.
template <class Copy>
RetrievalStatus ForEachKeyed(r_open& keys, std::size_t keyLength, std::int32_t units, r_open& order,
                             std::int32_t kept, Progress& progress, Copy&& copy, bool* unitUnread) {
    // `copy` must write this many bytes for each unit, the record length of the order file.
    const std::size_t length = order.RecordLength();
    // Key records of another length would not fit the buffer.
    if (keys.RecordLength() != keyLength || keyLength < 4 || kept > keys.RecordCount()) {
        // A key shorter than 4 bytes would put the unit number in front of its own record, and a
        // `kept` above the record count would ask for keys that do not exist.
        return RetrievalStatus::DiskError;
    }
    RecordAppender out(order, length);
    std::vector<std::uint8_t> keyRecords(keyLength * kBatch);
    for (std::int32_t first = 1; first <= kept; first += kBatch) {
        // Records count from 1. For 600 kept units the batches start at 1, 257 and 513 and hold
        // 256, 256 and 88 keys.
        const std::int32_t wanted = std::min(kBatch, kept - first + 1);
        const std::int32_t got = keys.ReadRecords(first, keyRecords.data(), wanted);
        if (got != wanted) {
            return RetrievalStatus::ReadError;
        }
        for (std::int32_t k = 0; k < got; ++k) {
            if (!progress.Step()) {
                return RetrievalStatus::Stopped;
            }
            // The unit number is the last 4 bytes of a key record. With 12-byte records, the
            // second one (k = 1) has it at bytes 20 to 23 of the buffer.
            const std::int32_t n =
                le::GetInt32(keyRecords.data() + keyLength * static_cast<std::size_t>(k) + keyLength - 4);
            // The memory copy uses this number as an index without a check of its own, so a bad
            // one has to end the run here.
            if (n < 1 || n > units) {
                return RetrievalStatus::DiskError;
            }
            // The unit is written directly into the appender's next record, which saves a copy
            // through a buffer of its own.
            if (!copy(n, out.Next())) {
                if (unitUnread != nullptr) *unitUnread = true;
                return RetrievalStatus::ReadError;
            }
        }
    }
    // The last units may still be in the appender, so the copy counts as done only once the flush
    // has succeeded.
    return out.Flush() ? RetrievalStatus::Done : RetrievalStatus::DiskError;
}

}  // namespace

// Used when the units went to a work file. The sort has then rewritten the key file in place, so
// its records still have their full length.
RetrievalStatus CopyInKeyOrder(r_open& keys, r_open& selection, r_open& order, std::int32_t kept,
                               Progress& progress, bool* selectionUnread) {
    // Units of another length would not fit the order file.
    if (order.RecordLength() != selection.RecordLength()) {
        return RetrievalStatus::DiskError;
    }
    // ForEachKeyed takes the unit number from the end of a record, so the key layout must keep it
    // in the last 4 bytes.
    static_assert(kKeyRecordNumberOffset == kKeyRecordLength - 4);
    // Each unit costs one read at its own place in the selection file, since key order jumps about
    // in it.
    return ForEachKeyed(keys, kKeyRecordLength, selection.RecordCount(), order, kept, progress,
                        [&](std::int32_t n, std::uint8_t* to) { return selection.ReadRecord(n, to) != 0; },
                        selectionUnread);
}

// Unlike the cleanup at the end of a run, this spares no file, so it must not run while an order
// file is still waiting to be used.
void DeleteRetrievalWorkFiles(std::string_view dataFolder) {
    for (std::string_view name : {kSelectionWorkFile, kKeyWorkFile, kSortedKeyWorkFile, kOrderWorkFile}) {
        DeleteFiles(name, dataFolder);
    }
}

// On Done the order work file is left in the data folder and belongs to the caller, who has to
// move or delete it. On any other status the work files of the run are deleted.
RetrievalOutcome RunRetrieval(const RetrievalSpec& spec, Progress& progress) {
    RetrievalOutcome outcome;
    const std::string data = Context().DataFolder;
    if (spec.Databases.empty()) {
        return Fail(outcome, RetrievalStatus::SourceMissing);
    }
    // Stays open for the whole run: its layout applies to all databases, and the work files that
    // hold units are created after its pattern.
    r_open first;
    const int opened = first.Open(spec.Databases.front(), data, kAccessRead);
    if (!first.IsOpen()) {
        outcome.Database = spec.Databases.front();
        // A missing first database ends the run because the layout comes from it, while a missing
        // later one is skipped.
        return Fail(outcome, opened == -ENOENT ? RetrievalStatus::SourceMissing : RetrievalStatus::ReadError);
    }
    if (!HeaderSound(first)) {
        return Fail(outcome, RetrievalStatus::Damaged, spec.Databases.front());
    }
    const UnitDatabaseLayout layout = ReadUnitDatabaseLayout(first);
    // Fewer descriptions than the header announces means that not all of them were read. A
    // negative count is raised to 0 first, as the conversion to an unsigned type would make it
    // huge.
    if (layout.Fields.size() != static_cast<std::size_t>(std::max(first.FieldCount(), 0))) {
        outcome.Database = spec.Databases.front();
        return Fail(outcome, RetrievalStatus::ReadError);
    }
    // A later database of another layout would be copied byte for byte into the wrong fields.
    for (std::size_t i = 1; i < spec.Databases.size(); ++i) {
        r_open other;
        const int otherOpened = other.Open(spec.Databases[i], data, kAccessRead);
        if (!other.IsOpen() && otherOpened != -ENOENT) {
            outcome.Database = spec.Databases[i];
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        // The counting loop and Select skip a missing database too, so the three passes agree on
        // what takes part.
        if (!other.IsOpen()) continue;
        // A header that does not fit its file is damage, not another layout.
        if (!other.HoldsItsRecords()) {
            return Fail(outcome, RetrievalStatus::Damaged, spec.Databases[i]);
        }
        const UnitDatabaseLayout otherLayout = ReadUnitDatabaseLayout(other);
        if (otherLayout.Fields.size() != static_cast<std::size_t>(std::max(other.FieldCount(), 0))) {
            outcome.Database = spec.Databases[i];
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        if (!SameUnitDatabaseLayout(layout, otherLayout)) {
            outcome.Database = spec.Databases[i];
            return Fail(outcome, RetrievalStatus::LayoutDiffers);
        }
        // The record count has been checked above, so what this adds is the check of the
        // code-field count.
        if (!HeaderSound(other)) {
            return Fail(outcome, RetrievalStatus::Damaged, spec.Databases[i]);
        }
    }

    // Room for every unit of the databases, so that the selected ones need no work file and are
    // copied in key order without a read each.
    std::size_t units = 0;
    for (const std::string& name : spec.Databases) {
        r_open source;
        const int sourceOpened = source.Open(name, data, kAccessRead);
        // Counted short, the units would not fit the room made for them.
        if (!source.IsOpen() && sourceOpened != -ENOENT) {
            outcome.Database = name;
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        // A negative record count adds nothing; converted as it is, it would spoil the sum.
        units += source.IsOpen() ? static_cast<std::size_t>(std::max(source.RecordCount(), 0)) : 0;
    }
    WorkArea<std::uint8_t> held;
    // 10,000 units of 400 bytes need 4,000,000 bytes; if the budget is smaller, the units go to
    // the selection work file. All units are counted, not just the selected ones, whose number is
    // not yet known.
    if (units * layout.RecordLength <= spec.MemoryBudget) {
        // Failing to get the memory is no error: `held` stays empty and the run takes the way
        // through the work file.
        try {
            held = WorkArea<std::uint8_t>(units * layout.RecordLength);
        } catch (const std::bad_alloc&) {
        }
    }
    const bool inMemory = held.data() != nullptr || units == 0;

    // Declared ahead of the blocks that open the work files, so those are closed again before the
    // destructor deletes them.
    WorkFiles work(data);
    Selection selected;
    {
        r_open selection;
        r_open keys(kKeyWorkFile, kModeCreate, "V1.0", kTypePlain, kKeyRecordLength, data);
        // In memory no selection file is needed, and the 1 stands for a successful creation.
        const int made = inMemory ? 1 : selection.CreateLike(first, kSelectionWorkFile, 0, data);
        if (made == kCreateSourceUnread) {
            outcome.Database = spec.Databases.front();
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        if (made <= 0 || !keys.IsOpen()) {
            return Fail(outcome, RetrievalStatus::DiskError, made <= 0 ? kSelectionWorkFile : kKeyWorkFile);
        }
        const Clock::time_point start = Clock::now();
        selected = Select(spec, layout, held.data(), units, selection, keys, progress, data);
        outcome.SelectSeconds = SecondsSince(start);
        const bool selectionClosed = inMemory || selection.Close() == 0;
        const bool keysClosed = keys.Close() == 0;
        // A failed close replaces only a Done status, so an earlier and more telling failure keeps
        // its own status and file name.
        if ((!selectionClosed || !keysClosed) && selected.Status == RetrievalStatus::Done) {
            selected.Status = RetrievalStatus::DiskError;
            selected.Unread = selectionClosed ? kKeyWorkFile : kSelectionWorkFile;
        }
    }
    // Handed over before the status is examined, so a failed outcome also carries the count and
    // the file or fault text.
    outcome.Selected = selected.Count;
    outcome.Database = selected.Unread;
    outcome.Fault = selected.Fault;
    if (selected.Status != RetrievalStatus::Done) {
        return Fail(outcome, selected.Status);
    }

    // Texts compare over the longest key text; numbers as the double after the text field.
    SortKey key;
    if (selected.Text) {
        // Positions are one-based and inclusive, so a longest text of 12 bytes gives 1 to 12. If
        // all texts are empty, 8 is used instead, because a key from 1 to 0 would have no length.
        key = SortKey{1, static_cast<std::uint32_t>(selected.LongestText == 0 ? 8 : selected.LongestText), kTextType};
    } else {
        key = SortKey{kKeyNumberOffset + 1, kKeyNumberOffset + 8, kDoubleType};
    }
    progress.Start(Label("正在排序..."), selected.Count, true);
    {
        const Clock::time_point start = Clock::now();
        // Units in memory need only the keys in order (with INX's record numbers, which are the
        // units'), not INX rewritten in their order.
        std::string failed;
        // With units in memory the sorted keys go to a file of their own, whose entries are the
        // key bytes followed by the unit number. With an empty name the key file itself is
        // rewritten in order.
        const int sorted = SortRecordFile(kKeyWorkFile, data, inMemory ? kSortedKeyWorkFile : "", std::span(&key, 1),
                                          spec.Descending ? kSortDescending : kSortAscending, progress,
                                          kSortMemoryBudget, &failed);
        outcome.SortSeconds = SecondsSince(start);
        if (sorted == kSortStopped) {
            return Fail(outcome, RetrievalStatus::Stopped);
        }
        if (sorted == kSortUnread) {
            outcome.Database = kKeyWorkFile;
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        if (sorted != kSortDone) {
            // Handing the keys on, the sort writes its merge file, then INXKEY; otherwise INX in its place.
            return Fail(outcome, RetrievalStatus::DiskError, failed);
        }
    }

    // A limit of 0 or less keeps all units, and so does one that reaches the selected count. Of
    // 200 selected units, 50 keeps the first 50 in sort order.
    const std::int32_t kept =
        spec.UnitsKept > 0 && spec.UnitsKept < selected.Count ? spec.UnitsKept : selected.Count;
    {
        const Clock::time_point start = Clock::now();
        const std::string_view keyFile = inMemory ? kSortedKeyWorkFile : kKeyWorkFile;
        r_open keys(keyFile, data, kAccessReadExclusive);
        if (!keys.IsOpen()) {
            outcome.Database = keyFile;
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        r_open order;
        // Stays like this if the order file is not created, so that case is reported as a disk
        // error.
        RetrievalStatus copied = RetrievalStatus::DiskError;
        // The database whose fields the order file takes, named when they did not read.
        std::string_view model = spec.Databases.front();
        int made = 0;
        bool selectionUnread = false;
        if (inMemory) {
            const std::size_t length = layout.RecordLength;
            made = order.CreateLike(first, kOrderWorkFile, 0, data);
            if (made > 0) {
                // A sorted entry is the compared bytes plus the 4-byte unit number: 12 bytes for a
                // number key, 16 for texts of up to 12 bytes.
                const std::size_t entryLength = key.Last - key.First + 1 + 4;
                copied = ForEachKeyed(keys, entryLength, selected.Count, order, kept, progress,
                                      [&](std::int32_t n, std::uint8_t* to) {
                    // Unit numbers start at 1 and the area at 0; ForEachKeyed has already checked
                    // n against the selected count.
                    std::memcpy(to, held.data() + length * static_cast<std::size_t>(n - 1), length);
                    return true;
                }, nullptr);
            }
        } else {
            r_open selection(kSelectionWorkFile, data, kAccessReadExclusive);
            model = kSelectionWorkFile;
            made = selection.IsOpen() ? order.CreateLike(selection, kOrderWorkFile, 0, data) : 0;
            if (made > 0) {
                copied = CopyInKeyOrder(keys, selection, order, kept, progress, &selectionUnread);
            }
        }
        outcome.CopySeconds = SecondsSince(start);
        // Checked ahead of `copied`, which still holds DiskError at this point and would put the
        // blame on the order file.
        if (made == kCreateSourceUnread) {
            outcome.Database = model;
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        if (copied == RetrievalStatus::ReadError) outcome.Database = selectionUnread ? kSelectionWorkFile : keyFile;
        if (copied == RetrievalStatus::DiskError) outcome.Database = kOrderWorkFile;
        if (copied != RetrievalStatus::Done) {
            return Fail(outcome, copied);
        }
        // The close can still bring a write error to light, and the callers open this file again
        // by name.
        if (order.Close() != 0) {
            return Fail(outcome, RetrievalStatus::DiskError, kOrderWorkFile);
        }
    }
    outcome.Kept = kept;
    // Reached only after everything has succeeded; from here on the cleanup spares the order file.
    work.Keep(kOrderWorkFile);
    return outcome;
}

namespace {

// Moves DATA's JSJGZ over `target` and writes the target's settings beside it, each through a
// work file of the replace helper, and puts both in place in one commit: the result never stands
// without its settings. `failed`: the file that did not write (its name in DATA).
bool ReplaceWithOrder(const std::string& data, std::string_view target, const ConditionRecord& settings,
                      std::string& failed, const WorkCopies* holds) {
    // The target is the name reported unless a later step puts a more exact one in its place.
    failed = std::string(target);
    files::ReplaceFile replace(data + std::string(target));
    if (holds != nullptr) replace.HoldsTarget(holds->HoldOf(replace.Target()));
    const std::string& work = replace.WorkPath();
    // MoveFileTo takes name and folder separately. Without a backslash rfind gives npos, and
    // adding 1 wraps to 0, which takes the whole path.
    const std::string workName = work.substr(work.rfind('\\') + 1);
    // The order file becomes the work file of the target, so the units are not copied a second
    // time. If the move fails, it is deleted because nobody will use it any more.
    if (MoveFileTo(kOrderWorkFile, data, workName, data) != 1) {
        DeleteFiles(kOrderWorkFile, data);
        return false;
    }
    files::ReplaceFile settingsReplace(data + ResultSettingsName(target));
    if (holds != nullptr) settingsReplace.HoldsTarget(holds->HoldOf(settingsReplace.Target()));
    if (!WriteResultSettingsWork(settingsReplace, settings)) {
        failed = ResultSettingsName(target);
        return false;
    }
    // Both work files are flushed before the commit starts, so a failing flush is found while both
    // targets are still the old ones.
    if (!replace.Flush() || !settingsReplace.Flush()) return false;
    files::ReplaceFile* const both[] = {&replace, &settingsReplace};
    std::string failedPath;
    if (files::CommitWorkFiles(both, {}, failedPath)) return true;
    // The commit reports a full path, of which only the file name is passed on; an empty path
    // leaves the target's name standing.
    if (!failedPath.empty()) failed = failedPath.substr(failedPath.rfind('\\') + 1);
    return false;
}

}  // namespace

// Runs the retrieval and turns its order file into the named result. After a failed run there is
// nothing to clean up, since the run has already deleted its work files.
RetrievalOutcome ProduceRetrievalResult(const RetrievalSpec& spec, std::string_view resultName,
                                        const ConditionRecord& settings, Progress& progress,
                                        const WorkCopies* holds) {
    RetrievalOutcome outcome = RunRetrieval(spec, progress);
    if (outcome.Status != RetrievalStatus::Done) {
        return outcome;
    }
    const std::string data = Context().DataFolder;
    {
        // The result carries its own name in its title.
        r_open order(kOrderWorkFile, data, kAccessUpdate);
        if (!order.IsOpen()) {
            // The order file belongs to this function now, so the failing exits have to delete it
            // themselves.
            DeleteFiles(kOrderWorkFile, data);
            outcome.Database = kOrderWorkFile;
            return Fail(outcome, RetrievalStatus::ReadError);
        }
        // The title is set before the move, so the result never stands in its place under the
        // title of the database it was modelled on.
        order.SetTitle(resultName);
        if (order.Close() != 0) {
            DeleteFiles(kOrderWorkFile, data);
            return Fail(outcome, RetrievalStatus::DiskError, kOrderWorkFile);
        }
    }
    if (std::string failed; !ReplaceWithOrder(data, resultName, settings, failed, holds)) {
        return Fail(outcome, RetrievalStatus::DiskError, failed);
    }
    return outcome;
}

RetrievalOutcome ProduceQueryRetrieval(const RetrievalSpec& spec, Progress& progress, const WorkCopies* holds) {
    RetrievalOutcome outcome = RunRetrieval(spec, progress);
    if (outcome.Status != RetrievalStatus::Done) {
        return outcome;
    }
    const std::string data = Context().DataFolder;
    // Deletes the order file on every way out, success included. It is declared before `order`, so
    // that file is closed by the time the destructor runs.
    struct DropOrder {
        std::string folder;
        ~DropOrder() { DeleteFiles(kOrderWorkFile, folder); }
    } dropOrder{data};

    r_open order(kOrderWorkFile, data, kAccessReadExclusive);
    const UnitDatabaseLayout source = order.IsOpen() ? ReadUnitDatabaseLayout(order) : UnitDatabaseLayout{};
    if (!order.IsOpen() || source.Fields.size() != static_cast<std::size_t>(std::max(order.FieldCount(), 0))) {
        outcome.Database = kOrderWorkFile;
        return Fail(outcome, RetrievalStatus::ReadError);
    }
    // The count is used as an index into the fields below, so it is held between 0 and their
    // number.
    const int codeFields = std::clamp(source.CodeFields, 0, static_cast<int>(source.Fields.size()));
    // Code fields as they are, every value field a double with its decimals.
    std::vector<FieldDescriptor> fields = source.Fields;
    int length = 0;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        // Only type and width change, which leaves the decimals of the source field. Two code
        // fields of 10 and 20 bytes and three value fields give records of 30 + 24 = 54 bytes.
        if (i >= codeFields) {
            fields[i].Type = kDoubleType;
            fields[i].Width = 8;
        }
        length += FieldByteCount(fields[i].Type, fields[i].Width);
    }
    // Last is a one-based inclusive position, so for the final code field it equals the number of
    // bytes all code fields take up.
    const std::size_t codeBytes = codeFields == 0 ? 0 : source.Fields[codeFields - 1].Last;

    files::ReplaceFile replace(data + std::string(kQueryResultName));
    if (holds != nullptr) replace.HoldsTarget(holds->HoldOf(replace.Target()));
    {
        r_open result(replace.WorkPath(), kModeCreate, "V1.0", kTypePlain, length, "");
        if (!result.IsOpen() || result.WriteFields(static_cast<int>(fields.size()), fields.data()) == 0) {
            return Fail(outcome, RetrievalStatus::DiskError, kQueryResultName);
        }
        // Readers of the result tell codes from values by this count, so it has to go along with
        // the field descriptions.
        result.SetUserInt(kDatabaseCodeFieldsUserInt, codeFields);
        result.SetTitle(kQueryResultName);
        std::vector<std::uint8_t> totals(static_cast<std::size_t>(length), 0);
        // Indexed like the fields; the entries of the code fields stay 0 and are not used.
        std::vector<double> sums(fields.size(), 0.0);
        // Record 1 is written again with the totals once they are known.
        if (result.WriteRecord(1, totals.data()) == 0) {
            return Fail(outcome, RetrievalStatus::DiskError, kQueryResultName);
        }
        progress.Start(Label("正在统计..."), order.RecordCount(), true);
        RecordAppender out(result, static_cast<std::size_t>(length));
        std::vector<std::uint8_t> record(order.RecordLength());
        for (std::int32_t r = 1; r <= order.RecordCount(); ++r) {
            if (!progress.Step()) {
                // Stopping leaves the previous query result as it was, because nothing has been
                // committed yet.
                return Fail(outcome, RetrievalStatus::Stopped);
            }
            if (order.ReadRecord(r, record.data()) == 0) {
                outcome.Database = kOrderWorkFile;
                return Fail(outcome, RetrievalStatus::ReadError);
            }
            std::uint8_t* converted = out.Next();
            std::memset(converted, 0, static_cast<std::size_t>(length));
            // The code fields stand at the same positions in both layouts, so one block copy takes
            // them over.
            std::memcpy(converted, record.data(), std::min(codeBytes, record.size()));
            const std::span<std::uint8_t> target(converted, static_cast<std::size_t>(length));
            for (int f = codeFields; f < static_cast<int>(fields.size()); ++f) {
                // Read by the source layout and written by the new one, whose value fields have
                // other types and widths. The loop counts from 0 but the field functions from 1,
                // hence f + 1.
                const double value = GetFieldValue(f + 1, source.Fields, record);
                sums[f] += value;
                SetFieldValue(f + 1, value, fields, target);
            }
        }
        // The sums cover units that may still be in the appender, so these must be on file before
        // the totals are written over record 1.
        if (!out.Flush()) {
            return Fail(outcome, RetrievalStatus::DiskError, kQueryResultName);
        }
        // The label goes into the second code field and is left out if there is none. In GB2312 it
        // takes 4 bytes, so a narrower field needs the cut to keep it off the next field.
        if (codeFields >= 2) {
            const FieldDescriptor& name = fields[1];
            const std::string total = text::CutAt(Gb("合计"), static_cast<std::size_t>(std::max<int>(name.Width, 0)));
            std::memcpy(totals.data() + name.First - 1, total.data(), total.size());
        }
        for (int f = codeFields; f < static_cast<int>(fields.size()); ++f) {
            SetFieldValue(f + 1, sums[f], fields, totals);
        }
        // The totals replace the zeros in record 1, and the file must then close without error
        // before it may be committed.
        if (result.WriteRecord(1, totals.data()) == 0 || result.Close() != 0) {
            return Fail(outcome, RetrievalStatus::DiskError, kQueryResultName);
        }
    }
    order.Close();
    // Only now does the new query result take the place of the old one, after both the work file
    // and the order file have been closed.
    if (!replace.Commit()) {
        return Fail(outcome, RetrievalStatus::DiskError, kQueryResultName);
    }
    return outcome;
}

}  // namespace qv

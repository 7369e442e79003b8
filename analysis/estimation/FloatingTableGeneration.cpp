/*
 * Builds the result of a floating table from a stream of database records. The headers give the
 * groups and the decimals; each selected record then adds its values to the totals of the groups
 * whose criteria it meets and is listed under them in the work file LSDAT. When the stream ends,
 * the totals are rounded, rolled up and written as heads, and LSDAT is spread into group order in
 * the result. Prepare sizes the buffers the other methods share, so it comes first; BeginGroup,
 * the Record calls and EndGroup or Drop then follow for each result.
 */
#include "analysis/estimation/FloatingTableGeneration.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "analysis/estimation/EstimationResults.h"
#include "core/context/TaskContext.h"
#include "core/database/DatabaseWriter.h"
#include "core/database/RecordStream.h"
#include "core/headerlayout/PageKinds.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "platform/files/HostPath.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Bounds the decimals list in both orientations, however long the header is.
constexpr std::size_t kMostDecimals = 1000;
constexpr int kFloatingTextF = 60;
constexpr int kFloatingTextC = 40;
// LSDAT: the group's place (from 1) and the ordinal within it, then a result record.
constexpr int kKeyBytes = 8;
// What the groups' runs of result records take at most together while LSDAT is read.
constexpr std::size_t kRunBytes = 1 << 20;

// Text that starts with no number gives 0, and digits stop at the first other character, so "12a"
// gives 12. The clamp keeps long digit strings from wrapping: "99999999999" becomes INT_MAX.
int NumberOf(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

// The groups come back in header order, and that order is the numbering used everywhere later: the
// group at index k is tested by criterion k and its head gets the number -(k + 1). `unread` is set
// on a failed read but not cleared on a good one, so one string can be carried through several
// reads.
std::vector<FloatingGroup> ReadFloatingGroups(int table, char type, std::string& unread) {
    const std::string& anal = qv::Context().AnalFolder;
    std::vector<FloatingGroup> groups;
    if (type == 'F') {
        const std::string name = RowHeaderFileName(DefinitionPageKind::EstimationTable, table, 'F');
        std::vector<HeaderRowItem> rows;
        if (ReadHeaderRowItems(name, anal, rows) == HeaderRead::Unread) unread = name;
        for (const HeaderRowItem& row : rows) {
            // Caption rows are dropped before anything is numbered, so they take up no group
            // number.
            if (row.IsCaptionRow()) continue;
            groups.push_back({text::CutAt(row.Caption, kFloatingTextF), NumberOf(row.Number), row.Dec});
        }
    } else {
        const std::string name = ColumnHeaderFileName(DefinitionPageKind::EstimationTable, table, 'C');
        std::vector<HeaderColumnItem> items;
        if (ReadHeaderColumnItems(name, anal, items) == HeaderRead::Unread) unread = name;
        // Taken by value because the conversion works on the item itself before its kind and layer
        // are looked at.
        for (HeaderColumnItem item : items) {
            ConvertHeaderItemNumber(item, true);
            if (!item.IsValueColumn()) continue;
            // Just the low byte of the layer is the level: a layer of 0x0102 gives level 2.
            groups.push_back({text::CutAt(item.Caption, kFloatingTextC), item.Layer & 0xFF, item.Decimals()});
        }
    }
    return groups;
}

std::vector<FloatingGroup> ReadFloatingGroups(int table, char type) {
    std::string unread;
    return ReadFloatingGroups(table, type, unread);
}

// Reads the header across from the one that holds the groups: an F table's values are its columns,
// a C table's its rows. The list may be shorter than n when the header has fewer value items;
// EndGroup rounds a value without an entry to 0 decimals.
std::vector<int> FloatingValueDecimals(int table, char type, int n, std::string& unread) {
    const std::string& anal = qv::Context().AnalFolder;
    std::vector<int> decimals;
    if (type == 'F') {
        const std::string name = ColumnHeaderFileName(DefinitionPageKind::EstimationTable, table, 'F');
        std::vector<HeaderColumnItem> items;
        if (ReadHeaderColumnItems(name, anal, items) == HeaderRead::Unread) unread = name;
        for (HeaderColumnItem item : items) {
            ConvertHeaderItemNumber(item, true);
            if (!item.IsValueColumn()) continue;
            if (decimals.size() >= static_cast<std::size_t>(n) || decimals.size() >= kMostDecimals) break;
            decimals.push_back(UsableDecimals(item.Decimals()));
        }
    } else {
        const std::string name = RowHeaderFileName(DefinitionPageKind::EstimationTable, table, 'C');
        std::vector<HeaderRowItem> rows;
        if (ReadHeaderRowItems(name, anal, rows) == HeaderRead::Unread) unread = name;
        for (const HeaderRowItem& row : rows) {
            if (row.IsCaptionRow()) continue;
            if (decimals.size() >= kMostDecimals) break;
            decimals.push_back(UsableDecimals(row.Dec));
        }
    }
    return decimals;
}

std::vector<int> FloatingValueDecimals(int table, char type, int n) {
    std::string unread;
    return FloatingValueDecimals(table, type, n, unread);
}

// `unitsKept` limits how many enterprises each group lists; 0 or less means no limit.
FloatingTableGeneration::FloatingTableGeneration(int table, int unitsKept)
    : EstimationTableWork(table), unitsKept_(unitsKept) {}

FloatingTableGeneration::~FloatingTableGeneration() = default;

// Any type other than 'C' is handled as F. On each failure before the formulas a message has
// already been shown, so the caller need not add one.
bool FloatingTableGeneration::Prepare(const TableParamRecord& record, std::string_view condition) {
    type_ = record.Type == 'C' ? 'C' : 'F';
    n_ = type_ == 'F' ? record.Columns : record.Rows;
    if (n_ < 1 || n_ > kMaxResultValues) {
        ShowCodedMessage(kMsgTableParamsIncomplete, kMessageError, "(%d%s)", table_, Gb("表").c_str());
        return false;
    }
    // One string serves both reads. If both headers fail, the second name replaces the first, and
    // that is the one shown.
    std::string unread;
    groups_ = ReadFloatingGroups(table_, type_, unread);
    decimals_ = FloatingValueDecimals(table_, type_, n_, unread);
    if (!unread.empty()) {
        // A result made from a header that did not read would list its groups cut short.
        ShowFileReadFault(JoinPath(unread, Context().AnalFolder));
        return false;
    }
    // Parallel to groups_, index for index, in the form RollUpGroupTotals takes them.
    levels_.clear();
    marks_.clear();
    for (const FloatingGroup& group : groups_) {
        levels_.push_back(group.Level);
        marks_.push_back(group.HeadMark);
    }
    try {
        // Totals lie group after group, n values each: with n = 3, value 1 of group 2 is at index
        // 7. bytes_ holds one LSDAT record, the 8 key bytes and then the result record, so n = 10
        // makes 8 + 145 = 153 bytes.
        totals_.assign(groups_.size() * static_cast<std::size_t>(n_), 0.0);
        listed_.assign(groups_.size(), 0);
        values_.assign(static_cast<std::size_t>(n_), 0.0);
        bytes_.assign(kKeyBytes + static_cast<std::size_t>(FloatingResultRecord::Length(n_)), 0);
    } catch (const std::bad_alloc&) {
        totals_.clear();
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return false;
    }
    return PrepareFormulas(condition);
}

// Starts one result, not one group of the table: every total and listed count goes back to zero,
// while the groups, decimals and buffers from Prepare are kept.
bool FloatingTableGeneration::BeginGroup(const std::string& name) {
    resultName_ = name;
    std::fill(totals_.begin(), totals_.end(), 0.0);
    std::fill(listed_.begin(), listed_.end(), 0);
    const std::array<std::int32_t, 0> none{};
    lsdat_ = std::make_unique<DatabaseWriter>(qv::Context().AnalFolder, kFloatingWorkFile, bytes_.size(), none);
    if (!lsdat_->Ok()) {
        // LSDAT is the result's work file: its failure is the result's.
        lsdat_.reset();
        ShowFileWriteFault(files::JoinWindowsPath(qv::Context().AnalFolder, resultName_));
        return false;
    }
    return true;
}

// The key in front of the record is what EndGroup sorts by. Ordinal 0 is the head, so the head of
// the group at index 2 has key (3, 0) and group number -3, while its first enterprise has key (3,
// 1) and number 1. bytes_ is reused by each call.
void FloatingTableGeneration::WriteListed(int group, int ordinal, std::string_view text, std::int32_t groupNumber,
                                          std::span<const double> values) {
    FloatingResultRecord record;
    record.Text = text;
    record.Group = groupNumber;
    record.Values.assign(values.begin(), values.end());
    le::PutInt32(bytes_.data(), group + 1);
    le::PutInt32(bytes_.data() + 4, ordinal);
    record.Encode(bytes_.data() + kKeyBytes, n_);
    lsdat_->Put(bytes_);
}

void FloatingTableGeneration::Record(std::span<const std::uint8_t> record) {
    if (lsdat_ == nullptr || !Selected(record)) return;
    // Cleared so that nothing of the previous record can stay in the values.
    std::fill(values_.begin(), values_.end(), 0.0);
    Extract(record, values_, 1);
    std::string name;
    bool named = false;
    // Criteria beyond the last group feed nothing.
    const std::size_t count = std::min(CriteriaCount(), groups_.size());
    for (std::size_t k = 0; k < count; ++k) {
        if (!Meets(k, record)) continue;
        // Tested before the totals are touched, so an enterprise past the limit is neither listed
        // nor summed: with a limit of 5, the sixth match leaves the group unchanged. Groups with a
        // nonzero mark list nobody, so their count stays 0 and the limit never stops them.
        if (unitsKept_ > 0 && listed_[k] >= unitsKept_) continue;
        double* total = totals_.data() + k * static_cast<std::size_t>(n_);
        for (int v = 0; v < n_; ++v) total[v] += values_[static_cast<std::size_t>(v)];
        // A marked group takes the sums but lists no enterprises.
        if (marks_[k] != 0) continue;
        if (!named) {
            name = (type_ == 'F' ? std::string(kFloatingEnterpriseIndent) : std::string()) + CodeText(2, record);
            named = true;
        }
        const std::int32_t ordinal = ++listed_[k];
        if (HasCompute()) {
            // The formulas run on a copy, since later groups in this loop still need the values as
            // extracted. The totals above take those raw values too; a head gets its own formula
            // pass in EndGroup, on the sums.
            std::vector<double> computed = values_;
            ComputeColumn(computed, decimals_);
            WriteListed(static_cast<int>(k), ordinal, name, ordinal, computed);
        } else {
            WriteListed(static_cast<int>(k), ordinal, name, ordinal, values_);
        }
    }
}

// Abandons the current result. Until the next BeginGroup, Record ignores what it is given and
// EndGroup returns false.
void FloatingTableGeneration::Drop() { lsdat_.reset(); }

bool FloatingTableGeneration::EndGroup(const std::string& name, WorkCopies& results) {
    if (lsdat_ == nullptr) return false;
    const std::size_t n = static_cast<std::size_t>(n_);
    // Rounding comes before the roll-up, so higher levels are built from rounded figures: a total
    // of 1.4 with 0 decimals goes in as 1.
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        for (std::size_t v = 0; v < n; ++v) {
            double& total = totals_[g * n + v];
            total = RoundToDecimals(total, v < decimals_.size() ? decimals_[v] : 0);
        }
    }
    RollUpGroupTotals(levels_, marks_, totals_, n_, static_cast<int>(groups_.size()));
    // Heads can be written only now, when the totals are complete, so in LSDAT they follow all the
    // enterprises although each comes first in its group of the result. The formulas change the
    // copy, not the totals.
    std::vector<double> head(n);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        std::copy_n(totals_.begin() + static_cast<std::ptrdiff_t>(g * n), n, head.begin());
        if (HasCompute()) ComputeColumn(head, decimals_);
        WriteListed(static_cast<int>(g), 0, groups_[g].Text, -static_cast<std::int32_t>(g + 1), head);
    }
    const std::string& anal = qv::Context().AnalFolder;
    // LSDAT is read back under its work name and goes with its writer: a work file of the run
    // needs neither the flush to disk nor the rename that a kept file gets.
    const std::unique_ptr<DatabaseWriter> listed = std::move(lsdat_);
    if (!listed->Finish()) {
        ShowFileWriteFault(files::JoinWindowsPath(anal, name));
        return false;
    }

    // Group order, and within a group the head first and the enterprises as they were met. Each
    // group's place in the result is known from its count, and a group's records lie in LSDAT in
    // ordinal order: one read of LSDAT puts every record where it belongs, with no sort.
    const std::array<std::int32_t, 4> userInts{0, type_ == 'C' ? n_ : 0, type_ == 'F' ? n_ : 0, 1};
    const std::size_t length = static_cast<std::size_t>(FloatingResultRecord::Length(n_));
    // Finished while still empty, then reopened below for update, because the records are written
    // by position and not in sequence.
    DatabaseWriter result(anal, name, length, userInts);
    bool copied = result.Finish();
    // With 2, 0 and 3 enterprises listed, `first` becomes 0, 3, 4 and the total 8. Ordinal 2 of
    // the third group then goes to record 4 + 1 + 2 = 7, counting from 1.
    std::vector<std::int32_t> first(groups_.size(), 0);  // the record before each group's head
    std::int32_t total = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        first[g] = total;
        total += 1 + listed_[g];
    }
    // A work file that did not read is said as such, naming it: nothing was left to write.
    std::string unread;
    {
        r_open work;
        r_open out;
        if (work.Open(listed->WorkName(), listed->WorkFolder(), kAccessRead) < 0) {
            unread = JoinPath(listed->WorkName(), listed->WorkFolder());
        }
        if (out.Open(result.WorkName(), result.WorkFolder(), kAccessUpdate) < 0 && unread.empty()) {
            unread = JoinPath(result.WorkName(), result.WorkFolder());
        }
        // The order matters: each file is asked about its records only once it is known to be
        // open. The count must equal one head per group plus the listed enterprises, and the
        // result is set to that size before any run is written.
        copied = copied && work.IsOpen() && work.RecordLength() == bytes_.size() && out.IsOpen() &&
                 work.RecordCount() == total && (total == 0 || out.Truncate(total) != 0);
        // Each group gathers a run of neighbouring result records before one write.
        const std::size_t perGroup = std::clamp<std::size_t>(kRunBytes / std::max<std::size_t>(groups_.size(), 1) / length,
                                                             1, kRunBytes / length + 1);
        // Each group owns a fixed slice of this buffer, starting at g * perGroup * length. Four
        // groups of 145-byte records get 262,144 / 145 = 1,807 records each; with very many groups
        // the minimum of one record applies.
        std::vector<std::uint8_t> runs(copied ? groups_.size() * perGroup * length : 0);
        std::vector<std::int32_t> runFirst(groups_.size(), 0);
        std::vector<std::int32_t> runCount(groups_.size(), 0);
        // Empties the run whether or not the write succeeded; a failure is kept in `copied`, which
        // ends the loops below.
        auto flush = [&](std::size_t g) {
            if (runCount[g] > 0 &&
                out.WriteRecords(runFirst[g], runs.data() + g * perGroup * length, runCount[g]) != runCount[g]) {
                copied = false;
            }
            runCount[g] = 0;
        };
        RecordStream stream(work);
        for (std::int32_t r = 1; r <= total && copied; ++r) {
            const std::span<const std::uint8_t> bytes = stream.Record(r);
            if (bytes.empty()) unread = JoinPath(listed->WorkName(), listed->WorkFolder());
            const std::int32_t group = bytes.empty() ? 0 : le::GetInt32(bytes.data());
            const std::int32_t ordinal = bytes.empty() ? -1 : le::GetInt32(bytes.data() + 4);
            if (group < 1 || static_cast<std::size_t>(group) > groups_.size() || ordinal < 0 ||
                ordinal > listed_[static_cast<std::size_t>(group) - 1]) {
                copied = false;
                break;
            }
            const std::size_t g = static_cast<std::size_t>(group) - 1;
            const std::int32_t at = first[g] + 1 + ordinal;
            // A run is written out when it is full or the next record does not adjoin it. The head
            // always breaks a run of enterprises, as it arrives last but belongs before them.
            if (runCount[g] > 0 && (at != runFirst[g] + runCount[g] || runCount[g] == static_cast<std::int32_t>(perGroup))) {
                flush(g);
            }
            if (runCount[g] == 0) runFirst[g] = at;
            std::memcpy(runs.data() + (g * perGroup + static_cast<std::size_t>(runCount[g])) * length,
                        bytes.data() + kKeyBytes, length);
            ++runCount[g];
        }
        // Writes the runs still held, before the close whose failure also counts.
        for (std::size_t g = 0; g < groups_.size() && copied; ++g) flush(g);
        if (out.Close() != 0) copied = false;
    }
    // The result goes in place with the run's other results.
    if (!copied || !result.HandTo(results.Fresh(files::JoinWindowsPath(anal, name)))) {
        // A named file means the copy stopped on something that could not be opened or read;
        // otherwise the failure is reported against the result.
        if (unread.empty()) {
            ShowFileWriteFault(files::JoinWindowsPath(anal, name));
        } else {
            ShowFileReadFault(unread);
        }
        return false;
    }
    return true;
}

}  // namespace qv

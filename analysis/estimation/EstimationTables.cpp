/*
 * Names a table's files, tells definition files from results, measures the criteria span and keeps
 * a table directory in step when a table is saved or deleted. WriteEstimationTable and
 * DeleteEstimationTable only supply the BT directory and the ANAL folder; the work is done by the
 * general pair, which takes a directory in another folder just as well. A save goes into a work
 * copy and counts once that copy is committed, and its failures are shown here, so the caller gets
 * a plain bool.
 */
#include "analysis/estimation/EstimationTables.h"

#include <algorithm>
#include <array>

#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/headerlayout/PageKinds.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableDirectory.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::array<std::string_view, 7> kDefinitionPrefixes = {"CSBHBT", "CSBZBT", "CSBGET", "CSBSTT",
                                                                 "CSBBDS", "CSBCMP", "CSBRWB"};

// Counts per '!' group and keeps the largest count.
class GroupCounter {
public:
    void Open() {
        widest_ = std::max(widest_, count_);
        count_ = 0;
    }
    void Count() { ++count_; }
    int Widest() {
        Open();
        return std::max(widest_, 1);
    }

private:
    int count_ = 0;
    int widest_ = 0;
};

}  // namespace

std::string EstimationFileName(std::string_view stem, int table) {
    // The stem is a view that need not end in a zero byte, so its length is passed with it. The
    // number is padded to three digits but not cut: 7 gives ".007", 1000 gives ".1000".
    return FormatText("%.*s.%03d", static_cast<int>(stem.size()), stem.data(), table);
}

bool IsEstimationDefinitionName(std::string_view name) {
    if (name.size() < 6) return false;
    const std::string head = text::UpperCase(name.substr(0, 6));
    return std::find(kDefinitionPrefixes.begin(), kDefinitionPrefixes.end(), head) != kDefinitionPrefixes.end();
}

int KnownScopeCode(int stored) {
    switch (stored) {
        case kScopePeriods:
        case kScopePeriodsMatched:
        case kScopeSameYear:
        case kScopeSameYearPeriodic:
        case kScopeYears:
        case kScopeYearsMatched:
        case kScopeYearsPeriodic:
        case kScopeYearsMatchedPeriodic:
            return stored;
        default:
            return kScopeSingleTask;
    }
}

// A '!' item opens its group before it is counted, so a valued '!' item belongs to the group it
// starts. Items before the first '!' count as a group of their own. Groups of 2, 4 and 3 valued
// items give 4; a header without items gives 1.
int ComputeCriteriaSpan(char typeLetter, int table) {
    const std::string& anal = Context().AnalFolder;
    GroupCounter groups;
    if (typeLetter == 'U') {
        const auto rows = ReadHeaderItems<HeaderRowItem>(RowHeaderFileName(DefinitionPageKind::EstimationTable, table, 'U'),
                                                         anal, kHeaderRowItemLength);
        bool first = true;
        for (const HeaderRowItem& row : rows) {
            std::string_view caption = row.Caption;
            if (!caption.empty() && (caption[0] == '@' || caption[0] == '#')) caption.remove_prefix(1);
            if (!first && !caption.empty() && caption[0] == '!') groups.Open();
            first = false;
            if (!row.IsCaptionRow()) groups.Count();
        }
        return groups.Widest();
    }
    if (typeLetter == 'V') {
        const auto columns = ReadHeaderItems<HeaderColumnItem>(
            ColumnHeaderFileName(DefinitionPageKind::EstimationTable, table, 'V'), anal, kHeaderColumnItemLength);
        bool first = true;
        for (const HeaderColumnItem& column : columns) {
            // The scan stops before the '#' column is counted, even when it is a value column.
            if (!column.Caption.empty() && column.Caption[0] == '#') break;
            if (!first && !column.Caption.empty() && column.Caption[0] == '!') groups.Open();
            first = false;
            if (column.IsValueColumn()) groups.Count();
        }
        return groups.Widest();
    }
    return 1;
}

bool WriteTableRecord(std::string_view name, std::string_view folder, int table, const TableParamRecord& record,
                      const TableParamRecord* shown) {
    // Tables are numbered from 1, so a lower number or an empty folder is refused before a file is
    // touched, and without a message.
    if (table < 1 || folder.empty()) return false;
    // The directory is rewritten in a whole copy: written in place, a process ended part way left
    // it part new.
    WorkCopies work;
    const std::string path = JoinPath(name, folder);
    // A directory that did not read, or is no directory, is said so: not as a write that failed.
    const DirectoryRecordWrite written = WriteDirectoryRecord(name, folder, table, record, work, true, {}, shown);
    if (written != DirectoryRecordWrite::Written) {
        ShowDirectoryRecordFault(written, path);
        return false;
    }
    if (!work.Commit()) {
        ShowFileWriteFault(path);
        return false;
    }
    return true;
}

bool DeleteTableWithFiles(std::string_view name, std::string_view folder, int table) {
    if (table < 1 || folder.empty()) return false;
    // The pattern takes every stem with the table's number: table 7 removes "*.007".
    return RemoveTableWithFiles(name, folder, table, FormatText("*.%03d", table));
}

bool WriteEstimationTable(int table, const TableParamRecord& record, const TableParamRecord* shown) {
    return WriteTableRecord(kEstimationTableDirectory, Context().AnalFolder, table, record, shown);
}

bool DeleteEstimationTable(int table) { return DeleteTableWithFiles(kEstimationTableDirectory, Context().AnalFolder, table); }

}  // namespace qv

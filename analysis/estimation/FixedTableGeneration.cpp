/*
 * Adds up records into one fixed result table and writes it out. Prepare must succeed first: it
 * sizes the table and the work grid, and reads decimals and '!' groups from the headers. Then
 * BeginGroup zeroes the totals, Record extracts one selected record into the work grid and
 * distributes it, and EndGroup rounds, computes and writes. work_ holds a single record's values
 * while result_ carries the running sums; entry k of groups_ is matched to criterion k by
 * position.
 */
#include "analysis/estimation/FixedTableGeneration.h"

#include <algorithm>
#include <new>

#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "platform/files/HostPath.h"
#include "core/messages/PageMessages.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// A table record that claims more cells than this is damaged, not large.
constexpr std::int64_t kMostCells = std::int64_t{4} << 20;
// Caps the group sizes and the decimals alike. Entries past it are not kept, so a later group
// counts as size 1 and a later row or column as 0 decimals.
constexpr std::size_t kMostHeaderEntries = 1000;

// The sizes of '!' groups: an item opening a group closes the one before; items before the
// first '!' belong to no group.
class SizeCounter {
public:
    explicit SizeCounter(std::vector<int>& sizes) : sizes_(sizes) {}
    void Open() {
        Close();
        open_ = true;
    }
    void Count() {
        if (open_) ++count_;
    }
    void Close() {
        if (open_ && sizes_.size() < kMostHeaderEntries) sizes_.push_back(count_);
        open_ = false;
        count_ = 0;
    }

private:
    std::vector<int>& sizes_;
    bool open_ = false;
    int count_ = 0;
};

void Append(std::vector<int>& list, int value) {
    if (list.size() < kMostHeaderEntries) list.push_back(value);
}

}  // namespace

bool FixedTableGeneration::Prepare(const TableParamRecord& record, std::string_view condition) {
    type_ = record.Type;
    span_ = (type_ == 'U' || type_ == 'V') ? CriteriaSpan(record) : 1;
    const int rows = record.Rows;
    const int columns = record.Columns;
    if (rows < 1 || columns < 1 || columns > kMaxResultValues) {
        ShowCodedMessage(kMsgTableParamsIncomplete, kMessageError, "(%d%s)", table_, Gb("表").c_str());
        return false;
    }
    // H and L use a single column long enough for either direction: with 3 rows and 8 columns the
    // grid is 8 by 1. V takes the same 8 rows, each span_ wide, and U takes span_ rows of full
    // width. Distribute relies on these shapes for its indexes into work_.
    const int m = std::max(rows, columns);
    int gridRows = rows;
    rowLength_ = columns;
    if (type_ == 'U') {
        gridRows = span_;
    } else if (type_ == 'V') {
        gridRows = m;
        rowLength_ = span_;
    } else if (type_ != 'X') {
        gridRows = m;
        rowLength_ = 1;
    }
    const std::int64_t cells = static_cast<std::int64_t>(rows) * columns;
    const std::int64_t grid = static_cast<std::int64_t>(gridRows) * rowLength_;
    try {
        // Sizes are multiplied in 64 bits and checked before allocating. Too large a table takes
        // the same path as a failed allocation: both arrays are emptied and the out of memory
        // message is shown.
        if (cells > kMostCells || grid > kMostCells) throw std::bad_alloc();
        result_.Rows = rows;
        result_.Columns = columns;
        result_.Values.assign(static_cast<std::size_t>(cells), 0.0);
        work_.assign(static_cast<std::size_t>(grid), 0.0);
    } catch (const std::bad_alloc&) {
        result_.Values.clear();
        work_.clear();
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return false;
    }

    // The column decimals up to the first '#' column (its own taken first); V: the '!' groups.
    const std::string& anal = qv::Context().AnalFolder;
    groups_.clear();
    columnDecimals_.clear();
    rowDecimals_.clear();
    // A header that is there but did not read would give the result other decimals and groups.
    const std::string columnName = ColumnHeaderFileName(DefinitionPageKind::EstimationTable, table_, type_);
    const std::string rowName = RowHeaderFileName(DefinitionPageKind::EstimationTable, table_, type_);
    std::vector<HeaderColumnItem> columnItems;
    std::vector<HeaderRowItem> rowItems;
    const bool columnsUnread = ReadHeaderColumnItems(columnName, anal, columnItems) == HeaderRead::Unread;
    // When the columns did not read, the row header is not tried, and the message names the column
    // file.
    if (columnsUnread || ReadHeaderRowItems(rowName, anal, rowItems) == HeaderRead::Unread) {
        ShowFileReadFault(JoinPath(columnsUnread ? columnName : rowName, anal));
        return false;
    }
    {
        SizeCounter groups(groups_);
        for (HeaderColumnItem item : columnItems) {
            ConvertHeaderItemNumber(item, true);
            const char lead = item.Caption.empty() ? '\0' : item.Caption[0];
            // The group is opened before the column is counted, so a value column whose own
            // caption starts with '!' is the first of its group.
            if (type_ == 'V' && lead == '!') groups.Open();
            if (item.IsValueColumn()) {
                Append(columnDecimals_, UsableDecimals(item.Decimals()));
                groups.Count();
            }
            // Tested last, so the '#' column still gives its decimals and counts in its group
            // before the scan ends.
            if (lead == '#') break;
        }
        if (type_ == 'V') groups.Close();
    }
    {
        SizeCounter groups(groups_);
        for (const HeaderRowItem& row : rowItems) {
            std::string_view caption = row.Caption;
            if (!caption.empty() && (caption[0] == '#' || caption[0] == '@')) caption.remove_prefix(1);
            if (type_ == 'U' && !caption.empty() && caption[0] == '!') groups.Open();
            // Caption rows take no entry, so rowDecimals_ is indexed by valued row, the same way
            // as the rows of the result.
            if (row.IsCaptionRow()) continue;
            Append(rowDecimals_, UsableDecimals(row.Dec));
            groups.Count();
        }
        if (type_ == 'U') groups.Close();
    }
    if (type_ != 'U' && type_ != 'V') groups_.clear();
    return PrepareFormulas(condition);
}

bool FixedTableGeneration::BeginGroup(const std::string& /*name*/) {
    // Only the totals are cleared. The sizes, decimals and formulas from Prepare stay in force, so
    // several results can be made after one Prepare.
    std::fill(result_.Values.begin(), result_.Values.end(), 0.0);
    return true;
}

void FixedTableGeneration::Record(std::span<const std::uint8_t> record) {
    if (!Selected(record)) return;
    // The grid is zeroed for each record; otherwise a cell that this record's formulas do not fill
    // would add the previous record's value again.
    std::fill(work_.begin(), work_.end(), 0.0);
    Extract(record, work_, rowLength_);
    Distribute(record);
}

// Walks the criteria in order, with off as the first row or column of the current one. For type U
// with group sizes 2 and 3 and a span of 3, a record meeting only the second criterion skips 2
// rows and adds work rows 0 to 2 to result rows 2 to 4. A record that meets several criteria is
// added once for each.
void FixedTableGeneration::Distribute(std::span<const std::uint8_t> record) {
    const int rows = result_.Rows;
    const int columns = result_.Columns;
    if (type_ == 'X') {
        for (std::size_t i = 0; i < work_.size(); ++i) result_.Values[i] += work_[i];
        return;
    }
    const bool byRows = type_ == 'H' || type_ == 'U';
    const int limit = byRows ? rows : columns;
    int off = 0;
    for (std::size_t k = 0; k < CriteriaCount() && off < limit; ++k) {
        const int size = k < groups_.size() ? std::max(groups_[k], 0) : 1;
        if (!Meets(k, record)) {
            // An unmet criterion still takes up its place; without this step every later group
            // would land too far up or left.
            off += size;
            continue;
        }
        // A group adds only its own rows or columns, and never more than the grid holds.
        const int width = type_ == 'H' || type_ == 'L' ? 1 : std::min(size, span_);
        switch (type_) {
            case 'H':
                for (int c = 0; c < columns; ++c) result_.At(off, c) += work_[static_cast<std::size_t>(c)];
                break;
            case 'U':
                for (int j = 0; j < width && off + j < rows; ++j) {
                    for (int c = 0; c < columns; ++c) {
                        result_.At(off + j, c) += work_[static_cast<std::size_t>(j) * columns + c];
                    }
                }
                break;
            case 'L':
                for (int r = 0; r < rows; ++r) result_.At(r, off) += work_[static_cast<std::size_t>(r)];
                break;
            case 'V':
                for (int r = 0; r < rows; ++r) {
                    for (int j = 0; j < width && off + j < columns; ++j) {
                        // V's work rows are span_ long, not columns long as U's are, so the stride
                        // differs from the U case above.
                        result_.At(r, off + j) += work_[static_cast<std::size_t>(r) * span_ + j];
                    }
                }
                break;
            default: break;
        }
        off += size;
    }
}

// The finer of the two settings wins: a row with 2 decimals crossing a column with 0 keeps 2. A
// row or column without an entry counts as 0.
int FixedTableGeneration::Decimals(int row, int column) const {
    const int r = static_cast<std::size_t>(row) < rowDecimals_.size() ? rowDecimals_[static_cast<std::size_t>(row)] : 0;
    const int c = static_cast<std::size_t>(column) < columnDecimals_.size()
                      ? columnDecimals_[static_cast<std::size_t>(column)]
                      : 0;
    return std::max(r, c);
}

bool FixedTableGeneration::EndGroup(const std::string& name, WorkCopies& results) {
    // Rounding comes before the compute formulas, so a derived cell is worked out from the values
    // that the result shows, not from the unrounded sums.
    for (int r = 0; r < result_.Rows; ++r) {
        for (int c = 0; c < result_.Columns; ++c) result_.At(r, c) = RoundToDecimals(result_.At(r, c), Decimals(r, c));
    }
    if (HasCompute()) {
        std::vector<double*> rows(static_cast<std::size_t>(result_.Rows));
        // The pointers lead into result_ itself, so the formulas change the table in place and no
        // copying back is needed.
        for (int r = 0; r < result_.Rows; ++r) rows[static_cast<std::size_t>(r)] = &result_.At(r, 0);
        ComputeRows(rows, result_.Columns, [this](int r, int c) { return Decimals(r, c); });
    }
    if (!WriteFixedResult(results.Fresh(files::JoinWindowsPath(qv::Context().AnalFolder, name)), result_)) {
        ShowFileWriteFault(files::JoinWindowsPath(qv::Context().AnalFolder, name));
        return false;
    }
    return true;
}

}  // namespace qv

/*
 * Checks a table's header files against its directory record, works out the decimals of its cells,
 * names its value file and reads the directory itself. A kind and table number first become a file
 * name, and an empty name ends the header read before a file is touched. Folders and period come
 * from the shared Context(), so results follow the current task. Failed reads are reported through
 * `unread`, which is set on failure but not cleared here, so a caller should start with it empty.
 */
#include "aggregation/core/context/AggTableFiles.h"

#include <algorithm>
#include <cerrno>

#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"

namespace qv {
namespace {

constexpr int kMaxAggTables = 26;
constexpr int kMaxSingleTables = 999;
constexpr char kTypeC = 'C';
constexpr char kTypeF = 'F';
constexpr char kLabelColumn = 'W';
// More cells than any table can show: a directory record claiming more is damaged, and its
// decimals are not made (32767 x 32767 would ask for a gigabyte).
constexpr std::size_t kMaxCells = std::size_t{1} << 22;

bool IsTableKind(int kind) { return kind == kAggTableKind || kind == kSingleTableKind; }

// A kind other than kAggTableKind gets the single-table limit, so callers test IsTableKind first.
bool InRange(int kind, int n) {
    return n >= 1 && n <= (kind == kAggTableKind ? kMaxAggTables : kMaxSingleTables);
}

const std::string& HeaderFolder(int kind) {
    return kind == kAggTableKind ? Context().ParaFolder : Context().SingFolder;
}

// A header that is there but did not read whole names itself in `unread` (when given).
std::vector<HeaderColumnItem> ColumnItems(int kind, int n, char type, std::string* unread = nullptr) {
    const std::string name = AggColumnHeaderName(kind, n, type);
    if (name.empty()) return {};
    bool whole = true;
    std::vector<HeaderColumnItem> items = ReadHeaderColumnItems(name, HeaderFolder(kind), &whole);
    // Written only on failure, so a path stored by an earlier read survives a later good one.
    if (!whole && unread != nullptr) *unread = HeaderFolder(kind) + name;
    return items;
}

std::vector<HeaderRowItem> RowItems(int kind, int n, char type, std::string* unread = nullptr) {
    const std::string name = AggRowHeaderName(kind, n, type);
    if (name.empty()) return {};
    bool whole = true;
    std::vector<HeaderRowItem> items = ReadHeaderRowItems(name, HeaderFolder(kind), &whole);
    if (!whole && unread != nullptr) *unread = HeaderFolder(kind) + name;
    return items;
}

// Keeps the low byte as a signed value: 0x0101 gives 1 and 0x00FF gives -1.
std::int8_t LowByte(std::int16_t dec) { return static_cast<std::int8_t>(dec & 0xFF); }

}  // namespace

std::string AggColumnHeaderName(int kind, int n, char type) {
    // The test comes before the cast, so only the two known kinds are turned into a
    // DefinitionPageKind.
    if (!IsTableKind(kind) || !InRange(kind, n)) return {};
    return ColumnHeaderFileName(static_cast<DefinitionPageKind>(kind), n, type);
}

std::string AggRowHeaderName(int kind, int n, char type) {
    if (!IsTableKind(kind) || !InRange(kind, n)) return {};
    return RowHeaderFileName(static_cast<DefinitionPageKind>(kind), n, type);
}

int CheckAggTableParameters(int kind, int n, const TableParamRecord& record, std::string* unread) {
    if (!record.IsDefined()) return 0;
    const int rows = record.Rows;
    const int columns = record.Columns;
    // Each call reads the file again. Used with && below, the row header is opened only once the
    // column header has proved long enough.
    const auto columnItems = [&] { return static_cast<int>(ColumnItems(kind, n, record.Type, unread).size()); };
    const auto rowItems = [&] { return static_cast<int>(RowItems(kind, n, record.Type, unread).size()); };
    switch (kind) {
        case kAggTableKind: {
            if (rows <= 0 || columns <= 0) return 0;
            switch (record.Type) {
                // The column count is not compared for a C table: 9 rows by 40 columns passes with
                // one column item and 9 row items.
                case kTypeC: return columnItems() >= 1 && rowItems() >= rows ? 1 : 0;
                case kTypeF: return columnItems() >= columns && rowItems() >= 1 ? 1 : 0;
                default: return columnItems() >= columns && rowItems() >= rows ? 1 : 0;
            }
        }
        case kSingleTableKind: {
            if (columns <= 0) return 0;
            const std::vector<HeaderColumnItem> items = ColumnItems(kind, n, record.Type, unread);
            if (static_cast<int>(items.size()) < columns) return 0;
            // front() has an element here, because columns is at least 1 and there are no fewer
            // items than columns.
            if (items.front().Attrib != kLabelColumn) return 1;
            return rows > 0 && rowItems() >= rows ? 1 : 0;
        }
        default:
            return 1;
    }
}

int BuildAggCellDecimals(int kind, int n, const TableParamRecord& record, std::vector<std::int8_t>& out,
                         std::string* unread) {
    // Cleared first, so every early return leaves `out` empty.
    out.clear();
    const std::size_t rows = record.Rows > 0 ? static_cast<std::size_t>(record.Rows) : 1;
    const std::size_t columns = record.Columns > 0 ? static_cast<std::size_t>(record.Columns) : 0;
    // The largest product, 32767 x 32767 = 1,073,676,289, still fits a 32-bit size, so the
    // comparison sees the true value.
    if (rows * columns > kMaxCells) return 0;
    std::vector<std::int8_t> columnDecimals;
    std::vector<std::int8_t> rowDecimals;
    bool labelFirst = false;
    // A C table skips this block, so labelFirst stays false, the row header is not read either and
    // all cells become 0.
    if (record.Type != kTypeC) {
        const std::vector<HeaderColumnItem> items = ColumnItems(kind, n, record.Type, unread);
        // A path already in `unread` on entry also ends the work here, even if this header read
        // well.
        if (items.empty() || (unread != nullptr && !unread->empty())) return 0;
        labelFirst = items.front().Attrib == kLabelColumn;
        for (const HeaderColumnItem& item : items) {
            if (columnDecimals.size() >= columns) break;
            // Columns without values are passed over without using a place, so the n-th entry
            // belongs to the n-th value column.
            if (item.IsValueColumn()) columnDecimals.push_back(LowByte(item.Dec));
        }
    }
    if (record.Type != kTypeF && labelFirst) {
        const std::vector<HeaderRowItem> items = RowItems(kind, n, record.Type, unread);
        if (items.empty() || (unread != nullptr && !unread->empty())) return 0;
        for (const HeaderRowItem& item : items) {
            if (rowDecimals.size() >= rows) break;
            if (!item.IsCaptionRow()) rowDecimals.push_back(LowByte(item.Dec));
        }
    }
    // Missing entries become 0, which also lifts a negative partner: column -1 beside row 0 gives
    // 0.
    columnDecimals.resize(columns, 0);
    rowDecimals.resize(rows, 0);
    out.resize(rows * columns);
    for (std::size_t j = 0; j < rows; ++j) {
        // Cells lie row after row: with 3 columns, row 1 and column 2 (from 0) land at index 5.
        for (std::size_t i = 0; i < columns; ++i) out[j * columns + i] = std::max(columnDecimals[i], rowDecimals[j]);
    }
    return 1;
}

int AggDataFileName(int n, std::string_view resultName, std::string& out) {
    out.clear();
    const char letter = AggTableLetter(n);
    if (letter == 0) return 0;
    const int period = Context().CurrentPeriod;
    // A result name counts only in a task with periods; for period 0 it is ignored.
    if (period != 0 && !resultName.empty()) {
        out = std::string(resultName) + ".HZ" + letter;
    } else {
        out = AggValueFileName(period, letter);
    }
    return static_cast<int>(out.size());
}

std::vector<TableParamRecord> ReadAggTableRecords(std::string& unread, bool* damaged) {
    constexpr int kSlots = 25;
    // The list has 25 entries on every return, with table n at index n - 1.
    std::vector<TableParamRecord> records(kSlots);
    const std::string path = Context().ParaFolder + std::string(kAggregationTableDirectory);
    r_open directory;
    const int opened = directory.Open(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
    // Without the directory there are no tables; one that did not read (its signature judged at
    // the open) is no task without them.
    if (opened <= 0) {
        // A missing directory leaves both `unread` and `damaged` as the caller set them.
        if (opened != -ENOENT) unread = path;
        if (damaged != nullptr) *damaged = opened == 0;
        return records;
    }
    const int count = std::min(kSlots, static_cast<int>(directory.RecordCount()));
    for (int n = 1; n <= count; ++n) {
        // The first record that fails ends the reading; those before it stay filled in.
        if (ReadTableParams(directory, n, records[static_cast<std::size_t>(n - 1)]) != 1) {
            unread = path;
            if (damaged != nullptr) *damaged = !directory.HoldsItsRecords();
            return records;
        }
    }
    return records;
}

}  // namespace qv

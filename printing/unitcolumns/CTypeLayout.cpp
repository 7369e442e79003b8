/*
 * Lays out a table whose columns are units and reads the unit records that fill it. Build reads
 * the two headers, keeps the label columns up to the first value column, uses that one as the
 * model for the unit columns and works out how many units go on a page; SetUnitsPerPage may change
 * that number afterwards. CTypeResults then fetches one page's group of records, giving headings
 * and values for those columns. Getters describe a usable layout only after Build has returned
 * Refusal::None.
 */
#include "printing/unitcolumns/CTypeLayout.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/HeaderItemFiles.h"
#include "printing/unitcolumns/RecordBlock.h"

namespace qv {
namespace {

// The format must take exactly one int. Table 7 with "CSBZBT.%03d" gives "CSBZBT.007".
std::string Numbered(const char* format, int table) {
    char name[32];
    std::snprintf(name, sizeof name, format, table);
    return name;
}

void DropBang(std::string& text, std::size_t at) {
    if (text.size() > at && text[at] == '!') text.erase(at, 1);
}

}  // namespace

std::string CTypeLayout::RowHeaderName(int table) { return Numbered("CSBZBT.%03d", table); }
std::string CTypeLayout::ColumnHeaderName(int table) { return Numbered("CSBHBTC.%03d", table); }

CTypeLayout::Refusal CTypeLayout::Build(int table, std::string_view folder, int units) {
    return Build(RowHeaderName(table), ColumnHeaderName(table), folder, units, Limits{});
}

CTypeLayout::Refusal CTypeLayout::Build(std::string_view rowHeader, std::string_view columnHeader,
                                        std::string_view folder, int units, const Limits& limits) {
    units_ = std::max(units, 0);
    unreadFile_.clear();
    bool whole = true;
    orvenda::ReadRowItemFile(rowHeader, folder, rows_, &whole);
    if (!whole) {
        unreadFile_ = qv::files::JoinWindowsPath(folder, rowHeader);
        return Refusal::Unread;
    }
    for (qv::HeaderRowItem& row : rows_) {
        // A leading '#' or '@' stays, and the '!' is then looked for behind it: "#!A" becomes
        // "#A", "!A" becomes "A".
        if (!row.Caption.empty() && (row.Caption[0] == '#' || row.Caption[0] == '@')) {
            DropBang(row.Caption, 1);
        } else {
            DropBang(row.Caption, 0);
        }
    }
    std::vector<qv::HeaderColumnItem> items;
    orvenda::ReadColumnItemFile(columnHeader, folder, items, &whole);
    if (!whole) {
        unreadFile_ = qv::files::JoinWindowsPath(folder, columnHeader);
        return Refusal::Unread;
    }
    // Cleared once both headers have read, so after Refusal::Unread the columns are still those of
    // an earlier Build although units_ is already new.
    columns_.clear();
    labels_ = -1;
    int w = 2;
    // Stops at the first value column, which ends up last in columns_ as the model for the units;
    // header items after it are not used.
    for (std::size_t i = 0; i < items.size(); ++i) {
        qv::HeaderColumnItem item = items[i];
        qv::ConvertHeaderItemNumber(item, true);
        w += item.Width + 2;
        DropBang(item.Caption, 0);
        columns_.push_back(std::move(item));
        if (columns_.back().IsValueColumn()) {
            labels_ = static_cast<int>(i);
            break;
        }
    }
    if (rows_.empty() && limits.needRows) return Refusal::NoRows;
    if (labels_ < 0) {
        labels_ = 0;
        return Refusal::NoDataColumn;
    }
    // A width that leaves a unit column no room at all is never divided by.
    const int unitWidth = columns_.back().Width + 2;
    if (unitWidth <= 0) return Refusal::NoRoom;
    // With one label of width 20 and a value column of width 12, w is 2 + 22 + 14 = 38 and room is
    // 162 / 14 = 11.
    const int room = w > kLineWidth ? 0 : (kLineWidth - w) / unitWidth;
    if (room < 1 && limits.refuseNoRoom) return Refusal::NoRoom;
    fit_ = std::max(room, 1);
    if (limits.mostUnits > 0) fit_ = std::min(fit_, limits.mostUnits);

    qv::HeaderColumnItem model = columns_.back();
    model.Caption = "  ";
    model.Layer = 1;
    model.Dec = 0;
    columns_.back() = model;
    // At least 20 unit columns are made even when fewer fit, so SetUnitsPerPage can go up to 20
    // without the columns running out.
    columns_.resize(static_cast<std::size_t>(labels_ + std::max(fit_, kUnitColumns)), model);

    // Fewest pages first, then an even spread: 25 units with fit_ 11 need 3 pages, and 25 / 3
    // rounded up puts 9 on a page, so they hold 9, 9 and 7 rather than 11, 11 and 3.
    unitPages_ = units_ > 0 ? (units_ - 1) / fit_ + 1 : 1;
    const int even = units_ / unitPages_ + (units_ % unitPages_ != 0 ? 1 : 0);
    // Without units the labels print alone where no unit is asked for at least.
    unitsPerPage_ = limits.refuseNoRoom ? std::clamp(even, 1, kUnitColumns) : even;
    return Refusal::None;
}

// Does not look at fit_, so the caller may ask for more than the line holds. With 25 units, 30 is
// cut to 20 and gives 2 pages; with no units the result is 1 and 1.
void CTypeLayout::SetUnitsPerPage(int n) {
    unitsPerPage_ = std::clamp(n, 1, std::max(std::min(units_, kUnitColumns), 1));
    unitPages_ = std::max(units_ / unitsPerPage_ + (units_ % unitsPerPage_ != 0 ? 1 : 0), 1);
}

bool CTypeResults::RecordsHoldRows(const qv::r_open& file, int rows) {
    return file.IsOpen() && static_cast<long>(file.RecordLength()) >= CTypeLayout::kValuesAt + 8L * std::max(rows, 0);
}

bool CTypeResults::LoadGroup(qv::r_open& file, int first, int count, int rows, std::vector<std::string>& headings,
                             std::vector<std::vector<double>>& values, int nameBytes) {
    rows = std::max(rows, 0);
    count = std::max(count, 0);
    // Blanks and zeros go in first, so slots past the last unit, and a load that fails, leave no
    // data of an earlier group.
    headings.assign(static_cast<std::size_t>(count), "  ");
    values.assign(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(count), 0.0));
    const std::int32_t total = file.IsOpen() ? file.RecordCount() : 0;
    // With 25 units, a group of 9 from 18 has 7 records left; a group starting past the end has 0.
    const std::int32_t available = std::clamp<std::int32_t>(total - first, 0, count);
    // A closed file or records too short for the rows count as success with an empty group, not as
    // a read failure.
    if (available <= 0 || !RecordsHoldRows(file, rows)) return true;
    const std::size_t length = file.RecordLength();
    std::vector<std::uint8_t> records(static_cast<std::size_t>(available) * length);
    if (!orvenda::ReadRecordBlock(file, first + 1, records.data(), available)) return false;
    for (std::int32_t k = 0; k < available; ++k) {
        const std::uint8_t* record = records.data() + static_cast<std::size_t>(k) * length;
        // The clamp to 65 keeps a name without a terminating zero from running into the doubles
        // behind it.
        const std::string name = qv::le::GetText(record, std::clamp(nameBytes, 0, CTypeLayout::kValuesAt));
        headings[static_cast<std::size_t>(k)] = qv::text::CutAt(name, CTypeLayout::kHeadingBytes);
        for (int r = 0; r < rows; ++r) {
            values[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] =
                qv::le::GetDouble(record + CTypeLayout::kValuesAt + 8 * r);
        }
    }
    return true;
}

}  // namespace qv

/*
 * Supplies a table's unit columns straight from a database, with slot 0 as the total and slot s as
 * record s. LoadSlots brings one page's records into memory; SlotHead and SlotValue then read from
 * that block and never from the file. The totals come from the caller and need no load.
 * WidestValue measures those totals alone, so it can be called before a load.
 */
#include "printing/unitcolumns/DatabaseUnitColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/layout/FieldValue.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/RecordBlock.h"

namespace orvenda {

namespace {

// The printed length of a total: fixed-point with the cell's decimals, with separators for 'F'.
int TotalLength(double value, int decimals, bool separators) {
    // An infinite or undefined total adds nothing to the column width.
    if (!std::isfinite(value)) return 0;
    // Room for the largest double: 309 digits before the point, a sign, the point and at most 15
    // decimals.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 15), value);
    std::string text = buffer;
    if (separators) qv::InsertThousandsSeparators(text);
    return static_cast<int>(text.size());
}

}  // namespace

DatabaseUnitColumns::DatabaseUnitColumns(std::span<const double> totals, std::span<const qv::FieldDescriptor> cells,
                                         int tableRows, int tableColumns, qv::r_open& database,
                                         const qv::FieldDescriptor& nameField, int units)
    : totals_(totals),
      cells_(cells),
      tableRows_(std::max(tableRows, 0)),
      tableColumns_(std::max(tableColumns, 0)),
      database_(database),
      nameField_(nameField),
      units_(std::max(units, 0)) {}

int DatabaseUnitColumns::WidestValue(std::span<const int> columns, bool separators) {
    int widest = 0;
    for (int r = 0; r < tableRows_; ++r) {
        for (int column : columns) {
            // Cells are stored row by row: column 2 of row 3 in a table of 5 columns is cell 17.
            // Columns outside the spans are skipped.
            const std::size_t cell = static_cast<std::size_t>(r) * tableColumns_ + column;
            if (column < 0 || cell >= totals_.size() || cell >= cells_.size()) continue;
            widest = std::max(widest, TotalLength(totals_[cell], cells_[cell].Decimals, separators));
        }
    }
    return widest;
}

std::string DatabaseUnitColumns::FilePath() const { return database_.Path(); }

bool DatabaseUnitColumns::LoadSlots(int first, int count) {
    // Slot s holds record s; slot 0 is the total.
    firstRecord_ = std::max(first, 1);
    const int lastRecord = std::min(first + count - 1, units_);
    length_ = database_.IsOpen() ? database_.RecordLength() : 0;
    records_.clear();
    // A page holding just the total, or a database that is not open, has nothing to read and
    // counts as success.
    if (lastRecord < firstRecord_ || length_ == 0) return true;
    records_.resize(static_cast<std::size_t>(lastRecord - firstRecord_ + 1) * length_);
    if (ReadRecordBlock(database_, firstRecord_, records_.data(), lastRecord - firstRecord_ + 1)) return true;
    // Drops a partly read block, so that Record returns an empty span instead of incomplete data.
    records_.clear();
    return false;
}

// Gives an empty span for a slot outside the loaded block. The view points into records_, so it
// ends with the next LoadSlots.
std::span<const std::uint8_t> DatabaseUnitColumns::Record(int slot) const {
    if (slot < firstRecord_ || length_ == 0) return {};
    const std::size_t at = static_cast<std::size_t>(slot - firstRecord_) * length_;
    if (at + length_ > records_.size()) return {};
    return std::span<const std::uint8_t>(records_.data() + at, length_);
}

std::string DatabaseUnitColumns::SlotHead(int slot) const {
    if (slot == 0) return qv::Gb("合计");
    return qv::FieldTextAt(nameField_, Record(slot));
}

// The same cell index serves both sources: the ready total for slot 0, otherwise the field that
// the cell's descriptor picks out of the unit's record. An index outside them gives 0.
double DatabaseUnitColumns::SlotValue(int slot, int cell) const {
    if (cell < 0) return 0.0;
    const auto at = static_cast<std::size_t>(cell);
    if (slot == 0) return at < totals_.size() ? totals_[at] : 0.0;
    if (at >= cells_.size()) return 0.0;
    return qv::FieldValueAt(cells_[at], Record(slot));
}

}  // namespace orvenda

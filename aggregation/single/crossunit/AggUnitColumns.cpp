/*
 * Supplies a printed worksheet with the values of one running unit per place. ReadShownUnits loads
 * the units, WorksheetPlaces turns them into places, and AggUnitColumns keeps those places beside
 * a reference to the value file. WidestValue goes through the file by itself to measure, while
 * LoadSlots fills values_ for one window of places and SlotValue answers from that window alone. A
 * caller therefore loads the window holding a slot before asking for its values; SlotHead needs no
 * loading.
 */
#include "aggregation/single/crossunit/AggUnitColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aggregation/core/units/CombinationOrder.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

constexpr std::size_t kPlaceNameWidth = 40;

std::string PlaceName(const RunningUnitRecord& unit) { return text::CutAt(UnitListName(unit.Name), kPlaceNameWidth); }

}  // namespace

// The units are moved out before the state is looked at, so the caller's vector is overwritten on
// failure too. Refused is the one state that fails.
bool ReadShownUnits(std::string_view folder, std::vector<RunningUnitRecord>& units) {
    RunningUnitList list = ReadRunningUnitFile(folder);
    units = std::move(list.Units);
    if (list.State != UnitFileState::Refused) return true;
    ShowFileReadFault(files::JoinWindowsPath(folder, kRunningUnitFile));
    return false;
}

std::vector<UnitPlace> WorksheetPlaces(const std::vector<RunningUnitRecord>& units) {
    // Orders beyond the number of units come from another list (YXDW.QVH travels in packages):
    // they hold no place.
    std::vector<RunningUnitRecord> bounded = units;
    // Only the copy is changed: with 5 units, an order of 7 becomes 0 before CombinationPlaces
    // sees it.
    for (RunningUnitRecord& unit : bounded) {
        if (unit.CombinationOrder > static_cast<int>(units.size())) unit.CombinationOrder = 0;
    }
    std::vector<UnitPlace> places;
    for (const CombinationPlace& place : CombinationPlaces(bounded)) {
        UnitPlace printed;
        printed.Unit = place.Unit;
        // Unit is a record number from 1, so record 3 is units[2]. Outside the list it becomes 0
        // with an empty name, the mark by which WidestValue and LoadSlots skip a place.
        if (place.Unit >= 1 && place.Unit <= static_cast<int>(units.size())) {
            printed.Name = PlaceName(units[static_cast<std::size_t>(place.Unit - 1)]);
        } else {
            printed.Unit = 0;
        }
        places.push_back(std::move(printed));
    }
    return places;
}

AggUnitColumns::AggUnitColumns(AggValueFile& file, int rows, int columns, std::vector<UnitPlace> places,
                               std::vector<int> rowDecimals, std::vector<int> columnDecimals)
    : file_(file),
      rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      places_(std::move(places)),
      rowDecimals_(std::move(rowDecimals)),
      columnDecimals_(std::move(columnDecimals)) {}

// Cells are numbered row after row: with 4 columns, cell 9 is row 2, column 1. A row or column
// without an entry counts as 0 decimals.
int AggUnitColumns::Decimals(int cell) const {
    if (columns_ == 0) return 0;
    const std::size_t row = static_cast<std::size_t>(cell / columns_);
    const std::size_t column = static_cast<std::size_t>(cell % columns_);
    const int r = row < rowDecimals_.size() ? rowDecimals_[row] : 0;
    const int c = column < columnDecimals_.size() ? columnDecimals_[column] : 0;
    return std::clamp(std::max(r, c), 0, 15);
}

int AggUnitColumns::WidestValue(std::span<const int> /*columns*/, bool separators) {
    const int cells = rows_ * columns_;
    std::vector<int> decimals(static_cast<std::size_t>(cells));
    for (int cell = 0; cell < cells; ++cell) decimals[static_cast<std::size_t>(cell)] = Decimals(cell);
    std::vector<double> values(static_cast<std::size_t>(cells));
    std::size_t widest = 0;
    // The largest double has 309 digits before the point; with sign, point and 15 decimals that
    // makes 326 characters, which fits.
    char buffer[400];
    std::string text;
    for (const UnitPlace& place : places_) {
        if (place.Unit == 0) continue;
        if (!file_.ReadUnitAs(place.Unit, rows_, columns_, values)) return kUnread;
        for (int cell = 0; cell < cells; ++cell) {
            const double value = values[static_cast<std::size_t>(cell)];
            if (!std::isfinite(value)) continue;
            const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals[static_cast<std::size_t>(cell)], value);
            if (n <= 0) continue;
            if (!separators) {
                widest = std::max(widest, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
                continue;
            }
            text.assign(buffer);
            InsertThousandsSeparators(text);
            widest = std::max(widest, text.size());
        }
    }
    return static_cast<int>(widest);
}

// The window is cut to the places there are: first 4 and count 3 of 5 places load one.
bool AggUnitColumns::LoadSlots(int first, int count) {
    first_ = std::max(first, 0);
    loaded_ = std::clamp(count, 0, std::max(Slots() - first_, 0));
    const std::size_t cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
    values_.assign(cells * static_cast<std::size_t>(loaded_), 0.0);
    for (int k = 0; k < loaded_; ++k) {
        const UnitPlace& place = places_[static_cast<std::size_t>(first_ + k)];
        if (place.Unit == 0) continue;
        // A unit the file does not hold reads as zeros; one it holds that did not read shows nothing.
        if (!file_.ReadUnitAs(place.Unit, rows_, columns_, std::span<double>(values_.data() + cells * k, cells))) {
            // Units already read for this window are dropped as well, so SlotValue gives 0 for the
            // whole window instead of a page with some units filled.
            loaded_ = 0;
            values_.clear();
            return false;
        }
    }
    return true;
}

std::string AggUnitColumns::SlotHead(int slot) const {
    if (slot < 0 || slot >= Slots()) return {};
    return places_[static_cast<std::size_t>(slot)].Name;
}

// The slot counts over all places, k within the window: with first_ at 10, slot 12 reads the third
// block of values_.
double AggUnitColumns::SlotValue(int slot, int cell) const {
    const int k = slot - first_;
    if (k < 0 || k >= loaded_ || cell < 0 || cell >= rows_ * columns_) return 0.0;
    return values_[static_cast<std::size_t>(k) * rows_ * columns_ + static_cast<std::size_t>(cell)];
}

}  // namespace qv::sumbrant

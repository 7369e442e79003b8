#pragma once
// The unit columns of an aggregation worksheet: the places of the running units' combination
// order (every unit in file order when none has one), each a unit's record of the table's value
// file by its record number, headed by the unit's name; a place no unit holds prints four blanks
// and no values. Records are read one page of places at a time, laid into the table's shape
// whatever shape the file has.

#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"
#include "core/blocks/ItemRecords.h"
#include "printing/unitcolumns/UnitColumnSource.h"

namespace qv::sumbrant {

// One printed place: the unit's record number (0: no unit holds it) and its name, cut before
// the first "[" and to 40 characters.
struct UnitPlace {
    int Unit = 0;
    std::string Name;
};

// The running units (YXDW.QVH of `folder`) a print or view over a value file shows. False after
// the read fault, naming the file, when the list is there but did not read: it is never taken
// for a task without units.
bool ReadShownUnits(std::string_view folder, std::vector<RunningUnitRecord>& units);

// The places a worksheet prints: 1 .. the largest combination order that is not beyond the
// number of units (a larger order is ignored); every unit in file order when no unit has one.
std::vector<UnitPlace> WorksheetPlaces(const std::vector<RunningUnitRecord>& units);

class AggUnitColumns : public UnitColumnSource {
public:
    // `file` open for reading and kept open while pages are filled; `rowDecimals` one per
    // value row, `columnDecimals` one per data column.
    AggUnitColumns(AggValueFile& file, int rows, int columns, std::vector<UnitPlace> places,
                   std::vector<int> rowDecimals, std::vector<int> columnDecimals);

    int Slots() const override { return static_cast<int>(places_.size()); }
    std::string FilePath() const override { return file_.Path(); }
    // Every cell of every printed unit, each with the larger of its row's and its column's
    // decimals; `columns` is not looked at.
    int WidestValue(std::span<const int> columns, bool separators) override;
    bool LoadSlots(int first, int count) override;
    std::string SlotHead(int slot) const override;
    double SlotValue(int slot, int cell) const override;

private:
    int Decimals(int cell) const;

    AggValueFile& file_;
    int rows_;
    int columns_;
    std::vector<UnitPlace> places_;
    std::vector<int> rowDecimals_;
    std::vector<int> columnDecimals_;
    int first_ = 0;
    int loaded_ = 0;
    std::vector<double> values_;
};

}  // namespace qv::sumbrant

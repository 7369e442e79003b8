#pragma once
// Where a worksheet's unit columns come from: the slots printed side by side, each with a head
// and a value for every cell of the table. Per-unit worksheets read a unit database (the first
// slot the total of all units); the aggregation program reads a value file in the combination
// order of its running units.

#include <span>
#include <string>

namespace qv {

class UnitColumnSource {
public:
    virtual ~UnitColumnSource() = default;

    // Returned by WidestValue when a record did not read.
    static constexpr int kUnread = -1;

    // The slots printed; the unit pages count them.
    virtual int Slots() const = 0;
    // The file the slots are read from (its Windows path), named when a read fails.
    virtual std::string FilePath() const = 0;
    // The longest value text the data columns must hold (0 for none): `columns` are the chosen
    // cells within a table row, `separators` puts thousands separators in. kUnread when a
    // record it looked at did not read.
    virtual int WidestValue(std::span<const int> columns, bool separators) = 0;
    // Makes slots first .. first + count - 1 (from 0) ready for SlotHead and SlotValue: the
    // records of one unit page read at once. False when they did not read whole: the slots
    // then hold nothing to be shown.
    [[nodiscard]] virtual bool LoadSlots(int first, int count) = 0;
    // The head of a loaded slot; empty for a slot without a name.
    virtual std::string SlotHead(int slot) const = 0;
    // Table cell `cell` (row x columns + column, from 0) of a loaded slot; 0 where it holds none.
    virtual double SlotValue(int slot, int cell) const = 0;
};

}  // namespace qv

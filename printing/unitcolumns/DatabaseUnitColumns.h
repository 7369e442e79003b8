#pragma once
// The unit columns of a per-unit worksheet: slot 0 the total of all units ("合计"), slot s unit
// record s of the database, named by its name field, its cells read through their fields.

#include <cstdint>
#include <span>
#include <vector>

#include "core/store/RecordFileFormat.h"
#include "printing/unitcolumns/UnitColumnSource.h"

namespace qv {
class r_open;
}

namespace orvenda {

class DatabaseUnitColumns : public qv::UnitColumnSource {
public:
    // `totals` and `cells` one per table cell (rows x columns); `units` the database's records.
    // All must outlive the source.
    DatabaseUnitColumns(std::span<const double> totals, std::span<const qv::FieldDescriptor> cells, int tableRows,
                        int tableColumns, qv::r_open& database, const qv::FieldDescriptor& nameField, int units);

    int Slots() const override { return units_ + 1; }
    std::string FilePath() const override;
    // The totals of the chosen cells, each with its field's decimals.
    int WidestValue(std::span<const int> columns, bool separators) override;
    bool LoadSlots(int first, int count) override;
    std::string SlotHead(int slot) const override;
    double SlotValue(int slot, int cell) const override;

private:
    std::span<const std::uint8_t> Record(int slot) const;

    std::span<const double> totals_;
    std::span<const qv::FieldDescriptor> cells_;
    int tableRows_;
    int tableColumns_;
    qv::r_open& database_;
    qv::FieldDescriptor nameField_;
    int units_;
    int firstRecord_ = 0;
    std::size_t length_ = 0;
    std::vector<std::uint8_t> records_;
};

}  // namespace orvenda

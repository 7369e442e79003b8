#pragma once
// One enterprise's base table as the preview form prints it: the table's headers and foot text
// from the task's PARA folder, its values from the enterprise's record, and the print under the
// box of the enterprise's code items unless the table's small-header flag is 'N'.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

struct UnitTablePrint {
    // Header files hold at most this many items; later items are not printed.
    static constexpr int kMaxHeaderItems = 500;

    qv::TableParamRecord record;
    std::vector<qv::HeaderColumnItem> columns;
    std::vector<qv::HeaderRowItem> rows;
    std::string footPath;
    TPreForm::ValueRows values;  // rows x columns, row by row
    // The last ReadLayout stopped at a header file that is there but did not read or is damaged
    // (named): nothing of the table is to be printed.
    bool unread = false;
    // The last ReadLayout found the table's cells outside the database's fields (a row added to
    // the table after the database was made): the caller says the table is left out.
    bool unfit = false;

    // Reads base table `table` (from 1) with its directory record `params` for a database of
    // `fieldCount` fields: headers and foot text, and room for the values. False when the table
    // has no cells, its cells run past the fields, a header file is missing or empty, or the
    // values do not fit in memory; the table is then left out of a print (`unfit` set for cells
    // past the fields, which the caller says).
    // False too, with `unread` set and the file named, for a header file that is there but did
    // not read whole or is damaged.
    [[nodiscard]] bool ReadLayout(int table, const qv::TableParamRecord& params, std::size_t fieldCount);
    // The values of the enterprise's `unit` record laid out by `fields`: cell i from field
    // (value B + i).
    void ReadValues(std::span<const std::uint8_t> unit, std::span<const qv::FieldDescriptor> fields);
    // Both, for one enterprise.
    [[nodiscard]] bool Read(int table, const qv::TableParamRecord& params, std::span<const std::uint8_t> unit,
              std::span<const qv::FieldDescriptor> fields);

    // Whether the enterprise's code items print above the table (small-header flag not 'N').
    bool WithUnitBox() const { return record.Type != 'N'; }

    // Prints through `form` (its entry's result): with the unit box, `unit` and `codeFields`
    // (main code and name) go with it.
    int Print(TPreForm& form, bool preview, std::span<const std::uint8_t> unit,
              std::span<const qv::FieldDescriptor> codeFields) const;
};

}  // namespace orvenda

#include "printing/unitprint/UnitTablePrint.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/FieldValue.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"

namespace orvenda {

namespace {

// Items of a header file, at most UnitTablePrint::kMaxHeaderItems: empty for a missing file;
// nothing, the file named, when it is there but did not open or read whole or holds records of
// another kind (a table printed with rows or columns missing would pass for the whole table).
template <typename Item, int kLength>
std::optional<std::vector<Item>> ReadHeaderItems(const std::string& name) {
    std::vector<Item> items;
    const std::string& folder = qv::Context().ParaFolder;
    const std::string path = folder + name;
    if (!qv::files::FileExists(path)) return items;
    qv::r_open file;
    const int opened = file.Open(name, folder, qv::kAccessRead);
    if (opened <= 0) {
        qv::ShowFileOpenFault(path, opened);
        return std::nullopt;
    }
    if (file.RecordLength() != kLength || file.RecordCount() < 0 || !file.HoldsItsRecords()) {
        qv::ShowFileStructureFault(path);
        return std::nullopt;
    }
    std::array<std::uint8_t, kLength> bytes{};
    const std::int32_t count = std::min<std::int32_t>(file.RecordCount(), UnitTablePrint::kMaxHeaderItems);
    for (std::int32_t n = 1; n <= count; ++n) {
        if (file.ReadRecord(n, bytes.data()) != kLength) {
            qv::ShowFileReadFault(path);
            return std::nullopt;
        }
        items.push_back(Item::Decode(bytes.data()));
    }
    return items;
}

}  // namespace

bool UnitTablePrint::ReadLayout(int table, const qv::TableParamRecord& params, std::size_t fieldCount) {
    record = params;
    unread = false;
    unfit = false;
    const int rowCount = record.Rows;
    const int columnCount = record.Columns;
    if (rowCount <= 0 || columnCount <= 0) return false;
    // The cells must lie in the record's fields: a directory that does not fit the database
    // would otherwise ask for values past the record, or for more memory than any table needs.
    const long long lastField = static_cast<long long>(record.ValueB) + static_cast<long long>(rowCount) * columnCount - 1;
    if (record.ValueB < 1 || lastField > static_cast<long long>(fieldCount)) {
        unfit = true;
        return false;
    }
    const std::string year = qv::CurrentYearDigits();
    const char letter = qv::BaseTableLetter(table);
    columns.clear();
    rows.clear();
    auto columnItems =
        ReadHeaderItems<qv::HeaderColumnItem, qv::kHeaderColumnItemLength>(qv::BaseColumnHeaderName(year, letter));
    unread = !columnItems;
    if (unread || columnItems->empty()) return false;
    columns = std::move(*columnItems);
    auto rowItems = ReadHeaderItems<qv::HeaderRowItem, qv::kHeaderRowItemLength>(qv::BaseRowHeaderName(year, letter));
    unread = !rowItems;
    if (unread || rowItems->empty()) return false;
    rows = std::move(*rowItems);
    footPath = qv::Context().ParaFolder + qv::FootTextFileName(qv::DefinitionPageKind::BaseTable, table);
    try {
        values.assign(static_cast<std::size_t>(rowCount), std::vector<double>(static_cast<std::size_t>(columnCount)));
    } catch (const std::bad_alloc&) {
        values.clear();
        return false;
    }
    return true;
}

void UnitTablePrint::ReadValues(std::span<const std::uint8_t> unit, std::span<const qv::FieldDescriptor> fields) {
    int field = record.ValueB;
    for (std::vector<double>& row : values) {
        for (double& value : row) value = qv::GetFieldValue(field++, fields, unit);
    }
}

bool UnitTablePrint::Read(int table, const qv::TableParamRecord& params, std::span<const std::uint8_t> unit,
                          std::span<const qv::FieldDescriptor> fields) {
    if (!ReadLayout(table, params, fields.size())) return false;
    ReadValues(unit, fields);
    return true;
}

int UnitTablePrint::Print(TPreForm& form, bool preview, std::span<const std::uint8_t> unit,
                          std::span<const qv::FieldDescriptor> codeFields) const {
    if (!WithUnitBox()) return form.PrintTableFromMemory(record, columns, preview, footPath, &values, rows);
    return form.PrintUnitTable(record, columns, preview, unit, codeFields, footPath, &values, rows);
}

}  // namespace orvenda

#include "tables/upload/UnitValueFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "core/layout/TableParamRecord.h"
#include "core/layout/ValueFile.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"

namespace qv {

std::string UnitValueFileName(std::string_view uploadName, int table) {
    std::string name(uploadName);
    if (!name.empty()) {
        name.back() = BaseTableLetter(table);
    }
    return name;
}

ValueFileState ReadUnitValueFile(std::string_view name, std::string_view folder, UnitValues& values) {
    r_open file;
    // Only a file that is not there leaves its table as it was: one there that did not open did
    // not read, and one whose header is refused is damaged.
    if (const int opened = file.Open(name, folder, kAccessRead); !file.IsOpen()) {
        if (opened == -ENOENT) return ValueFileState::Missing;
        return opened == 0 ? ValueFileState::Refused : ValueFileState::Unread;
    }
    const std::int64_t rows = file.GetUserInt(kValueRowsUserInt);
    const std::int64_t columns = file.GetUserInt(kValueColumnsUserInt);
    const std::int64_t length = file.RecordLength();
    const std::int64_t count = file.RecordCount();
    if (rows < 0 || columns < 0 || rows * columns > kMaxUploadValues || length < 1 || count < 0) {
        return ValueFileState::Refused;
    }
    // The records hold the R x K values and nothing more (the last one filled up): rows or
    // columns that do not give what the records hold are a damaged header, not fewer cells.
    const std::int64_t bytesNeeded = rows * columns * 8;
    const std::int64_t recordsNeeded = (bytesNeeded + length - 1) / length;
    if (recordsNeeded != count) return ValueFileState::Refused;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(recordsNeeded * length));
    if (recordsNeeded > 0 &&
        file.ReadRecords(1, bytes.data(), static_cast<std::int32_t>(recordsNeeded)) != recordsNeeded) {
        // A flagged file's record marked absent is a hole in the values, not a read that failed.
        return file.HoldsItsRecords() && !file.IsFlagged() ? ValueFileState::Unread : ValueFileState::Refused;
    }
    UnitValues read;
    read.Rows = static_cast<int>(rows);
    read.Columns = static_cast<int>(columns);
    read.Values.resize(static_cast<std::size_t>(rows * columns));
    for (std::size_t i = 0; i < read.Values.size(); ++i) {
        read.Values[i] = le::GetDouble(bytes.data() + 8 * i);
        if (!std::isfinite(read.Values[i])) {
            return ValueFileState::Refused;
        }
    }
    values = std::move(read);
    return ValueFileState::Read;
}

}  // namespace qv

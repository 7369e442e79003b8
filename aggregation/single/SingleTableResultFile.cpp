/*
 * Turns a table's horizontal header into packed record fields, creates result files with that
 * layout, and reads the layout back from existing files. Creation derives the fields first,
 * because the record length comes from them, then fills a work file that replaces the target only
 * after it has closed without error. Reading prefers the file's own descriptors and falls back to
 * plain doubles when it has none.
 */
#include "aggregation/single/SingleTableResultFile.h"

#include <string>

#include "core/picklists/SingleTableFiles.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv::sumbrant {

namespace {

// Also keeps each field's one-based first and last byte within the 16 bits they are stored in.
constexpr std::size_t kMaxRecordLength = 0xFFFF - 69;

}  // namespace

std::vector<FieldDescriptor> SingleResultFields(std::span<const HeaderColumnItem> header, bool floating) {
    std::vector<FieldDescriptor> fields;
    std::size_t next = 1;
    for (const HeaderColumnItem& item : header) {
        FieldDescriptor field;
        switch (item.Attrib) {
            case 'C':
                field.Type = kFieldText;
                field.Width = item.Width;
                break;
            case 'F':
            case 'N':
                field.Type = kFieldDouble;
                field.Width = 8;
                field.Decimals = static_cast<std::int16_t>(item.Decimals());
                break;
            case 'L':
                // In a fixed table this column takes no bytes and no field number, so later fields
                // close up.
                if (!floating) continue;
                [[fallthrough]];
            case 'V':
                field.Type = kFieldScaled32;
                field.Width = 4;
                break;
            default:
                continue;
        }
        if (field.Type == kFieldText && field.Width < 0) return {};
        const int bytes = FieldByteCount(field.Type, field.Width);
        // Tested before the narrowing casts below; one field too many empties the whole layout
        // instead of cutting it short. With next at 9, a 4-byte field ends at 9 + 4 - 1 = 12 and
        // the following one starts at 13.
        if (bytes <= 0 || next + static_cast<std::size_t>(bytes) - 1 > kMaxRecordLength) return {};
        // Numbered by fields kept, not by header position: a skipped column leaves no gap in the
        // names.
        field.SetName("F" + std::to_string(fields.size() + 1));
        field.First = static_cast<std::uint16_t>(next);
        field.Last = static_cast<std::uint16_t>(next + static_cast<std::size_t>(bytes) - 1);
        next += static_cast<std::size_t>(bytes);
        fields.push_back(field);
    }
    return fields;
}

bool CreateSingleResult(std::string_view folder, std::string_view fileName, std::span<const HeaderColumnItem> header,
                        const TableParamRecord& record) {
    const bool floating = IsFloatingSingleTable(header);
    std::vector<FieldDescriptor> fields = SingleResultFields(header, floating);
    if (fields.empty()) return false;
    // Fields are packed from byte 1, so the last field's end is the record length.
    const int length = fields.back().Last;
    files::ReplaceFile replace(files::JoinWindowsPath(folder, fileName));
    const std::string& work = replace.WorkPath();
    const std::string workName = work.substr(work.find_last_of('\\') + 1);
    {
        r_open file(workName, kModeCreate, kRecordVersion, kTypePlain, length, folder);
        if (!file.IsOpen() || file.WriteFields(static_cast<int>(fields.size()), fields.data()) != 1) return false;
        const int rows = floating ? 0 : std::max<int>(record.Rows, 0);
        bool ok = file.SetUserInt(kResultRowsUserInt, floating ? 0 : record.Rows) != 0 &&
                  file.SetUserInt(kResultColumnsUserInt, record.Columns) != 0;
        if (ok && rows > 0) {
            // All-zero bytes read back as 0 in the numeric fields and as empty text.
            std::vector<std::uint8_t> empty(static_cast<std::size_t>(length) * static_cast<std::size_t>(rows), 0);
            ok = file.WriteRecords(1, empty.data(), rows) == rows;
        }
        // Close comes first in the test so that it runs even after a failed write; its own failure
        // also keeps the old result in place.
        if (file.Close() != 0 || !ok) return false;
    }
    return replace.Commit();
}

std::optional<std::vector<FieldDescriptor>> ResultFileFields(r_open& file, int plainColumns, bool* unread) {
    const int length = file.RecordLength();
    std::vector<FieldDescriptor> fields;
    if (file.FieldCount() <= 0) {
        for (int k = 0; k < plainColumns; ++k) {
            FieldDescriptor field;
            field.SetName("F" + std::to_string(k + 1));
            field.Type = kFieldDouble;
            field.Width = 8;
            field.First = static_cast<std::uint16_t>(8 * k + 1);
            // For k = 2 the field covers bytes 17 to 24.
            field.Last = static_cast<std::uint16_t>(8 * k + 8);
            fields.push_back(field);
        }
        return fields;
    }
    fields.resize(static_cast<std::size_t>(file.FieldCount()));
    if (file.ReadFields(fields.data()) != file.FieldCount()) {
        if (unread != nullptr) *unread = true;
        return std::nullopt;
    }
    for (const FieldDescriptor& field : fields) {
        // Leaves the unread flag alone, so a caller can tell bad positions from a failed read.
        if (field.First < 1 || field.Last < field.First || field.Last > length) return std::nullopt;
    }
    return fields;
}

std::optional<std::vector<FieldDescriptor>> ReadSingleResultFields(std::string_view fileName, std::string_view folder) {
    r_open file(fileName, folder, kAccessRead);
    if (!file.IsOpen()) return std::nullopt;
    // The division rounds down: a 20-byte record gives two doubles, and its last 4 bytes belong to
    // no field.
    return ResultFileFields(file, file.RecordLength() / 8);
}

}  // namespace qv::sumbrant

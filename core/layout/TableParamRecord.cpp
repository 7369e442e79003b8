/*
 * Converts between the 185-byte directory record and TableParamRecord, with one set of offsets
 * serving both directions. ReadTableParams fetches a record through an r_open and decodes it;
 * WriteTableParams encodes into a zeroed buffer and writes the whole record. EncodeOver uses both
 * conversions to patch a record in place, touching just the fields whose values differ.
 */
#include "core/layout/TableParamRecord.h"

#include <array>
#include <cstring>

#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"

namespace qv {

namespace {

// Each offset is the one before it plus that field's width: 0 + 51 = 51, 51 + 41 = 92, and so on.
// The last int16 at 183 ends at 185, which is kTableParamLength, so a changed width moves
// everything after it.
constexpr int kMainTitle = 0;
constexpr int kSubtitle = 51;
constexpr int kReportNumber = 92;
constexpr int kCompilingUnit = 113;
constexpr int kMoneyUnit = 154;
constexpr int kStructure = 175;
constexpr int kType = 176;
constexpr int kRows = 177;
constexpr int kColumns = 179;
constexpr int kValueA = 181;
constexpr int kValueB = 183;

}  // namespace

TableParamRecord TableParamRecord::Decode(const std::uint8_t* bytes) {
    TableParamRecord r;
    r.MainTitle = le::GetText(bytes + kMainTitle, kMainTitleWidth);
    r.Subtitle = le::GetText(bytes + kSubtitle, kSubtitleWidth);
    r.ReportNumber = le::GetText(bytes + kReportNumber, kReportNumberWidth);
    r.CompilingUnit = le::GetText(bytes + kCompilingUnit, kCompilingUnitWidth);
    r.MoneyUnit = le::GetText(bytes + kMoneyUnit, kMoneyUnitWidth);
    r.Structure = static_cast<char>(bytes[kStructure]);
    r.Type = static_cast<char>(bytes[kType]);
    r.Rows = le::GetInt16(bytes + kRows);
    r.Columns = le::GetInt16(bytes + kColumns);
    r.ValueA = le::GetInt16(bytes + kValueA);
    r.ValueB = le::GetInt16(bytes + kValueB);
    return r;
}

void TableParamRecord::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes + kMainTitle, kMainTitleWidth, MainTitle);
    le::PutText(bytes + kSubtitle, kSubtitleWidth, Subtitle);
    le::PutText(bytes + kReportNumber, kReportNumberWidth, ReportNumber);
    le::PutText(bytes + kCompilingUnit, kCompilingUnitWidth, CompilingUnit);
    le::PutText(bytes + kMoneyUnit, kMoneyUnitWidth, MoneyUnit);
    bytes[kStructure] = static_cast<std::uint8_t>(Structure);
    bytes[kType] = static_cast<std::uint8_t>(Type);
    le::PutInt16(bytes + kRows, Rows);
    le::PutInt16(bytes + kColumns, Columns);
    le::PutInt16(bytes + kValueA, ValueA);
    le::PutInt16(bytes + kValueB, ValueB);
}

void TableParamRecord::EncodeOver(std::uint8_t* bytes) const {
    // Decoded before any byte changes, because the comparisons below need the old values.
    const TableParamRecord was = Decode(bytes);
    std::uint8_t fresh[kTableParamLength];
    Encode(fresh);
    // Copies a field at its full width, and only when its decoded value differs. If Rows alone
    // goes from 12 to 15, just bytes 177 and 178 are replaced.
    const auto take = [&](bool same, int at, int width) {
        if (!same) std::memcpy(bytes + at, fresh + at, static_cast<std::size_t>(width));
    };
    take(was.MainTitle == MainTitle, kMainTitle, kMainTitleWidth);
    take(was.Subtitle == Subtitle, kSubtitle, kSubtitleWidth);
    take(was.ReportNumber == ReportNumber, kReportNumber, kReportNumberWidth);
    take(was.CompilingUnit == CompilingUnit, kCompilingUnit, kCompilingUnitWidth);
    take(was.MoneyUnit == MoneyUnit, kMoneyUnit, kMoneyUnitWidth);
    take(was.Structure == Structure, kStructure, 1);
    take(was.Type == Type, kType, 1);
    take(was.Rows == Rows, kRows, 2);
    take(was.Columns == Columns, kColumns, 2);
    take(was.ValueA == ValueA, kValueA, 2);
    take(was.ValueB == ValueB, kValueB, 2);
}

int ReadTableParams(r_open& directory, int n, TableParamRecord& record) {
    // Cleared before the checks, so a failed read leaves an undefined table and not the values of
    // an earlier one.
    record = {};
    std::array<std::uint8_t, kTableParamLength> bytes{};
    // The length is tested first, so ReadRecord never gets this 185-byte buffer for a file with
    // longer records.
    if (directory.RecordLength() != kTableParamLength || directory.ReadRecord(n, bytes.data()) != kTableParamLength) {
        return 0;
    }
    record = TableParamRecord::Decode(bytes.data());
    return 1;
}

int WriteTableParams(r_open& directory, int n, const TableParamRecord& record) {
    std::array<std::uint8_t, kTableParamLength> bytes{};
    record.Encode(bytes.data());
    // The length test comes first here too: a file with another record length gives 0 and nothing
    // is written.
    return directory.RecordLength() == kTableParamLength &&
                   directory.WriteRecord(n, bytes.data()) == kTableParamLength
               ? 1
               : 0;
}

}  // namespace qv

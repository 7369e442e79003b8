/*
 * Converts estimation results between memory and record files, and settles the names those files
 * get. Reading opens a record file, tells fixed from floating by a header integer, checks the
 * record length against the header, then loads the records in one block and decodes them. Writing
 * goes through a DatabaseWriter: header integers are fixed when it is made, records are put in
 * order, and nothing counts as written until Commit, or HandTo for a work file the caller holds,
 * succeeds. Floating records share one byte layout between Encode, Decode and the writer that
 * takes stored bytes.
 */
#include "analysis/estimation/EstimationResults.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "analysis/estimation/EstimationTables.h"
#include "core/database/DatabaseWriter.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// User integers are numbered from 1, so number 2 is element 1 of the four-element arrays given to
// DatabaseWriter below.
constexpr int kRowsUserInt = 2;
constexpr int kColumnsUserInt = 3;
constexpr int kFloatingUserInt = 4;
constexpr std::size_t kMaxStem = 8;

// Every record of an open file, one after another; nothing when a read falls short.
std::optional<std::vector<std::uint8_t>> ReadAllRecords(r_open& file) {
    const std::int32_t count = file.RecordCount();
    const std::size_t length = file.RecordLength();
    if (count < 0 || length == 0) return std::nullopt;
    // A header claiming more records than the file holds is refused before anything is allocated.
    if (!file.HoldsItsRecords()) return std::nullopt;
    // A file with no records gives an empty vector, which is a success and distinct from nullopt.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * length);
    if (count > 0 && file.ReadRecords(1, bytes.data(), count) != count) return std::nullopt;
    return bytes;
}

}  // namespace

// Blanks go before the comparison, so "cs jg" counts as the default name; in period 3 it gives
// "CSJG03". Any other name comes back without its blanks but in the case it was typed.
std::string DefaultResultStem(std::string_view typed, int period) {
    std::string name(typed);
    NormaliseBlanks(name, kBlanksRemoveAll);
    if (name.empty() || text::UpperCase(name) == "CSJG") {
        return period == 0 ? std::string("CSJG") : FormatText("CSJG%02d", period);
    }
    return name;
}

std::string ResultFileName(std::string_view stem, int table) { return EstimationFileName(stem, table); }

// The cut is at the first dot; without one, find gives npos and substr keeps the whole name.
std::string DatabaseResultName(std::string_view database, int table) {
    return EstimationFileName(database.substr(0, database.find('.')), table);
}

bool IsValidResultStem(std::string_view stem) {
    if (stem.empty() || stem.size() > kMaxStem) return false;
    std::string checked(stem);
    // The count must equal the length, so a single refused character refuses the stem.
    if (CheckNameCharacters(checked) != static_cast<int>(stem.size())) return false;
    // The outside-name check is given a full file name, so ".001" stands in for the table number.
    return files::IsSafeOutsideName(checked + ".001") && !IsEstimationDefinitionName(checked);
}

// `unread` is only ever set here, not cleared, so the caller must start it at false.
std::optional<FixedResult> ReadFixedResult(std::string_view name, std::string_view folder, bool* unread) {
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    if (opened <= 0) {
        if (unread != nullptr && opened != -ENOENT) *unread = true;
        return std::nullopt;
    }
    if (file.GetUserInt(kFloatingUserInt) == 1) return std::nullopt;
    const int length = file.RecordLength();
    // Neither floating length can pass as fixed: 8 x n + 69 leaves 5 when divided by 8, and 8 x n
    // + 65 leaves 1. A length of 24 means 3 columns.
    if (length < 8 || length % 8 != 0) return std::nullopt;
    auto bytes = ReadAllRecords(file);
    if (!bytes) {
        if (unread != nullptr) *unread = true;
        return std::nullopt;
    }
    FixedResult result;
    result.Columns = length / 8;
    result.Rows = file.RecordCount();
    result.Values.resize(bytes->size() / 8);
    for (std::size_t i = 0; i < result.Values.size(); ++i) result.Values[i] = le::GetDouble(bytes->data() + 8 * i);
    return result;
}

namespace {

// The result's records put into `writer`.
void PutFixedResult(const FixedResult& result, DatabaseWriter& writer) {
    // One buffer serves every row; it needs no clearing between rows because each column is
    // overwritten.
    std::vector<std::uint8_t> record(writer.RecordLength());
    for (int row = 0; row < result.Rows; ++row) {
        for (int column = 0; column < result.Columns; ++column) {
            le::PutDouble(record.data() + 8 * column, result.At(row, column));
        }
        writer.Put(record);
    }
}

// At indexes without a bounds check, so Values must match Rows x Columns exactly before any record
// is built. Zero rows with no values is accepted and gives a file without records.
bool IsFixedResultShape(const FixedResult& result) {
    return result.Columns >= 1 && result.Columns <= kMaxResultValues && result.Rows >= 0 &&
           result.Values.size() == static_cast<std::size_t>(result.Rows) * result.Columns;
}

DatabaseWriter FixedResultWriter(std::string_view folder, std::string_view name, const FixedResult& result) {
    const std::array<std::int32_t, 4> userInts{0, result.Rows, result.Columns, 0};
    return DatabaseWriter(folder, name, static_cast<std::size_t>(result.Columns) * 8, userInts);
}

}  // namespace

bool WriteFixedResult(std::string_view name, std::string_view folder, const FixedResult& result) {
    if (!IsFixedResultShape(result)) return false;
    DatabaseWriter writer = FixedResultWriter(folder, name, result);
    PutFixedResult(result, writer);
    return writer.Commit();
}

bool WriteFixedResult(files::ReplaceFile& work, const FixedResult& result) {
    if (!IsFixedResultShape(result)) return false;
    DatabaseWriter writer = FixedResultWriter("", work.Target(), result);
    PutFixedResult(result, writer);
    return writer.HandTo(work);
}

// `bytes` must have room for Length(n). Clearing it first supplies the text's terminator, at most
// 60 of the 61 bytes being filled, and the four closing zeros. Values beyond n are dropped.
void FloatingResultRecord::Encode(std::uint8_t* bytes, int n) const {
    std::memset(bytes, 0, static_cast<std::size_t>(Length(n)));
    const std::string cut = text::CutAt(Text, kTextWidth - 1);
    std::memcpy(bytes, cut.data(), cut.size());
    le::PutInt32(bytes + kGroupOffset, Group);
    for (int k = 0; k < n; ++k) {
        const double value = static_cast<std::size_t>(k) < Values.size() ? Values[k] : 0.0;
        le::PutDouble(bytes + kValuesOffset + 8 * k, value);
    }
}

// Reads no further than 65 + 8 x n bytes, so records without the closing four bytes decode too.
FloatingResultRecord FloatingResultRecord::Decode(const std::uint8_t* bytes, int n) {
    FloatingResultRecord record;
    record.Text = le::GetText(bytes, kTextWidth);
    record.Group = le::GetInt32(bytes + kGroupOffset);
    record.Values.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) record.Values[k] = le::GetDouble(bytes + kValuesOffset + 8 * k);
    return record;
}

std::optional<FloatingResult> ReadFloatingResult(std::string_view name, std::string_view folder) {
    bool unread = false;
    return ReadFloatingResult(name, folder, unread);
}

std::optional<FloatingResult> ReadFloatingResult(std::string_view name, std::string_view folder, bool& unread) {
    unread = false;
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    // There but not to be read (its header's read failed, or it is held): not a file of another shape.
    unread = opened < 0 && opened != -ENOENT;
    if (!file.IsOpen() || file.GetUserInt(kFloatingUserInt) != 1) return std::nullopt;
    FloatingResult result;
    const std::int32_t columns = file.GetUserInt(kColumnsUserInt);
    // The column count is tested first, so the row count matters only when columns is not
    // positive.
    result.Type = columns > 0 ? 'F' : 'C';
    const std::int32_t n = columns > 0 ? columns : file.GetUserInt(kRowsUserInt);
    // Checked before n enters Length or sizes a vector, since it comes straight from the file's
    // header.
    if (n < 1 || n > kMaxResultValues) return std::nullopt;
    const int length = file.RecordLength();
    // For n = 3 the accepted lengths are 93 and 89.
    if (length != FloatingResultRecord::Length(n) && length != FloatingResultRecord::Length(n) - 4) return std::nullopt;
    auto bytes = ReadAllRecords(file);
    if (!bytes) {
        // A file shorter than its header claims counts as a wrong shape, not as unread;
        // ReadFixedResult reports both cases as unread.
        unread = file.HoldsItsRecords();
        return std::nullopt;
    }
    result.ValueCount = n;
    // Steps by the file's own length, not Length(n), or the shorter records would drift by four
    // bytes each.
    for (std::size_t at = 0; at < bytes->size(); at += static_cast<std::size_t>(length)) {
        result.Records.push_back(FloatingResultRecord::Decode(bytes->data() + at, n));
    }
    return result;
}

bool WriteFloatingResult(std::string_view name, std::string_view folder, const FloatingResult& result) {
    FloatingResultWriter writer(name, folder, result.Type, result.ValueCount, false);
    for (const FloatingResultRecord& r : result.Records) writer.Put(r);
    return writer.Commit();
}

FloatingResultWriter::FloatingResultWriter(std::string_view name, std::string_view folder, char type, int n,
                                           bool savedShape)
    : n_(n) {
    // Refused arguments leave writer_ null: Ok and Commit then give false and both Puts do
    // nothing.
    if (n < 1 || n > kMaxResultValues || (type != 'F' && type != 'C')) return;
    // With n = 5, type F stores 0, 0, 5, 1 and type C stores 0, 5, 0, 1, which is how
    // ReadFloatingResult tells them apart.
    const std::array<std::int32_t, 4> userInts{0, type == 'C' ? n : 0, type == 'F' ? n : 0, 1};
    const int length = FloatingResultRecord::Length(n) - (savedShape ? 4 : 0);
    writer_ = std::make_unique<DatabaseWriter>(folder, name, static_cast<std::size_t>(length), userInts);
    // Full length even for the shorter shape, because Encode always clears Length(n) bytes.
    bytes_.assign(static_cast<std::size_t>(FloatingResultRecord::Length(n)), 0);
}

// Defined here, where DatabaseWriter is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
FloatingResultWriter::~FloatingResultWriter() = default;

bool FloatingResultWriter::Ok() const { return writer_ && writer_->Ok(); }

void FloatingResultWriter::Put(const FloatingResultRecord& record) {
    if (!writer_) return;
    record.Encode(bytes_.data(), n_);
    // In the shorter shape the span ends four bytes early, leaving off only the closing zeros.
    writer_->Put(std::span<const std::uint8_t>(bytes_.data(), writer_->RecordLength()));
}

// Fills the writer's own zeroed record, without bytes_ or Encode. Short text is thus already
// terminated, missing values stay 0 and bytes beyond n values are ignored. `storedValues` must be
// in file byte order, as it is copied unconverted.
void FloatingResultWriter::Put(std::string_view text, std::int32_t group, std::span<const std::uint8_t> storedValues) {
    std::uint8_t* bytes = writer_ ? writer_->AppendZeroed() : nullptr;
    if (bytes == nullptr) return;
    constexpr std::size_t kLongest = FloatingResultRecord::kTextWidth - 1;
    if (text.size() > kLongest) {
        const std::string cut = text::CutAt(text, kLongest);
        std::memcpy(bytes, cut.data(), cut.size());
    } else {
        std::memcpy(bytes, text.data(), text.size());
    }
    le::PutInt32(bytes + FloatingResultRecord::kGroupOffset, group);
    // Both record shapes hold the n values whole after the group number.
    std::memcpy(bytes + FloatingResultRecord::kValuesOffset, storedValues.data(),
                std::min(storedValues.size(), static_cast<std::size_t>(n_) * 8));
}

bool FloatingResultWriter::Commit() { return writer_ && writer_->Commit(); }

}  // namespace qv

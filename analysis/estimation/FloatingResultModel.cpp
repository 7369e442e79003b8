/*
 * Keeps a floating result open for editing as two work files, one with the n values of each record
 * and one with its descriptor (name and group number), while groups_ holds the group numbers in
 * memory. A negative number -g marks the head of group g; the enterprises below it are numbered
 * from 1. Open checks a stored result and hands it to Adopt, which fills the work files. Edits
 * then change those files, and the stored result is replaced only by Save. The three must stay in
 * step record by record. After a failed read, unread_ names the work file concerned.
 */
#include "analysis/estimation/FloatingResultModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "analysis/estimation/ComputeFormulas.h"
#include "analysis/estimation/EstimationResults.h"
#include "core/context/TaskContext.h"
#include "core/database/RecordStream.h"
#include "core/layout/FloatingGroupRollUp.h"
#include "core/layout/FloatingValueShifts.h"
#include "core/layout/HeaderItems.h"
#include "core/rowcol/THLYS.h"
#include "platform/text/RecordBytes.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Put before the number of a head in a row descriptor: group -3 is stored as this character
// followed by "3", while enterprise 3 is stored as plain "3".
constexpr char kHeadNumberMark = 11;
// Byte positions (from 1) of the group number in the two descriptor layouts.
constexpr std::uint16_t kRowNumberFrom = 62;
constexpr std::uint16_t kRowNumberTo = 68;
// A column descriptor has no number field, so the group number is split over two 16-bit fields,
// the upper half in Layer and the lower half in Width.
constexpr std::uint16_t kColumnLayerFrom = 42;
constexpr std::uint16_t kColumnWidthFrom = 47;

// The work files are filled in pieces of about this many bytes. The page cache keeps a file in
// pages as large as the writes that made them (up to 2 MB); a later write of one record into
// such a page costs the file system a walk over the whole page, so the grid's commit and the
// renumbering would cost more in the middle of a large result than at its ends.
constexpr std::size_t kWorkFilePiece = 8 * 1024;

// With 80-byte records a piece holds 8192 / 80 = 102 of them; a record longer than a piece is
// written on its own. A short write ends the fill with false.
bool FillWorkFile(r_open& file, const std::vector<std::uint8_t>& bytes, std::size_t count) {
    const std::size_t length = file.RecordLength();
    const std::size_t perPiece = std::max<std::size_t>(1, kWorkFilePiece / length);
    for (std::size_t first = 0; first < count; first += perPiece) {
        const auto records = static_cast<std::int32_t>(std::min(perPiece, count - first));
        if (file.WriteRecords(static_cast<std::int32_t>(first) + 1, bytes.data() + first * length, records) != records) {
            return false;
        }
    }
    return true;
}

// Place of a value in a flat array of records: with n = 5, value 3 of record 2 is at 13. Both
// count from 0.
std::size_t ModelPlace(int record, int n, int value) {
    return static_cast<std::size_t>(record) * static_cast<std::size_t>(n) + static_cast<std::size_t>(value);
}

}  // namespace

FloatingResultModel::FloatingResultModel(char type, const FloatingWorkProfile& profile)
    : profile_(profile), type_(type == 'C' ? 'C' : 'F') {}

void FloatingResultModel::SetType(char type) {
    // Closed before the type changes, because the type decides which descriptor file
    // RemoveWorkFiles deletes.
    Close();
    type_ = type == 'C' ? 'C' : 'F';
}

// The profile names a member of the task context, which is read at each call, so the path follows
// whatever that member holds at the time.
const std::string& FloatingResultModel::Folder() const { return Context().*profile_.Folder; }

FloatingResultModel::~FloatingResultModel() { Close(); }

void FloatingResultModel::Close() {
    unread_.clear();
    // Noted before the files are closed. A model that has no work file open deletes nothing, so it
    // leaves alone files of the same names that it did not make.
    const bool had = values_.IsOpen() || items_.IsOpen();
    values_.Close();
    items_.Close();
    groups_.clear();
    if (had) RemoveWorkFiles();
}

void FloatingResultModel::RemoveWorkFiles() {
    (void)files::RemoveFile(Folder() + profile_.ValuesName);  // a work file: made afresh each time
    (void)files::RemoveFile(Folder() + (type_ == 'F' ? profile_.RowsName : profile_.ColumnsName));  // a work file: made afresh each time
}

// Creates both work files afresh, values first. On failure notWritten_ names the file that could
// not be made or filled, and the model ends up closed and without records.
FloatingResultModel::Load FloatingResultModel::FillWorkFiles(const std::vector<std::uint8_t>& values,
                                                             const std::vector<std::uint8_t>& items, std::size_t count) {
    const char* itemsName = type_ == 'F' ? profile_.RowsName : profile_.ColumnsName;
    const int itemLength = type_ == 'F' ? kHeaderRowItemLength : kHeaderColumnItemLength;
    if (values_.Create(profile_.ValuesName, kModeCreate, kRecordVersion, kTypePlain, n_ * 8, Folder()) <= 0 ||
        !FillWorkFile(values_, values, count)) {
        notWritten_ = profile_.ValuesName;
    } else if (items_.Create(itemsName, kModeCreate, kRecordVersion, kTypePlain, itemLength, Folder()) <= 0 ||
               !FillWorkFile(items_, items, count)) {
        notWritten_ = itemsName;
    } else {
        return Load::Loaded;
    }
    // Nothing of a failed load stays in the folder, not even the empty file a full disk leaves behind.
    values_.Close();
    items_.Close();
    groups_.clear();
    RemoveWorkFiles();
    return Load::NotWritten;
}

int FloatingResultModel::HeadFlag(std::int32_t group) const {
    // Group -1 is definition 0, -2 is definition 1. Enterprises and heads beyond the definitions
    // have flag 0. The negation is done in 64 bits because the lowest 32-bit number has no
    // positive counterpart.
    if (group >= 0 || -static_cast<std::int64_t>(group) > static_cast<std::int64_t>(definitions_.size())) return 0;
    return definitions_[static_cast<std::size_t>(-group - 1)].HeadMark;
}

// Gives the flag as the descriptor can hold it: 16 bits for a row, one signed byte for a column. A
// flag of 255 therefore stays 255 for type F but comes back as -1 for type C.
int FloatingResultModel::HeadFlagOf(int record) const {
    const int flag = HeadFlag(Group(record));
    return type_ == 'F' ? static_cast<std::int16_t>(flag) : static_cast<std::int8_t>(flag & 0xFF);
}

// Depends on definitions_ for the head's flag, so the definitions must be in place before records
// are encoded. The caption is cut to 60 bytes for a row and 40 for a column.
void FloatingResultModel::EncodeItem(std::uint8_t* bytes, std::string_view name, std::int32_t group) const {
    if (type_ == 'F') {
        HeaderRowItem item;
        item.Caption = text::CutAt(name, 60);
        item.Number = group < 0 ? std::string(1, kHeadNumberMark) + std::to_string(-static_cast<std::int64_t>(group))
                                : std::to_string(group);
        item.Dec = static_cast<std::int16_t>(HeadFlag(group));
        item.Encode(bytes);
    } else {
        HeaderColumnItem item;
        item.Caption = text::CutAt(name, 40);
        // Group 5 becomes Width 5 and Layer 0; head -2, which is FFFFFFFE in hexadecimal, becomes
        // Width -2 and Layer -1. Going through an unsigned number keeps the bits of negative
        // groups intact.
        const auto bits = static_cast<std::uint32_t>(group);
        item.Width = static_cast<std::int16_t>(bits & 0xFFFF);
        item.Layer = static_cast<std::int16_t>(bits >> 16);
        item.Dec = static_cast<std::int16_t>(HeadFlag(group) & 0xFF);
        item.Encode(bytes);
    }
}

// Checks run from cheap to costly, and each has its own answer, so the caller can tell a missing
// result from a damaged one or from one that does not fit the table. The old model is closed
// first, so after a refusal nothing is loaded.
FloatingResultModel::Load FloatingResultModel::Open(std::string_view name, int n, std::vector<FloatingGroup> groups) {
    Close();
    notWritten_.clear();
    n_ = n;
    definitions_ = std::move(groups);
    if (definitions_.empty()) return Load::NoHeads;
    if (!files::FileExists(Folder() + std::string(name))) return Load::Missing;
    bool unread = false;
    std::optional<FloatingResult> result = ReadFloatingResult(name, Folder(), unread);
    if (!result) return unread ? Load::Unread : Load::Damaged;
    if (result->Type != type_ || result->ValueCount != n) return Load::Mismatch;
    if (result->Records.empty()) return Load::Empty;
    // Heads -1, -2, ... over exactly the groups, the first record a head; enterprises positive.
    std::int32_t heads = 0;
    // Group numbers -1, 4, 7, -2, 1 pass for two definitions. A result that starts with an
    // enterprise, skips a head (-1, -3) or contains a 0 is a mismatch, as is one with fewer or
    // more heads than definitions.
    for (const FloatingResultRecord& record : result->Records) {
        if (record.Group < 0) {
            if (record.Group != -(heads + 1)) return Load::Mismatch;
            ++heads;
        } else if (record.Group == 0 || heads == 0) {
            return Load::Mismatch;
        }
    }
    if (heads != static_cast<std::int32_t>(definitions_.size())) return Load::Mismatch;
    // Stored enterprise numbers may have gaps, so they are counted anew under each head: -1, 4, 7,
    // -2, 9 becomes -1, 1, 2, -2, 1. Only the records in memory change here, not the stored
    // result.
    std::int32_t ordinal = 0;
    for (FloatingResultRecord& record : result->Records) {
        ordinal = record.Group < 0 ? 0 : ordinal + 1;
        if (record.Group > 0) record.Group = ordinal;
    }
    return Adopt(n, std::move(definitions_), result->Records);
}

// Takes the group numbers as given; the checks and the renumbering are done in Open. Both file
// images are built in memory before a file is created, so running out of memory leaves no work
// file behind.
FloatingResultModel::Load FloatingResultModel::Adopt(int n, std::vector<FloatingGroup> groups,
                                                     std::span<const FloatingResultRecord> records) {
    Close();
    notWritten_.clear();
    n_ = n;
    definitions_ = std::move(groups);
    const std::size_t count = records.size();
    const std::size_t itemLength = type_ == 'F' ? kHeaderRowItemLength : kHeaderColumnItemLength;
    std::vector<std::uint8_t> values;
    std::vector<std::uint8_t> items;
    try {
        groups_.resize(count);
        values.resize(count * static_cast<std::size_t>(n) * 8);
        items.resize(count * itemLength);
        for (std::size_t i = 0; i < count; ++i) {
            const FloatingResultRecord& record = records[i];
            groups_[i] = record.Group;
            // A record with fewer than n values is filled up with zeros, and values beyond n are
            // dropped.
            for (std::size_t k = 0; k < static_cast<std::size_t>(n) && k < record.Values.size(); ++k) {
                le::PutDouble(values.data() + 8 * ModelPlace(static_cast<int>(i), n, static_cast<int>(k)), record.Values[k]);
            }
            EncodeItem(items.data() + i * itemLength, record.Text, groups_[i]);
        }
    } catch (const std::bad_alloc&) {
        groups_.clear();
        return Load::Failed;
    }
    return FillWorkFiles(values, items, count);
}

// The view points into the caller's buffer and is valid only as long as that is. The last byte of
// the caption field is not taken as text, so a field filled to the end loses one byte.
std::string_view FloatingResultModel::ItemName(const std::uint8_t* bytes) const {
    const auto* text = reinterpret_cast<const char*>(bytes);
    const int width = type_ == 'F' ? HeaderRowItem::kCaptionWidth : HeaderColumnItem::kCaptionWidth;
    return {text, ::strnlen(text, static_cast<std::size_t>(width - 1))};
}

// An empty string can mean an empty name, a record out of range or a failed read; only the last
// sets unread_.
std::string FloatingResultModel::Name(int record) {
    unread_.clear();
    std::vector<std::uint8_t> bytes(items_.RecordLength(), 0);
    if (record < 0 || record >= Count()) return {};
    if (items_.ReadRecord(record + 1, bytes.data()) <= 0) {
        unread_ = type_ == 'F' ? profile_.RowsName : profile_.ColumnsName;
        return {};
    }
    return std::string(ItemName(bytes.data()));
}

// The range is clipped to the records there are. A list shorter than that means a record did not
// read, and unread_ is then set; the names before it are still good.
std::vector<std::string> FloatingResultModel::Names(int first, int count) {
    unread_.clear();
    std::vector<std::string> names;
    if (!IsLoaded() || first < 0 || count < 1 || first >= Count()) return names;
    count = std::min(count, Count() - first);
    const std::size_t length = items_.RecordLength();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * length);
    // A negative count, which reports an error, is taken as no records, so every name is then
    // tried singly.
    const std::int32_t read = std::max(items_.ReadRecords(first + 1, bytes.data(), count), 0);
    names.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        if (k < read) {
            names.emplace_back(ItemName(bytes.data() + static_cast<std::size_t>(k) * length));
            continue;
        }
        // A record the block could not read is tried alone; one that does not read ends the list.
        std::vector<std::uint8_t> one(length, 0);
        if (items_.ReadRecord(first + k + 1, one.data()) <= 0) {
            unread_ = type_ == 'F' ? profile_.RowsName : profile_.ColumnsName;
            break;
        }
        names.emplace_back(ItemName(one.data()));
    }
    return names;
}

// A record that is out of range or does not read gives n zeros; unread_ tells the second case from
// the first.
std::vector<double> FloatingResultModel::Values(int record) {
    std::vector<double> out(static_cast<std::size_t>(n_), 0.0);
    ReadValues(record, 1, out);
    return out;
}

// Returns false only for a failed read, and out is then all zeros. A range outside the result is
// no error and also gives zeros.
bool FloatingResultModel::ReadValues(int first, int count, std::span<double> out) {
    unread_.clear();
    std::fill(out.begin(), out.end(), 0.0);
    if (!IsLoaded() || first < 0 || count < 1 || first >= Count()) return true;
    // Limits the block to whole records that fit: 25 places with n = 10 take 2 records, and the
    // last 5 places stay zero.
    count = std::min({count, Count() - first, static_cast<int>(out.size() / static_cast<std::size_t>(n_))});
    if (count < 1) return true;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * static_cast<std::size_t>(n_) * 8);
    if (values_.ReadRecords(first + 1, bytes.data(), count) != count) {
        unread_ = profile_.ValuesName;
        return false;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) * static_cast<std::size_t>(n_); ++i) {
        out[i] = le::GetDouble(bytes.data() + 8 * i);
    }
    return true;
}

// Replaces the whole record: values that are not given are written as 0, not left as they were.
bool FloatingResultModel::WriteValues(int record, std::span<const double> values) {
    if (!IsLoaded() || record < 0 || record >= Count()) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n_) * 8, 0);
    for (int k = 0; k < n_ && static_cast<std::size_t>(k) < values.size(); ++k) {
        le::PutDouble(bytes.data() + 8 * k, values[static_cast<std::size_t>(k)]);
    }
    return values_.WriteRecord(record + 1, bytes.data()) > 0;
}

// The block is clipped at the last record. If fewer values are given than the block holds, the
// rest of it is overwritten with zeros.
bool FloatingResultModel::WriteValues(int first, int count, std::span<const double> values) {
    if (!IsLoaded() || first < 0 || count < 1 || first >= Count()) return false;
    count = std::min(count, Count() - first);
    const std::size_t n = static_cast<std::size_t>(n_);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * n * 8, 0);
    for (std::size_t i = 0; i < std::min(values.size(), static_cast<std::size_t>(count) * n); ++i) {
        le::PutDouble(bytes.data() + 8 * i, values[i]);
    }
    return values_.WriteRecords(first + 1, bytes.data(), count) == count;
}

// Encodes a descriptor without a name and writes only the bytes of the group number from it, so
// the name in the file is kept. File positions count from 1, hence the 1 taken off for the buffer.
bool FloatingResultModel::WriteGroupNumber(int record) {
    std::vector<std::uint8_t> bytes(items_.RecordLength(), 0);
    EncodeItem(bytes.data(), {}, Group(record));
    if (type_ == 'F') {
        return items_.WritePart(kRowNumberFrom, kRowNumberTo, bytes.data() + kRowNumberFrom - 1, record + 1) > 0;
    }
    return items_.WritePart(kColumnLayerFrom, kColumnLayerFrom + 1, bytes.data() + kColumnLayerFrom - 1, record + 1) > 0 &&
           items_.WritePart(kColumnWidthFrom, kColumnWidthFrom + 1, bytes.data() + kColumnWidthFrom - 1, record + 1) > 0;
}

// Restores the numbering 1, 2, 3 and so on below each head, writing only descriptors whose number
// changes. Deleting the second of four enterprises leaves 1, 3, 4 and costs two writes.
bool FloatingResultModel::Renumber() {
    bool ok = true;
    std::int32_t counter = 0;
    for (int k = 0; k < Count(); ++k) {
        std::int32_t& group = groups_[static_cast<std::size_t>(k)];
        if (group < 0) {
            counter = 0;
            continue;
        }
        ++counter;
        if (group == counter) continue;
        group = counter;
        // The write stands before ok so that it still runs after an earlier failure; the remaining
        // numbers are put right all the same.
        ok = WriteGroupNumber(k) && ok;
    }
    return ok;
}

// Position 0 is refused because the first record must stay a head; a position equal to Count()
// appends at the end. The new enterprise joins the group of the record before it.
bool FloatingResultModel::InsertEnterprise(int at, std::string_view name) {
    if (!IsLoaded() || at < 1 || at > Count()) return false;
    std::vector<std::uint8_t> item(items_.RecordLength(), 0);
    // The number 1 is provisional; Renumber sets the real one. Type F names are indented in the
    // descriptor itself.
    EncodeItem(item.data(), type_ == 'F' ? std::string(kFloatingEnterpriseIndent) + std::string(name) : std::string(name), 1);
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(n_) * 8, 0);
    if (values_.InsertRecord(at + 1) <= 0) return false;
    if (items_.InsertRecord(at + 1) <= 0) {
        // Takes the inserted value record out again, since otherwise every later record would be
        // paired with the wrong name.
        values_.DeleteRecord(at + 1);
        return false;
    }
    groups_.insert(groups_.begin() + at, 1);
    const bool ok = values_.WriteRecord(at + 1, zeros.data()) > 0 && items_.WriteRecord(at + 1, item.data()) > 0;
    // Renumber comes first in the condition so that it runs even when filling the new record
    // failed.
    return Renumber() && ok;
}

bool FloatingResultModel::DeleteEnterprise(int record) {
    // A head cannot be deleted: Open accepts a result only with exactly one head for each group.
    if (!IsLoaded() || record < 0 || record >= Count() || IsHead(record)) return false;
    if (values_.DeleteRecord(record + 1) <= 0) return false;
    const bool ok = items_.DeleteRecord(record + 1) > 0;
    groups_.erase(groups_.begin() + record);
    return Renumber() && ok;
}

// Shared by the operations on the whole result. After false, unread_ is set if the file did not
// read and empty if memory ran out.
bool FloatingResultModel::LoadAll(std::vector<double>& all) {
    unread_.clear();
    try {
        all.assign(static_cast<std::size_t>(Count()) * static_cast<std::size_t>(n_), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadValues(0, Count(), all);
}

// Expects n_ values for each record, as LoadAll delivers them. An empty result counts as stored.
bool FloatingResultModel::StoreAll(const std::vector<double>& all) {
    std::vector<std::uint8_t> bytes(all.size() * 8);
    for (std::size_t i = 0; i < all.size(); ++i) le::PutDouble(bytes.data() + 8 * i, all[i]);
    return Count() == 0 || values_.WriteRecords(1, bytes.data(), Count()) == Count();
}

// Works on a copy in memory: if the shift is refused, nothing is stored and the work file stays as
// it was.
bool FloatingResultModel::Shift(int code, int record, int value) {
    if (!IsLoaded()) return false;
    std::vector<double> all;
    if (!LoadAll(all)) return false;
    return ShiftFloatingValues(all, n_, type_, code, record, value) && StoreAll(all);
}

bool FloatingResultModel::ClearValues() {
    if (!IsLoaded()) return false;
    std::vector<double> all;
    if (!LoadAll(all)) return false;
    std::fill(all.begin(), all.end(), 0.0);
    return StoreAll(all);
}

// No value is returned when the result could not be loaded, so a caller can tell that from a block
// without cells.
std::optional<DataGridClip> FloatingResultModel::CopyBlock(std::span<const int> lines, std::span<const int> across) {
    std::vector<double> all;
    if (!IsLoaded() || !LoadAll(all)) return std::nullopt;
    DataGridClip clip;
    clip.rows = static_cast<std::int32_t>(lines.size());
    clip.cols = static_cast<std::int32_t>(across.size());
    clip.values = CopyFloatingBlock(all, n_, type_, lines, across);
    return clip;
}

bool FloatingResultModel::PasteBlock(const DataGridClip& clip, int record, int value) {
    if (!IsLoaded() || record < 0 || value < 0) return false;
    std::vector<double> all;
    if (!LoadAll(all)) return false;
    PasteFloatingBlock(all, n_, type_, record, value, clip.rows, clip.cols, clip.values);
    return StoreAll(all);
}

// Lays the result out as a matrix for the command: type F has a row for each record, type C a
// column. With 10 records of 3 values the matrix is 10 by 3 for F and 3 by 10 for C, where cell
// (r, c) is value r of record c.
bool FloatingResultModel::RunRowCol(THLYS& command, std::span<const std::int8_t> decimals) {
    if (!IsLoaded()) return false;
    std::vector<double> all;
    if (!LoadAll(all)) return false;
    const bool f = type_ == 'F';
    const int rows = f ? Count() : n_;
    const int columns = f ? n_ : Count();
    std::vector<double> matrix;
    std::vector<double*> pointers;
    try {
        matrix.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
        pointers.resize(static_cast<std::size_t>(rows));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int r = 0; r < rows; ++r) {
        pointers[static_cast<std::size_t>(r)] = matrix.data() + static_cast<std::size_t>(r) * columns;
        for (int c = 0; c < columns; ++c) {
            matrix[static_cast<std::size_t>(r) * columns + c] = f ? all[ModelPlace(r, n_, c)] : all[ModelPlace(c, n_, r)];
        }
    }
    const std::span<const std::int8_t> none;
    // Decimals belong to the values, so they are passed for the columns with type F and for the
    // rows with type C; the other direction gets none.
    command.ExecuteOperation(pointers, f ? none : decimals, f ? decimals : none);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double v = matrix[static_cast<std::size_t>(r) * columns + c];
            // A cell that came out infinite or undefined keeps its earlier value.
            if (!std::isfinite(v)) continue;
            (f ? all[ModelPlace(r, n_, c)] : all[ModelPlace(c, n_, r)]) = v;
        }
    }
    return StoreAll(all);
}

// Recomputes the result in one pass over the records and then writes the heads. Each head's bucket
// collects the values of its enterprises as they were before their own formulas ran. With
// enterprises of 10 and 5 the bucket is 15, and the formulas then run on that total, not on the
// sum of computed values. Without formulas there is nothing to do, which counts as success.
bool FloatingResultModel::Compute(BdsQz& evaluator, const ComputeFormulas& formulas, std::span<const int> decimals) {
    unread_.clear();
    if (!IsLoaded() || !formulas.Found()) return IsLoaded();
    const std::size_t n = static_cast<std::size_t>(n_);
    const std::size_t groupCount = definitions_.size();
    std::vector<double> buckets;
    std::vector<int> levels;
    std::vector<int> marks;
    std::vector<std::int32_t> headRecords(groupCount, 0);
    try {
        buckets.assign(groupCount * n, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const FloatingGroup& group : definitions_) {
        levels.push_back(group.Level);
        marks.push_back(group.HeadMark);
    }
    std::vector<double> v(n);
    std::int64_t failed = 0;
    {
        RecordStream stream(values_);
        std::size_t head = 0;
        for (int k = 0; k < Count(); ++k) {
            const std::span<std::uint8_t> bytes = stream.Record(k + 1);
            if (bytes.size() < n * 8) {
                // A record that did not read is in no head's sum: no head is written from them.
                unread_ = profile_.ValuesName;
                break;
            }
            const std::int32_t group = Group(k);
            for (std::size_t i = 0; i < n; ++i) v[i] = le::GetDouble(bytes.data() + 8 * i);
            if (group < 0) {
                head = static_cast<std::size_t>(-static_cast<std::int64_t>(group) - 1);
                if (head >= groupCount) continue;
                headRecords[head] = k + 1;
                // A head with a negative mark starts from its own stored values, the others from
                // 0: stored 100 with enterprises of 10 and 5 gives 115. This works because a head
                // precedes its enterprises.
                if (definitions_[head].HeadMark < 0) std::copy(v.begin(), v.end(), buckets.begin() + head * n);
                continue;
            }
            if (head < groupCount) {
                double* bucket = buckets.data() + head * n;
                // Must come before ComputeColumn, which changes v in place.
                for (std::size_t i = 0; i < n; ++i) bucket[i] += v[i];
            }
            formulas.ComputeColumn(evaluator, v, decimals);
            for (std::size_t i = 0; i < n; ++i) le::PutDouble(bytes.data() + 8 * i, v[i]);
            stream.Changed();
        }
        // Pending changes go to the file before the heads are written through values_ below.
        failed = stream.Flush();
    }
    if (!unread_.empty()) return false;
    // Done on the plain sums, before the head formulas, so that these work on the finished totals
    // of each group.
    RollUpGroupTotals(levels, marks, buckets, n_, static_cast<int>(groupCount));
    bool ok = failed == 0;
    for (std::size_t g = 0; g < groupCount; ++g) {
        // Records are noted from 1, so 0 means that no head was met for this group and there is
        // nowhere to write its total.
        if (headRecords[g] == 0) continue;
        const std::span<double> bucket(buckets.data() + g * n, n);
        formulas.ComputeColumn(evaluator, bucket, decimals);
        ok = WriteValues(headRecords[g] - 1, bucket) && ok;
    }
    return ok;
}

// Copies both work files side by side into a new result. False with unread_ set means that a work
// file did not read; with unread_ empty, the model was not loaded or the result could not be
// written.
bool FloatingResultModel::Save(std::string_view name) {
    unread_.clear();
    if (!IsLoaded()) return false;
    FloatingResultWriter writer(name, Folder(), type_, n_, true);
    if (!writer.Ok()) return false;
    {
        RecordStream values(values_);
        RecordStream items(items_);
        const std::size_t valueLength = static_cast<std::size_t>(n_) * 8;
        const std::size_t itemLength = items_.RecordLength();
        for (int k = 0; k < Count();) {
            // The records both blocks hold from k on, taken where they lie.
            const std::span<const std::uint8_t> v = values.RecordsFrom(k + 1);
            const std::span<const std::uint8_t> item = items.RecordsFrom(k + 1);
            // The two streams may hold different numbers of records, so only those present in both
            // are taken: 4 records of values and 10 descriptors give a run of 4, and the next
            // round starts after them.
            const int run = static_cast<int>(std::min<std::size_t>(
                {v.size() / valueLength, item.size() / itemLength, static_cast<std::size_t>(Count() - k)}));
            if (run == 0) {
                // The old result stays: the writer's work file is dropped uncommitted.
                unread_ = v.size() < valueLength ? profile_.ValuesName
                                                 : (type_ == 'F' ? profile_.RowsName : profile_.ColumnsName);
                return false;
            }
            for (int i = 0; i < run; ++i) {
                // The values go over in the stored form they have in DAT.$$$.
                writer.Put(ItemName(item.data() + static_cast<std::size_t>(i) * itemLength), Group(k + i),
                           v.subspan(static_cast<std::size_t>(i) * valueLength, valueLength));
            }
            k += run;
        }
    }
    // Reached only when every record has been passed on, so a partly copied result is not
    // committed.
    return writer.Commit();
}

}  // namespace qv

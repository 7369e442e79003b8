/*
 * Holds a floating table file as one run of bytes, and reads and changes its fields at fixed
 * offsets within each record. The record length follows from the value count, so the type, the
 * value count and the bytes must always agree. Read sets all three, and a failed read leaves an
 * empty object with one value per record. Groups are not stored: they are worked out from the
 * signs of the group fields at each call. The accessors do not check their indexes, so callers
 * must stay below Count and Values.
 */
#include "aggregation/tables/data/FloatingTableFile.h"

#include <cerrno>

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <vector>

#include "aggregation/core/store/RecordBlock.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Records read at once.
constexpr std::int32_t kFloatingReadChunk = 8192;

}  // namespace

// Any type but 'C' becomes 'F'. The value count is clamped to at least 1 and at most the layout's
// maximum.
FloatingTableFile::FloatingTableFile(char type, int values)
    : type_(type == 'C' ? 'C' : 'F'), values_(std::clamp(values, 1, Layout::kMaxValues)) {}

FloatingTableFile::State FloatingTableFile::Read(std::string_view name, std::string_view folder, char type) {
    // As a new object of the type, but keeping the room: a file read after another reuses it.
    type_ = FloatingTableFile(type, 1).type_;
    // Emptying the object before the open means each early return below leaves it without records.
    values_ = 1;
    bytes_.clear();
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    if (opened == -ENOENT) {
        return State::Missing;
    }
    if (opened < 0) {
        // There but not to be read (its header's read failed, or it is held): not a missing file.
        return State::Unread;
    }
    if (opened == 0 || file.IsFlagged()) {
        return State::Damaged;
    }
    const std::int64_t values = file.GetUserInt(ValuesUserInt(type_));
    // The range is tested before the cast to int, so an oversized 64-bit count is refused and not
    // cut down to a plausible one.
    if (values < 1 || values > Layout::kMaxValues || !Layout::HoldsValues(file.RecordLength(), static_cast<int>(values))) {
        return State::Damaged;
    }
    values_ = static_cast<int>(values);
    // Read in chunks, so a count the file's bytes cannot hold costs no more than the bytes there.
    const std::int32_t count = file.RecordCount();
    // This is the length kept in memory, while stride is the length on disk, which is longer when
    // records carry a tail.
    const std::size_t length = static_cast<std::size_t>(RecordLength());
    const auto stride = static_cast<std::size_t>(file.RecordLength());
    std::vector<std::uint8_t> tailed;  // records with a result's tail, read before it is dropped
    std::int32_t have = 0;
    while (have < count) {
        const std::int32_t k = std::min<std::int32_t>(count - have, kFloatingReadChunk);
        bytes_.resize(static_cast<std::size_t>(have + k) * length);
        // Taken anew in each round, because the resize above may move the bytes.
        std::uint8_t* at = bytes_.data() + static_cast<std::size_t>(have) * length;
        std::int32_t got = 0;
        if (stride == length) {
            got = file.ReadRecords(have + 1, at, k);
        } else {
            tailed.resize(static_cast<std::size_t>(k) * stride);
            got = file.ReadRecords(have + 1, tailed.data(), k);
            // Only the first length bytes of each record are kept, which closes the gaps the tails
            // would leave.
            for (std::int32_t r = 0; r < got; ++r) {
                std::copy_n(tailed.data() + static_cast<std::size_t>(r) * stride, length, at + static_cast<std::size_t>(r) * length);
            }
        }
        have += got;
        if (got < k) break;
    }
    if (have < count) {
        // Records there that did not read, or a file cut short of its count: taken as the end
        // of the file, the rest would be lost by the next write.
        values_ = 1;
        bytes_.clear();
        // If the file is long enough for its count, the read itself failed; otherwise the file is
        // cut short.
        return file.HoldsItsRecords() ? State::Unread : State::Damaged;
    }
    bytes_.resize(static_cast<std::size_t>(have) * length);
    return State::Open;
}

bool FloatingTableFile::Write(std::string_view name, std::string_view folder) const {
    return WriteFloatingTableFile(name, folder, type_, values_, bytes_, static_cast<std::size_t>(RecordLength()));
}

bool FloatingTableFile::WriteWork(files::ReplaceFile& replace) const {
    return WriteFloatingTableWork(replace, type_, values_, bytes_, static_cast<std::size_t>(RecordLength()));
}

bool FloatingTableFile::WriteNew(std::string_view name, std::string_view folder, char type, int values,
                                 std::span<const std::string> groupTexts) {
    // Refused here because the constructor would quietly clamp the count and write a file of
    // another layout.
    if (values < 1 || values > Layout::kMaxValues) return false;
    FloatingTableFile file(type, values);
    // Group numbers start at 1, so the first text gets group field -1.
    for (std::size_t g = 0; g < groupTexts.size(); ++g) file.AppendSubtotal(static_cast<int>(g + 1), groupTexts[g]);
    return file.Write(name, folder);
}

std::string FloatingTableFile::Text(int i) const { return le::GetText(Record(i), Layout::kTextWidth); }

std::int32_t FloatingTableFile::GroupField(int i) const { return le::GetInt32(Record(i) + Layout::kGroupOffset); }

double FloatingTableFile::Value(int i, int k) const { return le::GetDouble(Record(i) + Layout::kValuesOffset + 8 * k); }

void FloatingTableFile::SetText(int i, std::string_view text) {
    std::uint8_t* record = MutableRecord(i);
    const std::string cut = text::CutAt(text, static_cast<std::size_t>(TextLimit(type_)));
    // Clearing the whole field first removes what a longer old text would leave behind the new
    // one.
    std::fill_n(record, Layout::kTextWidth, 0);
    std::copy(cut.begin(), cut.end(), record);
}

void FloatingTableFile::SetGroupField(int i, std::int32_t field) { le::PutInt32(MutableRecord(i) + Layout::kGroupOffset, field); }

void FloatingTableFile::SetValue(int i, int k, double value) {
    le::PutDouble(MutableRecord(i) + Layout::kValuesOffset + 8 * k, value);
}

// The record must not lie in this object's own bytes, since inserting may move them while they are
// being copied.
int FloatingTableFile::Append(const std::uint8_t* record) {
    bytes_.insert(bytes_.end(), record, record + RecordLength());
    return Count() - 1;
}

int FloatingTableFile::AppendSubtotal(int g, std::string_view text) {
    // The new bytes are zero, which as doubles are zero values, so only the text and the group
    // field remain to be set.
    bytes_.resize(bytes_.size() + static_cast<std::size_t>(RecordLength()), 0);
    const int i = Count() - 1;
    SetText(i, text);
    SetGroupField(i, -g);
    return i;
}

void FloatingTableFile::AddValues(int i, const std::uint8_t* record) {
    std::uint8_t* target = MutableRecord(i) + Layout::kValuesOffset;
    const std::uint8_t* source = record + Layout::kValuesOffset;
    for (int k = 0; k < values_; ++k) {
        // The values start at offset 65 and so are not aligned as doubles; they are read and
        // written through the byte helpers.
        le::PutDouble(target + 8 * k, le::GetDouble(target + 8 * k) + le::GetDouble(source + 8 * k));
    }
}

int FloatingTableFile::EnterprisesAfter(int i) const {
    int count = 0;
    // A field of 0 ends the run just as the next subtotal does.
    for (int j = i + 1; j < Count() && GroupField(j) > 0; ++j) ++count;
    return count;
}

std::vector<FloatingTableFile::Group> FloatingTableFile::Groups() const {
    std::vector<Group> groups;
    std::unordered_set<std::int32_t> seen;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const std::int32_t field = GroupField(i);
        // INT32_MIN has no group number to give.
        if (field >= 0 || field == INT32_MIN || !seen.insert(field).second) continue;
        // Fields -1, 1, 2, -2, -1, 1 give group 1 with two enterprises from index 1 and group 2
        // with none. The second -1 is already in seen, so it and the record under it join no
        // group.
        groups.push_back({-field, i, i + 1, EnterprisesAfter(i)});
    }
    return groups;
}

}  // namespace qv

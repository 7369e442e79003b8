/*
 * Brings a single table's result file to the table's current layout and moves its records between
 * disk and memory as flat blocks of bytes. Fitting opens the old file, tells a missing result from
 * a damaged or unreadable one, and then leaves it, creates an empty one or converts it block by
 * block. Each path that writes uses one routine, which stores descriptors and table size, lets a
 * callback add the records, closes the work file and then commits it. A result has to be fitted
 * before it is loaded, since loading refuses a different record length.
 */
#include "aggregation/single/SingleResultData.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "aggregation/single/SingleTableResultFile.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv::sumbrant {

namespace single_data_detail {

// Records are moved in blocks of about this many bytes.
constexpr std::size_t kBlockBytes = 256 * 1024;

// At least one record, even when a single record is longer than the block: 100-byte records give
// 262144 / 100 = 2621, a 300000-byte record gives 1. A length of 0 or less counts as 1, which
// keeps the division valid.
int BlockRecords(int length) {
    return static_cast<int>(std::max<std::size_t>(1, kBlockBytes / static_cast<std::size_t>(std::max(length, 1))));
}

// The four-iterator form of std::equal also compares the sizes, so a list that is merely the
// beginning of the other is not the same.
bool SameFields(const std::vector<FieldDescriptor>& a, const std::vector<FieldDescriptor>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FieldDescriptor& x, const FieldDescriptor& y) {
        return x.Type == y.Type && x.Width == y.Width && x.Decimals == y.Decimals && x.First == y.First &&
               x.Last == y.Last;
    });
}

// Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back.
std::string NameOf(const std::string& winPath) { return winPath.substr(winPath.find_last_of('\\') + 1); }

}  // namespace single_data_detail

bool WriteSingleResultWith(std::string_view folder, std::string_view name, const SingleResultLayout& layout,
                           const std::function<bool(r_open&)>& fill, int heldFd) {
    if (!layout.Usable()) return false;
    files::ReplaceFile replace(files::JoinWindowsPath(folder, name));
    if (heldFd >= 0) replace.HoldsTarget(heldFd);
    {
        // The inner scope ends the work file's life before Commit moves it over the target.
        r_open work(single_data_detail::NameOf(replace.WorkPath()), kModeCreate, kRecordVersion, kTypePlain, layout.RecordLength(), folder);
        std::vector<FieldDescriptor> fields = layout.Fields;
        // The chain stops at the first failure, so `fill` runs only on an open file that already
        // has its descriptors and both user integers.
        bool ok = work.IsOpen() && work.WriteFields(static_cast<int>(fields.size()), fields.data()) == 1 &&
                  work.SetUserInt(kResultRowsUserInt, layout.Rows) != 0 &&
                  work.SetUserInt(kResultColumnsUserInt, layout.Columns) != 0 && fill(work);
        // Close is called whatever happened before, and its own failure also counts: records that
        // `fill` wrote successfully are still not committed if the file does not close cleanly.
        if (work.Close() != 0) ok = false;
        if (!ok) return false;
    }
    return replace.Commit();
}

bool ReadSingleRecordsFrom(r_open& file, int first, std::uint8_t* buffer, int k) {
    // Conversion asks for 0 records when a block lies wholly past the old file's end; that
    // succeeds without touching the file.
    if (k <= 0) return true;
    if (file.ReadRecords(first, buffer, k) == k) return true;
    // A flagged file is read a record at a time.
    const int length = file.RecordLength();
    // Starts again from `first`, so anything the block read left in the buffer is overwritten. The
    // step is the file's own record length, not the layout's, and the buffer must hold k records
    // of that length.
    for (int i = 0; i < k; ++i) {
        if (file.ReadRecord(first + i, buffer + static_cast<std::size_t>(i) * static_cast<std::size_t>(length)) != length) {
            return false;
        }
    }
    return true;
}


// Zeroes everything, the records already there included; nothing is kept across a call. Length has
// to be set first, because the byte count is taken from it.
void SingleResultRecords::Resize(int count) {
    Count = std::max(count, 0);
    Bytes.assign(static_cast<std::size_t>(Count) * static_cast<std::size_t>(std::max(Length, 0)), 0);
}

std::vector<FieldDescriptor> SingleResultFileFields(const r_open& file, bool& ok, bool* unread) {
    const int length = file.RecordLength();
    // The stored column count is used only if that many 8-byte doubles fit the record. With a
    // 40-byte record a count of 3 stands, while 0 or 9 becomes 40 / 8 = 5.
    const std::int32_t columns = file.GetUserInt(kResultColumnsUserInt);
    // ReadFields does not change the file; the store only lacks a const overload.
    std::optional<std::vector<FieldDescriptor>> fields =
        ResultFileFields(const_cast<r_open&>(file), columns > 0 && columns <= length / 8 ? columns : length / 8, unread);
    ok = fields.has_value();
    return ok ? std::move(*fields) : std::vector<FieldDescriptor>{};
}

SingleFitOutcome FitSingleResultFile(std::string_view folder, std::string_view name, const SingleResultLayout& layout) {
    if (!layout.Usable()) return SingleFitOutcome::NoLayout;
    const int length = layout.RecordLength();
    r_open old;
    const int opened = old.Open(name, folder, kAccessRead);
    // A file that is there but does not open as a record file is not made over.
    if (!old.IsOpen() && opened != -ENOENT) return opened == 0 ? SingleFitOutcome::Damaged : SingleFitOutcome::Unread;
    if (old.IsOpen() && !old.HoldsItsRecords()) return SingleFitOutcome::Damaged;
    const std::int32_t oldCount = old.IsOpen() ? old.RecordCount() : 0;
    if (!old.IsOpen() || oldCount <= 0) {
        old.Close();
        const bool made = WriteSingleResultWith(folder, name, layout, [&](r_open& work) {
            // One zeroed block serves for the whole file. With 100-byte records and 6000 rows it
            // is written as 2621, 2621 and 758 records; a floating table has Rows 0 and gets none.
            SingleResultRecords empty{length, 0, {}};
            const int block = single_data_detail::BlockRecords(length);
            empty.Resize(std::min(layout.Rows, block));
            for (int written = 0; written < layout.Rows;) {
                const int k = std::min(block, layout.Rows - written);
                if (work.WriteRecords(written + 1, empty.Bytes.data(), k) != k) return false;
                written += k;
            }
            return true;
        });
        return made ? SingleFitOutcome::Created : SingleFitOutcome::NotWritten;
    }
    bool ok = true;
    bool fieldsUnread = false;
    const std::vector<FieldDescriptor> oldFields = SingleResultFileFields(old, ok, &fieldsUnread);
    if (!ok) return fieldsUnread ? SingleFitOutcome::Unread : SingleFitOutcome::Damaged;
    // A fixed table is cut or padded to its rows: with 10 rows, an old result of 12 records loses
    // the last two and one of 8 gains two zero records.
    const int target = layout.Floating ? oldCount : layout.Rows;
    // FieldCount is tested as well because SingleResultFileFields makes up fields for a file
    // without descriptors. Such a file may match the layout by those, yet it is rewritten so that
    // it gets real descriptors.
    if (old.FieldCount() > 0 && single_data_detail::SameFields(oldFields, layout.Fields) && old.RecordLength() == length &&
        old.GetUserInt(kResultRowsUserInt) == layout.Rows && old.GetUserInt(kResultColumnsUserInt) == layout.Columns &&
        oldCount == target) {
        return SingleFitOutcome::Unchanged;
    }
    const int oldLength = old.RecordLength();
    bool unread = false;
    const bool converted = WriteSingleResultWith(folder, name, layout, [&](r_open& work) {
        // Sized by the longer of the two record lengths, so neither buffer outgrows the block size
        // unless one record alone does.
        const int block = std::min(single_data_detail::BlockRecords(std::max(length, oldLength)), std::max(target, 1));
        SingleResultRecords from{oldLength, 0, {}};
        SingleResultRecords to{length, 0, {}};
        from.Resize(block);
        to.Resize(block);
        const std::vector<int> map = MapSingleResultFields(oldFields, static_cast<std::size_t>(oldLength), layout.Fields,
                                                           static_cast<std::size_t>(length));
        for (int first = 1; first <= target; first += block) {
            const int k = std::min(block, target - first + 1);
            // The part of the block the old file can supply. With a target of 10, 8 old records
            // and one block, k is 10 and present is 8; the last two come out as zeros.
            const int present = first <= oldCount ? std::min(k, oldCount - first + 1) : 0;
            std::fill(from.Bytes.begin(), from.Bytes.end(), std::uint8_t{0});
            if (!ReadSingleRecordsFrom(old, first, from.Bytes.data(), present)) {
                // Carried out of the callback, whose false alone would not tell a failed read of
                // the old result from a failed write of the new one.
                unread = true;
                return false;
            }
            for (int i = 0; i < k; ++i) {
                const std::span<std::uint8_t> out(to.Record(i), static_cast<std::size_t>(length));
                if (i < present) {
                    ConvertSingleResultRecord(oldFields, {from.Record(i), static_cast<std::size_t>(oldLength)},
                                              layout.Fields, out, map);
                } else {
                    // `to` is reused from block to block, so without this the padding rows would
                    // repeat records of the block before.
                    std::fill(out.begin(), out.end(), std::uint8_t{0});
                }
            }
            if (work.WriteRecords(first, to.Bytes.data(), k) != k) return false;
        }
        return true;
    });
    old.Close();
    if (converted) return SingleFitOutcome::Converted;
    return unread ? SingleFitOutcome::Unread : SingleFitOutcome::NotWritten;
}

bool ReadSingleResultRecords(std::string_view folder, std::string_view name, const SingleResultLayout& layout,
                             SingleResultRecords& records) {
    // Set before Resize and before the file is opened, so a result that does not open or has
    // another length leaves an empty set of the right record length.
    records.Length = layout.RecordLength();
    records.Resize(0);
    r_open file(name, folder, kAccessRead);
    if (!file.IsOpen() || file.RecordLength() != records.Length ||
        records.Length <= 0) {
        return false;
    }
    const int count = layout.Floating ? file.RecordCount() : std::min<int>(layout.Rows, file.RecordCount());
    // A fixed table always gets room for all its rows; those beyond the file's records stay zero.
    records.Resize(layout.Floating ? count : layout.Rows);
    return ReadSingleRecordsFrom(file, 1, records.Bytes.data(), count);
}

bool WriteSingleResultRecords(std::string_view folder, std::string_view name, const SingleResultLayout& layout,
                              const SingleResultRecords& records, int heldFd) {
    if (records.Length != layout.RecordLength()) return false;
    const int count = layout.Floating ? records.Count : layout.Rows;
    return WriteSingleResultWith(folder, name, layout, [&](r_open& work) {
        // Surplus records of a fixed table are left out and missing ones are written as zeros:
        // with 10 rows and 7 records given, 7 go in at record 1 and 3 empty ones at record 8.
        const int present = std::min(count, records.Count);
        if (present > 0 && work.WriteRecords(1, records.Bytes.data(), present) != present) return false;
        if (count > present) {
            SingleResultRecords empty{records.Length, 0, {}};
            empty.Resize(count - present);
            if (work.WriteRecords(present + 1, empty.Bytes.data(), count - present) != count - present) return false;
        }
        return true;
    }, heldFd);
}

}  // namespace qv::sumbrant

/*
 * Converts task and task-set records between fixed-width byte images and their members. Decode and
 * Encode work from the same offsets, so a field moves in both at once. Encode makes a fresh image,
 * while EncodeOver updates a stored one and touches only the fields whose value changed. The year
 * stays text and is turned into a number or a two-digit suffix on request.
 */
#include "core/context/TaskRecord.h"

#include <algorithm>
#include <cstring>

#include "platform/text/RecordBytes.h"

namespace qv {
namespace {

// Field offsets of TaskRecord.
constexpr int kTaskName = 1;
// Byte 0 comes before the first field, so Encode leaves it zero and EncodeOver leaves it as it
// was.
constexpr int kTaskDrive = 32;
constexpr int kTaskFolderId = 33;
constexpr int kTaskPeriodKind = 42;
constexpr int kTaskYear = 43;
constexpr int kTaskSetId = 48;
constexpr int kTaskTransferMark = 63;
constexpr int kTaskLocation = 66;

// Field offsets of TaskSetRecord.
constexpr int kSetName = 0;
constexpr int kSetId = 21;
constexpr int kSetPeriodKind = 30;
constexpr int kSetMark = 31;

// Zero-padded to `width` bytes and cut to width - 1 bytes (byte-wise, unlike le::PutText).
void WriteText(std::uint8_t* field, int width, const std::string& text) {
    std::memset(field, 0, static_cast<std::size_t>(width));
    // The last byte is never written here, so the field always ends in zero: with a width of 9, a
    // text of 12 bytes keeps its first 8. The width must be at least 1.
    std::memcpy(field, text.data(), std::min(text.size(), static_cast<std::size_t>(width - 1)));
}

}  // namespace

// Reads the leading digits only: "1994" goes 1, 19, 199, 1994, "19x4" gives 19, and an empty year
// gives 0.
int TaskRecord::YearNumber() const {
    int value = 0;
    for (char c : Year) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// "1994" gives "94"; a year of fewer than four characters gives an empty suffix.
std::string TaskRecord::YearSuffix() const {
    return Year.size() < 4 ? std::string() : Year.substr(2, 2);
}

// No length is passed, so the caller must supply a whole record.
TaskRecord TaskRecord::Decode(const std::uint8_t* bytes) {
    TaskRecord record;
    record.Name = le::GetText(bytes + kTaskName, kNameWidth);
    record.Drive = static_cast<char>(bytes[kTaskDrive]);
    record.FolderId = le::GetText(bytes + kTaskFolderId, kFolderIdWidth);
    record.PeriodKind = static_cast<char>(bytes[kTaskPeriodKind]);
    record.Year = le::GetText(bytes + kTaskYear, kYearWidth);
    record.SetId = le::GetText(bytes + kTaskSetId, kSetIdWidth);
    record.TransferMark = le::GetText(bytes + kTaskTransferMark, kTransferMarkWidth);
    record.Location = le::GetInt16(bytes + kTaskLocation);
    return record;
}

void TaskRecord::Encode(std::uint8_t* bytes) const {
    std::memset(bytes, 0, kTaskRecordLength);
    WriteText(bytes + kTaskName, kNameWidth, Name);
    bytes[kTaskDrive] = static_cast<std::uint8_t>(Drive);
    WriteText(bytes + kTaskFolderId, kFolderIdWidth, FolderId);
    bytes[kTaskPeriodKind] = static_cast<std::uint8_t>(PeriodKind);
    WriteText(bytes + kTaskYear, kYearWidth, Year);
    WriteText(bytes + kTaskSetId, kSetIdWidth, SetId);
    WriteText(bytes + kTaskTransferMark, kTransferMarkWidth, TransferMark);
    le::PutInt16(bytes + kTaskLocation, Location);
}

// Keeps what Decode does not see, such as bytes after a text's zero or between fields. If only the
// year changes from 1994 to 1995, just the kYearWidth bytes at offset 43 are replaced.
void TaskRecord::EncodeOver(std::uint8_t* bytes) const {
    // Has to be decoded before the first take, which overwrites the same buffer.
    const TaskRecord was = Decode(bytes);
    std::uint8_t fresh[kTaskRecordLength];
    Encode(fresh);
    const auto take = [&](bool same, int at, int width) {
        // A changed text brings its whole padded field along, so no tail of a longer old text
        // remains.
        if (!same) std::memcpy(bytes + at, fresh + at, static_cast<std::size_t>(width));
    };
    take(was.Name == Name, kTaskName, kNameWidth);
    take(was.Drive == Drive, kTaskDrive, 1);
    take(was.FolderId == FolderId, kTaskFolderId, kFolderIdWidth);
    take(was.PeriodKind == PeriodKind, kTaskPeriodKind, 1);
    take(was.Year == Year, kTaskYear, kYearWidth);
    take(was.SetId == SetId, kTaskSetId, kSetIdWidth);
    take(was.TransferMark == TransferMark, kTaskTransferMark, kTransferMarkWidth);
    take(was.Location == Location, kTaskLocation, 2);
}

TaskSetRecord TaskSetRecord::Decode(const std::uint8_t* bytes) {
    TaskSetRecord record;
    record.Name = le::GetText(bytes + kSetName, kNameWidth);
    record.SetId = le::GetText(bytes + kSetId, kSetIdWidth);
    record.PeriodKind = static_cast<char>(bytes[kSetPeriodKind]);
    record.Mark = static_cast<char>(bytes[kSetMark]);
    return record;
}

// Clears the whole record first, so whatever the buffer held outside the four fields is lost.
void TaskSetRecord::Encode(std::uint8_t* bytes) const {
    std::memset(bytes, 0, kTaskSetRecordLength);
    WriteText(bytes + kSetName, kNameWidth, Name);
    WriteText(bytes + kSetId, kSetIdWidth, SetId);
    bytes[kSetPeriodKind] = static_cast<std::uint8_t>(PeriodKind);
    bytes[kSetMark] = static_cast<std::uint8_t>(Mark);
}

}  // namespace qv

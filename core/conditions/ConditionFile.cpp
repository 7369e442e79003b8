/*
 * Places, reads and writes a file that holds a single ConditionRecord, using r_open for the record
 * format. Reading sorts each failure by whether the file itself may still be sound, and writing
 * goes to a work file that replaces the old one at the end.
 */
#include "core/conditions/ConditionFile.h"

#include <cerrno>

#include <array>

#include "core/helpers/TypedFileName.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::optional<ConditionFilePlace> PlaceConditionFile(const std::string& typed) {
    std::optional<TypedFilePlace> place = PlaceOfTypedName(typed, kConditionFileExtension);
    if (!place) return std::nullopt;
    return ConditionFilePlace{std::move(place->folder), std::move(place->name)};
}

ConditionFileRead ReadConditionFile(const ConditionFilePlace& place, ConditionRecord& record) {
    r_open in;
    const int opened = in.Open(place.name, place.folder, kAccessRead);
    // Must come before the general test below, which would report an absent file as Unread.
    if (opened == -ENOENT) return ConditionFileRead::Missing;
    if (opened < 0) return ConditionFileRead::Unread;
    std::array<std::uint8_t, ConditionRecord::kSize> image{};
    // The length is checked before reading because ReadRecord fills a buffer of exactly kSize
    // bytes.
    if (opened == 0 || in.RecordLength() != ConditionRecord::kSize || in.RecordCount() < 1) {
        return ConditionFileRead::NotAConditionFile;
    }
    if (in.ReadRecord(1, image.data()) != static_cast<int>(ConditionRecord::kSize)) {
        // If the file is long enough for its records, the read itself failed; otherwise the file
        // is cut short.
        return in.HoldsItsRecords() ? ConditionFileRead::Unread : ConditionFileRead::NotAConditionFile;
    }
    record = ConditionRecord::Decode(image.data());
    return ConditionFileRead::Done;
}

bool WriteConditionFile(const ConditionFilePlace& place, const ConditionRecord& record) {
    files::ReplaceFile replace(files::JoinWindowsPath(place.folder, place.name));
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, ConditionRecord::kSize, "");
        if (!out.IsOpen()) return false;
        std::array<std::uint8_t, ConditionRecord::kSize> image{};
        record.Encode(image.data());
        // Close is checked too, since a write error may show only then; the block ends before
        // Commit, so the work file is closed by that time.
        if (out.WriteRecord(1, image.data()) != static_cast<int>(ConditionRecord::kSize) || out.Close() != 0) {
            return false;
        }
    }
    return replace.Commit();
}

}  // namespace qv

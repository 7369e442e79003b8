/*
 * Reads and writes the two-record modem settings file and converts between its fixed-length
 * records and text. A read sorts each failure into an outcome and hands back blank records for it,
 * so a half-read pair does not reach the caller. A write fills a work file, closes it and only
 * then commits it over the old one.
 */
#include "exchange/modem/ModemSettings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/store/r_open.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv::modem {

ModemSettingsRecords ReadModemSettings(std::string_view installRoot, ModemSettingsRead* how) {
    ModemSettingsRead unused = ModemSettingsRead::Read;
    ModemSettingsRead& said = how != nullptr ? *how : unused;
    ModemSettingsRecords records;
    r_open file;
    const int opened = file.Open(kModemSettingsFile, installRoot, kAccessRead);
    if (opened == -ENOENT) {
        said = ModemSettingsRead::Missing;
        return records;
    }
    if (opened < 0) {
        said = ModemSettingsRead::Unread;
        return records;
    }
    // ReadRecord is given a bare pointer and no size, so the record length is checked before it
    // fills a 200-byte array.
    if (opened == 0 || !file.HoldsItsRecords() || file.RecordLength() != kModemSettingsLength) {
        said = ModemSettingsRead::Damaged;
        return records;
    }
    // A record the file holds that gives nothing failed to read, unless it is marked absent.
    for (std::int32_t n = 1; n <= std::min<std::int32_t>(file.RecordCount(), 2); ++n) {
        char* into = n == 1 ? records.device.data() : records.number.data();
        if (file.ReadRecord(n, into) != kModemSettingsLength) {
            said = file.MarkedAbsent(n) ? ModemSettingsRead::Damaged : ModemSettingsRead::Unread;
            // A fresh pair, so that a first record already read is not returned beside a failed
            // second.
            return ModemSettingsRecords{};
        }
    }
    said = ModemSettingsRead::Read;
    return records;
}

bool WriteModemSettings(std::string_view installRoot, const ModemSettingsRecords& records) {
    const std::string root(installRoot);
    files::ReplaceFile replace(root + std::string(kModemSettingsFile));
    {
        r_open file(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kModemSettingsLength, "");
        if (!file.IsOpen()) return false;
        if (file.WriteRecord(1, records.device.data()) != kModemSettingsLength) return false;
        if (file.WriteRecord(2, records.number.data()) != kModemSettingsLength) return false;
        // Closed explicitly, so that a failed close returns before Commit.
        if (file.Close() != 0) return false;
    }
    return replace.Commit();
}

std::string RecordText(const std::array<char, kModemSettingsLength>& record) {
    // The bounded scan lets a record with no zero byte give all its 200 bytes.
    return std::string(record.data(), strnlen(record.data(), record.size()));
}

std::array<char, kModemSettingsLength> RecordOf(std::string_view gbText) {
    std::array<char, kModemSettingsLength> record{};
    std::size_t end = 0;
    while (end < gbText.size()) {
        const std::size_t next = end + text::CharLength(gbText, end);
        // With 198 bytes taken, a two-byte character would end at 200, past 199, and is left out
        // whole.
        if (next > record.size() - 1) break;
        end = next;
    }
    std::copy_n(gbText.data(), end, record.data());
    return record;
}

}  // namespace qv::modem

#include "exchange/modem/ModemSettings.h"

#include <cstring>

#include "core/store/r_open.h"
#include "platform/files/ReplaceFile.h"

namespace qv::modem {

ModemSettingsRecords ReadModemSettings(std::string_view installRoot) {
    ModemSettingsRecords records;
    r_open file(kModemSettingsFile, installRoot, kAccessRead);
    if (!file.IsOpen() || file.RecordLength() != kModemSettingsLength) return records;
    if (file.RecordCount() >= 1 && file.ReadRecord(1, records.device.data()) <= 0) records.device.fill(0);
    if (file.RecordCount() >= 2 && file.ReadRecord(2, records.number.data()) <= 0) records.number.fill(0);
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
        if (file.Close() != 0) return false;
    }
    return replace.Commit();
}

std::string RecordText(const std::array<char, kModemSettingsLength>& record) {
    return std::string(record.data(), strnlen(record.data(), record.size()));
}

}  // namespace qv::modem

/*
 * Hands ShownSettings the file name, reader and writer it works with, the reader adapted to return
 * its outcome and fill the records by reference.
 */
#include "exchange/modem/ShownModemSettings.h"

namespace qv::modem {

namespace {

ModemSettingsRead ReadRecords(std::string_view installRoot, ModemSettingsRecords& into) {
    ModemSettingsRead how = ModemSettingsRead::Unread;
    into = ReadModemSettings(installRoot, &how);
    return how;
}

}  // namespace

ShownModemSettings::ShownModemSettings() : ShownSettings(kModemSettingsFile, ReadRecords, WriteModemSettings) {}

}  // namespace qv::modem

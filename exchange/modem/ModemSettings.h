#pragma once
// BHDEV.QV3 in the install root: the modem settings the sending programs and the receiving
// server share. A record file of two 200-byte records, texts padded with zero bytes: record 1
// the modem's name, record 2 the telephone number the senders dial. Rewritten whole through a
// work file, so that a failed write keeps the number the senders use.

#include <array>
#include <string>
#include <string_view>

namespace qv::modem {

inline constexpr std::string_view kModemSettingsFile = "BHDEV.QV3";
inline constexpr int kModemSettingsLength = 200;

struct ModemSettingsRecords {
    std::array<char, kModemSettingsLength> device{};
    std::array<char, kModemSettingsLength> number{};
};

// How the file read: a settings file there that did not read, or is not the record file it
// should be, is no missing one: its number may not be taken as blank nor written over.
enum class ModemSettingsRead {
    Read,
    Missing,  // no BHDEV.QV3
    Damaged,  // not a record file of 200-byte records holding its records
    Unread,   // there, but its open or a read failed
};

// The two records as stored; zero bytes for a record the file lacks, and for both when the file
// is missing or did not read (`how`, when given, says which).
ModemSettingsRecords ReadModemSettings(std::string_view installRoot, ModemSettingsRead* how = nullptr);
// Stores both records in place of the file; false (the old file kept) when it failed.
bool WriteModemSettings(std::string_view installRoot, const ModemSettingsRecords& records);

// A record's text: the bytes before its first zero byte.
std::string RecordText(const std::array<char, kModemSettingsLength>& record);
// A record holding `gbText` (GB2312), cut to the 199 bytes before its zero byte without
// splitting a character.
std::array<char, kModemSettingsLength> RecordOf(std::string_view gbText);

}  // namespace qv::modem

#pragma once
// Another program's change of BHDEV.QV3 while a window shows it: a sender's number typed over
// its record in place, another's settings put in place whole ("/dev/theirs", "7654321"), or
// the file removed. Header only: its users link the modem settings.

#include <array>
#include <string>

#include "core/store/r_open.h"
#include "exchange/modem/ModemSettings.h"
#include "platform/files/FileInfo.h"
#include "testing/AnotherProgramsSave.h"

namespace qv::test {

inline constexpr const char* kTheirModem = "/dev/theirs";
inline constexpr const char* kTheirNumber = "7654321";

// `how` run as another program on BHDEV.QV3 of `installRoot` (Windows): Saved when it went
// through.
inline WriterSave ChangeModemSettingsMeanwhile(ChangeMeanwhile how, const std::string& installRoot) {
    return RunAsAnotherProgram([&] {
        bool done = false;
        if (how == ChangeMeanwhile::Removed) {
            done = files::RemoveFile(installRoot + std::string(modem::kModemSettingsFile));
        } else if (how == ChangeMeanwhile::SavedWhole) {
            modem::ModemSettingsRecords theirs;
            theirs.device = modem::RecordOf(kTheirModem);
            theirs.number = modem::RecordOf(kTheirNumber);
            done = modem::WriteModemSettings(installRoot, theirs);
        } else {
            r_open file(modem::kModemSettingsFile, installRoot, kAccessUpdateShared);
            const std::array<char, modem::kModemSettingsLength> number = modem::RecordOf(kTheirNumber);
            done = file.WriteRecord(2, number.data()) == modem::kModemSettingsLength && file.Close() == 0;
        }
        return done ? WriterSave::Saved : WriterSave::Failed;
    });
}

}  // namespace qv::test

#include "exchange/modem/ShownModemSettings.h"

#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"

namespace qv::modem {

std::string ShownModemSettings::Path() const { return files::JoinWindowsPath(installRoot_, kModemSettingsFile); }

std::string ShownModemSettings::Read(std::string_view installRoot) {
    installRoot_ = std::string(installRoot);
    const std::string file = Path();
    // Its bytes noted before the read: a store finds what another program stored meanwhile.
    ModemSettingsRead how = ModemSettingsRead::Unread;
    records_ = ModemSettingsRecords{};
    if (shown_.Note(file) != WriteBackFile::Taken::Unread) records_ = ReadModemSettings(installRoot_, &how);
    unread_ = how == ModemSettingsRead::Damaged || how == ModemSettingsRead::Unread;
    if (!unread_) return {};
    return how == ModemSettingsRead::Damaged ? FileDamagedText(file) : FileReadFaultText(file);
}

ShownModemSettings::Stored ShownModemSettings::Store(const ModemSettingsRecords& records, std::string& said) {
    said.clear();
    // What it holds is not known: the number the senders dial may not be written over.
    if (unread_) return Stored::Yes;
    switch (shown_.Save([&] { return WriteModemSettings(installRoot_, records); })) {
    case WriteBackFile::Saved::Yes:
        records_ = records;
        return Stored::Yes;
    case WriteBackFile::Saved::Failed:
        said = FileWriteFaultText(Path());
        return Stored::Failed;
    case WriteBackFile::Saved::Refused:
        break;
    }
    said = Read(installRoot_);
    return Stored::Refused;
}

}  // namespace qv::modem

#pragma once
// The dial-up networking window, created at start-up and kept for the whole run. It holds the
// program's copy of the network settings (NETLOG.QV3 in the install root, read once when the
// window is made) and whether a dial-up connection of its own is up, which the main window
// tests when it closes.
//
// Only this much is here: dialling and the logon form come with the data exchange. There is no
// dial-up networking on this platform yet, so nothing reports a connection and HangUp has no
// call to end but its own mark.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/ui/TForm.h"

namespace qv {

class TDialUpNet : public ui::TForm {
public:
    // NETLOG.QV3: a record file (type code 10, "V1.0") of one 1460-byte record, the network
    // settings (unit name at 80, dial-up account at 160 and number at 200, mail settings from 336
    // on); the settings form reads and writes its fields.
    static constexpr std::string_view kSettingsFile = "NETLOG.QV3";
    static constexpr int kSettingsLength = 1460;
    // The phone-book entry the system dials through.
    static constexpr std::string_view kPhoneBookEntryUtf8 = "QV网络数据传输";

    explicit TDialUpNet(QWidget* parent = nullptr);

    bool Connected() const { return connected_; }
    // NETLOG.QV3 could be read when the window was made.
    bool SettingsLoaded() const { return settingsLoaded_; }
    const std::array<std::uint8_t, kSettingsLength>& Settings() const { return settings_; }

    // The dial-up component's report of an active connection: one through the system's own
    // phone-book entry (GB2312 name) is ours.
    void ActiveConnection(std::string_view gbEntry);
    // Ends the connection and clears the connected mark.
    void HangUp();

protected:
    void FormCreate() override;

private:
    std::array<std::uint8_t, kSettingsLength> settings_{};
    bool settingsLoaded_ = false;
    bool connected_ = false;
};

// The window start-up creates.
extern TDialUpNet* DialUpNet;

}  // namespace qv

#pragma once
// "连接到": the dial-up networking logon. It dials the network settings' entry with the user
// name, password and number typed here, shows the call's progress and closes itself once the
// connection is up; the connection stays up until HangUp (the transfer dialog, the settings form
// before it rewrites the entry, the main window when it closes).
//
// The form lives for the whole run (made at start-up): it holds the program's copy of the
// network settings (NETLOG.QV3, read when the form is made, or once it is there when it was not;
// replaced by the settings form after each confirmed change, and read anew when another program
// stored them since) and whether the connection is up.
// "保存密码" keeps the password in NETLOG.QV3, which only its owner can read; the password is
// never logged, shown or put on a command line.

#include <memory>
#include <string>

#include "core/helpers/ShownSettings.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/ui/TForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSocketNotifier;

namespace qv::comm {
class TDialUp;
}

namespace qv::exchange {

class TDialUpNet : public ui::TForm {
public:
    explicit TDialUpNet(QWidget* parent = nullptr);
    ~TDialUpNet() override;

    QLabel* UserName;
    QLineEdit* UserId;
    QLineEdit* PassWord;
    QLineEdit* PhoNumber;
    QCheckBox* MMCheck;
    QLabel* Status;
    QPushButton* OK;
    QPushButton* Exit;
    std::unique_ptr<comm::TDialUp> DialUp;

    bool Connected() const { return connected_; }
    // Settings that were not there when the form was made (no NETLOG.QV3 yet) are read when next
    // asked for: a settings form, of this program or the other, may have written them since.
    bool SettingsLoaded() const;
    const NetworkSettingsRecord& Settings() const;
    // The settings form's confirmed settings, whose entry it has written.
    void SetSettings(const NetworkSettingsRecord& settings);
    // Ends the connection (or the dial in progress) and clears connected.
    void HangUp();

    // Handlers.
    void OKClick();
    void ExitClick();
    void DialUpDialing();
    void DialUpNotConnected(int errorCode, const std::string& errorMessage);
    void DialUpAsyncEvent(int state, int error, const std::string& messageText);
    void DialUpError(int errorCode, const std::string& errorMessage);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    void SetStatus(const std::string& gbText);
    // Watches the call's events on the window thread while a call runs.
    void WatchCall();

    void CatchUpSettings() const;
    // The user name and number of the settings as read; with `password`, the password kept and
    // the box.
    void ShowSettings(bool password);
    // The password kept as the box says, stored over the settings as read.
    void StorePassword(const std::string& password);

    // NETLOG.QV3 read (and its bytes noted before) and held on to: the password's save writes it
    // whole, so one another program stored since is said rather than written over, and read anew.
    using Shown = ShownSettings<NetworkSettingsRecord, SettingsRead>;
    mutable Shown settings_{kNetworkSettingsFile, ReadNetworkSettings, WriteNetworkSettings};
    bool connected_ = false;
    bool dialStarted_ = false;
    bool closingWhenConnected_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

// The program's logon form, made at start-up.
extern TDialUpNet* DialUpNet;

}  // namespace qv::exchange

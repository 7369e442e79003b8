#pragma once
// "网络传输设置": the unit's network and mail settings (NETLOG.QV3 in the install root) and the
// dial-up networking entry built from them. "确定" checks every field, stores the settings (the
// saved password and the chosen modem kept) and writes the entry the logon form dials through,
// hanging up a connection that is up first.

#include <string>
#include <vector>

#include "core/helpers/WriteBackFile.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/ui/TForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv::comm {
struct PppPeer;
}

namespace qv::exchange {

class TQVNetWork : public ui::TForm {
public:
    explicit TQVNetWork(QWidget* parent = nullptr);

    QGroupBox* NetPanel;   // 联网设置
    QLineEdit* UserId;
    QLineEdit* PhoNumber;
    QPushButton* TcpIp;
    QComboBox* Driver;
    QCheckBox* MailCheck;
    QGroupBox* MailPanel;  // 信箱设置
    QLineEdit* UserName;
    QLineEdit* SmtpHost;
    QLineEdit* Pop3Host;
    QLineEdit* FromE_Mail;
    QPlainTextEdit* ToE_Mail;
    QPushButton* OK;
    QPushButton* Exit;

    // The main window's entry: the settings and the modems read, the form shown modally; without
    // a modem "没有安装调制解调器,请先安装" and the form is not shown.
    void Execute();

    const NetworkSettingsRecord& Settings() const { return settings_; }

    void MailCheckClick();
    void TcpIpClick();
    void OKClick();
    void ExitClick();
    // Writes the dial-up entry of the settings copy through the modem chosen in Driver; false
    // (after "连接没有建成" and why: the field it cannot hold, or its file not written) when it
    // cannot be written.
    bool BuildPhoneBookEntry();

protected:
    void FormShow() override;

private:
    // Why the dial-up entry `peer` was not written (GB2312).
    static std::string WhyNoEntry(const comm::PppPeer& peer);
    // Loads the settings copy and the modem list; false when the settings are there but did not
    // read (said; settingsRefused_), there is no modem to dial with or the list did not read
    // (modemsUnread_).
    bool Load();
    // Fills `record` from the controls; false after a message naming a field that cannot be kept.
    bool Collect(NetworkSettingsRecord& record);

    NetworkSettingsRecord settings_;
    std::vector<std::string> devices_;
    bool modemsUnread_ = false;
    bool settingsRefused_ = false;  // NETLOG.QV3 is there but damaged or did not read
    WriteBackFile shown_;           // NETLOG.QV3 as Load read it
};

}  // namespace qv::exchange

#pragma once
// "TCP/IP 设置": the TCP/IP part of the network settings (the address the dial-up connection
// takes, its name servers, header compression and the remote gateway), edited on the settings
// form's copy. Nothing is written to NETLOG.QV3 here: the settings form stores the copy.

#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/ui/TForm.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::exchange {

class TQVTcpIp : public ui::TForm {
public:
    explicit TQVTcpIp(QWidget* parent = nullptr);

    QRadioButton* ServerIp;     // 已分配IP地址的服务器
    QRadioButton* SpecificIp;   // 指定IP地址
    QLineEdit* TcpIp;
    QRadioButton* ServerDns;    // 已分配名称服务器地址的服务器
    QRadioButton* SpecificDns;  // 指定名称服务器的地址
    QLineEdit* DnsIp1;          // 主控 DNS
    QLineEdit* DnsIp2;          // 辅助 DNS
    QLineEdit* DnsIp3;          // 主控 WINS
    QLineEdit* DnsIp4;          // 辅助 WINS
    QCheckBox* IpHeader;
    QCheckBox* OnRemote;
    QPushButton* OK;
    QPushButton* Cancel;

    // Shows the form modally on `settings`; "确定" writes the TCP/IP fields back, "取消" leaves
    // them. True when they were written.
    bool EditSettings(NetworkSettingsRecord& settings);

    void OKClick();
    void UpdateEnabled();

private:
    QButtonGroup* ipGroup_;
    QButtonGroup* dnsGroup_;
};

}  // namespace qv::exchange

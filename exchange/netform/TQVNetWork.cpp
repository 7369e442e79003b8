/*
 * Edits the network and mail settings, stores them, and writes the dial-up entry made from them.
 * Execute loads the settings and the modem list and shows the form only if both are usable;
 * FormShow then fills the controls from settings_. 确定 collects the controls into a fresh record,
 * adds what the form does not show, and saves it. Only after a successful save does the record
 * become settings_, pass to the logon form and serve to build the entry, so a refused or failed
 * save leaves the form open with what was typed.
 */
#include "exchange/netform/TQVNetWork.h"

#include <filesystem>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "exchange/netform/SettingsEdits.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netform/TQVTcpIp.h"
#include "exchange/netsettings/AddressTexts.h"
#include "platform/comm/HayesModem.h"
#include "platform/comm/ModemList.h"
#include "platform/comm/PppPeer.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::exchange {

using namespace ui;

namespace {

// The kind of device the entry dials through; every device of the modem list is a modem.
constexpr std::string_view kDeviceType = "modem";
// The enumeration's room: a machine with more devices was refused as one without.
constexpr std::size_t kMaxDevices = 10;

// Puts the field's caption before the problem: "用户名" and "错" give "(用户名)错". Both arguments are
// UTF-8 and are converted here.
void Refuse(const char* fieldUtf8, const char* problemUtf8) {
    ShowCodedMessage(kMsgNone, kMessageError, "(%s)%s", Gb(fieldUtf8).c_str(), Gb(problemUtf8).c_str());
}

}  // namespace

TQVNetWork::TQVNetWork(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("网络传输设置"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetHelpContext(80000);
    SetClientSize(470, 560);

    NetPanel = new QGroupBox(ToQString(Gb("联网设置")), this);
    NetPanel->setObjectName("NetPanel");
    NetPanel->setGeometry(8, 8, 454, 126);
    AddCaption(NetPanel, "Label1", Gb("用户名"), QRect(12, 26, 72, 22));
    UserId = AddTextEdit(NetPanel, "UserId", QRect(90, 24, 160, 24), net::kUserId.MaxBytes());
    AddCaption(NetPanel, "Label2", Gb("电话号码"), QRect(12, 58, 72, 22));
    PhoNumber = AddTextEdit(NetPanel, "PhoNumber", QRect(90, 56, 160, 24), net::kPhoneNumber.MaxBytes());
    TcpIp = AddButton(NetPanel, "TcpIp", "TCP/IP " + Gb("设置..."), QRect(270, 24, 170, 28), this, &TQVNetWork::TcpIpClick);
    AddCaption(NetPanel, "Label3", Gb("拨号设备"), QRect(12, 90, 72, 22));
    Driver = new QComboBox(NetPanel);
    Driver->setObjectName("Driver");
    Driver->setGeometry(90, 88, 350, 24);

    MailCheck = new QCheckBox(ToQString(Gb("使用电子信箱")), this);
    MailCheck->setObjectName("MailCheck");
    MailCheck->setGeometry(16, 142, 300, 22);
    // Qt emits clicked for the user's clicks but not for setChecked, so FormShow has to call the
    // handler itself after setting the box.
    QObject::connect(MailCheck, &QCheckBox::clicked, this, [this] { MailCheckClick(); });

    MailPanel = new QGroupBox(ToQString(Gb("信箱设置")), this);
    MailPanel->setObjectName("MailPanel");
    MailPanel->setGeometry(8, 172, 454, 330);
    AddCaption(MailPanel, "Label4", Gb("本单位名称"), QRect(12, 26, 96, 22));
    UserName = AddTextEdit(MailPanel, "UserName", QRect(112, 24, 328, 24), net::kUnitName.MaxBytes());
    AddCaption(MailPanel, "Label5", Gb("SMTP服务器"), QRect(12, 58, 96, 22));
    SmtpHost = AddAddressEdit(MailPanel, "SmtpHost", QRect(112, 56, 160, 24));
    AddCaption(MailPanel, "Label6", Gb("POP3服务器"), QRect(12, 90, 96, 22));
    Pop3Host = AddAddressEdit(MailPanel, "Pop3Host", QRect(112, 88, 160, 24));
    // The sender and the recipients, each beside a caption written top to bottom.
    AddCaption(MailPanel, "Label7", Gb("发"), QRect(12, 120, 20, 18));
    AddCaption(MailPanel, "Label8", Gb("信"), QRect(12, 138, 20, 18));
    AddCaption(MailPanel, "Label9", Gb("人"), QRect(12, 156, 20, 18));
    AddCaption(MailPanel, "Label10", "E_Mail" + Gb("地址"), QRect(36, 138, 96, 22));
    FromE_Mail = AddTextEdit(MailPanel, "FromE_Mail", QRect(136, 136, 304, 24), net::kSender.MaxBytes());
    AddCaption(MailPanel, "Label11", Gb("收"), QRect(12, 192, 20, 18));
    AddCaption(MailPanel, "Label12", Gb("信"), QRect(12, 210, 20, 18));
    AddCaption(MailPanel, "Label13", Gb("人"), QRect(12, 228, 20, 18));
    AddCaption(MailPanel, "Label14", "E_Mail" + Gb("地址"), QRect(36, 210, 96, 22));
    ToE_Mail = new QPlainTextEdit(MailPanel);
    ToE_Mail->setObjectName("ToE_Mail");
    ToE_Mail->setGeometry(136, 176, 304, 140);

    OK = AddButton(this, "OK", Gb("确定"), QRect(130, 516, 90, 30), this, &TQVNetWork::OKClick);
    Exit = AddButton(this, "Exit", Gb("退出 "), QRect(250, 516, 90, 30), this, &TQVNetWork::ExitClick);
    SetCancelButton(Exit);
}

// Returns false both for settings that cannot be used and for an unsuitable modem list;
// settingsRefused_ and modemsUnread_ tell Execute which it was. A settings fault is shown here, a
// modem fault is left to Execute.
bool TQVNetWork::Load() {
    settings_ = NetworkSettingsRecord::Defaults();
    // Missing is a unit that has none yet: the defaults. Settings that are there but damaged or
    // did not read are said, and the form does not open: its 确定 would store the defaults over
    // them.
    settingsRefused_ = false;
    const std::string file = files::JoinWindowsPath(Context().InstallRoot, kNetworkSettingsFile);
    // Their bytes noted before the read: 确定 finds what another program stored meanwhile and
    // refuses rather than write over it.
    if (shown_.Note(file) == WriteBackFile::Taken::Unread) {
        ShowFileReadFault(file);
        settingsRefused_ = true;
        return false;
    }
    switch (ReadNetworkSettings(Context().InstallRoot, settings_)) {
        case SettingsRead::Read:
        case SettingsRead::Missing: break;
        case SettingsRead::Damaged:
            ShowFileStructureFault(file);
            settingsRefused_ = true;
            return false;
        case SettingsRead::Unread:
            ShowFileReadFault(file);
            settingsRefused_ = true;
            return false;
    }
    const std::optional<std::vector<std::string>> modems = comm::ListModems();
    // No value means the list could not be read, an empty vector that it holds no modem. The next
    // line turns both into an empty devices_, so the difference is kept here.
    modemsUnread_ = !modems;
    devices_ = modems.value_or(std::vector<std::string>{});
    // One to ten devices open the form; none, or eleven, do not.
    return !devices_.empty() && devices_.size() <= kMaxDevices;
}

void TQVNetWork::Execute() {
    if (!Load()) {
        // Tested first: the fault has been shown already, and Load returned before it set
        // modemsUnread_, which may still hold the value of an earlier load.
        if (settingsRefused_) return;
        // A modem list that did not read is no machine without modems.
        if (modemsUnread_) {
            ShowFileReadFault(comm::ModemListPath().string());
            return;
        }
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("没有安装调制解调器,请先安装").c_str());
        return;
    }
    ShowModal();
}

void TQVNetWork::FormShow() {
    UserName->setText(ToQString(settings_.Text(net::kUnitName)));
    UserId->setText(ToQString(settings_.Text(net::kUserId)));
    PhoNumber->setText(ToQString(settings_.Text(net::kPhoneNumber)));
    MailCheck->setChecked(settings_.Flag(net::kUseMail));
    SetAddressText(*SmtpHost, settings_.Text(net::kSmtpHost));
    SetAddressText(*Pop3Host, settings_.Text(net::kPop3Host));
    FromE_Mail->setText(ToQString(settings_.Text(net::kSender)));
    QStringList lines;
    for (const std::string& to : settings_.Recipients()) lines << ToQString(to);
    // One recipient a line, the same layout Collect splits again.
    ToE_Mail->setPlainText(lines.join('\n'));

    Driver->clear();
    for (const std::string& d : devices_) Driver->addItem(ToQString(d));
    // The last device of the settings' name and type, else the first.
    const std::string name = text::UpperCase(settings_.Text(net::kDeviceName));
    const std::string type = text::UpperCase(settings_.Text(net::kDeviceType));
    // Stays 0 when no device matches. Case is ignored: with devices "Com1" and "Com2", a stored
    // "COM2" of type "MODEM" chooses index 1. The loop runs to the end, so of two equal names the
    // later wins.
    int chosen = 0;
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (text::UpperCase(devices_[i]) == name && text::UpperCase(kDeviceType) == type) chosen = static_cast<int>(i);
    Driver->setCurrentIndex(Driver->count() > 0 ? chosen : -1);
    // Brings the mail panel in line with the box set above, as setChecked did not run the handler.
    MailCheckClick();
}

void TQVNetWork::MailCheckClick() {
    const bool on = MailCheck->isChecked();
    MailPanel->setEnabled(on);
    // A widget disabled by its own setEnabled(false) stays disabled when its parent is enabled
    // again, so the children must be switched on one by one as they were switched off.
    for (QWidget* w : MailPanel->findChildren<QWidget*>()) w->setEnabled(on);
}

// Works on settings_, not on the controls: what it leaves there reaches the stored record through
// TakeTcpIp in OKClick.
void TQVNetWork::TcpIpClick() { NewForm<TQVTcpIp>()->EditSettings(settings_); }

void TQVNetWork::ExitClick() { Close(); }

// Fills the caller's record and leaves settings_ alone. The first problem is shown and ends the
// collection with false, when the record may be partly filled, so the caller must drop it.
bool TQVNetWork::Collect(NetworkSettingsRecord& record) {
    struct Edit {
        QLineEdit* edit;
        const char* caption;
        SettingsText field;
    };
    // The order here is the order of checking, so it decides which of several overlong fields is
    // named.
    const Edit edits[] = {{UserName, "本单位名称", net::kUnitName}, {UserId, "用户名", net::kUserId},
                          {PhoNumber, "电话号码", net::kPhoneNumber}, {SmtpHost, "SMTP服务器", net::kSmtpHost},
                          {Pop3Host, "POP3服务器", net::kPop3Host}, {FromE_Mail, "发信人", net::kSender}};
    for (const Edit& e : edits) {
        // Blanks go before the length check, so they do not count towards the limit; they are also
        // removed from inside names and numbers. For the address edits this takes out the padding
        // of the groups.
        const std::string value = RemoveBlanks(FromQString(e.edit->text()));
        if (value.size() > e.field.MaxBytes()) {
            Refuse(e.caption, "太长");
            return false;
        }
        record.SetText(e.field, value);
    }
    // What goes into the dial-up entry must say only what it says.
    if (!comm::IsPppOptionText(record.Text(net::kUserId))) {
        Refuse("用户名", "错");
        return false;
    }
    const std::string number = record.Text(net::kPhoneNumber);
    // An empty number is accepted here, so settings can be stored without one.
    if (!number.empty() && !comm::IsDialableNumber(number)) {
        Refuse("电话号码", "错");
        return false;
    }
    const std::string sender = record.Text(net::kSender);
    if (!sender.empty() && !IsMailAddress(sender)) {
        Refuse("发信人", "地址错");
        return false;
    }
    std::vector<std::string> recipients;
    for (const QString& line : ToE_Mail->toPlainText().split('\n')) {
        const std::string to = RemoveBlanks(FromQString(line));
        // Empty lines, such as one after the last address, neither count towards the limit nor
        // fail the address check.
        if (to.empty()) continue;
        // Tested before the address is added: a full list is accepted as long as only blank lines
        // follow, and one more address refuses the whole input.
        if (recipients.size() == kMaxRecipients) {
            Refuse("收信人", "最多10个");
            return false;
        }
        // The longest address accepted is one byte shorter than the field's width; one that fills
        // the width is refused.
        if (to.size() > net::kRecipientWidth - 1 || !IsMailAddress(to)) {
            Refuse("收信人", "地址错");
            return false;
        }
        recipients.push_back(to);
    }
    record.SetRecipients(recipients);
    // The mail fields above are checked and kept whether or not the box is ticked, so switching
    // mail off does not lose them.
    record.SetFlag(net::kUseMail, MailCheck->isChecked());
    return true;
}

void TQVNetWork::OKClick() {
    // A fresh record knows nothing of the settings loaded, so each part the form does not show
    // must be copied from settings_ below, or saving would lose it.
    NetworkSettingsRecord record;
    if (!Collect(record)) return;
    record.TakeTcpIp(settings_);
    // The saved password stays, and the chosen modem is kept so the next showing finds it.
    record.SetText(net::kPassword, settings_.Text(net::kPassword));
    // With no device selected, the name and type stay as the fresh record has them.
    if (Driver->currentIndex() >= 0) {
        record.SetText(net::kDeviceName, FromQString(Driver->currentText()));
        record.SetText(net::kDeviceType, kDeviceType);
    }
    const WriteBackFile::Saved saved = shown_.Save([&] { return WriteNetworkSettings(Context().InstallRoot, record); });
    if (saved == WriteBackFile::Saved::Refused) return;  // said; what was typed stays
    if (saved == WriteBackFile::Saved::Failed) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s\n%s", Gb("网络设置不能存盘").c_str(),
                         FileWriteFaultText(files::JoinWindowsPath(Context().InstallRoot, kNetworkSettingsFile)).c_str());
        return;
    }
    // Must come before BuildPhoneBookEntry, which reads settings_ and not the record.
    settings_ = record;
    // The logon form dials and mails with what was stored, whether or not the entry is made.
    if (DialUpNet != nullptr) DialUpNet->SetSettings(settings_);
    // The result is not used: the settings are stored by now, so the form closes even when the
    // entry could not be made, after the message shown there.
    BuildPhoneBookEntry();
    Close();
}

// Makes the entry from the stored settings, except the device, which is read from the list as it
// stands on the form. Returns false after showing why the entry was not written.
bool TQVNetWork::BuildPhoneBookEntry() {
    comm::PppPeer peer;
    peer.device = FromQString(Driver->currentText());
    peer.number = settings_.Text(net::kPhoneNumber);
    peer.user = settings_.Text(net::kUserId);
    // Without the flag the address is left as PppPeer starts it, even if the settings hold one.
    if (settings_.Flag(net::kSpecificIp)) peer.ipAddress = settings_.Text(net::kIpAddress);
    // The sense is turned round: name servers given in the settings make peerDns false, none given
    // make it true.
    peer.peerDns = !settings_.Flag(net::kSpecificNameServers);
    peer.vjCompression = settings_.Flag(net::kIpHeaderCompression);
    peer.defaultRoute = settings_.Flag(net::kRemoteDefaultGateway);
    // The entry changes under no running call.
    if (DialUpNet != nullptr && DialUpNet->Connected()) DialUpNet->HangUp();
    if (!comm::WritePppPeer(peer)) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s\n%s", Gb("连接没有建成").c_str(), WhyNoEntry(peer).c_str());
        return false;
    }
    return true;
}

// WritePppPeer tells only success or failure, so the entry is examined again here to name the
// field at fault. When no field is refused, the cause is taken to be the file, and its path is
// given.
std::string TQVNetWork::WhyNoEntry(const comm::PppPeer& peer) {
    switch (comm::RefusedPppPeerField(peer)) {
    case comm::PppPeerField::Number: return Gb("电话号码不能拨号: ") + peer.number;
    case comm::PppPeerField::User: return Gb("用户名中不能有引号、反斜杠或控制字符");
    case comm::PppPeerField::Device: return Gb("没有可用的调制解调器");
    case comm::PppPeerField::Speed: return Gb("调制解调器的速率不对");
    case comm::PppPeerField::IpAddress: return Gb("IP地址不对: ") + peer.ipAddress;
    case comm::PppPeerField::None: break;
    }
    // The entry is fit: its file is what could not be written.
    const std::filesystem::path file = comm::PppPeersFolder() / std::string(comm::kPppPeerName);
    // fromStdString reads the path as UTF-8 and FromQString turns it into the encoding of the
    // message text it is joined to.
    return FromQString(QString::fromStdString(file.string())) + Gb("写文件错!");
}

QV_REGISTER_FORM(TQVNetWork)

}  // namespace qv::exchange

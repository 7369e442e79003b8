/*
 * Runs the TCP/IP dialog over a settings record owned by the caller. EditSettings copies the
 * record into the controls, shows the form modally and copies the controls back only if it ends
 * with mrOk. OKClick gives that result once the addresses in use have parsed. The radio buttons
 * decide through UpdateEnabled which address edits are enabled, and OKClick goes by that enabled
 * state, so it must match the buttons before the user can confirm.
 */
#include "exchange/netform/TQVTcpIp.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "core/messages/CodedMessage.h"
#include "exchange/netform/SettingsEdits.h"
#include "exchange/netsettings/AddressTexts.h"
#include "platform/comm/IpAddress.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::exchange {

using namespace ui;

namespace {

// Makes a radio button or check box from a UTF-8 caption, which passes through GB2312 on its way
// to Qt. The parent widget owns the result, so callers keep the pointer without deleting it.
template <class Button>
Button* AddChoice(QWidget* parent, const char* name, const char* utf8, const QRect& where) {
    auto* b = new Button(ToQString(Gb(utf8)), parent);
    b->setObjectName(name);
    b->setGeometry(where);
    return b;
}

// The address edits with the captions their errors name.
struct AddressField {
    QLineEdit* edit;
    const char* caption;
    SettingsText field;
};

}  // namespace

TQVTcpIp::TQVTcpIp(QWidget* parent) : TForm(parent) {
    SetCaption("TCP/IP " + Gb("设置"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(380, 390);

    ServerIp = AddChoice<QRadioButton>(this, "ServerIp", "已分配IP地址的服务器", QRect(16, 12, 340, 22));
    SpecificIp = AddChoice<QRadioButton>(this, "SpecificIp", "指定IP地址", QRect(16, 38, 340, 22));
    AddCaption(this, "Label1", Gb("IP地址:"), QRect(36, 66, 90, 22));
    TcpIp = AddAddressEdit(this, "TcpIp", QRect(130, 64, 160, 24));
    // All four radio buttons have the form as parent, and Qt makes such siblings exclude one
    // another. Without a group for each pair, choosing a name server option would clear the IP
    // address choice.
    ipGroup_ = new QButtonGroup(this);
    ipGroup_->addButton(ServerIp);
    ipGroup_->addButton(SpecificIp);

    ServerDns = AddChoice<QRadioButton>(this, "ServerDns", "已分配名称服务器地址的服务器", QRect(16, 104, 340, 22));
    SpecificDns = AddChoice<QRadioButton>(this, "SpecificDns", "指定名称服务器的地址", QRect(16, 130, 340, 22));
    dnsGroup_ = new QButtonGroup(this);
    dnsGroup_->addButton(ServerDns);
    dnsGroup_->addButton(SpecificDns);
    AddCaption(this, "Label2", Gb("主控 DNS"), QRect(36, 160, 90, 22));
    DnsIp1 = AddAddressEdit(this, "DnsIp1", QRect(130, 158, 160, 24));
    AddCaption(this, "Label3", Gb("辅助 DNS"), QRect(36, 190, 90, 22));
    DnsIp2 = AddAddressEdit(this, "DnsIp2", QRect(130, 188, 160, 24));
    AddCaption(this, "Label4", Gb("主控 WINS"), QRect(36, 220, 90, 22));
    // Despite their names, DnsIp3 and DnsIp4 hold the WINS addresses; EditSettings pairs them with
    // kWins1 and kWins2.
    DnsIp3 = AddAddressEdit(this, "DnsIp3", QRect(130, 218, 160, 24));
    AddCaption(this, "Label5", Gb("辅助 WINS"), QRect(36, 250, 90, 22));
    DnsIp4 = AddAddressEdit(this, "DnsIp4", QRect(130, 248, 160, 24));

    IpHeader = AddChoice<QCheckBox>(this, "IpHeader", "使用IP头指针压缩", QRect(16, 288, 340, 22));
    OnRemote = AddChoice<QCheckBox>(this, "OnRemote", "使用远程网上的默认网关", QRect(16, 314, 340, 22));

    OK = AddButton(this, "OK", Gb("确定"), QRect(90, 350, 90, 28), this, &TQVTcpIp::OKClick);
    OK->setDefault(true);
    Cancel = AddButton(this, "Cancel", Gb("取消"), QRect(200, 350, 90, 28), [this] { SetModalResult(mrCancel); });
    SetCancelButton(Cancel);

    for (QRadioButton* r : {ServerIp, SpecificIp, ServerDns, SpecificDns})
        QObject::connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
}

// Derives the enabled state from the buttons alone, so repeated calls do no harm: one change of
// choice toggles both buttons of a pair and runs this twice.
void TQVTcpIp::UpdateEnabled() {
    TcpIp->setEnabled(SpecificIp->isChecked());
    for (QLineEdit* e : {DnsIp1, DnsIp2, DnsIp3, DnsIp4}) e->setEnabled(SpecificDns->isChecked());
}

bool TQVTcpIp::EditSettings(NetworkSettingsRecord& settings) {
    (settings.Flag(net::kSpecificIp) ? SpecificIp : ServerIp)->setChecked(true);
    (settings.Flag(net::kSpecificNameServers) ? SpecificDns : ServerDns)->setChecked(true);
    SetAddressText(*TcpIp, settings.Text(net::kIpAddress));
    SetAddressText(*DnsIp1, settings.Text(net::kDns1));
    SetAddressText(*DnsIp2, settings.Text(net::kDns2));
    SetAddressText(*DnsIp3, settings.Text(net::kWins1));
    SetAddressText(*DnsIp4, settings.Text(net::kWins2));
    IpHeader->setChecked(settings.Flag(net::kIpHeaderCompression));
    OnRemote->setChecked(settings.Flag(net::kRemoteDefaultGateway));
    // A button emits toggled only when its state changes, so a form shown again with the same
    // choices would not get here by signal.
    UpdateEnabled();
    if (ShowModal() != mrOk) return false;
    settings.SetFlag(net::kSpecificIp, SpecificIp->isChecked());
    settings.SetFlag(net::kSpecificNameServers, SpecificDns->isChecked());
    settings.SetFlag(net::kIpHeaderCompression, IpHeader->isChecked());
    settings.SetFlag(net::kRemoteDefaultGateway, OnRemote->isChecked());
    // Texts of disabled edits are stored too; the flags above tell whether they apply. Switching
    // to a server-assigned address thus clears kSpecificIp but leaves the typed address for a
    // later switch back.
    settings.SetText(net::kIpAddress, AddressText(*TcpIp));
    settings.SetText(net::kDns1, AddressText(*DnsIp1));
    settings.SetText(net::kDns2, AddressText(*DnsIp2));
    settings.SetText(net::kWins1, AddressText(*DnsIp3));
    settings.SetText(net::kWins2, AddressText(*DnsIp4));
    return true;
}

void TQVTcpIp::OKClick() {
    // An address the connection would take must be one; a disabled edit is not in use and its
    // text, whatever it is, is kept.
    const AddressField fields[] = {{TcpIp, "IP地址", net::kIpAddress},  {DnsIp1, "主控 DNS", net::kDns1},
                                   {DnsIp2, "辅助 DNS", net::kDns2},    {DnsIp3, "主控 WINS", net::kWins1},
                                   {DnsIp4, "辅助 WINS", net::kWins2}};
    for (const AddressField& f : fields) {
        // With ServerIp and SpecificDns chosen, TcpIp is skipped and checking starts at DnsIp1. If
        // that does not parse, the message reads "(主控 DNS)地址错", the edit gets the focus and the
        // form stays open, as no modal result is set.
        if (!f.edit->isEnabled() || comm::ParseIpAddress(AddressText(*f.edit))) continue;
        ShowCodedMessage(kMsgNone, kMessageError, "(%s)%s", Gb(f.caption).c_str(), Gb("地址错").c_str());
        f.edit->setFocus();
        return;
    }
    SetModalResult(mrOk);
}

QV_REGISTER_FORM(TQVTcpIp)

}  // namespace qv::exchange

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "core/context/TaskContext.h"
#include "exchange/netform/SettingsEdits.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netform/tests/StoredSettingsText.h"
#include "exchange/netform/TQVNetWork.h"
#include "exchange/netform/TQVTcpIp.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/comm/PppPeer.h"
#include "platform/comm/TDialUp.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/FormTest.h"
#include "testing/Keyboard.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/PppdStandIn.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/ScriptedDialogs.h"

namespace qv::exchange {
namespace {

using ui::NewForm;

// Keeps its trailing backslash: the settings reader and writer, like the tests, append the file
// name to it directly.
constexpr std::string_view kRoot = "C:\\QV3\\";
// Milliseconds, so 20 seconds at the longest; the waiting macro goes on as soon as its condition
// holds.
constexpr int kLong = 20000;

// A message box's text begins with the form's message (boxes pad their texts).
bool StartsWith(const std::string& gbText, const char* utf8) { return gbText.rfind(Gb(utf8), 0) == 0; }


class TQVNetWorkTest : public test::FormTest {
protected:
    // The install root must be set and exist before a form runs, since the settings are read from
    // and written to it. Two modems are listed so that a chosen device can be told from the first
    // one, which is the default.
    void SetUp() override {
        Context().InstallRoot = std::string(kRoot);
        EXPECT_TRUE(files::MakeFolder(std::string(kRoot)));
        ListModems({"/dev/ttyS0", "/dev/ttyUSB0"});
    }
    // The pointer is global while the logon form belongs to a local of the test body, so it would
    // point at a destroyed form in the next test.
    void TearDown() override { DialUpNet = nullptr; }

    // Opening the stream truncates the file, so each call replaces the whole list. An empty vector
    // leaves an empty file, not a missing one.
    void ListModems(const std::vector<std::string>& devices) {
        std::ofstream ini(machine.Root() / "modems.ini");
        for (const std::string& d : devices) ini << d << "\n";
    }

    // Missing, Damaged and Unread all come back as nullopt; only a record that was really read
    // gives a value.
    static std::optional<NetworkSettingsRecord> Stored() {
        NetworkSettingsRecord r;
        if (ReadNetworkSettings(kRoot, r) != SettingsRead::Read) return std::nullopt;
        return r;
    }
    // ASSERT_TRUE returns from the enclosing function, which must therefore be void. A failure
    // here ends Store and is recorded, but the calling test carries on.
    static void Store(const NetworkSettingsRecord& r) { ASSERT_TRUE(WriteNetworkSettings(kRoot, r)); }

    // A missing entry reads as an empty text, so a comparison with the expected text fails plainly
    // instead of stopping the test.
    std::string PeerFile() const {
        std::ifstream in(pppd.PeersFolder() / "qvnet");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static QLineEdit& Edit(QWidget& f, const char* name) { return test::Find<QLineEdit>(f, name); }

    test::PppdStandIn pppd{machine};
};

// First checks what the form shows with no NETLOG.QV3 there, then fills it in and compares the
// stored record and the pppd entry with what was typed.
TEST_F(TQVNetWorkTest, DefaultsShownThenStoredFieldByFieldWithTheEntry) {
    Drive<TQVNetWork>("TQVNetWork", [](TQVNetWork& f) {
        EXPECT_EQ(test::Text(f, "UserId"), "");
        EXPECT_EQ(AddressText(*f.SmtpHost), "0.0.0.0");
        EXPECT_EQ(AddressText(*f.Pop3Host), "0.0.0.0");
        EXPECT_FALSE(f.MailCheck->isChecked());
        // The two mail address fields follow the mail check box: disabled while it is clear,
        // enabled by the click further down.
        EXPECT_FALSE(f.FromE_Mail->isEnabled());
        EXPECT_FALSE(f.ToE_Mail->isEnabled());
        ASSERT_EQ(f.Driver->count(), 2);
        EXPECT_EQ(test::Text(f, "Driver"), "/dev/ttyS0");

        test::SetText(f, "UserId", "bjtj");
        // Blanks are dropped on storing, inner ones too: " 26 33" becomes "2633" both in the
        // record and in the entry. The unit name below loses its blanks the same way.
        test::SetText(f, "PhoNumber", " 26 33");
        test::Click(f, "MailCheck");
        EXPECT_TRUE(f.FromE_Mail->isEnabled());
        EXPECT_TRUE(f.ToE_Mail->isEnabled());
        test::SetText(f, "UserName", Gb(" 北京 统计局"));
        SetAddressText(*f.SmtpHost, "10.0.0.25");
        test::SetText(f, "FromE_Mail", "unit@bj.cn");
        test::SetText(f, "ToE_Mail", " a@tj.cn \n\n   \nb@tj.cn\n");
        test::Choose(f, "Driver", "/dev/ttyUSB0");
        test::Click(f, "OK");
    });
    NewForm<TQVNetWork>()->Execute();

    const auto r = Stored();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text(net::kUnitName), Gb("北京统计局"));
    EXPECT_EQ(r->Text(net::kUserId), "bjtj");
    EXPECT_EQ(r->Text(net::kPhoneNumber), "2633");
    EXPECT_TRUE(r->Flag(net::kUseMail));
    EXPECT_EQ(r->Text(net::kSmtpHost), "10.0.0.25");
    // Never touched in the script, so it still has the default text.
    EXPECT_EQ(r->Text(net::kPop3Host), "0.0.0.0");
    EXPECT_EQ(r->Text(net::kSender), "unit@bj.cn");
    EXPECT_EQ(r->Recipients(), (std::vector<std::string>{"a@tj.cn", "b@tj.cn"}));
    EXPECT_EQ(r->Text(net::kDeviceName), "/dev/ttyUSB0");
    EXPECT_EQ(r->Text(net::kDeviceType), "modem");
    // The TCP/IP part as the defaults have it.
    EXPECT_EQ(r->Text(net::kIpAddress), "0.0.0.0");
    EXPECT_TRUE(r->Flag(net::kIpHeaderCompression));
    EXPECT_TRUE(r->Flag(net::kRemoteDefaultGateway));

    // The expected entry is built from the same choices. defaultRoute is set because the defaults
    // turn the remote gateway on; the TCP/IP test below, which clears that box, leaves it alone.
    comm::PppPeer peer;
    peer.device = "/dev/ttyUSB0";
    peer.number = "2633";
    peer.user = "bjtj";
    peer.defaultRoute = true;
    EXPECT_EQ(PeerFile(), comm::PppPeerText(peer));
}

// Settings another program stored between the form's show and its 确定 (in place, or whole
// through its own commit), or its removal of them: 确定 says so, naming the file, stores nothing
// over what the other program left, and the form stays with what was typed.
TEST_F(TQVNetWorkTest, WhatAnotherProgramDidToTheSettingsSinceTheShowIsSaidAndNotWrittenOver) {
    const std::string path = files::JoinWindowsPath(kRoot, kNetworkSettingsFile);
    const std::string marker = "<saved by another program>";
    for (const test::ChangeMeanwhile how : test::kChangesMeanwhile) {
        SCOPED_TRACE(static_cast<int>(how));
        // Each round needs settings in place again, as the change of the round before has altered
        // or removed them.
        Store(NetworkSettingsRecord::Defaults());
        std::string left;
        // Messages pile up over the rounds, so the one expected message is counted from here.
        const std::size_t from = dialogs.Messages().size();
        Drive<TQVNetWork>("TQVNetWork", [&](TQVNetWork& f) {
            test::SetText(f, "UserId", "bjtj");
            // Done inside the script, after the form has read the settings for its show; a change
            // made before Execute would simply be what the form loads.
            ASSERT_EQ(test::ChangeInAnotherProgram(how, path, machine.Host(path), marker),
                      test::WriterSave::Saved);
            // A removed file is noted as "(none)", so one comparison after the run covers both
            // cases: changed contents are still those of the other program, and a removed file has
            // not come back.
            left = std::filesystem::exists(machine.Host(path)) ? machine.ReadFile(path) : "(none)";
            dialogs.Answer(ui::mrOk);
            test::Click(f, "OK");
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(test::Text(f, "UserId"), "bjtj");
            // The refused confirmation leaves the form open, so the script has to close it for
            // Execute to return.
            f.Close();
        });
        NewForm<TQVNetWork>()->Execute();
        EXPECT_EQ(std::filesystem::exists(machine.Host(path)) ? machine.ReadFile(path) : "(none)", left);
        ASSERT_EQ(dialogs.Messages().size(), from + 1);
        EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), test::RefusedMeanwhileText(how, path));
    }
}

// Types the addresses key by key, where other tests set them with SetAddressText, so the edit's
// handling of keys and dots is covered as well.
TEST_F(TQVNetWorkTest, MailServerAddressesAreStoredAsTyped) {
    Drive<TQVNetWork>("TQVNetWork", [](TQVNetWork& f) {
        test::SetText(f, "PhoNumber", "2633");
        test::Click(f, "MailCheck");
        // A click behind the shown "0", then the address; Tab on to the next server.
        f.SmtpHost->setFocus(Qt::MouseFocusReason);
        f.SmtpHost->setCursorPosition(1);
        test::TypeOnForm(f, "127.0.0.1");
        EXPECT_EQ(ui::FromQString(f.SmtpHost->text()), "127.0  .0  .1  ");
        test::PressOnForm(f, Qt::Key_Tab);
        test::TypeOnForm(f, "10.0.0.25");
        test::Click(f, "OK");
    });
    NewForm<TQVNetWork>()->Execute();
    const auto r = Stored();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text(net::kSmtpHost), "127.0.0.1");
    EXPECT_EQ(r->Text(net::kPop3Host), "10.0.0.25");
}

// The stored device is matched without regard to case: "/DEV/TTYUSB0" selects "/dev/ttyUSB0", and
// confirming stores the spelling of the modem list. The password is not touched by the script and
// must come through the rewrite of the record unchanged.
TEST_F(TQVNetWorkTest, TheModemIsFoundAgainAndTheSavedPasswordKept) {
    NetworkSettingsRecord saved = NetworkSettingsRecord::Defaults();
    saved.SetText(net::kPhoneNumber, "2633");
    saved.SetText(net::kPassword, "pw");
    saved.SetText(net::kDeviceName, "/DEV/TTYUSB0");
    saved.SetText(net::kDeviceType, "MODEM");
    Store(saved);
    Drive<TQVNetWork>("TQVNetWork", [](TQVNetWork& f) {
        EXPECT_EQ(test::Text(f, "Driver"), "/dev/ttyUSB0");
        test::Click(f, "OK");
    });
    NewForm<TQVNetWork>()->Execute();
    const auto r = Stored();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text(net::kPassword), "pw");
    EXPECT_EQ(r->Text(net::kDeviceName), "/dev/ttyUSB0");
    // Another machine's modem is not there: the first one is taken.
    NetworkSettingsRecord other = *r;
    // The list holds only ttyS0 and ttyUSB0, so this name matches nothing and the selection falls
    // back to ttyS0.
    other.SetText(net::kDeviceName, "/dev/ttyACM9");
    Store(other);
    Drive<TQVNetWork>("TQVNetWork", [](TQVNetWork& f) { EXPECT_EQ(test::Text(f, "Driver"), "/dev/ttyS0"); });
    NewForm<TQVNetWork>()->Execute();
}

// A list of eleven devices is refused with the same message as an empty one. In both rounds the
// form is never shown and nothing is stored.
TEST_F(TQVNetWorkTest, WithoutAModemTheFormDoesNotOpen) {
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i) eleven.push_back("/dev/ttyS" + std::to_string(i));
    for (const auto& modems : {std::vector<std::string>{}, eleven}) {
        ListModems(modems);
        dialogs.Answer(ui::mrOk);
        NewForm<TQVNetWork>()->Execute();
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, "没有安装调制解调器,请先安装"));
    }
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_FALSE(Stored());
}

// A modem list that is there but does not read is said with its name: it is no machine without
// modems, and the form does not open on a list it does not know.
TEST_F(TQVNetWorkTest, AModemListThatDoesNotReadIsSaid) {
    const std::filesystem::path ini = machine.Root() / "modems.ini";
    // SetUp has written a real list under this name, and a symlink cannot be created over an
    // existing file.
    std::filesystem::remove(ini);
    // On Linux this file opens, but reading from its start fails because nothing is mapped at
    // address zero. That gives a list which exists and yet cannot be read, whatever rights the
    // test runs with.
    std::filesystem::create_symlink("/proc/self/mem", ini);
    dialogs.Answer(ui::mrOk);
    NewForm<TQVNetWork>()->Execute();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), ini.string() + Gb("读文件错!"));
    EXPECT_TRUE(dialogs.Forms().empty());
}

// Each row spoils one field of an otherwise acceptable form and names the start of the message it
// must bring.
TEST_F(TQVNetWorkTest, ConfirmingRefusesAFieldItCannotKeepAndStoresNothing) {
    // The lengths sit just past the limit: 74 letters and "@tj.cn" make 80 bytes, while a
    // recipient slot of 80 holds 79 and its zero. The unit name of 80 letters is over by one byte
    // likewise. SetText of the record would cut such texts silently, so the form has to refuse
    // them first.
    const struct {
        const char* name;
        std::function<void(TQVNetWork&)> change;
        const char* message;
    } cases[] = {
        {"recipient list of two", [](TQVNetWork& f) { test::SetText(f, "ToE_Mail", "a@tj.cn,b@tj.cn"); }, "(收信人)地址错"},
        {"recipient in brackets", [](TQVNetWork& f) { test::SetText(f, "ToE_Mail", "ok@tj.cn\n<a@tj.cn>"); }, "(收信人)地址错"},
        {"eleven recipients",
         [](TQVNetWork& f) {
             std::string lines;
             // Gives u0 to u10, one more than the ten slots. SetRecipients ignores what goes
             // beyond them, so without the refusal the eleventh would be lost unnoticed.
             for (int i = 0; i < 11; ++i) lines += "u" + std::to_string(i) + "@tj.cn\n";
             test::SetText(f, "ToE_Mail", lines);
         },
         "(收信人)最多10个"},
        {"recipient of 80 bytes", [](TQVNetWork& f) { test::SetText(f, "ToE_Mail", std::string(74, 'a') + "@tj.cn"); }, "(收信人)地址错"},
        {"sender without @", [](TQVNetWork& f) { test::SetText(f, "FromE_Mail", "unit.bj.cn"); }, "(发信人)地址错"},
        {"unit name too long", [](TQVNetWork& f) { f.UserName->setText(QString(80, 'n')); }, "(本单位名称)太长"},
        {"number with a command", [](TQVNetWork& f) { test::SetText(f, "PhoNumber", "26;ATH"); }, "(电话号码)错"},
        {"user with a quote", [](TQVNetWork& f) { test::SetText(f, "UserId", "a\"b"); }, "(用户名)错"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drive<TQVNetWork>("TQVNetWork", [&](TQVNetWork& f) {
            // Turns mail on, which enables the sender and recipient fields before a row changes
            // them.
            test::Click(f, "MailCheck");
            c.change(f);
            dialogs.Answer(ui::mrOk);
            test::Click(f, "OK");
            EXPECT_TRUE(f.isVisible());  // the form stays for the field to be mended
            test::Click(f, "Exit");
        });
        NewForm<TQVNetWork>()->Execute();
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, c.message)) << ui::ToQString(dialogs.Messages().back().text).toStdString();
        // Holds in every round, because no earlier row may have stored anything either.
        EXPECT_FALSE(Stored());
    }
}

// Opens the TCP/IP form twice from one showing of the settings form. The first showing is
// confirmed and must survive in the copy; the second is cancelled and must leave no trace in it.
TEST_F(TQVNetWorkTest, TheTcpIpFormEditsTheCopyWhichOnlyConfirmingStores) {
    Drive<TQVNetWork>("TQVNetWork", [&](TQVNetWork& f) {
        test::SetText(f, "PhoNumber", "2633");
        int shown = 0;
        dialogs.OnForm("TQVTcpIp", [&](ui::TForm& tf) {
            auto& t = dynamic_cast<TQVTcpIp&>(tf);
            // The handler serves both showings, and the counter tells them apart.
            if (++shown == 1) {
                EXPECT_TRUE(t.ServerIp->isChecked());
                EXPECT_FALSE(t.TcpIp->isEnabled());
                EXPECT_FALSE(t.DnsIp1->isEnabled());
                test::Click(t, "SpecificIp");
                EXPECT_TRUE(t.TcpIp->isEnabled());
                // 300 is beyond the 255 a part may have, so OK is answered with a message and the
                // TCP/IP form stays open for the corrected address.
                SetAddressText(*t.TcpIp, "300.1.1.1");
                dialogs.Answer(ui::mrOk);
                test::Click(t, "OK");
                EXPECT_TRUE(t.isVisible());
                EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, "(IP地址)地址错"));
                SetAddressText(*t.TcpIp, "10.1.2.3");
                test::Click(t, "SpecificDns");
                SetAddressText(*t.DnsIp1, "202.96.0.133");
                test::Check(t, "IpHeader", false);
                test::Check(t, "OnRemote", false);
                test::Click(t, "OK");
            } else {
                // The copy holds the first showing's choices; these are cancelled.
                EXPECT_TRUE(t.SpecificIp->isChecked());
                EXPECT_EQ(AddressText(*t.TcpIp), "10.1.2.3");
                EXPECT_EQ(AddressText(*t.DnsIp1), "202.96.0.133");
                EXPECT_FALSE(t.IpHeader->isChecked());
                test::Click(t, "ServerIp");
                test::Check(t, "IpHeader", true);
                test::Click(t, "Cancel");
            }
        });
        // Returns only when the TCP/IP form has closed again, so the next line looks at the state
        // after its confirmation.
        test::Click(f, "TcpIp");
        EXPECT_FALSE(Stored());  // not before "确定" of the settings form
        test::Click(f, "TcpIp");
        EXPECT_EQ(shown, 2);
        test::Click(f, "OK");
    });
    NewForm<TQVNetWork>()->Execute();
    const auto r = Stored();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Flag(net::kSpecificIp));
    EXPECT_TRUE(r->Flag(net::kSpecificNameServers));
    EXPECT_EQ(r->Text(net::kIpAddress), "10.1.2.3");
    EXPECT_EQ(r->Text(net::kDns1), "202.96.0.133");
    EXPECT_FALSE(r->Flag(net::kIpHeaderCompression));
    EXPECT_FALSE(r->Flag(net::kRemoteDefaultGateway));
    // Expected from the first showing: a fixed address, no name servers asked of the peer because
    // one was given, and no header compression. Nothing of the cancelled second showing appears.
    comm::PppPeer peer;
    peer.device = "/dev/ttyS0";
    peer.number = "2633";
    peer.ipAddress = "10.1.2.3";
    peer.peerDns = false;
    peer.vjCompression = false;
    EXPECT_EQ(PeerFile(), comm::PppPeerText(peer));
    // pppd takes addresses as local:remote; an empty text behind the colon leaves the remote
    // address open.
    EXPECT_NE(PeerFile().find("10.1.2.3:\n"), std::string::npos);
    EXPECT_NE(PeerFile().find("novj\n"), std::string::npos);
    EXPECT_EQ(PeerFile().find("usepeerdns"), std::string::npos);
}

// 确定 of the TCP/IP form, then of the settings form, with each read, open, listing and look-up
// failing in turn and the stored settings damaged: the file that did not read is named and
// nothing stored, else what is stored is what a clean run stores.
TEST_F(TQVNetWorkTest, ConfirmingSaysWhatDidNotReadOrStoresAsWithoutFaults) {
    NetworkSettingsRecord saved = NetworkSettingsRecord::Defaults();
    saved.SetText(net::kUserId, "bjtj");
    saved.SetText(net::kPhoneNumber, "2633");
    Store(saved);
    // The sweep calls reset and run again and again, so both must leave no state that a later run
    // could mistake for its own.
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host(kRoot)});
    const std::filesystem::path peer = pppd.PeersFolder() / "qvnet";
    // Taken as a copy before reset is replaced. Calling sweep.reset from inside the new function
    // would call itself without end.
    const auto restoreRoot = sweep.reset;
    sweep.reset = [&, restoreRoot] {
        restoreRoot();
        // An entry left by an earlier run would otherwise be read as the result of a run that
        // wrote none.
        std::filesystem::remove(peer);
    };
    sweep.run = [&] {
        // Each run has its own dialogs, so its messages and handlers do not mix with those of
        // other runs.
        test::ScriptedDialogs run;
        run.AnswerEveryMessage(ui::mrOk);
        // The form does not open over settings that did not read.
        run.OnFormIfShown("TQVNetWork", [&](ui::TForm& f) {
            run.OnForm("TQVTcpIp", [](ui::TForm& t) {
                test::Click(t, "SpecificIp");
                SetAddressText(*dynamic_cast<TQVTcpIp&>(t).TcpIp, "10.1.2.3");
                test::Click(t, "OK");
            });
            test::Click(f, "TcpIp");
            test::Click(f, "OK");
            // When confirming was refused the form is still open, and Execute would not come back
            // without this.
            if (f.isVisible()) f.Close();
        });
        NewForm<TQVNetWork>()->Execute();
        test::SweepOutcome outcome;
        outcome.failed = test::ErrorShown(run.Messages());
        outcome.messages = test::MessageTexts(run.Messages());  // a failed write of the settings is theirs to say
        // Read around the fault seam, which the run's faults must not reach.
        outcome.result = test::StoredSettingsText(machine.ReadFile(std::string(kRoot) + std::string(kNetworkSettingsFile))) + "|" + PeerFile();
        return outcome;
    };
    sweep.written = {machine.Host(std::string(kRoot) + std::string(kNetworkSettingsFile)), peer};
    test::RunReadFaultSweep(sweep);
}

TEST_F(TQVNetWorkTest, ConfirmingHangsUpARunningConnectionBeforeTheEntryIsRewritten) {
    NetworkSettingsRecord saved = NetworkSettingsRecord::Defaults();
    saved.SetText(net::kPhoneNumber, "1111");
    Store(saved);
    comm::PppPeer old;
    old.device = "/dev/ttyS0";
    old.number = "1111";
    // The entry must be there before the logon form dials, as the call runs on it.
    ASSERT_TRUE(comm::WritePppPeer(old));

    auto logon = NewForm<TDialUpNet>();
    // The settings form reaches the running logon form through this global.
    DialUpNet = logon.get();
    pppd.Script({"say local  IP address 10.0.0.5", "wait"});
    logon->OKClick();  // the number of the entry; the form watches the call on the window thread
    // Keeps the event loop running while it waits; a plain sleep would block the thread on which
    // the form watches the call.
    QTRY_VERIFY_WITH_TIMEOUT(logon->Connected(), kLong);

    Drive<TQVNetWork>("TQVNetWork", [](TQVNetWork& f) {
        test::SetText(f, "PhoNumber", "2222");
        test::Click(f, "OK");
    });
    NewForm<TQVNetWork>()->Execute();
    EXPECT_FALSE(logon->Connected());
    EXPECT_FALSE(logon->DialUp->Active());
    EXPECT_EQ(pppd.PeerFileAtHangUp(), comm::PppPeerText(old));
    EXPECT_NE(PeerFile().find("ATDT2222"), std::string::npos);
    // The logon form dials with the new settings from now on.
    EXPECT_TRUE(logon->SettingsLoaded());
    EXPECT_EQ(logon->Settings().Text(net::kPhoneNumber), "2222");
}

// An empty phone number is accepted when only mail is used. The first round creates the settings
// file and the second changes it, and the open logon form must take over both.
TEST_F(TQVNetWorkTest, AUnitThatOnlySendsMailKeepsNoNumberAndTheLogonFormFollowsEachChange) {
    auto logon = NewForm<TDialUpNet>();  // made at start-up, before NETLOG.QV3 was there
    DialUpNet = logon.get();
    EXPECT_FALSE(logon->SettingsLoaded());
    for (const char* smtp : {"127.0.0.1", "10.0.0.25"}) {
        SCOPED_TRACE(smtp);
        Drive<TQVNetWork>("TQVNetWork", [&](TQVNetWork& f) {
            EXPECT_EQ(test::Text(f, "PhoNumber"), "");
            // In the second round the box is already ticked from the stored settings, and another
            // click would clear it.
            if (!f.MailCheck->isChecked()) test::Click(f, "MailCheck");
            SetAddressText(*f.SmtpHost, smtp);
            test::SetText(f, "FromE_Mail", "unit@bj.cn");
            test::SetText(f, "ToE_Mail", "a@tj.cn");
            test::Click(f, "OK");
            EXPECT_FALSE(f.isVisible());
        });
        NewForm<TQVNetWork>()->Execute();
        EXPECT_TRUE(dialogs.Messages().empty());
        const auto r = Stored();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Text(net::kPhoneNumber), "");
        EXPECT_EQ(r->Text(net::kSmtpHost), smtp);
        // The entry dials nothing of its own; the logon form has what was confirmed.
        EXPECT_EQ(PeerFile().find("connect"), std::string::npos);
        EXPECT_NE(PeerFile().find("/dev/ttyS0\n"), std::string::npos);
        EXPECT_TRUE(logon->SettingsLoaded());
        // Compares all 1460 bytes, so any field the logon form failed to take over would show.
        EXPECT_EQ(logon->Settings(), *r);
    }
}

// The peers folder is pointed at a path that was never created, so writing the entry fails after
// the settings have been stored. The entry's failure must not undo the settings or keep them from
// the logon form.
TEST_F(TQVNetWorkTest, APeersFolderThatCannotBeWrittenIsAnEntryNotMade) {
    NetworkSettingsRecord old = NetworkSettingsRecord::Defaults();
    old.SetText(net::kPhoneNumber, "1111");
    Store(old);
    auto logon = NewForm<TDialUpNet>();
    DialUpNet = logon.get();
    ::setenv("QV_PPP_PEERS", (machine.Root() / "no-peers").c_str(), 1);
    Drive<TQVNetWork>("TQVNetWork", [&](TQVNetWork& f) {
        test::SetText(f, "PhoNumber", "2633");
        dialogs.Answer(ui::mrOk);
        test::Click(f, "OK");
    });
    NewForm<TQVNetWork>()->Execute();
    // One message carries both the failure and its cause; there is no second one for the file.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(StartsWith(dialogs.Messages()[0].text, "连接没有建成"));
    // and why: the entry's file, named.
    EXPECT_NE(dialogs.Messages()[0].text.find((machine.Root() / "no-peers" / "qvnet").string() + Gb("写文件错!")),
              std::string::npos)
        << dialogs.Messages()[0].text;
    const auto r = Stored();  // the settings were stored all the same
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text(net::kPhoneNumber), "2633");
    // and the logon form has them: its typed number dials, its mail goes to the stored servers.
    EXPECT_EQ(logon->Settings(), *r);
}

}  // namespace
}  // namespace qv::exchange

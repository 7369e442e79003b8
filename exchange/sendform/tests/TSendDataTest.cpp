#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/progress/TSTEP.h"
#include "core/context/TaskContext.h"
#include "core/picklists/FilePickList.h"
#include "core/shell/FormEntries.h"
#include "exchange/modem/ModemSettings.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/modemline/TTapiDial.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "exchange/sendform/SendRoutes.h"
#include "exchange/sendform/TSendData.h"
#include "platform/clock/Clock.h"
#include "platform/comm/PppPeer.h"
#include "platform/comm/TDialUp.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/FormTest.h"
#include "testing/ModemSendSweep.h"
#include "testing/ModemSimulator.h"
#include "testing/PppdStandIn.h"
#include "testing/SentRecordFile.h"
#include "testing/SmtpSink.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv;
namespace net = qv::exchange::net;
constexpr int kLong = 20000;

bool StartsWith(const std::string& gbText, const char* utf8) { return gbText.rfind(Gb(utf8), 0) == 0; }

void ChooseTab(ui::TForm& f, int tab) { test::Find<TCEOTabControl>(f, "TabCtrl").TabBar()->setCurrentIndex(tab); }
int TabOf(ui::TForm& f) { return test::Find<TCEOTabControl>(f, "TabCtrl").TabIndex(); }

class TSendDataTest : public test::FormTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        Context().InstallRoot = "C:\\QV3\\";
        EXPECT_TRUE(files::MakeFolder("C:\\QV3\\"));
        RegisterSendData();
    }
    void TearDown() override {
        logon.reset();
        exchange::DialUpNet = nullptr;
        qv::orvenda::Forms().SendFiles = nullptr;
    }

    // The name of a database (mode 0) or code library (mode 1) of the task's current period.
    static std::string FileName(int mode, const std::string& stem) {
        const std::string pattern = FilePickPattern(mode, 0);
        const std::string name = pattern.substr(pattern.find_last_of('\\') + 1);
        return stem + name.substr(1);  // "*.04C" -> stem + ".04C"
    }
    std::string WriteFile(int mode, const std::string& stem, const std::string& bytes) {
        const std::string name = FileName(mode, stem);
        const std::string folder = mode == 0 ? Context().DataFolder : Context().CodeFolder;
        machine.WriteFile(folder + name, bytes);
        return name;
    }
    // A database (mode 0) or code library (mode 1) of `records` seeded records, as the senders
    // take it; its name, its bytes on disk in `bytes`.
    std::string WriteDatabase(int mode, const std::string& stem, int records, int length, std::uint32_t seed,
                              std::string* bytes = nullptr) {
        const std::string name = FileName(mode, stem);
        const std::string folder = mode == 0 ? Context().DataFolder : Context().CodeFolder;
        const std::string written = test::WriteSentRecordFile(machine, folder, name, records, length, seed);
        if (bytes != nullptr) *bytes = written;
        return name;
    }

    // The logon form the program keeps, with NETLOG.QV3 as `settings` (none: no file).
    void MakeLogon(const std::optional<exchange::NetworkSettingsRecord>& settings) {
        if (settings) ASSERT_TRUE(exchange::WriteNetworkSettings("C:\\QV3\\", *settings));
        logon = ui::NewForm<exchange::TDialUpNet>();
        exchange::DialUpNet = logon.get();
    }
    static exchange::NetworkSettingsRecord MailSettings(int port) {
        (void)port;
        exchange::NetworkSettingsRecord r = exchange::NetworkSettingsRecord::Defaults();
        r.SetText(net::kUnitName, Gb("北京市统计局"));
        r.SetText(net::kPhoneNumber, "2633");
        r.SetFlag(net::kUseMail, true);
        r.SetText(net::kSmtpHost, "127.0.0.1");
        r.SetText(net::kSender, "unit@bj.cn");
        r.SetRecipients({"office@tj.cn", "nobody@tj.cn"});
        return r;
    }
    // Brings the dial-up connection up through the pppd stand-in.
    void Connect() {
        comm::PppPeer peer;
        peer.device = "/dev/ttyS0";
        peer.number = "2633";
        ASSERT_TRUE(comm::WritePppPeer(peer));
        pppd.Script({"say local  IP address 10.0.0.5", "wait"});
        logon->OKClick();
        QTRY_VERIFY_WITH_TIMEOUT(logon->Connected(), kLong);
    }

    test::PppdStandIn pppd{machine};
    std::unique_ptr<exchange::TDialUpNet> logon;
};

TEST_F(TSendDataTest, WithoutFilesTheDialogDoesNotOpen) {
    for (int mode : {0, 1}) {
        dialogs.Answer(ui::mrOk);
        qv::orvenda::Forms().SendFiles(mode);
        ASSERT_EQ(dialogs.Messages().size(), static_cast<std::size_t>(mode + 1));
        EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, mode == 0 ? "没有数据库,不能传输" : "没有代码库,不能传输"));
    }
    EXPECT_TRUE(dialogs.Forms().empty());
}

TEST_F(TSendDataTest, BothModesListTheFirst300FilesByName) {
    MakeLogon(std::nullopt);
    for (int i = 304; i >= 0; --i) {
        char stem[8];
        std::snprintf(stem, sizeof stem, "U%03d", i);
        WriteFile(0, stem, std::string(static_cast<std::size_t>(i + 1), 'x'));
    }
    WriteFile(1, "QY", "code");
    Drive<TSendData>("TSendData", [](TSendData& f) {
        EXPECT_EQ(f.Caption(), Gb("数据库传输"));
        ASSERT_EQ(f.ListedNames().size(), 300u);
        EXPECT_EQ(f.ListedNames().front(), FileName(0, "U000"));
        EXPECT_EQ(f.ListedNames().back(), FileName(0, "U299"));
        EXPECT_EQ(f.XZDB->GetCells(1, 0), Gb("数据库名"));
        EXPECT_EQ(f.XZDB->GetCells(2, 3), "        3");
        EXPECT_EQ(test::Text(f, "TOS"), Gb("拨通电话的计算机"));
        EXPECT_EQ(test::Text(f, "Bhwl"), Gb("电话拨号"));
        test::Click(f, "Exit");
    });
    qv::orvenda::Forms().SendFiles(0);
    Drive<TSendData>("TSendData", [](TSendData& f) {
        EXPECT_EQ(f.Caption(), Gb("代码库传输"));
        EXPECT_EQ(f.ListedNames(), std::vector<std::string>{FileName(1, "QY")});
        EXPECT_EQ(f.XZDB->GetCells(1, 0), Gb("代码库名"));
        test::Click(f, "Exit");
    });
    qv::orvenda::Forms().SendFiles(1);
}

// A ticked database that its readers refuse (cut short, its signature overwritten) is named
// before any call is made, and nothing goes.
TEST_F(TSendDataTest, ADamagedDatabaseIsNamedBeforeAnyCall) {
    std::string whole;
    const std::string name = WriteDatabase(0, "QY", 10, 100, 7, &whole);
    WriteDatabase(0, "ZZ", 1, 10, 8);
    MakeLogon(std::nullopt);
    for (const test::DamagedRecordFile& c : test::DamagedRecordFiles(whole)) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(Context().DataFolder + name, c.bytes);
        Drive<TSendData>("TSendData", [&](TSendData& f) {
            f.XZDB->SetXzMark(0, 1);
            f.XZDB->SetXzMark(1, 1);
            const std::size_t shown = dialogs.Messages().size();
            dialogs.Answer(ui::mrOk);
            test::Click(f, "OK");  // no dialog of the modem is scripted: a call would fail the test
            ASSERT_EQ(dialogs.Messages().size(), shown + 1);
            EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, ("(" + name + ")文件已损坏,没有传送").c_str()));
            test::Click(f, "Exit");
        });
        qv::orvenda::Forms().SendFiles(0);
        EXPECT_EQ(machine.ReadFile(Context().DataFolder + name), c.bytes);
    }
}

// A browsed file whose folder did not list is said not to read, never missing or sendable.
TEST_F(TSendDataTest, ABrowsedFileWhoseFolderDoesNotListIsSaidNotToRead) {
    machine.WriteFile("C:\\OUT\\DATA.04D", "some bytes");
    const qv::exchange::BrowsedFile file{"C:\\OUT\\", "DATA.04D"};
    EXPECT_EQ(qv::exchange::BrowsedFileProblem(file), "");
    qv::files::FaultInjector::FailNth(qv::files::FileOp::List, 1);
    const std::string problem = qv::exchange::BrowsedFileProblem(file);
    qv::files::FaultInjector::Clear();
    EXPECT_EQ(problem, "(DATA.04D)" + Gb("不能读,不能传输"));
}

TEST_F(TSendDataTest, TheMailTabNeedsSettingsAndListsTheRecipientsOfAMailThatIsUsed) {
    WriteFile(0, "QY", "data");
    MakeLogon(std::nullopt);
    Drive<TSendData>("TSendData", [&](TSendData& f) {
        dialogs.Answer(ui::mrOk);
        ChooseTab(f, TSendData::kMailTab);
        EXPECT_EQ(TabOf(f), TSendData::kPointToPointTab);
        EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, "没有进行网络设置,不能使用电子信箱"));
        test::Click(f, "Exit");
    });
    qv::orvenda::Forms().SendFiles(0);

    exchange::NetworkSettingsRecord unused = MailSettings(0);
    unused.SetFlag(net::kUseMail, false);
    MakeLogon(unused);
    Drive<TSendData>("TSendData", [&](TSendData& f) {
        ChooseTab(f, TSendData::kMailTab);
        EXPECT_EQ(TabOf(f), TSendData::kMailTab);
        EXPECT_EQ(f.TOS->count(), 0);
        EXPECT_FALSE(f.TOS->isEnabled());
        test::Click(f, "Exit");
    });
    qv::orvenda::Forms().SendFiles(0);

    MakeLogon(MailSettings(0));
    Connect();
    Drive<TSendData>("TSendData", [&](TSendData& f) {
        ChooseTab(f, TSendData::kMailTab);
        ASSERT_EQ(f.TOS->count(), 2);
        EXPECT_EQ(test::Text(f, "TOS"), "office@tj.cn");
        EXPECT_EQ(test::Text(f, "Bhwl"), Gb("挂断电话"));
        // Browsing sends over a modem call only: here it asks for nothing and sends nothing.
        test::Click(f, "FFile");
        EXPECT_TRUE(dialogs.Dialogs().empty());
        // Not away from the e-mail tab while its connection is up.
        dialogs.Answer(ui::mrOk);
        ChooseTab(f, TSendData::kPointToPointTab);
        EXPECT_EQ(TabOf(f), TSendData::kMailTab);
        EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, "不能改变传输方式"));
        // Leaving the dialog with a connection up asks; No keeps it open, Yes hangs up.
        dialogs.Answer(ui::mrNo);
        test::Click(f, "Exit");
        EXPECT_TRUE(f.isVisible());
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Exit");
        EXPECT_FALSE(f.isVisible());
    });
    qv::orvenda::Forms().SendFiles(0);
    EXPECT_FALSE(logon->Connected());
    EXPECT_FALSE(logon->DialUp->Active());
}

TEST_F(TSendDataTest, ADatabaseSentOverAModemCallArrivesUnderTheTransferMark) {
    test::ModemSimulator sim;
    const int sending = sim.AddModem("1001");
    const int receiving = sim.AddModem("2002");
    // The receiver's first reply comes late, so the transfer is surely still going when the
    // test turns to the tabs.
    test::RelayFaults late;
    late.holdFrames = {{0, 300}};
    sim.SetFaults(receiving, late);
    sim.Start();
    {
        std::ofstream ini(machine.Root() / "modems.ini");
        ini << sim.Device(sending) << "\n" << sim.Device(receiving) << "\n";
    }
    EXPECT_TRUE(files::MakeFolder("C:\\RECV\\"));
    Context().CurrentTask.TransferMark = "BJ";
    std::string data;
    const std::string name = WriteDatabase(0, "QY", 50, 100, 9, &data);
    MakeLogon(std::nullopt);
    exchange::TTapiDial receiver;
    receiver.Timings.hangUp = comm::HangUpTimes{50, 50, 500};
    receiver.ReadMark = true;
    receiver.SetFilePath("C:\\RECV\\");
    receiver.SetModemName(sim.Device(receiving));
    ASSERT_TRUE(receiver.Open());
    auto modem = ui::NewForm<exchange::TDialUpGet>();
    modem->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
    modem->TDial->Timings.transfer.senderStartPauseMs = 20;
    exchange::DialUpGet = modem.get();

    Drive<TSendData>("TSendData", [&](TSendData& f) {
        f.XZDB->SetXzMark(0, 1);
        // No call yet: "开始传输" dials first.
        dialogs.OnForm("TDialUpGet", [](ui::TForm& d) {
            test::SetText(d, "PhoNumber", "2002");
            test::Click(d, "OK");
            QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), kLong);
        });
        dialogs.Answer(ui::mrOk);  // 传输成功
        test::Click(f, "OK");
        // The transfer runs on while the window takes events: the tab may not change under it.
        ASSERT_TRUE(modem->Sending());
        // Its progress shows in front of this modal dialog, not beneath it.
        ASSERT_NE(exchange::TransferProgress, nullptr);
        EXPECT_TRUE(exchange::TransferProgress->isVisible());
        EXPECT_EQ(exchange::TransferProgress->parentWidget(), &f);
        dialogs.Answer(ui::mrOk);
        ChooseTab(f, TSendData::kMailTab);
        EXPECT_EQ(TabOf(f), TSendData::kPointToPointTab);
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_TRUE(StartsWith(dialogs.Messages()[0].text, "不能改变传输方式"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.Messages().size() == 2, kLong);
        EXPECT_TRUE(StartsWith(dialogs.Messages()[1].text, "传输成功"));
        EXPECT_EQ(test::Text(f, "Bhwl"), Gb("挂断电话"));
        // The far end hangs up: the button dials again, and does.
        receiver.Close();
        QTRY_VERIFY_WITH_TIMEOUT(!modem->Connected(), kLong);
        EXPECT_EQ(test::Text(f, "Bhwl"), Gb("电话拨号"));
        ASSERT_TRUE(receiver.Open());
        test::Click(f, "Bhwl");
        ASSERT_TRUE(modem->Connected());
        EXPECT_EQ(test::Text(f, "Bhwl"), Gb("挂断电话"));
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Exit");
    });
    qv::orvenda::Forms().SendFiles(0);
    EXPECT_FALSE(modem->Connected());
    EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJ" + name) == data);
    modem.reset();
    exchange::DialUpGet = nullptr;
}

// The stored number dialled from the transfer dialog (电话拨号, then 开始 in the modem dialog)
// and a code library sent to a line that answers in a process of its own, with each read, open,
// listing and look-up failing in turn and BHDEV.QV3 and the library damaged: the file that did
// not read is named, nothing is sent from it and nothing stored over it; else the library
// arrives as in a clean run, in the receiving folder and nowhere else.
TEST_F(TSendDataTest, DiallingAndSendingSaysWhatDidNotReadOrSendsAsWithoutFaults) {
    test::ModemSimulator sim;
    test::ModemSendSweep send;
    send.sim = &sim;
    send.sending = sim.AddModem("1001");
    send.receiving = sim.AddModem("2002");
    sim.Start();
    std::ofstream(machine.Root() / "modems.ini") << sim.Device(send.sending) << "\n" << sim.Device(send.receiving) << "\n";
    Context().CurrentTask.TransferMark = "BJ";
    WriteDatabase(1, "QY", 6, 100, 11);
    modem::ModemSettingsRecords stored;
    const std::string device = sim.Device(send.sending);
    const std::string number = "2002";
    std::copy(device.begin(), device.end(), stored.device.begin());
    std::copy(number.begin(), number.end(), stored.number.begin());
    ASSERT_TRUE(modem::WriteModemSettings("C:\\QV3\\", stored));
    MakeLogon(std::nullopt);

    std::unique_ptr<exchange::TDialUpGet> modemForm;
    send.drive = machine.Drive('C');
    send.receiveFolder = "C:\\RECV\\";
    send.folders = {machine.Host("C:\\QV3\\"), machine.Host(Context().CodeFolder)};
    send.written = {machine.Host("C:\\RECV\\BJ" + FileName(1, "QY"))};
    send.makeModem = [&] {
        modemForm = ui::NewForm<exchange::TDialUpGet>();
        exchange::DialUpGet = modemForm.get();
        return modemForm.get();
    };
    send.dropModem = [&] {
        exchange::DialUpGet = nullptr;
        modemForm.reset();
    };
    send.open = [] { qv::orvenda::Forms().SendFiles(1); };
    send.choose = [](ui::TForm& f) { dynamic_cast<TSendData&>(f).XZDB->SetXzMark(0, 1); };
    test::RunModemSendSweep(send);
}

class TSendDataMailTest : public TSendDataTest {
protected:
    void SetUp() override {
        TSendDataTest::SetUp();
        if (!sink.Available()) GTEST_SKIP() << "no aiosmtpd here (scripts/install.sh installs python3-aiosmtpd)";
        ::setenv("QV_SMTP_PORT", std::to_string(sink.Port()).c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QV_SMTP_PORT");
        TSendDataTest::TearDown();
    }
    test::SmtpSink sink{machine.Root() / "mail", {"nobody@tj.cn"}};
};

TEST_F(TSendDataMailTest, TheTickedDatabasesArriveAsOneMail) {
    std::string a;
    std::string b;
    const std::string nameA = WriteDatabase(0, "QY", 300, 1000, 1, &a);
    WriteFile(0, "QZ", "not ticked");
    const std::string nameB = WriteDatabase(0, "ZZ", 1, 77, 2, &b);
    MakeLogon(MailSettings(0));
    Connect();
    const FixedClock clock(DateTime{2004, 4, 2, 8, 30, 0});
    Drive<TSendData>("TSendData", [&](TSendData& f) {
        ChooseTab(f, TSendData::kMailTab);
        f.XZDB->SetXzMark(0, 1);
        f.XZDB->SetXzMark(2, 1);
        dialogs.Answer(ui::mrOk);
        test::Click(f, "OK");
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_TRUE(StartsWith(dialogs.Messages()[0].text, "传输成功"));
        dialogs.Answer(ui::mrYes);  // hang up on the way out
        test::Click(f, "Exit");
    });
    qv::orvenda::Forms().SendFiles(0);
    const auto mails = sink.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "unit@bj.cn");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"office@tj.cn"});
    EXPECT_EQ(mails[0].headers.at("Subject"), "测试任务2004年03月份数据库(北京市统计局)");
    EXPECT_EQ(mails[0].body, "FHBDATA\r\n" + Gb("测试任务") + "\r\nY\r\n2004\r\n");
    ASSERT_EQ(mails[0].attachments.size(), 2u);
    EXPECT_EQ(mails[0].attachments[0].first, nameA);
    EXPECT_TRUE(mails[0].attachments[0].second == a);
    EXPECT_EQ(mails[0].attachments[1].first, nameB);
    EXPECT_EQ(mails[0].attachments[1].second, b);
}

// The subject names the task's period as its kind counts it; a code library mail names the year.
TEST_F(TSendDataMailTest, TheSubjectFollowsThePeriodKindAndWhatIsSent) {
    const struct {
        char kind;
        int period;
        int mode;
        const char* subject;
    } cases[] = {
        {kPeriodQuarterly, 2, 0, "测试任务2004年02季度数据库(北京市统计局)"},
        {kPeriodAnnual, 0, 0, "测试任务2004年数据库(北京市统计局)"},
        {kPeriodMonthly, 11, 1, "测试任务2004年代码库(北京市统计局)"},
    };
    MakeLogon(MailSettings(0));
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        Connect();
        Context().CurrentTask.PeriodKind = c.kind;
        Context().CurrentPeriod = c.period;
        const std::string name = WriteDatabase(c.mode, "QY", 1, 5, 3);
        Drive<TSendData>("TSendData", [&](TSendData& f) {
            ChooseTab(f, TSendData::kMailTab);
            f.XZDB->SetXzMark(0, 1);
            const std::size_t shown = dialogs.Messages().size();
            dialogs.Answer(ui::mrOk);
            test::Click(f, "OK");
            // The mail is said to have gone, as the modem send says it: else the person sends it again.
            ASSERT_EQ(dialogs.Messages().size(), shown + 1);
            EXPECT_TRUE(StartsWith(dialogs.Messages().back().text, "传输成功"));
            EXPECT_EQ(dialogs.Messages().back().icon, ui::MessageIcon::Information);
            dialogs.Answer(ui::mrYes);  // the dialog closes only by hanging up
            test::Click(f, "Exit");
        });
        qv::orvenda::Forms().SendFiles(c.mode);
        const auto mails = sink.Messages();
        ASSERT_EQ(mails.size(), ++sent);
        EXPECT_EQ(mails.back().headers.at("Subject"), c.subject);
        ASSERT_EQ(mails.back().attachments.size(), 1u);
        EXPECT_EQ(mails.back().attachments[0].first, name);
    }
}

TEST_F(TSendDataMailTest, ARefusedRecipientIsATransferFailure) {
    WriteDatabase(0, "QY", 1, 4, 4);
    MakeLogon(MailSettings(0));
    Connect();
    Drive<TSendData>("TSendData", [&](TSendData& f) {
        ChooseTab(f, TSendData::kMailTab);
        test::Choose(f, "TOS", "nobody@tj.cn");
        f.XZDB->SetXzMark(0, 1);
        dialogs.Answer(ui::mrOk);
        test::Click(f, "OK");
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_TRUE(StartsWith(dialogs.Messages()[0].text, "传输失败"));
        EXPECT_EQ(dialogs.Messages()[0].icon, ui::MessageIcon::Stop);
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Exit");
    });
    qv::orvenda::Forms().SendFiles(0);
    EXPECT_TRUE(sink.Messages().empty());
}

}  // namespace
}  // namespace orvenda

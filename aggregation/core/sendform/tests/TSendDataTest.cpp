// Sumbrant's transfer dialog: its lists, a unit's upload files sent over a modem call to a
// receiving line (byte for byte, under their own names) with the progress in front of the
// dialog, the dial button after a dropped call, the report mail on a local SMTP server
// (subject, body, attachments), a refused connection said, and nothing sent without data.

#include "aggregation/core/sendform/TSendData.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/shell/TDialUpGet.h"
#include "aggregation/tables/uploadform/tests/UploadFormsFixture.h"
#include "controls/small/TCEOTabControl.h"
#include "core/progress/TSTEP.h"
#include "exchange/modem/ModemSettings.h"
#include "exchange/modemline/TTapiDial.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/clock/Clock.h"
#include "platform/comm/PppPeer.h"
#include "platform/comm/TDialUp.h"
#include "platform/files/FileInfo.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "platform/ui/CommonDialogs.h"
#include "testing/ModemSendSweep.h"
#include "testing/ModemSimulator.h"
#include "testing/PppdStandIn.h"
#include "testing/SentRecordFile.h"
#include "testing/SmtpSink.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
namespace net = exchange::net;
constexpr int kSendLong = 20000;

class AggSendDataTest : public test::UploadFormsTest {
protected:
    void SetUp() override {
        UploadFormsTest::SetUp();
        RegisterAggSendData();
        DialUpPrompt() = [](int kind, const std::string& gbText) { ShowPrompt(kPromptPlain, kind, "%s", gbText.c_str()); };
    }
    void TearDown() override {
        logon.reset();
        exchange::DialUpNet = nullptr;
        DialUpGet = nullptr;
        DialUpPrompt() = nullptr;
        UploadFormsTest::TearDown();
    }
    void Run(const std::function<void(TSendData&)>& script) {
        dialogs.OnForm("TSendData", [&](ui::TForm& f) { script(dynamic_cast<TSendData&>(f)); });
        Forms().SendData(0);
    }
    static void ChooseTab(TSendData& f, int tab) { f.TabCtrl->TabBar()->setCurrentIndex(tab); }
    // The upload files of `unit` (its code) for `tables`, as the dialog makes them, made apart.
    std::string Expected(const UploadUnit& unit, const std::vector<int>& tables, std::string_view name) const {
        const std::string folder = "C:\\EXPECT\\";
        EXPECT_FALSE(BuildUploadSet(folder, {unit}, tables, {}).Names.empty());
        return machine.ReadFile(folder + std::string(name));
    }
    // Nothing of a send is left in DATA under a name a file there can have: no staging folder,
    // no upload file.
    void NothingStaged(const std::vector<std::string>& names) const {
        files::ForgetTouchedFolders();
        const files::DirListing listing = files::ListDirectory(Context().DataFolder + "*.*", true);
        ASSERT_FALSE(listing.Failed());
        for (const files::DirEntry& entry : listing.entries) {
            EXPECT_NE(entry.name, "DATA");
            EXPECT_FALSE(files::IsWorkFileName(entry.name)) << entry.name;
            for (const std::string& name : names) EXPECT_NE(entry.name, name);
        }
    }

    void MakeLogon(const std::optional<exchange::NetworkSettingsRecord>& settings) {
        if (settings) {
            ASSERT_TRUE(exchange::WriteNetworkSettings(Context().InstallRoot, *settings));
        }
        logon = ui::NewForm<exchange::TDialUpNet>();
        exchange::DialUpNet = logon.get();
    }
    static exchange::NetworkSettingsRecord MailSettings() {
        exchange::NetworkSettingsRecord r = exchange::NetworkSettingsRecord::Defaults();
        r.SetText(net::kUnitName, Gb("北京市统计局"));
        r.SetText(net::kPhoneNumber, "2633");
        r.SetFlag(net::kUseMail, true);
        r.SetText(net::kSmtpHost, "127.0.0.1");
        r.SetText(net::kSender, "unit@bj.cn");
        r.SetRecipients({"office@tj.cn"});
        return r;
    }
    void Connect() {
        comm::PppPeer peer;
        peer.device = "/dev/ttyS0";
        peer.number = "2633";
        ASSERT_TRUE(comm::WritePppPeer(peer));
        pppd.Script({"say local  IP address 10.0.0.5", "wait"});
        logon->OKClick();
        QTRY_VERIFY_WITH_TIMEOUT(logon->Connected(), kSendLong);
    }
    // Sends the marked tables of unit `unit` by mail and hangs up on the way out.
    void MailTables(int unit, const std::vector<int>& tables) {
        Run([&](TSendData& f) {
            ChooseTab(f, TSendData::kMailTab);
            f.XZDW->SetRow(f.XZDW->FixedRows() + unit - 1);
            Mark(*f.XZBB, tables);
            dialogs.Answer(ui::mrOk);  // 传输成功
            test::Click(f, "OK");
            // Said as the modem send says it, so the person does not send the same mail again.
            EXPECT_EQ(dialogs.Messages().back().icon, ui::MessageIcon::Information);
            dialogs.Answer(ui::mrYes);  // 挂断电话吗?
            test::Click(f, "Exit");
        });
    }

    test::PppdStandIn pppd{machine};
    std::unique_ptr<exchange::TDialUpNet> logon;
};

TEST_F(AggSendDataTest, TheListsShowTheUnitsTablesAndPeriodsAndNothingIsSentWithoutData) {
    machine.WriteFile(Context().DataFolder + "01-03.HZA", "");
    MakeLogon(std::nullopt);
    Run([&](TSendData& f) {
        EXPECT_EQ(Utf8(f.Caption()), "汇总数据传输");
        EXPECT_THAT(Column(f, "XZDW", 1), ElementsAre(::testing::StartsWith(" 001. 一厂(U1)"),
                                                      ::testing::StartsWith(" 002. 二厂(HZA)"),
                                                      ::testing::StartsWith(" 003. 三厂(U3)")));
        EXPECT_EQ(Utf8(ui::FromQString(f.YFXZ->itemText(1))), " 01-03月份统计结果");
        // A result chosen gives the fixed tables' values under the current period's name.
        f.YFXZ->setCurrentIndex(1);
        EXPECT_EQ(f.ResultName(), "01-03");
        f.YFXZ->setCurrentIndex(0);
        EXPECT_EQ(f.ResultName(), "");
        EXPECT_EQ(Utf8(ui::FromQString(f.TOS->currentText())), "拨通电话的计算机");
        // The mail tab needs the network settings.
        dialogs.Answer(ui::mrOk);
        ChooseTab(f, TSendData::kMailTab);
        EXPECT_EQ(f.TabCtrl->TabIndex(), TSendData::kPointToPointTab);
        // Nothing marked: nothing made. Unit 3 has no F file: "上报文件没有数据".
        EXPECT_TRUE(f.PrepareUploadSet().empty());
        f.XZDW->SetRow(f.XZDW->FixedRows() + 2);
        Mark(*f.XZBB, {2});
        dialogs.Answer(ui::mrOk);
        EXPECT_TRUE(f.PrepareUploadSet().empty());
        EXPECT_FALSE(std::filesystem::exists(machine.Host(Context().DataFolder + "DATA")));
        test::Click(f, "Exit");
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"没有进行网络设置,不能使用电子信箱", "上报文件没有数据"}));
}

// A DATA that does not list is named and the form does not open: its results would be offered as
// none.
TEST_F(AggSendDataTest, ADataFolderThatDoesNotListIsNamed) {
    machine.WriteFile(Context().DataFolder + "01-03.HZA", "");
    MakeLogon(std::nullopt);
    dialogs.AnswerEveryMessage(ui::mrOk);
    files::FaultInjector::FailNth(files::FileOp::List, 1, true);
    Forms().SendData(0);
    files::FaultInjector::Clear();
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_EQ(Said(), std::vector<std::string>{Utf8(Context().DataFolder) + "读文件错!"});
}

// Unlike the per-unit dialog, 浏览文件 asks for a file on the mail tab too, from the root of C:
// (it still sends only over a modem call: none is up, so nothing goes).
TEST_F(AggSendDataTest, BrowsingAsksForAFileOnTheMailTabToo) {
    MakeLogon(MailSettings());
    Run([&](TSendData& f) {
        ChooseTab(f, TSendData::kMailTab);
        ASSERT_EQ(f.TabCtrl->TabIndex(), TSendData::kMailTab);
        dialogs.AnswerFile(std::nullopt);
        test::Click(f, "FFile");
        test::Click(f, "Exit");
    });
    ASSERT_EQ(dialogs.Dialogs().size(), 1U);
    EXPECT_EQ(dialogs.Dialogs()[0].title, Gb("选择要传输的文件"));
    EXPECT_EQ(dialogs.Dialogs()[0].folder, "C:\\");
    EXPECT_TRUE(Said().empty());
}

// A modem dialog whose calls reach a receiving line at "2002", both on simulated modems.
class AggSendModemTest : public AggSendDataTest {
protected:
    void SetUp() override {
        AggSendDataTest::SetUp();
        sending = sim.AddModem("1001");
        receiving = sim.AddModem("2002");
        sim.Start();
        {
            std::ofstream ini(machine.Root() / "modems.ini");
            ini << sim.Device(sending) << "\n" << sim.Device(receiving) << "\n";
        }
        ASSERT_TRUE(files::MakeFolder("C:\\RECV\\"));
        MakeLogon(std::nullopt);
        receiver.Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        receiver.ReadMark = true;
        receiver.SetFilePath("C:\\RECV\\");
        receiver.SetModemName(sim.Device(receiving));
        ASSERT_TRUE(receiver.Open());
        modem = ui::NewForm<TDialUpGet>();
        modem->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        modem->TDial->Timings.transfer.senderStartPauseMs = 20;
        DialUpGet = modem.get();
    }
    void TearDown() override {
        modem.reset();
        DialUpGet = nullptr;
        AggSendDataTest::TearDown();
    }
    // The dialling dialog, when it shows, dials the receiving line.
    void DialWhenAsked() {
        dialogs.OnForm("TDialUpGet", [](ui::TForm& d) {
            test::SetText(d, "PhoNumber", "2002");
            test::Click(d, "OK");
            QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), kSendLong);
        });
    }

    test::ModemSimulator sim;
    int sending = 0;
    int receiving = 0;
    exchange::TTapiDial receiver;
    std::unique_ptr<TDialUpGet> modem;
};

// The stored number dialled from the transfer dialog (电话拨号, then 开始 in Sumbrant's modem
// dialog) to a line that answers in a process of its own, and 开始传输 with nothing chosen, with
// each read, open, listing and look-up failing in turn and BHDEV.QV3 damaged: the file that did
// not read is named and nothing stored over it, else the call goes as in a clean run.
TEST_F(AggSendDataTest, DiallingSaysWhatDidNotReadOrCallsAsWithoutFaults) {
    test::ModemSimulator sim;
    test::ModemSendSweep send;
    send.sim = &sim;
    send.sending = sim.AddModem("1001");
    send.receiving = sim.AddModem("2002");
    sim.Start();
    std::ofstream(machine.Root() / "modems.ini") << sim.Device(send.sending) << "\n" << sim.Device(send.receiving) << "\n";
    modem::ModemSettingsRecords stored;
    const std::string device = sim.Device(send.sending);
    const std::string number = "2002";
    std::copy(device.begin(), device.end(), stored.device.begin());
    std::copy(number.begin(), number.end(), stored.number.begin());
    ASSERT_TRUE(modem::WriteModemSettings(Context().InstallRoot, stored));
    MakeLogon(std::nullopt);

    std::unique_ptr<TDialUpGet> modemForm;
    send.drive = machine.Drive('C');
    send.receiveFolder = "C:\\RECV\\";
    send.folders = {machine.Host(Context().InstallRoot)};
    send.makeModem = [&]() -> exchange::TDialUpGet* {
        modemForm = ui::NewForm<TDialUpGet>();
        DialUpGet = modemForm.get();
        return modemForm.get();
    };
    send.dropModem = [&] {
        DialUpGet = nullptr;
        modemForm.reset();
    };
    send.open = [] { Forms().SendData(0); };
    send.choose = [](ui::TForm&) {};
    test::RunModemSendSweep(send);
}

TEST_F(AggSendModemTest, AUnitsUploadFilesArriveOverAModemCallByteForByte) {
    Run([&](TSendData& f) {
        f.XZDW->SetRow(f.XZDW->FixedRows() + 1);  // unit 2: no code, the task's identifier
        Mark(*f.XZBB, {1, 2});
        DialWhenAsked();
        dialogs.Answer(ui::mrOk);  // 传输成功
        test::Click(f, "OK");
        EXPECT_EQ(f.UploadNames(), (std::vector<std::string>{"HZA.03A", "HZA.03B"}));
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.Messages().size() == 1, kSendLong);
        EXPECT_EQ(Said(), std::vector<std::string>{"传输成功"});
        dialogs.Answer(ui::mrYes);  // 挂断电话吗?
        test::Click(f, "Exit");
    });
    EXPECT_FALSE(modem->Connected());
    for (const char* name : {"HZA.03A", "HZA.03B"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(machine.ReadFile(std::string("C:\\RECV\\") + name) == Expected({2, "", "HZA"}, {1, 2}, name));
    }
    EXPECT_EQ(machine.ReadFile("C:\\RECV\\HZA.03B"), DataFile("HZBF002.03B"));
    NothingStaged({"HZA.03A", "HZA.03B"});
}

TEST_F(AggSendModemTest, TheProgressStandsInFrontOfTheDialogAndADroppedCallLetsTheButtonDialAgain) {
    // What the user sees as each file starts: the progress window shown, owned by the dialog.
    std::vector<std::string> seen;
    Run([&](TSendData& f) {
        auto total = modem->TDial->OnTotalByteNum;
        modem->TDial->OnTotalByteNum = [&, total](exchange::TTapiDial* s, const std::string& name, std::int32_t n) {
            total(s, name, n);
            const TSTEP* p = exchange::TransferProgress;
            const bool shown = p != nullptr && p->isVisible();
            const bool inFront = p != nullptr && p->parentWidget() == &f && p->windowHandle() != nullptr &&
                                 p->windowHandle()->transientParent() == f.windowHandle();
            seen.push_back(name + (shown ? " shown" : " hidden") + (inFront ? " in front" : " behind"));
        };
        Mark(*f.XZBB, {1, 2});
        DialWhenAsked();
        dialogs.Answer(ui::mrOk);  // 传输成功
        test::Click(f, "OK");
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.Messages().size() == 1, kSendLong);
        EXPECT_EQ(seen, (std::vector<std::string>{"U1.03A shown in front", "U1.03B shown in front"}));
        EXPECT_EQ(Utf8(test::Text(f, "Bhwl")), "挂断电话");

        // The far end hangs up between sends.
        receiver.Close();
        QTRY_VERIFY_WITH_TIMEOUT(!modem->Connected(), kSendLong);
        EXPECT_EQ(Utf8(test::Text(f, "Bhwl")), "电话拨号");
        ASSERT_TRUE(receiver.Open());

        // The call drops during a send: 传输失败, and the button dials again.
        test::RelayFaults drop;
        drop.hangUpAtByte = 600;
        sim.SetFaults(sending, drop);
        dialogs.Answer(ui::mrOk);  // 传输失败
        test::Click(f, "OK");  // dials first: no call is up
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.Messages().size() == 2 && !modem->Connected(), kSendLong);
        EXPECT_EQ(Utf8(test::Text(f, "Bhwl")), "电话拨号");
        EXPECT_EQ(exchange::TransferProgress, nullptr);
        test::Click(f, "Exit");  // no call up: nothing asked
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"传输成功", "传输失败"}));
    // A failure takes the stop icon, never the information icon of a success.
    EXPECT_EQ(dialogs.Messages()[0].icon, ui::MessageIcon::Information);
    EXPECT_EQ(dialogs.Messages()[1].icon, ui::MessageIcon::Stop);
}

// 浏览文件 takes a file outside the machine's drives (a host path) as it takes one on C:: it
// arrives under its bare name, byte for byte. A file the line cannot send is said before any
// call is dialled.
TEST_F(AggSendModemTest, ABrowsedFileOutsideTheDrivesIsSentOrTheReasonSaid) {
    const std::filesystem::path outside = machine.Root() / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "hz0104.dat") << std::string(700, 'h');
    std::ofstream(outside / "report-2004.xlsx") << "x";
    std::ofstream(outside / "empty.dat");
    // A record file goes whole or not at all: the other side's readers refuse a damaged one.
    const std::string record = test::WriteSentRecordFile(machine, "C:\\", "RECORDS.DAT", 4, 200, 5);
    std::ofstream(outside / "cut.dat", std::ios::binary) << record.substr(0, 560);
    std::ofstream(outside / "sign.dat", std::ios::binary) << std::string(record).replace(2, 10, "XXXXXXXXXX");
    auto chosen = [&](const char* name) { return *ui::ChosenPath(QString::fromStdString((outside / name).string())); };
    ASSERT_EQ(chosen("hz0104.dat").front(), '/') << "the file must lie under no drive";

    struct Case {
        const char* name;
        const char* said;  // UTF-8, the start of what is said before dialling; nullptr: sent
    } cases[] = {
        {"report-2004.xlsx", "(REPORT-2004.XLSX)不是8.3格式的文件名"},
        {"empty.dat", "(EMPTY.DAT)文件是空的"},
        {"gone.dat", "(GONE.DAT)文件不存在"},
        {"cut.dat", "(CUT.DAT)文件已损坏,没有传送"},
        {"sign.dat", "(SIGN.DAT)文件已损坏,没有传送"},
        {"hz0104.dat", nullptr},
    };
    Run([&](TSendData& f) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::size_t before = dialogs.Messages().size();
            dialogs.AnswerFile(chosen(c.name));
            dialogs.Answer(ui::mrOk);  // the reason, or 传输成功
            if (c.said == nullptr) DialWhenAsked();
            test::Click(f, "FFile");
            QTRY_VERIFY_WITH_TIMEOUT(dialogs.Messages().size() == before + 1, kSendLong);
            const auto& shown = dialogs.Messages().back();
            if (c.said != nullptr) {
                EXPECT_EQ(shown.TextUtf8().rfind(c.said, 0), 0u) << shown.TextUtf8();
                EXPECT_EQ(shown.icon, ui::MessageIcon::Stop);
                EXPECT_FALSE(modem->Connected()) << "nothing is dialled for a file that cannot go";
            } else {
                EXPECT_EQ(Said().back(), "传输成功");
                EXPECT_EQ(shown.icon, ui::MessageIcon::Information);
            }
        }
        // The next browse starts in the host folder chosen.
        dialogs.AnswerFile(std::nullopt);
        test::Click(f, "FFile");
        EXPECT_EQ(dialogs.Dialogs().back().folder, outside.string() + "/");
        dialogs.Answer(ui::mrYes);  // 挂断电话吗?
        test::Click(f, "Exit");
    });
    EXPECT_EQ(machine.ReadFile("C:\\RECV\\HZ0104.DAT"), std::string(700, 'h'));
}

class AggSendDataMailTest : public AggSendDataTest {
protected:
    void SetUp() override {
        AggSendDataTest::SetUp();
        if (!sink.Available()) GTEST_SKIP() << "no aiosmtpd here (scripts/install.sh installs python3-aiosmtpd)";
        ::setenv("QV_SMTP_PORT", std::to_string(sink.Port()).c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QV_SMTP_PORT");
        AggSendDataTest::TearDown();
    }
    test::SmtpSink sink{machine.Root() / "mail", {}};
};

TEST_F(AggSendDataMailTest, TheUploadFilesArriveAsOneMailWithThePeriodInTheSubject) {
    MakeLogon(MailSettings());
    Connect();
    const FixedClock clock(DateTime{2004, 4, 2, 8, 30, 0});
    MailTables(1, {1, 2});
    auto mails = sink.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "unit@bj.cn");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"office@tj.cn"});
    EXPECT_EQ(mails[0].headers.at("Subject"), "汇总甲2004年03月份数据(北京市统计局)");
    EXPECT_EQ(mails[0].body, "HZBDATA\r\n" + Gb("汇总甲") + "\r\nY\r\n2004\r\n");
    ASSERT_EQ(mails[0].attachments.size(), 2u);
    EXPECT_EQ(mails[0].attachments[0].first, "U1.03A");
    EXPECT_TRUE(mails[0].attachments[0].second == Expected({1, "", "U1"}, {1, 2}, "U1.03A"));
    EXPECT_EQ(mails[0].attachments[1].first, "U1.03B");
    EXPECT_TRUE(mails[0].attachments[1].second == DataFile("HZBF001.03B"));

    // A quarterly task names its quarter.
    Context().CurrentTask.PeriodKind = kPeriodQuarterly;
    Context().CurrentPeriod = 2;
    machine.WriteFile(Context().DataFolder + "HZBDATA.02A", DataFile("HZBDATA.03A"));
    Connect();
    MailTables(1, {1});
    mails = sink.Messages();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].headers.at("Subject"), "汇总甲2004年02季度数据(北京市统计局)");
    EXPECT_EQ(Said(), (std::vector<std::string>{"传输成功", "挂断电话吗?", "传输成功", "挂断电话吗?"}));
}

TEST_F(AggSendDataMailTest, ARefusedConnectionIsATransferFailureThatSaysWhy) {
    ::setenv("QV_SMTP_PORT", "1", 1);
    MakeLogon(MailSettings());
    Connect();
    Run([&](TSendData& f) {
        ChooseTab(f, TSendData::kMailTab);
        Mark(*f.XZBB, {1});
        dialogs.Answer(ui::mrOk);
        test::Click(f, "OK");
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(Said()[0], "传输失败: 连接不上SMTP服务器 127.0.0.1");
        EXPECT_EQ(dialogs.Messages()[0].icon, ui::MessageIcon::Stop);
        dialogs.Answer(ui::mrYes);
        test::Click(f, "Exit");
    });
    EXPECT_TRUE(sink.Messages().empty());
    NothingStaged({"U1.03A"});
}

TEST_F(AggSendDataTest, ASetBuiltByARunEndedBeforeItsSendLeavesNothingAsData) {
    Run([&](TSendData& f) {
        // The run ends (as a kill ends it) with the set built and nothing sent.
        const pid_t child = ::fork();
        if (child == 0) {
            const bool built = f.BuildUploadSet({1, "", "U1"}, {1, 2}).size() == 2;
            ::_exit(built ? 0 : 1);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        test::Click(f, "Exit");
    });
    NothingStaged({"U1.03A", "U1.03B"});
}

}  // namespace
}  // namespace qv::sumbrant

// The report mail against the tests' mail server: each way a mail does not go is said in the
// system's words with the library's own kept for the log, and a file that does not read while
// the mail goes stops it, named, for the per-unit program's databases and code libraries and the
// aggregation program's upload files alike.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "exchange/netsettings/TransferMail.h"
#include "exchange/sendform/TSMTPPOP.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/FormTest.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SentRecordFile.h"
#include "testing/SmtpSink.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv;
namespace net = qv::exchange::net;

// A port on 127.0.0.1 where nothing listens: taken from the system, then let go.
int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0;
    ::close(s);
    return bound ? ntohs(a.sin_port) : 1;
}

class TSMTPPOPTest : public test::FormTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        Context().InstallRoot = "C:\\QV3\\";
        ASSERT_TRUE(files::MakeFolder("C:\\QV3\\"));
        exchange::NetworkSettingsRecord r = exchange::NetworkSettingsRecord::Defaults();
        r.SetText(net::kUnitName, Gb("北京市统计局"));
        r.SetFlag(net::kUseMail, true);
        r.SetText(net::kSmtpHost, "127.0.0.1");
        r.SetText(net::kSender, "unit@bj.cn");
        r.SetRecipients({"office@tj.cn", "nobody@tj.cn"});
        ASSERT_TRUE(exchange::WriteNetworkSettings("C:\\QV3\\", r));
        logon = ui::NewForm<exchange::TDialUpNet>();
        exchange::DialUpNet = logon.get();
        ASSERT_TRUE(logon->SettingsLoaded());
    }
    void TearDown() override {
        ::unsetenv("QV_SMTP_PORT");
        exchange::DialUpNet = nullptr;
        logon.reset();
    }

    // Sends `names` of the folder of `mode` to `to` through the server at `port`; what was said
    // (UTF-8) goes to `said`.
    bool Send(int port, int mode, const std::string& to, const std::vector<std::string>& names) {
        ::setenv("QV_SMTP_PORT", std::to_string(port).c_str(), 1);
        TSMTPPOP mail([this](int kind, const std::string& gbText) {
            said.push_back(text::ToUtf8(gbText));
            kinds.push_back(kind);
            return 0;
        });
        const bool ok = mail.SendMail(mode, to, names);
        trace = mail.Trace();
        return ok;
    }

    std::unique_ptr<exchange::TDialUpNet> logon;
    std::vector<std::string> said;
    std::vector<int> kinds;
    std::vector<std::string> trace;
};

TEST_F(TSMTPPOPTest, AMailThatDoesNotGoSaysWhyInTheSystemsWordsAndLogsTheLibrarysOwn) {
    (void)test::WriteSentRecordFile(machine, Context().DataFolder, "QY.04Y", 100, 400, 1);  // its bytes are not asked
    const struct {
        const char* what;
        test::SmtpSinkMode mode;
        std::vector<std::string> refused;
        const char* to;
        const char* said;
        const char* logged;  // part of the library's words
    } cases[] = {
        {"no server at the port", test::SmtpSinkMode::Open, {}, "office@tj.cn", "传输失败: 连接不上SMTP服务器 127.0.0.1", "connect"},
        {"the sender refused", test::SmtpSinkMode::Open, {"unit@bj.cn"}, "office@tj.cn", "传输失败: SMTP服务器拒收发信人 unit@bj.cn",
         "MAIL failed: 550"},
        {"a recipient refused", test::SmtpSinkMode::Open, {"nobody@tj.cn"}, "nobody@tj.cn",
         "传输失败: SMTP服务器拒收收信人 nobody@tj.cn", "RCPT failed: 550"},
        {"a login wanted", test::SmtpSinkMode::LoginRequired, {}, "office@tj.cn", "传输失败: SMTP服务器登录失败", "MAIL failed: 530"},
        {"the line dropped", test::SmtpSinkMode::DropInData, {}, "office@tj.cn", "传输失败: 与SMTP服务器的连接中断", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::SmtpSink sink(machine.Root() / ("mail" + std::to_string(++n)), c.refused, c.mode);
        if (!sink.Available()) GTEST_SKIP() << "no aiosmtpd here (scripts/install.sh installs python3-aiosmtpd)";
        said.clear();
        kinds.clear();
        const int port = n == 1 ? ClosedPort() : sink.Port();
        EXPECT_FALSE(Send(port, exchange::kMailDatabases, c.to, {"QY.04Y"}));
        EXPECT_EQ(said, std::vector<std::string>{c.said});
        EXPECT_EQ(kinds, std::vector<int>{kMessageError});
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back().rfind("not sent: ", 0), 0u) << trace.back();
        EXPECT_NE(trace.back().find(c.logged), std::string::npos) << trace.back();
        EXPECT_TRUE(sink.Messages().empty());
    }
}

// Each read failing in turn while the mail is made and sent: either the mail went whole, as in
// the clean run, or none went and the file that did not read was named.
TEST_F(TSMTPPOPTest, AFileThatDoesNotReadStopsTheMailNamed) {
    test::SmtpSink sink(machine.Root() / "mail");
    if (!sink.Available()) GTEST_SKIP() << "no aiosmtpd here (scripts/install.sh installs python3-aiosmtpd)";
    const struct {
        const char* what;
        int mode;
        std::string folder;
    } modes[] = {
        {"the per-unit program's databases", exchange::kMailDatabases, Context().DataFolder},
        {"the per-unit program's code libraries", exchange::kMailCodeLibraries, Context().CodeFolder},
        {"the aggregation program's upload files", exchange::kMailAggregatedData, Context().DataFolder + "DATA\\"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(files::MakeFolder(m.folder));
        // Reads of each file's header when it is looked at, three of the first file as it goes,
        // one of the second, one of the third, which holds no records.
        const std::vector<std::pair<std::string, std::string>> sent = {
            {"QY.04Y", test::WriteSentRecordFile(machine, m.folder, "QY.04Y", 100, 400, 2)},
            {"ZZ.04Y", test::WriteSentRecordFile(machine, m.folder, "ZZ.04Y", 2, 100, 3)},
            {"EMPTY.04Y", test::WriteSentRecordFile(machine, m.folder, "EMPTY.04Y", 0, 100, 4)}};
        test::ReadFaultSweep sweep;
        sweep.reset = [&] {
            for (const auto& [name, bytes] : sent) machine.WriteFile(m.folder + name, bytes);
        };
        sweep.run = [&] {
            said.clear();
            const std::size_t before = sink.Messages().size();
            const bool ok = Send(sink.Port(), m.mode, "office@tj.cn", {"QY.04Y", "ZZ.04Y", "EMPTY.04Y"});
            const auto mails = sink.Messages();
            std::string result;
            if (!ok) {
                EXPECT_EQ(mails.size(), before) << "a mail went though its sending failed";
            } else if (mails.size() == before + 1) {
                for (const auto& [name, bytes] : mails.back().attachments) result += name + "=" + bytes + "\n";
            }
            std::vector<std::string> gb;
            for (const std::string& s : said) gb.push_back(Gb(s));
            return test::SweepOutcome{!ok, gb, result};
        };
        const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
        EXPECT_GE(summary.saidFailed, 4) << "each read of the files sent fails the mail";
    }
}

// A file that a reader refuses is not mailed: one cut short of its records or whose signature is
// overwritten is named, and no mail goes; the files beside it are left as they were.
TEST_F(TSMTPPOPTest, ADamagedFileIsNamedAndNothingIsMailed) {
    test::SmtpSink sink(machine.Root() / "mail");
    if (!sink.Available()) GTEST_SKIP() << "no aiosmtpd here (scripts/install.sh installs python3-aiosmtpd)";
    const std::string folder = Context().DataFolder;
    const std::string whole = test::WriteSentRecordFile(machine, folder, "QY.04Y", 10, 100, 5);
    const std::string other = test::WriteSentRecordFile(machine, folder, "ZZ.04Y", 10, 100, 6);
    for (const test::DamagedRecordFile& c : test::DamagedRecordFiles(other)) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(folder + "ZZ.04Y", c.bytes);
        said.clear();
        EXPECT_FALSE(Send(sink.Port(), exchange::kMailDatabases, "office@tj.cn", {"QY.04Y", "ZZ.04Y"}));
        EXPECT_EQ(said, std::vector<std::string>{"(ZZ.04Y)文件已损坏,没有传送"});
        EXPECT_TRUE(sink.Messages().empty());
        EXPECT_EQ(machine.ReadFile(folder + "QY.04Y"), whole);
        EXPECT_EQ(machine.ReadFile(folder + "ZZ.04Y"), c.bytes);
    }
    machine.WriteFile(folder + "ZZ.04Y", other);
    said.clear();
    EXPECT_TRUE(Send(sink.Port(), exchange::kMailDatabases, "office@tj.cn", {"QY.04Y", "ZZ.04Y"}));
    EXPECT_EQ(said, std::vector<std::string>{"传输成功"});
}

}  // namespace
}  // namespace orvenda

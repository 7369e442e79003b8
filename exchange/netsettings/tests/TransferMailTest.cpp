/*
 * Checks the report mail as a value, without a server: the subject for each mode and period kind,
 * then the body, the addresses, the attachments and the date. Task() supplies a task that differs
 * only in its period kind, and the unit name and sender come from a settings record filled in the
 * test.
 */
#include <gtest/gtest.h>

#include "exchange/netsettings/TransferMail.h"
#include "platform/clock/Clock.h"
#include "platform/text/Gb2312.h"

namespace qv::exchange {
namespace {

TaskRecord Task(char kind) {
    TaskRecord t;
    t.Name = Gb("工业企业");
    t.PeriodKind = kind;
    t.Year = "2004";
    t.TransferMark = "BJ";
    return t;
}

// The period is written with two digits, so 3 becomes "03". An annual task has no period in its
// subject, and code libraries carry the year alone even when the task is monthly and a period is
// passed.
TEST(TransferMailTest, SubjectsByModeAndPeriodKind) {
    NetworkSettingsRecord s;
    s.SetText(net::kUnitName, Gb("北京市统计局"));
    const struct {
        int mode;
        char kind;
        int period;
        const char* want;
    } cases[] = {
        {kMailDatabases, kPeriodMonthly, 3, "工业企业2004年03月份数据库(北京市统计局)"},
        {kMailDatabases, kPeriodMonthly, 12, "工业企业2004年12月份数据库(北京市统计局)"},
        {kMailDatabases, kPeriodQuarterly, 2, "工业企业2004年02季度数据库(北京市统计局)"},
        {kMailDatabases, kPeriodAnnual, 0, "工业企业2004年数据库(北京市统计局)"},
        {kMailCodeLibraries, kPeriodMonthly, 3, "工业企业2004年代码库(北京市统计局)"},
        {kMailCodeLibraries, kPeriodAnnual, 0, "工业企业2004年代码库(北京市统计局)"},
    };
    for (const auto& c : cases) EXPECT_EQ(TransferMailSubject(c.mode, Task(c.kind), c.period, s), Gb(c.want)) << c.want;
    // A unit name holding a "%" is text, not a format.
    s.SetText(net::kUnitName, "%s%n%d");
    EXPECT_EQ(TransferMailSubject(kMailDatabases, Task(kPeriodAnnual), 0, s), Gb("工业企业2004年数据库(") + "%s%n%d)");
}

TEST(TransferMailTest, FourBodyLinesAndTheFilesOfTheFolder) {
    NetworkSettingsRecord s;
    s.SetText(net::kSender, "unit@bj.cn");
    // TransferMail takes no date argument, so the clock is pinned before the call and the mail
    // must bear exactly this moment.
    const FixedClock clock(DateTime{2004, 4, 2, 8, 30, 0});
    const comm::MailContent m =
        TransferMail(kMailCodeLibraries, Task(kPeriodQuarterly), 1, s, "office@tj.cn", {"QY.04C", "ZZ.04C"}, "C:\\A1.QF3\\CODE\\");
    // The period letter is J for a quarterly task and Y for a monthly one. The last line ends in
    // CR LF as well.
    EXPECT_EQ(m.gbBody, "FHBCODE\r\n" + Gb("工业企业") + "\r\nJ\r\n2004\r\n");
    EXPECT_EQ(TransferMailBody(kMailDatabases, Task(kPeriodMonthly)), "FHBDATA\r\n" + Gb("工业企业") + "\r\nY\r\n2004\r\n");
    EXPECT_EQ(m.from, "unit@bj.cn");
    EXPECT_EQ(m.to, "office@tj.cn");
    ASSERT_EQ(m.attachments.size(), 2u);
    EXPECT_EQ(m.attachments[1].gbName, "ZZ.04C");
    // Folder and name are simply joined, so the folder has to bring its own backslash; the
    // attachment's name stays without the folder.
    EXPECT_EQ(m.attachments[1].winPath, "C:\\A1.QF3\\CODE\\ZZ.04C");
    EXPECT_EQ(m.date, (DateTime{2004, 4, 2, 8, 30, 0}));
}

}  // namespace
}  // namespace qv::exchange

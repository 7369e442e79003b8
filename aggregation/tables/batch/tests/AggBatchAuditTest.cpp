// The batch audit: marked units of a floating table audited under their names with rules and
// group totals, line for line as the report lays them out; units with nothing found get
// "全部正确"; fixed tables with and without the previous period's record; the inter-table rules;
// a rule file that is not compiled and a report that cannot be made stop before any unit; a read
// that fails ends the run, no unit audited from zeros.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/tests/AggBatchFixture.h"
#include "core/database/AuditReportFile.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {

using test::kRunData;
using test::kRunPara;

class AggBatchAuditTest : public test::AggBatchFixture {};

const std::string kEquals(80, '=');
const std::string kDashes(80, '-');

TEST_F(AggBatchAuditTest, UnitsOfAFloatingTableAreAuditedUnderTheirNamesLineForLine) {
    // Table B: F, two columns. 收入合计 sums 甲 and 乙; 甲 and 乙 sum their enterprises.
    WriteTables({{'X', 2, 2}, {'F', 1, 2}});
    WriteUnits(8);
    WriteFloatingHeader('B', {{"收入 合计", 1, 2}, {"甲", 2, 0}, {"乙", 2, 0}});
    WriteAuditRules('B', {{"B(2)<=B(1)", "支出不大于收入", "B(1);B(2)"}});
    WriteFloating("HZBF003.03B", 'F', 2,
                  {{-1, Gb("收入合计"), {10, 4}},
                   {-2, Gb("甲"), {6, 2}},
                   {1, Gb("企业一"), {6, 2}},
                   {-3, Gb("乙"), {4, 2}},
                   {1, Gb("企业二"), {3, 5}}});
    WriteFloating("HZBF007.03B", 'F', 2,
                  {{-1, Gb("收入合计"), {9, 1}}, {-2, Gb("甲"), {9, 1}}, {1, Gb("企业"), {9, 1}}, {-3, Gb("乙"), {0, 0}}});
    // Unit 5 is not marked: its faults must not show.
    WriteFloating("HZBF005.03B", 'F', 2, {{-1, "X", {1, 99}}});

    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    ASSERT_EQ(RunAggBatchAudit({{3, 7}, {2}, ""}, progress), AggBatchOutcome::Done);

    const std::vector<std::string> expected = {
        "",
        kEquals,
        "  单位:单位3 [2004年3月15日 09:05]",
        kDashes,
        "  T",
        "    企业二: 支出不大于收入",
        "      B(1)=3  B(2)=5  ",
        "    1栏乙=基层数之和",
        "    乙: 4    累计: 3    差额: 1",
        "    2栏乙=基层数之和",
        "    乙: 2    累计: 5    差额: -3",
        kEquals,
        "",
        "",
        "",
        kEquals,
        "  单位:单位7 [2004年3月15日 09:05]",
        kDashes,
        kDashes,
        "  全部正确",
        kEquals,
        "",
        "",
    };
    EXPECT_EQ(ReportLines(), expected);
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "汇总数据审核");
    EXPECT_EQ(progress.starts[0].total, 2);
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(progress.ends, 1);
}

// A unit's floating file whose signature is overwritten or which is cut short is no file with
// nothing wrong in it: the unit's block names it, where "全部正确" stood.
TEST_F(AggBatchAuditTest, ADamagedFloatingFileIsTheUnitsFaultNotAllRight) {
    WriteTables({{'F', 1, 2}});
    WriteUnits(2);
    WriteFloatingHeader('A', {{"合计", 1, 0}});
    WriteAuditRules('A', {{"A(2)<=A(1)", "支出不大于收入", "A(1);A(2)"}});
    WriteFloating("HZBF002.03A", 'F', 2, {{-1, Gb("合计"), {9, 1}}});
    const std::string path = std::string(kRunData) + "HZBF002.03A";
    const std::string whole = machine.ReadFile(path);
    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    for (const std::string& bytes : {std::string(whole).replace(2, 10, "XXXXXXXXXX"), whole.substr(0, whole.size() - 8)}) {
        machine.WriteFile(path, bytes);
        ASSERT_EQ(RunAggBatchAudit({{2}, {1}, ""}, progress), AggBatchOutcome::Done);
        const std::vector<std::string> expected = {
            "", kEquals, "  单位:单位2 [2004年3月15日 09:05]", kDashes, "  T: (" + path + ")文件已损坏,没有审核", kEquals, "", "",
        };
        EXPECT_EQ(ReportLines(), expected);
    }
}

TEST_F(AggBatchAuditTest, SubtotalsAreCheckedAgainstTheirSubItemsAndMissingOnesAgainstZeros) {
    WriteTables({{'F', 1, 1}});
    WriteUnits(1);
    // 合计 (2 children) over 甲 and 乙; 其他 (-1) over 丙. The file lacks 丙's subtotal.
    WriteFloatingHeader('A', {{"合计", 1, 2}, {"甲", 2, 0}, {"乙", 2, 0}, {"其他", 1, -1}, {"丙", 2, 0}});
    WriteFloating("HZBF001.03A", 'F', 1,
                  {{-1, "", {7}}, {-2, "", {2}}, {1, "e", {2}}, {-3, "", {3}}, {1, "e", {3}}, {-4, "", {1}}});
    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    ASSERT_EQ(RunAggBatchAudit({{1}, {1}, ""}, progress), AggBatchOutcome::Done);
    const std::vector<std::string> lines = ReportLines();
    const std::vector<std::string> body(lines.begin() + 4, lines.end() - 3);
    EXPECT_EQ(body, (std::vector<std::string>{
                        "  T",
                        "    1栏合计=甲+乙",
                        "    合计: 7    累计: 5    差额: -2",
                    }))
        << "丙 without its record reads 0, so 其他 (1) is at least its sum";
}

TEST_F(AggBatchAuditTest, FixedTablesReadThePreviousPeriodAndRulesWithoutItAreNamed) {
    WriteTables({{'X', 2, 2}});
    WriteUnits(2);
    WriteAuditRules('A', {{"A(1,1)>=A0(1,1)", "不小于上期", ""},
                          {"A(2,1)=A(1,1)+A(1,2)", "合计", "A(2,1);A(1,1)+A(1,2)"}});
    WriteAuditRules('@', {{"A(1,1)<100", "表间检查", ""}});
    WriteFixed("HZBDATA.03A", 2, 2, 2, [](int n) {
        return n == 1 ? std::vector<double>{150, 20, 160, 0} : std::vector<double>{1, 2, 3, 0};
    });
    // Only unit 1 has a record in the previous period.
    WriteFixed("HZBDATA.02A", 2, 2, 1, [](int) { return std::vector<double>{100, 0, 0, 0}; });

    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    ASSERT_EQ(RunAggBatchAudit({{1, 2}, {0, 1}, ""}, progress), AggBatchOutcome::Done);
    const std::vector<std::string> expected = {
        "", kEquals, "  单位:单位1 [2004年3月15日 09:05]", kDashes,
        "  T: 合计",
        "    A(2,1)=160  A(1,1)+A(1,2)=170  ",
        "  表间: 表间检查",
        "    表间检查",
        kEquals, "", "",
        "", kEquals, "  单位:单位2 [2004年3月15日 09:05]", kDashes,
        "  T: 第1条公式缺上期数据,未审核",
        kEquals, "", "",
    };
    EXPECT_EQ(ReportLines(), expected);
    EXPECT_EQ(progress.starts.at(0).total, 4);
}

// 40 units of a fixed table read a block at a time, with rules every unit breaks, one over the
// previous period. A read that failed (BT.HZB, a table's directory record, the value file's header
// or a block, the previous period's file) or a damaged file was taken for "no table", "no data" or
// "缺上期数据", and the run ended with units "全部正确". Now the run either ends naming the file,
// no report shown, or reports every unit against both rules with its own figures.
class AggBatchAuditFaultTest : public AggBatchAuditTest {
protected:
    static constexpr int kRows = 100, kColumns = 80, kUnits = 40;  // 64,000 bytes a unit: three blocks
    static double First(int unit, int period) { return unit * 100000.0 + period; }

    void SetUp() override {
        AggBatchAuditTest::SetUp();
        WriteTables({{'X', kRows, kColumns}});
        WriteUnits(kUnits);
        WriteAuditRules('A', {{"A(1,1)<0", "负数", "A(1,1)"}, {"A(1,1)<A0(1,1)", "小于上期", "A(1,1);A0(1,1)"}});
        for (const int period : {2, 3}) {
            WriteFixed(period == 3 ? "HZBDATA.03A" : "HZBDATA.02A", kRows, kColumns, kUnits, [period](int n) {
                std::vector<double> cells(kRows * kColumns);
                for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = First(n, period) + static_cast<double>(i);
                return cells;
            });
        }
        for (int n = 1; n <= kUnits; ++n) all.push_back(n);
    }

    // The run's outcome checked: a fault that names `file` (any file when empty) as not read or,
    // with `damaged`, as damaged, no report; or every unit reported against both rules with its
    // own figures.
    void Check(AggBatchOutcome outcome, const std::string& file, bool damaged = false) {
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        if (outcome == AggBatchOutcome::Unread) {
            ASSERT_EQ(said.size(), 1U);
            EXPECT_TRUE(said[0].ends_with(damaged ? file + ")文件已损坏" : file + "读文件错!")) << said[0];
            return;
        }
        ASSERT_TRUE(file.empty()) << "a damaged " << file << " was audited";
        ASSERT_EQ(outcome, AggBatchOutcome::Done);
        EXPECT_TRUE(said.empty());
        std::vector<std::string> expected;
        for (int n = 1; n <= kUnits; ++n) {
            const std::string now = AggReportNumber(First(n, 3)), before = AggReportNumber(First(n, 2));
            expected.insert(expected.end(), {"", kEquals, "  单位:单位" + std::to_string(n) + " [2004年3月15日 09:05]",
                                             kDashes, "  T: 负数", "    A(1,1)=" + now + "  ", "  T: 小于上期",
                                             "    A(1,1)=" + now + "  A0(1,1)=" + before + "  ", kEquals, "", ""});
        }
        ASSERT_EQ(ReportLines(), expected);
    }

    std::vector<int> all;
};

TEST_F(AggBatchAuditFaultTest, EachReadFailingInTurnEndsTheRunNamingTheFileOrAuditsEveryUnit) {
    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    std::set<std::string> named;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        messages.AcceptNotices();
        std::filesystem::remove(machine.Host(AuditReportFile::Path()));
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const AggBatchOutcome outcome = RunAggBatchAudit({all, {1}, ""}, progress);
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        if (outcome == AggBatchOutcome::Unread) {
            const std::string said = messages.TrimmedTextsUtf8().at(0);
            named.insert(said.substr(said.rfind('\\') + 1));
        }
        if (outcome == AggBatchOutcome::Ended) {
            // The rule file did not read: the formula check asks, as for a rule file not compiled.
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"A表审核公式可能有错,请检查"});
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(Check(outcome, ""));
        if (done < nth) break;
        ASSERT_LT(nth, 100);
    }
    EXPECT_EQ(named, (std::set<std::string>{"BT.HZB读文件错!", "HZBRLTJG.04A读文件错!", "YXDW.QVH读文件错!",
                                            "HZBDATA.03A读文件错!", "HZBDATA.02A读文件错!"}));
}

TEST_F(AggBatchAuditFaultTest, ADamagedFileEndsTheRunNamingIt) {
    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    const struct {
        const char* what;
        std::string file;
        std::string folder;
        void (*damage)(std::string&);
        bool damaged;  // said as damaged
    } cases[] = {
        {"value file signature", "HZBDATA.03A", std::string(kRunData), [](std::string& f) { f[2] = 'X'; }, true},
        {"value file cut inside a unit", "HZBDATA.03A", std::string(kRunData), [](std::string& f) { f.resize(f.size() - 1000); }, true},
        {"previous period signature", "HZBDATA.02A", std::string(kRunData), [](std::string& f) { f[2] = 'X'; }, true},
        {"previous period cut inside a unit", "HZBDATA.02A", std::string(kRunData), [](std::string& f) { f.resize(f.size() - 1000); }, true},
        {"table directory signature", "BT.HZB", std::string(kRunPara), [](std::string& f) { f[2] = 'X'; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        messages.AcceptNotices();
        const std::string path = c.folder + c.file;
        const std::string whole = machine.ReadFile(path);
        std::string damaged = whole;
        c.damage(damaged);
        machine.WriteFile(path, damaged);
        Check(RunAggBatchAudit({all, {1}, ""}, progress), c.file, c.damaged);
        machine.WriteFile(path, whole);
    }
    messages.Clear();
    Check(RunAggBatchAudit({all, {1}, ""}, progress), "");
}

TEST_F(AggBatchAuditTest, ARuleFileThatIsNotCompiledEndsTheAuditBeforeTheReport) {
    WriteTables({{'X', 2, 2}, {'F', 1, 2}});
    WriteUnits(2);
    const struct {
        const char* what;
        std::string source;
        std::vector<int> tables;
        int answer;
        std::string question;
    } cases[] = {
        {"a table's, answered Yes", "HZBRLT.04B", {1, 2}, ui::mrYes, "B表审核公式可能有错,请检查"},
        {"a table's, answered No", "HZBRLT.04B", {2}, ui::mrNo, "B表审核公式可能有错,请检查"},
        {"the inter-table page's", "HZBRLT.04@", {0, 1}, ui::mrYes, "表间审核公式可能有错,请检查"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        machine.WriteFile(std::string(kRunPara) + c.source, "A(1,1)>0\r\n");
        messages.Answer(c.answer);
        EXPECT_EQ(RunAggBatchAudit({{1}, c.tables, ""}, progress), AggBatchOutcome::Ended);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{c.question});
        EXPECT_FALSE(ReportExists());
        EXPECT_TRUE(progress.starts.empty());
        std::filesystem::remove(machine.Host(std::string(kRunPara) + c.source));
    }
    // A source whose look-up failed may be there: it is named as not read, not asked about as
    // formulas in error, nor taken for none. Its look-up is the run's last before the question.
    for (const auto& [source, table] : {std::pair{"HZBRLT.04B", 2}, std::pair{"HZBRLT.04@", 0}}) {
        SCOPED_TRACE(source);
        const std::string path = std::string(kRunPara) + source;
        machine.WriteFile(path, "A(1,1)>0\r\n");
        int lookUps = 0;
        for (int run = 0; run < 2; ++run) {  // the second as the faulted one runs, after a first
            messages.Answer(ui::mrNo);
            files::FaultInjector::FailNth(files::FileOp::Info, 1 << 20);
            EXPECT_EQ(RunAggBatchAudit({{1}, {table}, ""}, progress), AggBatchOutcome::Ended);
            lookUps = files::FaultInjector::Count(files::FileOp::Info);
            files::FaultInjector::Clear();
        }
        messages.Clear();
        messages.AcceptNotices();
        files::FaultInjector::FailNth(files::FileOp::Info, lookUps);
        const AggBatchOutcome outcome = RunAggBatchAudit({{1}, {table}, ""}, progress);
        const std::filesystem::path failed = files::FaultInjector::FailedFile();
        files::FaultInjector::Clear();
        EXPECT_EQ(failed, machine.Host(path));
        EXPECT_EQ(outcome, AggBatchOutcome::Unread);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{path + "读文件错!"});
        std::filesystem::remove(machine.Host(path));
    }
    // A table with neither file is audited for nothing and still gets its unit's block.
    ASSERT_EQ(RunAggBatchAudit({{2}, {1}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReportLines().at(5), "  全部正确");
}

// A report whose write failed was shown as done, short of the units after the failure, under
// an unnamed "full disk". Now it is named and not shown.
TEST_F(AggBatchAuditTest, AReportThatDidNotWriteWholeIsNamedAndNotShown) {
    WriteTables({{'X', 2, 2}});
    WriteUnits(2);
    WriteFixedHeaders('A', 2, {0, 0});
    WriteAuditRules('A', {{"A(1,1)<0", "负数", "A(1,1)"}});
    WriteFixed("HZBDATA.03A", 2, 2, 2, [](int n) { return std::vector<double>{double(n), 1, 2, 3}; });
    messages.AcceptNotices();
    // A disk that is full from the report's first write on; an earlier report is not shown either.
    ASSERT_TRUE(AuditReportFile::MakeFolder());
    machine.WriteFile(AuditReportFile::Path(), "an earlier audit's report\r\n");
    files::FaultInjector::DiskFullAfter(0);
    EXPECT_EQ(RunAggBatchAudit({{1, 2}, {1}, ""}, progress), AggBatchOutcome::NoReport);
    files::FaultInjector::Clear();
    EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path())));
    EXPECT_TRUE(test::WorkFilesIn(machine, Context().TempFolder).empty());
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              std::vector<std::string>{AuditReportFile::Path() + "写文件错!"});
}

TEST_F(AggBatchAuditTest, AReportThatCannotBeMadeStopsBeforeAnyUnit) {
    WriteTables({{'X', 2, 2}});
    WriteUnits(1);
    // A file where TEMP, the report folder's, would be.
    std::filesystem::remove_all(machine.Host(Context().TempFolder));
    machine.WriteFile(Context().TempFolder.substr(0, Context().TempFolder.size() - 1), "not a folder");
    messages.AcceptNotices();
    EXPECT_EQ(RunAggBatchAudit({{1}, {1}, ""}, progress), AggBatchOutcome::NoReport);
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              std::vector<std::string>{AuditReportFile::Path() + "写文件错!"});
    EXPECT_TRUE(progress.starts.empty());
}

TEST_F(AggBatchAuditTest, FloatingTablesArePassedOverForAStatisticsResult) {
    WriteTables({{'F', 1, 1}});
    WriteUnits(1);
    WriteFloatingHeader('A', {{"甲", 1, 0}});
    WriteFloating("HZBF001.03A", 'F', 1, {{-1, "", {5}}});
    ASSERT_EQ(RunAggBatchAudit({{1}, {1}, "01-03"}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReportLines().at(5), "  全部正确");
    ASSERT_EQ(RunAggBatchAudit({{1}, {1}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReportLines().at(5), "    1栏甲=基层数之和");
}

}  // namespace
}  // namespace qv

// The batch audit of a unit database: the report line for line, marked units, several
// databases in one report, rules that cannot be evaluated, the previous period, damaged rule
// files, a stop and a report that cannot be created.

#include "core/database/AuditReportFile.h"
#include "core/messages/PageMessages.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/tests/UnitDbFixture.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

using test::AuditSource;

// Both rulers are compared as whole report lines, so their width of 80 belongs to the expected
// format.
const std::string kEquals(80, '=');
const std::string kDashes(80, '-');

// Tests build a database, write rule files with WriteAudit, run Audit and read the file back
// through ReportLines. The order matters: rules and the current period must be in place before
// Audit is called.
class BatchAuditTest : public test::UnitDbTest {
protected:
    // Unit u: A(1,1) = 10u, A(1,2) = 12.5, A(1,3) = 3, the rest 0.
    std::string Database(std::string_view name, int units) {
        // Fields count along the rows of table A, so 1 to 3 are its first row. Unit 3 holds 30 in
        // A(1,1), which lets a bound of 20 fail for it and pass for units 1 and 2.
        return test::WriteUnitDatabase(name, units, [](int unit, int field) {
            return field == 1 ? unit * 10.0 : field == 2 ? 12.5 : field == 3 ? 3.0 : 0.0;
        });
    }

    // With `first` true the run begins a new report; false adds to the one already there. The
    // database is opened for this call alone and released on return.
    int Audit(std::string_view name, std::vector<ChosenTable> tables, bool first = true,
              std::vector<std::uint8_t> marks = {}, bool markedOnly = false) {
        r_open database(name, Context().DataFolder, kAccessUpdate);
        EXPECT_TRUE(database.IsOpen());
        return AuditDatabase(database, Request(name, std::move(tables), marks, markedOnly), first, progress);
    }

    // The heading shows this time to the minute, month and day without a leading zero: 2004年3月7日
    // 09:05.
    FixedClock clock{{2004, 3, 7, 9, 5, 0}};
    test::RecordingProgress progress;
};

TEST_F(BatchAuditTest, WritesTheReportLineForLine) {
    const std::string db = Database("QY", 3);
    // A(1,1) is 10, 20 and 30, so only unit 3 breaks the first rule. The second holds for all
    // three and must leave no line.
    WriteAudit(1, {{"A(1,1)<=20", "主营超限", "A(1,2);A(1,3)"}, {"A(1,1)>=0", "不会错", ""}});
    // A values text of two blanks comes back as a line of just those blanks, without the indent
    // that real values get. Table 0's rules are listed after table 1's although the request names
    // 0 first.
    WriteAudit(0, {{"A(1,1)<>30", "表间不符", "  "}});
    EXPECT_EQ(Audit(db, Tables({0, 1})), kRunDone);
    const std::vector<std::string> expected = {
        kEquals,
        "  分户数据审核 (QY.043: 3户)[2004年3月7日 09:05]",
        kDashes,
        "U0003 单位3",
        "    经营情况: 主营超限",
        "          A(1,2)=12.5  A(1,3)=3  ",
        "    表间: 表间不符",
        "  ",
        kDashes,
        "  QY.043: 1户有错",
        kEquals,
    };
    EXPECT_EQ(ReportLines(machine), expected);
    // Stops the test here if no start was recorded, since the next lines index the first one.
    ASSERT_EQ(progress.starts.size(), 1U);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "正在审核 QY.043 3");
    EXPECT_TRUE(progress.starts[0].canStop);
}

TEST_F(BatchAuditTest, MarkedUnitsAloneAndTheirCountInTheHeading) {
    const std::string db = Database("QY", 4);
    WriteAudit(1, {{"A(1,1)<=10", "超限", ""}});
    // Marks count from 0, so the third entry picks unit 3. Units 2 and 4 exceed 10 as well, yet
    // must stay out of both the list and the total.
    EXPECT_EQ(Audit(db, Tables({1}), true, {0, 0, 1, 0}, true), kRunDone);
    const auto lines = ReportLines(machine);
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines[1], "  分户数据审核 (QY.043: 4户 选择1户)[2004年3月7日 09:05]");
    EXPECT_EQ(lines[3], "U0003 单位3");
    EXPECT_EQ(lines[lines.size() - 2], "  QY.043: 1户有错");

    // Nothing marked: every unit, and the plain heading.
    EXPECT_EQ(Audit(db, Tables({1}), true, {0, 0, 0, 0}, true), kRunDone);
    EXPECT_EQ(ReportLines(machine)[1], "  分户数据审核 (QY.043: 4户)[2004年3月7日 09:05]");
}

TEST_F(BatchAuditTest, AllCorrectAndFurtherDatabasesAppended) {
    const std::string one = Database("ONE", 2);
    const std::string two = Database("TWO", 1);
    WriteAudit(1, {{"A(1,1)>=0", "负数", ""}});
    EXPECT_EQ(Audit(one, Tables({1}), true), kRunDone);
    // Passing false keeps ONE's report; four empty lines then part it from TWO's. With no failing
    // unit the two dashed rulers stand next to each other.
    EXPECT_EQ(Audit(two, Tables({1}), false), kRunDone);
    const std::vector<std::string> expected = {
        kEquals, "  分户数据审核 (ONE.043: 2户)[2004年3月7日 09:05]", kDashes, kDashes, "  全部正确", kEquals,
        "", "", "", "",
        kEquals, "  分户数据审核 (TWO.043: 1户)[2004年3月7日 09:05]", kDashes, kDashes, "  全部正确", kEquals,
    };
    EXPECT_EQ(ReportLines(machine), expected);
}

TEST_F(BatchAuditTest, ARuleThatCannotBeEvaluatedIsNotCountedAsPassed) {
    const std::string db = Database("QY", 2);
    // A compiled line the evaluator cannot run (a value number past the record).
    ASSERT_TRUE(WriteRuleFile(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 1), Context().ParaFolder,
                              {{"[#001]|[0]|>=", Gb("好"), ""}, {"[#999]|[0]|{BAD}", Gb("坏"), ""}}));
    // A rule that cannot run does not fail the whole run: the result is still kRunDone.
    EXPECT_EQ(Audit(db, Tables({1})), kRunDone);
    const auto lines = ReportLines(machine);
    ASSERT_GE(lines.size(), 3U);
    // The rule is named by its place in its file, counted from 1, with the number of units it
    // could not be evaluated on, here both.
    EXPECT_EQ(lines[lines.size() - 3], "    经营情况: 第2条公式不能计算(2户)");
    EXPECT_EQ(lines[lines.size() - 2], "  QY.043: 0户有错") << "not 全部正确";
}

TEST_F(BatchAuditTest, PreviousPeriodRulesSkipUnitsMissingThere) {
    const std::string db = Database("QY", 3);
    // The previous period (February) holds units 1 and 2 with A(1,1) = 1000.
    test::MakeUnitTaskCurrent(2);
    // The returned name is not needed: the audit finds the earlier period's database from the name
    // of the one it is given.
    test::WriteUnitDatabase("QY", 2, [](int, int field) { return field == 1 ? 1000.0 : 0.0; });
    // The period must be back at 3 before the audit, because "previous" is taken from the current
    // one.
    test::MakeUnitTaskCurrent(3);
    WriteAudit(1, {{"A-1(1,1)<=500", "上期过大", ""}});
    EXPECT_EQ(Audit(db, Tables({1})), kRunDone);
    const auto lines = ReportLines(machine);
    // Drops the three heading lines (ruler, title, dashes) and the three closing ones (dashes,
    // total, ruler), leaving the units' lines.
    const std::vector<std::string> units(lines.begin() + 3, lines.end() - 3);
    EXPECT_EQ(units, (std::vector<std::string>{"U0001 单位1", "    经营情况: 上期过大", "", "U0002 单位2",
                                               "    经营情况: 上期过大", ""}))
        << "unit 3 is not in the previous period: its rule is skipped";

    // In period 1 there is no previous period: the rule is skipped for every unit.
    test::MakeUnitTaskCurrent(1);
    const std::string january = Database("QY", 2);
    EXPECT_EQ(Audit(january, Tables({1})), kRunDone);
    // A rule skipped for want of a previous period is not counted as one that could not be
    // evaluated, so the database still ends as all correct.
    EXPECT_EQ(ReportLines(machine)[4], "  全部正确");
}

// A rule on a code's meaning over a meaning list that is there and did not read, or is damaged:
// the list is named as it failed and no report is left of the database, where a sound list
// finds the unit.
TEST_F(BatchAuditTest, ARuleOverAMeaningListThatDidNotReadLeavesNoReport) {
    const std::string db = Database("QY", 4);
    test::WriteSampleMeaningList();
    const std::string sound = machine.ReadFile(test::SampleMeaningListPath());
    WriteAudit(1, {{"$Z1<>\"朝阳区\"", "朝阳区单位", "$Z1;A(1,1)"}});
    // The run over the sound list shows that the rule does find units 1 and 3; without it, the
    // missing lines below would prove nothing.
    EXPECT_EQ(Audit(db, Tables({1})), kRunDone);
    const std::vector<std::string> lines = ReportLines(machine);
    const std::vector<std::string> units(lines.begin() + 3, lines.end() - 3);
    EXPECT_EQ(units, (std::vector<std::string>{"U0001 单位1", "    经营情况: 朝阳区单位", "          $Z1=朝阳区  A(1,1)=10  ",
                                               "U0003 单位3", "    经营情况: 朝阳区单位",
                                               "          $Z1=朝阳区  A(1,1)=30  "}));
    for (const test::SpoiledFile& c : test::SpoiledMeaningLists(machine)) {
        SCOPED_TRACE(c.name);
        // Puts the sound list back first, so each case carries its own damage and not the one
        // before's.
        machine.WriteFile(test::SampleMeaningListPath(), sound);
        c.spoil();
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_EQ(Audit(db, Tables({1})), kRunNothing);
        // Cleared before the report is read, so an injected fault cannot reach that read or the
        // next case's writes.
        files::FaultInjector::Clear();
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{text::ToUtf8(c.said)});
        // The sound run left unit lines in this report, so the loop also shows that they are gone.
        // Neither a unit nor an all-correct verdict may appear.
        for (const std::string& line : ReportLines(machine)) {
            EXPECT_EQ(line.find("U000"), std::string::npos) << line;
            EXPECT_EQ(line.find("正确"), std::string::npos) << line;
        }
    }
}

TEST_F(BatchAuditTest, DamagedRuleFilesRefuseTheRunOrHoldNoRules) {
    const std::string db = Database("QY", 1);
    const std::string compiled = Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 1);
    const std::string source = Context().ParaFolder + FormulaSourceFileName(FormulaBlockKind::BaseAudit, 1);
    std::string sum = "A(1,1)";
    // Makes 151 terms. For unit 1 the sum is 151 * 10 = 1510, so the condition holds and the long
    // line must end as all correct.
    for (int i = 0; i < 150; ++i) sum += "+A(1,1)";
    const std::string longLine = Compile(sum + ">=0", kConditionFormula);
    ASSERT_GT(longLine.size(), 1023U);
    struct Case {
        const char* what;
        bool writeCompiled;
        std::string bytes;
        bool refused;
    };
    // A rule takes three lines: condition, message, values. The incomplete case ends after its
    // second condition, and the whole file is refused, its sound first rule included.
    const Case cases[] = {
        {"compiled file missing beside its source", false, "", true},
        {"empty", true, "", false},
        {"one byte", true, "X", false},
        {"an incomplete triple", true, "[#001]|[0]|>=\r\nmsg\r\n\r\n[#001]|[0]|<\r\n", true},
        {"a condition line over 1023 characters", true, longLine + "\r\n" + Gb("长") + "\r\n\r\n", false},
    };
    // The source stays in place for all the cases; it is what makes a missing compiled file an
    // error.
    machine.WriteFile(source, "A(1,1)>=0\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(machine.Host(compiled));
        // Removes the previous case's report, so that the check at the end of the loop sees only
        // what this run left.
        std::filesystem::remove(machine.Host(AuditReportFile::Path()));
        if (c.writeCompiled) machine.WriteFile(compiled, c.bytes);
        test::MessageScript messages;
        messages.AcceptNotices();
        const int result = Audit(db, Tables({1}));
        if (c.refused) {
            EXPECT_EQ(result, kRunNothing);
            EXPECT_EQ(messages.TextsUtf8().size(), 1U);
            // The count above does not end the test on failure, so an empty list is handled here
            // before the first message is taken.
            EXPECT_EQ(messages.Shown().empty() ? "" : text::ToUtf8(messages.Shown()[0].Trimmed()), "A表审核公式有错,请检查");
        } else if (c.bytes.size() <= 1) {
            // Reached only by the empty and one-byte files. The missing file has empty bytes too,
            // but is refused and so taken by the branch above.
            EXPECT_EQ(result, kRunNothing) << "no rules: nothing audited";
            EXPECT_TRUE(messages.Shown().empty());
        } else {
            EXPECT_EQ(result, kRunDone);
            EXPECT_EQ(ReportLines(machine)[4], "  全部正确") << "the long line is read whole";
        }
        EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path())) && c.refused);
    }
}

TEST_F(BatchAuditTest, AStopEndsTheReportWithUserStop) {
    const std::string db = Database("QY", 5);
    WriteAudit(1, {{"A(1,1)<=10", "超限", ""}});
    // Units 2 to 5 all break the rule. Stopping after 3 steps must keep unit 2 and leave out unit
    // 4; unit 3, at the boundary, is not checked.
    progress.StopAfter(3);
    EXPECT_EQ(Audit(db, Tables({1})), kRunStopped);
    const auto lines = ReportLines(machine);
    EXPECT_EQ(lines[lines.size() - 2], "  用户终止");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "U0002 单位2"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "U0004 单位4"), 0);
}

TEST_F(BatchAuditTest, AReportThatCannotBeCreatedStopsBeforeAnyUnit) {
    const std::string db = Database("QY", 2);
    WriteAudit(1, {{"A(1,1)<=10", "超限", ""}});
    // A file where TEMP, the report folder's, would be.
    std::filesystem::remove_all(machine.Host(Context().TempFolder));
    // The last character, the folder's separator, is cut off so that the file takes the very name
    // of the folder removed above.
    machine.WriteFile(Context().TempFolder.substr(0, Context().TempFolder.size() - 1), "not a folder");
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(Audit(db, Tables({1})), kRunNothing);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), FileWriteFaultText(AuditReportFile::Path()));
    // The report is opened before progress starts, so a failed creation leaves no start recorded.
    EXPECT_TRUE(progress.starts.empty()) << "no unit was read";
}

TEST_F(BatchAuditTest, ALayoutMismatchNamesTheDatabase) {
    const std::string db = Database("QY", 1);
    WriteAudit(1, {{"A(1,1)<=10", "超限", ""}});
    {
        r_open database(db, Context().DataFolder, kAccessUpdate);
        // Changes the code field count kept in the database so that it disagrees with the
        // request's. The block closes the database before the audit opens it again.
        database.SetUserInt(kDatabaseCodeFieldsUserInt, 3);
    }
    test::MessageScript messages;
    messages.AcceptNotices();
    // The mismatch is told in a message, yet the run counts as done, unlike a refused rule file,
    // which gives kRunNothing.
    EXPECT_EQ(Audit(db, Tables({1})), kRunDone);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()), "QY.043 -- 数椐库中的代码与代码参数不对应,请调整");
}

}  // namespace
}  // namespace qv

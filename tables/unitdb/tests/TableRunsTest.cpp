// The audit and compute of one unit's table on values in memory: failing rules asked in order
// and a No ending the audit, rules that cannot be evaluated counted, previous-period rules
// skipped for a unit missing there, the rounding and chaining of compute results, targets
// outside the table, the display text, and damaged rule files.

#include "tables/unitdb/TableRuns.h"

#include <random>

#include "core/evaluator/BdsQz.h"
#include "core/layout/FieldValue.h"
#include "tables/unitdb/tests/UnitDbFixture.h"
#include "testing/DamagedFiles.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

using test::AuditSource;

// Runs the audit and compute of one unit's table on values held in memory, and checks the
// questions asked, the counts returned and the values left behind. SetUp writes a three-unit
// database for period 3. A test then writes compiled rules or formulas into the parameter folder,
// and Shown gathers the table, fields and record that AuditTableValues and ComputeTableValues
// take. Values lie row by row, so in the three-column table A cell (r,c) is values[3(r-1)+(c-1)].
// Shown looks for the database in the current period's data folder, so a test that changes the
// period needs a database there first.
class TableRunsTest : public test::UnitDbTest {
protected:
    void SetUp() override {
        UnitDbTest::SetUp();
        database = test::WriteUnitDatabase("QY", 3);
    }

    // Table n of unit `unit` of `database`, as the editor hands it over.
    ShownTable Shown(int n, int unit) {
        r_open db(database, Context().DataFolder, kAccessRead);
        // The descriptors and the record bytes go into members, which outlive this call; the next
        // call refills both.
        fields.resize(static_cast<std::size_t>(db.FieldCount()));
        EXPECT_EQ(db.ReadFields(fields.data()), db.FieldCount());
        record.assign(db.RecordLength(), 0);
        EXPECT_GT(db.ReadRecord(unit, record.data()), 0);
        ShownTable table;
        table.Table = n;
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
        EXPECT_EQ(ReadTableParams(directory, n, table.Params), 1);
        table.Database = database;
        table.Fields = fields;
        // The code fields come first in the record, so value field k is field codeFields_ + k.
        table.CodeFields = codeFields_;
        table.Record = record;
        return table;
    }

    // Audits table A of `unit` with `values`, answering in turn; the messages asked about.
    std::vector<std::string> Audit(int unit, std::vector<double> values, std::vector<bool> answers,
                                   TableAuditOutcome* outcome = nullptr) {
        std::vector<std::string> asked;
        std::size_t next = 0;
        const TableAuditOutcome result =
            AuditTableValues(Shown(1, unit), values, [&](const std::string& message, const std::string& shown) {
                // Message and shown values are joined by a bar so that one string checks both; a
                // rule without a value list leaves nothing after the bar.
                asked.push_back(text::ToUtf8(message) + "|" + text::ToUtf8(shown));
                // Once the answers run out the reply is Yes, so an empty list lets the audit go on
                // through its rules.
                return next < answers.size() ? answers[next++] : true;
            });
        if (outcome != nullptr) *outcome = result;
        return asked;
    }

    std::string database;
    std::vector<FieldDescriptor> fields;
    std::vector<std::uint8_t> record;
};

TEST_F(TableRunsTest, FailingRulesAreAskedInOrderAndANoEndsTheAudit) {
    WriteAudit(1, {{"A(1,1)<=10", "主营超限", "A(1,1);A(1,2)"},
                   {"A(1,2)>=0", "不会错", ""},
                   {"A(2,1)<=10", "其他超限", ""},
                   {"A(3,1)<=10", "成本超限", ""}});
    // A(1,1)=12.5, A(2,1)=40 and A(3,1)=70 break their limit of 10, while A(1,2)=2 satisfies the
    // second rule, which must therefore raise no question.
    const std::vector<double> values = {12.5, 2, 3, 40, 5, 6, 70, 8, 9};
    TableAuditOutcome outcome;
    EXPECT_EQ(Audit(1, values, {true, true, true}, &outcome),
              (std::vector<std::string>{"主营超限| A(1,1)=12.5 A(1,2)=2", "其他超限|", "成本超限|"}))
        << "the values on screen are audited, not the record";
    EXPECT_TRUE(outcome.Ran);
    EXPECT_FALSE(outcome.Ended);
    EXPECT_EQ(outcome.Failed, 3);

    // The No to the first failure ends the run, so the failures in rows 2 and 3 are not asked
    // about.
    EXPECT_EQ(Audit(1, values, {false}, &outcome).size(), 1U);
    EXPECT_TRUE(outcome.Ended);

    EXPECT_TRUE(Audit(1, std::vector<double>(9, 1.0), {}, &outcome).empty()) << "every rule holds";
    EXPECT_TRUE(outcome.Ran);
    EXPECT_EQ(outcome.Failed, 0);
}

TEST_F(TableRunsTest, RulesThatCannotBeEvaluatedAreCountedNotPassed) {
    // Written directly because WriteAudit compiles its conditions and expects success. The first
    // rule holds, the second has a body that cannot be evaluated and the third is empty, hence a
    // count of 2 and no question.
    ASSERT_TRUE(WriteRuleFile(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 1), Context().ParaFolder,
                              {{Compile("A(1,1)>=0", kConditionFormula), Gb("好"), ""}, {"[#999]|[0]|{BAD}", Gb("坏"), ""},
                               {"", Gb("空"), ""}}));
    TableAuditOutcome outcome;
    EXPECT_TRUE(Audit(1, std::vector<double>(9, 1.0), {}, &outcome).empty());
    EXPECT_EQ(outcome.NotEvaluated, 2);
}

TEST_F(TableRunsTest, NoRulesOrARefusedFileRunNothing) {
    TableAuditOutcome outcome;
    EXPECT_TRUE(Audit(1, std::vector<double>(9), {}, &outcome).empty());
    EXPECT_FALSE(outcome.Ran) << "no audit file: nothing, and nothing said";

    // A rule takes three lines: condition, message and value list. The first rule is complete with
    // an empty list; the second stops after its condition, and that refuses the whole file.
    machine.WriteFile(Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 1),
                      "[#001]|[0]|>=\r\nmsg\r\n\r\n[#001]|[0]|<\r\n");
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_TRUE(Audit(1, std::vector<double>(9), {}, &outcome).empty());
    EXPECT_FALSE(outcome.Ran);
    EXPECT_EQ(messages.TextsUtf8().size(), 1U) << "a broken triple is refused as the batch audit refuses it";
}

TEST_F(TableRunsTest, PreviousPeriodRulesAreSkippedForAUnitMissingThere) {
    // February holds units 1 and 2 with A(1,1) = 1000.
    test::MakeUnitTaskCurrent(2);
    // Value field 1 is A(1,1), so the previous period holds 1000 there, above the limit of 500 in
    // the rule below.
    test::WriteUnitDatabase("QY", 2, [](int, int field) { return field == 1 ? 1000.0 : 0.0; });
    test::MakeUnitTaskCurrent(3);
    WriteAudit(1, {{"A-1(1,1)<=500", "上期过大", "A-1(1,1)"}, {"A(1,1)<=10", "本期过大", ""}});
    // A(1,1)=20 breaks the current-period rule for whichever unit is audited, which shows that the
    // audit goes on after a skipped rule.
    const std::vector<double> values = {20, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Audit(2, values, {}), (std::vector<std::string>{"上期过大| A-1(1,1)=1000", "本期过大|"}));
    EXPECT_EQ(Audit(3, values, {}), (std::vector<std::string>{"本期过大|"}))
        << "unit 3 is not in February: the previous-period rule is skipped, the others run";

    test::MakeUnitTaskCurrent(1);
    // The new period needs its own database, as Shown opens it in the current data folder; the
    // rule file written earlier still applies.
    database = test::WriteUnitDatabase("QY", 3);
    EXPECT_EQ(Audit(1, values, {}), (std::vector<std::string>{"本期过大|"})) << "the first period has no previous";
}

// The editor's audit and compute of a unit's table with a rule and a formula on the unit's code
// meaning over a meaning list that is there and did not read, or is damaged: the list is named
// as it failed, no rule is asked about and no value changes.
TEST_F(TableRunsTest, ARuleOrFormulaOverAMeaningListThatDidNotReadIsNoAnswer) {
    test::WriteSampleMeaningList();
    const std::string sound = machine.ReadFile(test::SampleMeaningListPath());
    WriteAudit(1, {{"$Z1<>\"朝阳区\"", "朝阳区单位", "$Z1"}});
    // Both branches differ from the starting value 1.0, so a value that stays 1.0 proves that
    // neither branch was stored.
    WriteCompute(1, {Gb("IF $Z1=\"朝阳区\" THEN A(1,1)=5 ELSE A(1,1)=2")});
    const std::vector<double> values(9, 1.0);
    // With the sound list unit 1 breaks the rule, so the silence in the loop below comes from the
    // spoiled list and not from a rule that holds.
    EXPECT_EQ(Audit(1, values, {}), (std::vector<std::string>{"朝阳区单位| $Z1=朝阳区"}));
    for (const test::SpoiledFile& c : test::SpoiledMeaningLists(machine)) {
        SCOPED_TRACE(c.name);
        // The sound list goes back before the next case spoils it, so the damage of one case does
        // not carry into another.
        machine.WriteFile(test::SampleMeaningListPath(), sound);
        c.spoil();
        test::MessageScript messages;
        messages.AcceptNotices();
        TableAuditOutcome audited;
        EXPECT_TRUE(Audit(1, values, {}, &audited).empty());
        // The audit counts as ended although no rule failed and no question was answered.
        EXPECT_TRUE(audited.Ended);
        EXPECT_EQ(audited.Failed, 0);
        std::vector<double> computed = values;
        EXPECT_FALSE(ComputeTableValues(Shown(1, 1), computed).Ran);
        EXPECT_EQ(computed, values);
        // A fault armed by a case must be gone before the list is written again.
        files::FaultInjector::Clear();
        // The same text appears twice: once from the audit and once from the compute.
        EXPECT_EQ(messages.TrimmedTextsUtf8(), (std::vector<std::string>{text::ToUtf8(c.said), text::ToUtf8(c.said)}));
    }
    machine.WriteFile(test::SampleMeaningListPath(), sound);
    std::vector<double> computed = values;
    EXPECT_TRUE(ComputeTableValues(Shown(1, 1), computed).Ran);
    EXPECT_EQ(computed[0], 5.0);
}

TEST_F(TableRunsTest, ComputeRoundsToTheTargetFieldAndLaterFormulasReadEarlierResults) {
    // Each result is rounded before it is stored, and later formulas read the rounded value.
    // A(1,2) is 1.01*2=2.02, not 2.01; A(3,3) is 1.01+0.04=1.05, shown as 1.1, whereas an
    // unrounded 1.045 would give 1.0.
    WriteCompute(1, {"A(1,1)=1.005", "A(1,2)=A(1,1)*2", "A(2,1)=1/3", "A(3,3)=A(1,1)+0.04"});
    std::vector<double> values(9, 0.0);
    const TableComputeOutcome outcome = ComputeTableValues(Shown(1, 1), values);
    EXPECT_TRUE(outcome.Ran);
    EXPECT_EQ(outcome.Stored, 4);
    EXPECT_DOUBLE_EQ(values[0], 1.01) << "two decimals; 1.005 lies just below the half in binary";
    EXPECT_DOUBLE_EQ(values[1], 2.02);
    EXPECT_DOUBLE_EQ(values[3], 0.333) << "row 2 has three decimals";
    EXPECT_DOUBLE_EQ(values[8], 1.1) << "row 3 has one decimal";
}

TEST_F(TableRunsTest, AResultAimedOutsideTheShownTableIsNotStored) {
    // Table B's file holding a formula whose target is a cell of table A.
    WriteCompute(2, {"A(1,1)=5", "B(1,1)=B(2,1)+1"});
    std::vector<double> values = {1, 2, 3, 4};
    const TableComputeOutcome outcome = ComputeTableValues(Shown(2, 1), values);
    // The counts carry this check: the second formula sets values[0] to B(2,1)+1=4, so a wrongly
    // stored 5 would be overwritten and not show in the values.
    EXPECT_EQ(outcome.Stored, 1);
    EXPECT_EQ(outcome.NotComputed, 1);
    EXPECT_EQ(values, (std::vector<double>{4, 2, 3, 4}));
}

TEST_F(TableRunsTest, DisplayTextsKeepThePiecesAsTypedAndBreakLines) {
    const ShownTable table = Shown(1, 1);
    cffx compiler;
    compiler.FormulaUse = kPerUnitFormulaUse;
    compiler.LoadTableParameters(1, true);
    ASSERT_EQ(compiler.LoadCodeStructure(true), 1);
    BdsQz evaluator;
    const std::vector<double> values = {12.5, 3, 0.12345, 1, 2, 3, 4, 5, 6};
    auto format = [&](std::string_view list) {
        return text::ToUtf8(FormatTableDisplayValues(compiler, evaluator, values, list, table));
    };
    struct Case {
        std::string list;
        std::string shown;
    };
    // An empty piece ends the list, a piece that cannot be compiled empties the whole text, and a
    // line break follows the third piece. A(1,3) appears as 0.1235 although its field has no
    // decimals, so the display does not round to the field.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"A(1,1);A(1,2)", " A(1,1)=12.5 A(1,2)=3"},
        {"A(1,1) + 1", " A(1,1) + 1=13.5"},
        {"a(1,3)", " a(1,3)=0.1235"},
        {"A(1,1);;A(1,2)", " A(1,1)=12.5"},
        {"A(1,1);", " A(1,1)=12.5"},
        {"A(1,1);A(9,9", ""},
        {"Z2", " Z2=" + text::ToUtf8(Gb("单位1"))},
        {"A(1,1);A(1,2);A(1,3);A(2,1);A(2,2)",
         " A(1,1)=12.5 A(1,2)=3 A(1,3)=0.1235\n A(2,1)=1 A(2,2)=2"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.list), c.shown) << c.list;
}

TEST_F(TableRunsTest, DamagedRuleFilesRunWithoutReadingPastTheirLines) {
    const std::filesystem::path corpora = 
        std::filesystem::path(QV_TEST_CORPUS).parent_path().parent_path().parent_path().parent_path() / "core";
    std::vector<test::DamagedFile> files = test::ReadDamagedFiles(corpora / "evaluator/tests/corpus/compiled-rules");
    for (test::DamagedFile& file : test::ReadDamagedFiles(corpora / "formula/tests/corpus/rule-file")) {
        files.push_back(std::move(file));
    }
    WriteAudit(1, {{"A(1,1)<=10", "超限", "A(1,1);A(1,2)"}, {"A-1(1,1)>=0", "上期", ""}});
    // The fixed seed gives the same damaged copies in each run, so a failing name such as "random
    // 7" can be reproduced.
    std::mt19937 random(18);
    const std::string valid = machine.ReadFile(Context().ParaFolder + "FHBRLTJG.04A");
    for (int i = 0; i < 50; ++i) files.push_back({"random " + std::to_string(i), test::DamagedCopy(valid, 40, random)});
    for (const test::DamagedFile& file : files) {
        SCOPED_TRACE(file.name);
        machine.WriteFile(Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 1), file.bytes);
        // Compute gets the same bytes as the audit, so it also meets lines laid out as rules
        // instead of one formula per line.
        machine.WriteFile(Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseCompute, 1), file.bytes);
        test::MessageScript messages;
        messages.AcceptNotices();
        std::vector<double> values(9, 1.0);
        // Answering Yes keeps a failing rule from ending the audit before the later damaged lines
        // are reached.
        AuditTableValues(Shown(1, 1), values, [](const std::string&, const std::string&) { return true; });
        ComputeTableValues(Shown(1, 1), values);
        for (double v : values) EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace
}  // namespace qv

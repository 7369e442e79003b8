// The batch compute of a unit database: values rounded to their fields, later formulas seeing
// earlier results, marked units, the previous period, values a field refuses, protected
// databases and failed writes.

#include "core/layout/FieldValue.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/RuleStore.h"
#include "tables/unitdb/tests/UnitDbFixture.h"
#include "testing/SpoiledMeaningList.h"
#include "testing/Unprivileged.h"

namespace qv {
namespace {

class BatchComputeTest : public test::UnitDbTest {
protected:
    int Compute(std::string_view name, std::vector<std::uint8_t> marks = {}, bool markedOnly = false) {
        r_open database(name, Context().DataFolder, kAccessUpdate);
        EXPECT_TRUE(database.IsOpen());
        return ComputeDatabase(database, Request(name, Tables({1, 2, 0}), marks, markedOnly), progress);
    }

    test::RecordingProgress progress;
};

TEST_F(BatchComputeTest, RoundsToTheTargetFieldAndChainsFormulas) {
    const std::string db = test::WriteUnitDatabase("QY", 2, [](int unit, int field) { return field == 4 ? 1.0 * unit : 0.0; });
    // A(1,1) and A(1,2) have 2 decimals, A(2,2) 3; B(1,2) is a scaled field of 1 decimal.
    WriteCompute(1, {"A(1,1)=1.23456*A(2,1)", "A(1,2)=2.345", "A(2,2)=A(1,1)+A(1,2)"});
    WriteCompute(2, {"B(1,2)=A(2,1)+0.25"});
    EXPECT_EQ(Compute(db), kRunDone);
    EXPECT_DOUBLE_EQ(StoredValue(db, 1, 1), 1.23);
    EXPECT_DOUBLE_EQ(StoredValue(db, 1, 2), 2.35);
    EXPECT_DOUBLE_EQ(StoredValue(db, 1, 5), 3.58) << "the third formula sees the stored values";
    EXPECT_DOUBLE_EQ(StoredValue(db, 2, 1), 2.47);
    EXPECT_DOUBLE_EQ(StoredValue(db, 1, 11), 1.3);
    ASSERT_EQ(progress.starts.size(), 1U);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "正在运算 QY.043 2");
    EXPECT_FALSE(progress.starts[0].canStop);
}

TEST_F(BatchComputeTest, MarkedUnitsOnlyAndNothingMarked) {
    const std::string db = test::WriteUnitDatabase("QY", 3);
    WriteCompute(1, {"A(1,1)=7"});
    EXPECT_EQ(Compute(db, {0, 1, 0}, true), kRunDone);
    EXPECT_EQ(StoredValue(db, 1, 1), 0.0);
    EXPECT_EQ(StoredValue(db, 2, 1), 7.0);
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(Compute(db, {0, 0, 0}, true), kRunNothing);
    EXPECT_EQ(messages.TextsUtf8().size(), 1U);
}

// A formula on a code's meaning over a meaning list that is there and did not read, or is
// damaged: the list is named as it failed and the database is left as it was, where a sound list
// computes the units it names.
TEST_F(BatchComputeTest, AFormulaOverAMeaningListThatDidNotReadChangesNothing) {
    const std::string db = test::WriteUnitDatabase("QY", 4);
    test::WriteSampleMeaningList();
    const std::string sound = machine.ReadFile(test::SampleMeaningListPath());
    WriteCompute(1, {Gb("IF $Z1=\"朝阳区\" THEN A(1,1)=5 ELSE A(1,1)=2")});
    const std::string before = machine.ReadFile(Context().DataFolder + db);
    for (const test::SpoiledFile& c : test::SpoiledMeaningLists(machine)) {
        SCOPED_TRACE(c.name);
        machine.WriteFile(test::SampleMeaningListPath(), sound);
        c.spoil();
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_EQ(Compute(db), kRunNothing);
        files::FaultInjector::Clear();
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{text::ToUtf8(c.said)});
        EXPECT_EQ(machine.ReadFile(Context().DataFolder + db), before);
    }
    machine.WriteFile(test::SampleMeaningListPath(), sound);
    EXPECT_EQ(Compute(db), kRunDone);
    EXPECT_EQ(StoredValue(db, 1, 1), 5.0);
    EXPECT_EQ(StoredValue(db, 2, 1), 2.0);
    EXPECT_EQ(StoredValue(db, 3, 1), 5.0);
}

TEST_F(BatchComputeTest, PreviousPeriodFormulasSkipUnitsMissingThere) {
    test::MakeUnitTaskCurrent(2);
    test::WriteUnitDatabase("QY", 1, [](int, int field) { return field == 1 ? 40.0 : 0.0; });
    test::MakeUnitTaskCurrent(3);
    const std::string db = test::WriteUnitDatabase("QY", 2, [](int, int field) { return field == 2 ? -1.0 : 0.0; });
    // A(1,2) = A-1(1,1) + 1, which the compiler refuses to mix; a compiled file may hold it.
    WriteCompiledCompute(1, {"[#002]|[#001.-1]|[1]|+|:"});
    EXPECT_EQ(Compute(db), kRunDone);
    EXPECT_EQ(StoredValue(db, 1, 2), 41.0);
    EXPECT_EQ(StoredValue(db, 2, 2), -1.0) << "unit 2 is not in the previous period: left as it was";
}

TEST_F(BatchComputeTest, RefusedValuesAreCountedAndSaid) {
    const std::string db = test::WriteUnitDatabase("QY", 2);
    WriteCompute(2, {"B(1,1)=9999999999", "B(2,1)=5"});
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(Compute(db), kRunDone);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()),
              "(QY.043)运算有误: 2个结果超出字段范围未存入, 0次公式不能计算, 0户写盘失败");
    EXPECT_EQ(StoredValue(db, 1, 12), 5.0) << "the other formulas still ran";
}

TEST_F(BatchComputeTest, AProtectedDatabaseIsNotComputed) {
    const std::string db = test::WriteUnitDatabase("QY", 1);
    WriteCompute(1, {"A(1,1)=7"});
    {
        r_open database(db, Context().DataFolder, kAccessUpdate);
        database.SetUserInt(kDatabaseProtectedUserInt, 1);
    }
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(Compute(db), kRunNothing);
    EXPECT_EQ(StoredValue(db, 1, 1), 0.0);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()), "(QY.043)数据库已保护");
}

TEST_F(BatchComputeTest, AMissingCompiledFileBesideItsSourceRefuses) {
    const std::string db = test::WriteUnitDatabase("QY", 1);
    machine.WriteFile(Context().ParaFolder + FormulaSourceFileName(FormulaBlockKind::BaseCompute, 1), "A(1,1)=7\r\n");
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(Compute(db), kRunNothing);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()), "运算公式有错");
}

// A compiled file that is there but does not open (its reading refused) is named, for the
// compute and for the audit, and nothing is run: its formulas are not formulas in error.
TEST_F(BatchComputeTest, ACompiledFileThatDoesNotOpenIsNamedNotCalledWrong) {
    const std::string db = test::WriteUnitDatabase("QY", 1);
    const double before = StoredValue(db, 1, 1);
    for (const FormulaBlockKind kind : {FormulaBlockKind::BaseCompute, FormulaBlockKind::BaseAudit}) {
        machine.WriteFile(Context().ParaFolder + FormulaSourceFileName(kind, 1), "A(1,1)=7\r\n");
        const std::string compiled = Context().ParaFolder + FormulaCompiledFileName(kind, 1);
        machine.WriteFile(compiled, "X\r\n");
        std::filesystem::permissions(machine.Host(compiled), std::filesystem::perms::none);
    }
    test::RunUnprivileged(machine, [&] {
        for (const FormulaBlockKind kind : {FormulaBlockKind::BaseCompute, FormulaBlockKind::BaseAudit}) {
            SCOPED_TRACE(static_cast<int>(kind));
            test::MessageScript messages;
            messages.AcceptNotices();
            RuleStore store;
            const std::vector<ChosenTable> tables = Tables({1});
            EXPECT_EQ(kind == FormulaBlockKind::BaseCompute ? store.LoadCompute(tables) : store.LoadAudit(tables),
                      RuleLoad::Refused);
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(messages.Shown()[0].Trimmed(),
                      Context().ParaFolder + FormulaCompiledFileName(kind, 1) + Gb("读文件错!"));
        }
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_EQ(Compute(db), kRunNothing);
    });
    EXPECT_DOUBLE_EQ(StoredValue(db, 1, 1), before);
}

// Writes that failed were counted and the run said done with the other units computed. Now a
// unit that could not be written leaves every unit as it was, and the run says so.
TEST_F(BatchComputeTest, AFailedWriteIsSaidAndLeavesEveryUnitAsItWas) {
    const std::string db = test::WriteUnitDatabase("QY", 3);
    WriteCompute(1, {"A(1,1)=7"});
    {
        test::MessageScript messages;
        messages.AcceptNotices();
        r_open database(db, Context().DataFolder, kAccessUpdate);
        const BatchRequest request = Request(db, Tables({1}));
        // The run's one block write fails, and so does each record tried alone after it.
        files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
        EXPECT_EQ(ComputeDatabase(database, request, progress), kRunNothing);
        files::FaultInjector::Clear();
        ASSERT_EQ(messages.Shown().size(), 1U);
        EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()), "(" + Context().DataFolder + "QY.043)数据库写文件错,没有运算");
    }
    r_open database(db, Context().DataFolder, kAccessRead);
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(database.RecordCount(), 3);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(StoredValue(db, n, 1), 0.0);
}

}  // namespace
}  // namespace qv

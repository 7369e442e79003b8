/*
 * Runs the statistics from end to end on databases built in a test folder: units of QA and QB are
 * counted and summed, and the totals are written to a result file and read back, merged, passed
 * into a unit or cut into table cells. The fixture builds the databases, Run packs a production
 * and Result reads the file it left. Expected sums come from the formula that filled the
 * databases, not from reading them. Where a run must fail, a result of 3 units is usually written
 * first, and finding 3 units afterwards shows that it survived.
 */
#include "analysis/statistics/StatisticsRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/messages/PageMessages.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/evaluator/UnitPass.h"
#include "core/progress/Progress.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/SampleSize.h"
#include "testing/SpoiledMeaningList.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// The sample task's databases hold 13 value fields: table A's 3 x 3, then table B's 2 x 2.
constexpr int kSampleValues = 13;

// Value field k of unit u in database `base`: distinct for every unit and field.
double SampleValue(int base, int unit, int field) { return base * 1000 + unit * 10 + field; }

// A database of `valueFields` 32-bit fields after two code fields.
std::string WriteWideDatabase(std::string_view name, int valueFields) {
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(valueFields) + 2);
    // Positions count from 1 and include both ends, so the last field's Last is also the record
    // length. The code fields take 1 to 8 and 9 to 16, the first value field 17 to 20; with 13
    // value fields a record is 16 + 13 * 4 = 68 bytes.
    std::uint16_t at = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FieldDescriptor& f = fields[i];
        f.SetName("F" + std::to_string(i));
        f.Type = i < 2 ? 1 : kFieldScaled32;
        f.Width = static_cast<std::int16_t>(i < 2 ? 7 : 4);
        // A code field takes 8 bytes for a width of 7, a value field exactly its width of 4, so
        // positions advance by this count and not by Width.
        const int bytes = i < 2 ? 8 : 4;
        f.First = at;
        f.Last = static_cast<std::uint16_t>(at + bytes - 1);
        at = static_cast<std::uint16_t>(f.Last + 1);
    }
    r_open db(name, kModeCreate, kRecordVersion, kTypePlain, fields.back().Last, Context().DataFolder);
    EXPECT_TRUE(db.IsOpen());
    db.WriteFields(static_cast<int>(fields.size()), fields.data());
    // This count tells a reader where the values begin: fields 1 and 2 are codes, the rest are
    // summed.
    db.SetUserInt(kDatabaseCodeFieldsUserInt, 2);
    // One record of zeros is enough: an empty condition counts it as a unit, so a run over this
    // database alone has a result to write.
    std::vector<std::uint8_t> record(fields.back().Last, 0);
    db.WriteRecord(1, record.data());
    return std::string(name);
}

// Gives each test a new task with two databases of one layout, QA with 10 units and QB with 15.
// The members first_ and second_ hold file names without a folder; the tests take the folder from
// Context().
class StatisticsRunTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        test::WriteSampleUnitTask();
        first_ = test::WriteUnitDatabase("QA", 10, [](int u, int k) { return SampleValue(1, u, k); });
        second_ = test::WriteUnitDatabase("QB", 15, [](int u, int k) { return SampleValue(2, u, k); });
    }

    // Turns a condition's text into the compiled form a production carries. The table parameters
    // and the code structure are loaded before compiling because conditions name table cells, as
    // in A(1,1), and codes, as in $Z1.
    static std::string Compile(std::string text) {
        cffx cx;
        cx.FormulaUse = kPerUnitFormulaUse;
        cx.LoadTableParameters(0, true);
        EXPECT_EQ(cx.LoadCodeStructure(true), 1);  // a helper with a value: no ASSERT
        std::string out;
        EXPECT_EQ(cx.CompileFormula(text, out, kConditionFormula), 1) << text;
        return out;
    }

    // Packs a production without starting it. An empty condition stays an empty string, which
    // counts every unit, and is not sent through the compiler. Any other text is compiled during
    // this call against the current Context, so the period has to be right before Run is called.
    // The result name is the one Result reads by default.
    StatisticsProduction Run(std::vector<std::string> databases, const std::string& condition = {}) const {
        StatisticsProduction run;
        run.Databases = std::move(databases);
        run.DataFolder = Context().DataFolder;
        run.CompiledCondition = condition.empty() ? std::string() : Compile(condition);
        run.ResultFile = "TJJG03.TJB";
        run.ResultFolder = Context().JstjFolder;
        run.ProgressText = "P";
        return run;
    }

    static StatisticsRead Result(const std::string& file = "TJJG03.TJB") {
        return ReadStatisticsTotals(file, Context().JstjFolder);
    }

    // The expected sums of the units of the sample databases that `keep` chooses (1: QA, 2: QB).
    static std::vector<double> Sums(const std::function<bool(int base, int unit)>& keep) {
        // Field k is kept at index k - 1. With every unit kept, field 1 sums to 10560 over QA (10
        // * 1000 + 10 * 55 + 10) and to 31215 over QB (15 * 2000 + 10 * 120 + 15), 41775 together.
        std::vector<double> sums(kSampleValues, 0.0);
        for (int base = 1; base <= 2; ++base) {
            for (int u = 1; u <= (base == 1 ? 10 : 15); ++u) {
                if (!keep(base, u)) continue;
                for (int k = 1; k <= kSampleValues; ++k) sums[static_cast<std::size_t>(k - 1)] += SampleValue(base, u, k);
            }
        }
        return sums;
    }

    std::string first_;
    std::string second_;
    test::RecordingProgress progress_;
};

TEST_F(StatisticsRunTest, AConditionCountsOnlyTheUnitsThatMeetIt) {
    // A(1,1) of table A is value field 1: QA's units 6..10 and QB's 1..2 (2011, 2021) meet it.
    const StatisticsOutcome outcome = ProduceStatistics(Run({first_, second_}, "A(1,1)>1055 AND A(1,1)<2025"), progress_);
    ASSERT_EQ(outcome.Status, StatisticsStatus::Written);
    const StatisticsRead read = Result();
    ASSERT_EQ(read.Status, StatisticsReadStatus::Ok);
    EXPECT_EQ(read.Totals.Units, 7);
    EXPECT_EQ(read.Totals.CodeFields, 2);
    // The lambda states the condition again by unit number. For field 1 the sum is 1061 + 1071 +
    // 1081 + 1091 + 1101 from QA and 2011 + 2021 from QB, which is 9437.
    const std::vector<double> expected = Sums([](int base, int u) { return base == 1 ? u >= 6 : u <= 2; });
    ASSERT_EQ(read.Totals.Values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(read.Totals.Values[i], expected[i]) << i;
    // One progress run over every record of both databases.
    ASSERT_EQ(progress_.starts.size(), 1U);
    // The total is 10 + 15 records, not the 7 units counted: a unit that fails the condition is
    // still a step.
    EXPECT_EQ(progress_.starts[0].total, 25);
    EXPECT_TRUE(progress_.starts[0].canStop);
    EXPECT_EQ(progress_.steps, 25);
}

// Generation under the read-fault sweep (each read failing in turn; each database cut inside a
// record or its signature overwritten): the totals a run with no fault writes, or the old result
// kept and the run ended naming the database that did not read. A database that is there but
// does not open is never passed over as missing.
TEST_F(StatisticsRunTest, AnEmptyConditionCountsEveryUnitAndMissingDatabasesArePassedOver) {
    // The absent database stands first in the list, so the run has to take its layout and begin
    // its sums from a later one. The 25 units are QA's 10 and QB's 15.
    ASSERT_EQ(ProduceStatistics(Run({"GONE.04C", first_, second_}), progress_).Status, StatisticsStatus::Written);
    const StatisticsRead read = Result();
    EXPECT_EQ(read.Totals.Units, 25);
    const std::vector<double> expected = Sums([](int, int) { return true; });
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(read.Totals.Values[i], expected[i]) << i;
}

TEST_F(StatisticsRunTest, ScaledFieldsAddAsTheirValues) {
    // Table B's fields are 32-bit scaled: a fraction is stored rounded to their decimals.
    r_open db(first_, Context().DataFolder, kAccessRead);
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(db.FieldCount()));
    ASSERT_EQ(db.ReadFields(fields.data()), db.FieldCount());
    ASSERT_EQ(fields.back().Type, kFieldScaled32);
    db.Close();
    // Both units hold 2.5 in the last field and 0 in the others, so the last total is twice the
    // stored value.
    const std::string third = test::WriteUnitDatabase("QC", 2, [](int, int k) { return k == kSampleValues ? 2.5 : 0.0; });
    ASSERT_EQ(ProduceStatistics(Run({third}), progress_).Status, StatisticsStatus::Written);
    // The value is rounded once for each unit, before adding. With 0 decimals 2.5 would be stored
    // as 3 and the total would be 6, while rounding the sum would give 5; with 1 decimal it stays
    // 2.5 and the total is 5.
    const double one = std::round(2.5 * PowerOfTen(fields.back().Decimals)) / PowerOfTen(fields.back().Decimals);
    EXPECT_DOUBLE_EQ(Result().Totals.Values.back(), 2 * one);
}

TEST_F(StatisticsRunTest, RunsThatWriteNothing) {
    // The result already in place has 3 units, a count none of the runs below could produce, so
    // reading 3 after a case shows that the file was not replaced.
    ASSERT_TRUE(WriteStatisticsTotals("TJJG03.TJB", Context().JstjFolder, StatisticsTotals{3, 2, {1.0}}));
    // Another layout: as many value fields, but 32-bit ones throughout.
    const std::string other = WriteWideDatabase("QX.04C", kSampleValues);
    // A stopAfter of -1 marks a run that is not stopped. The stop at 12 comes after QA's 10 units,
    // inside QB, and the database laid out otherwise stands between two that match. In both cases
    // sums already exist when the run ends, and they must be dropped, not written as a partial
    // result.
    struct Case {
        const char* what;
        std::vector<std::string> databases;
        std::string condition;
        int stopAfter;
        StatisticsStatus status;
        std::string named;
    } const cases[] = {
        {"no unit meets the condition", {first_, second_}, "A(1,1)>999999", -1, StatisticsStatus::NoneCounted, ""},
        {"stopped after units were counted", {first_, second_}, "", 12, StatisticsStatus::Stopped, ""},
        {"a later database laid out otherwise", {first_, other, second_}, "", -1, StatisticsStatus::LayoutDiffers, other},
        {"no database opens", {"GONE.04C"}, "", -1, StatisticsStatus::NoDatabase, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingProgress progress;
        progress.StopAfter(c.stopAfter);
        const StatisticsOutcome outcome = ProduceStatistics(Run(c.databases, c.condition), progress);
        EXPECT_EQ(outcome.Status, c.status);
        EXPECT_EQ(outcome.Name, c.named);
        EXPECT_EQ(Result().Totals.Units, 3);
        // Each progress that was started must also be ended, on the early exits too. The two
        // counts are compared with each other because a run may end before it starts any progress.
        EXPECT_EQ(progress.ends, static_cast<int>(progress.starts.size()));
    }
}

// A database cut short of the units its header counts is not read as a smaller one: the run
// fails naming it as damaged and the old result stays.
TEST_F(StatisticsRunTest, ADatabaseCutShortFailsTheRunAndKeepsTheOldResult) {
    ASSERT_TRUE(WriteStatisticsTotals("TJJG03.TJB", Context().JstjFolder, StatisticsTotals{3, 2, {1.0}}));
    const std::string host = machine.Host(Context().DataFolder + second_);
    // Taking 10 bytes off the end leaves the header's count of 15 units as it was. QA is whole and
    // comes first, so the run has good sums in hand when it meets the damage and still may not
    // write them.
    std::filesystem::resize_file(host, std::filesystem::file_size(host) - 10);
    const StatisticsOutcome outcome = ProduceStatistics(Run({first_, second_}), progress_);
    EXPECT_EQ(outcome.Status, StatisticsStatus::DatabaseDamaged);
    EXPECT_EQ(outcome.Name, second_);
    EXPECT_EQ(Result().Totals.Units, 3);
}

// A condition on a code's meaning over a meaning list that is there and did not read or is
// damaged, or on last month over a database of it that did not open: the file is named as it
// failed and the old result kept. A condition of this month alone reads nothing of last month.
TEST_F(StatisticsRunTest, AConditionOverAFileThatDidNotReadWritesNothing) {
    test::WriteSampleMeaningList();
    const std::string byMeaning = Gb("$Z1=\"朝阳区\"");
    // The sound list must work first; otherwise the failures below could come from the condition
    // itself and not from the spoiled file.
    ASSERT_EQ(ProduceStatistics(Run({first_, second_}, byMeaning), progress_).Status, StatisticsStatus::Written);
    EXPECT_EQ(Result().Totals.Units, 4) << "U0001 and U0003 of both";
    // The period goes back by one just while this database is written, which makes it last
    // month's. It must be 3 again before any Run, since the conditions below are compiled and
    // evaluated for the current period.
    Context().CurrentPeriod = 2;
    const std::string previous = Context().DataFolder + test::WriteUnitDatabase("QA", 2);
    Context().CurrentPeriod = 3;
    // Two bytes in place of the database leave a file that exists but cannot be opened as a record
    // file, which the run must tell apart from an absent one.
    machine.WriteFile(previous, "QA");

    ASSERT_TRUE(WriteStatisticsTotals("TJJG03.TJB", Context().JstjFolder, StatisticsTotals{3, 2, {1.0}}));
    std::vector<std::pair<std::string, test::SpoiledFile>> cases;
    for (test::SpoiledFile& spoiled : test::SpoiledMeaningLists(machine)) cases.emplace_back(byMeaning, spoiled);
    // The spoil step is empty because last month's database was overwritten above. This case fails
    // through its condition, where A-1 reads the month before.
    cases.emplace_back("A-1(1,1)>0", test::SpoiledFile{"last month's database refused", [] {}, FileReadFaultText(previous)});
    const std::string sound = machine.ReadFile(test::SampleMeaningListPath());
    for (const auto& [condition, c] : cases) {
        SCOPED_TRACE(c.name);
        // The meaning list is put back before each case, so that every case has its own damage
        // alone and the last one has a sound list.
        machine.WriteFile(test::SampleMeaningListPath(), sound);
        c.spoil();
        const StatisticsOutcome outcome = ProduceStatistics(Run({first_, second_}, condition), progress_);
        // A spoiled case may leave a read fault armed. It is cleared before Result, which would
        // otherwise fail on the old result file.
        files::FaultInjector::Clear();
        EXPECT_EQ(outcome.Status, StatisticsStatus::FormulaReadFailed);
        EXPECT_EQ(text::ToUtf8(outcome.Name), text::ToUtf8(c.said));
        EXPECT_EQ(Result().Totals.Units, 3);
    }
    ASSERT_EQ(ProduceStatistics(Run({first_, second_}, "A(1,1)>1055"), progress_).Status, StatisticsStatus::Written);
    // Last month's file is still unreadable here. QA's units 6 to 10 and all 15 of QB are above
    // 1055, which gives 20.
    EXPECT_EQ(Result().Totals.Units, 20);
}

// Checks both sides of the limit: exactly kMostStatisticsValues value fields are written, one more
// is refused and the database named.
TEST_F(StatisticsRunTest, SumsAreSizedFromTheDatabaseAndMustFitARecord) {
    ASSERT_EQ(ProduceStatistics(Run({WriteWideDatabase("W1.04C", kMostStatisticsValues)}), progress_).Status,
              StatisticsStatus::Written);
    EXPECT_EQ(Result().Totals.Values.size(), static_cast<std::size_t>(kMostStatisticsValues));
    const std::string wide = WriteWideDatabase("W2.04C", kMostStatisticsValues + 1);
    const StatisticsOutcome outcome = ProduceStatistics(Run({wide}), progress_);
    EXPECT_EQ(outcome.Status, StatisticsStatus::TooManyValues);
    EXPECT_EQ(outcome.Name, wide);
}

TEST_F(StatisticsRunTest, MergedResultsAddUnitsAndCells) {
    const std::string& jstj = Context().JstjFolder;
    ASSERT_TRUE(WriteStatisticsTotals("R12.TJB", jstj, StatisticsTotals{12, 2, {1.0, 2.0, 3.0}}));
    ASSERT_TRUE(WriteStatisticsTotals("R30.TJB", jstj, StatisticsTotals{30, 2, {10.0, 20.0, 30.5}}));
    // The absent file in the middle is passed over without ending the merge: units are 12 + 30 =
    // 42 and the third cell is 3.0 + 30.5 = 33.5.
    const std::vector<std::string> files = {"R12.TJB", "GONE.TJB", "R30.TJB"};
    const StatisticsOutcome sum = SumStatisticsResults(files, jstj);
    ASSERT_EQ(sum.Status, StatisticsStatus::Written);
    EXPECT_EQ(sum.Totals.Units, 42);
    EXPECT_EQ(sum.Totals.CodeFields, 2);
    EXPECT_EQ(sum.Totals.Values, (std::vector<double>{11.0, 22.0, 33.5}));

    // Each of these files differs from R12 in one respect: a value more, a code field more, no
    // units, or a unit count too large to add. The last is valid alone, but 12 more units would
    // pass the 32-bit maximum by 7.
    ASSERT_TRUE(WriteStatisticsTotals("LONG.TJB", jstj, StatisticsTotals{5, 2, {1.0, 2.0, 3.0, 4.0}}));
    ASSERT_TRUE(WriteStatisticsTotals("CODES.TJB", jstj, StatisticsTotals{5, 3, {1.0, 2.0, 3.0}}));
    ASSERT_TRUE(WriteStatisticsTotals("EMPTY.TJB", jstj, StatisticsTotals{0, 2, {1.0, 2.0, 3.0}}));
    ASSERT_TRUE(WriteStatisticsTotals("HUGE.TJB", jstj,
                                      StatisticsTotals{std::numeric_limits<std::int32_t>::max() - 5, 2, {1.0, 2.0, 3.0}}));
    machine.WriteFile(jstj + "JUNK.TJB", "not a record file");
    {
        // A record of 12 bytes is not a whole number of 8-byte values. The block ends this
        // handle's life before the merge opens the file.
        r_open bad("BAD.TJB", kModeCreate, kRecordVersion, kTypePlain, 12, jstj);
        bad.SetUserInt(kStatisticsUnitsUserInt, 4);
        const std::uint8_t zeros[12] = {};
        bad.WriteRecord(1, zeros);
    }
    // The outcome names the file that stopped the merge, even when it is the first, as with
    // EMPTY.TJB. When all files are absent there is nothing to add and no file to name.
    struct Case {
        std::vector<std::string> files;
        StatisticsStatus status;
        std::string named;
    } const cases[] = {
        {{"R12.TJB", "LONG.TJB"}, StatisticsStatus::LayoutDiffers, "LONG.TJB"},
        {{"R12.TJB", "CODES.TJB"}, StatisticsStatus::LayoutDiffers, "CODES.TJB"},
        {{"R12.TJB", "BAD.TJB"}, StatisticsStatus::Damaged, "BAD.TJB"},
        {{"R12.TJB", "HUGE.TJB"}, StatisticsStatus::Damaged, "HUGE.TJB"},
        {{"EMPTY.TJB", "GONE.TJB"}, StatisticsStatus::Damaged, "EMPTY.TJB"},
        {{"GONE.TJB"}, StatisticsStatus::NoneCounted, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.back());
        const StatisticsOutcome outcome = SumStatisticsResults(c.files, jstj);
        EXPECT_EQ(outcome.Status, c.status);
        EXPECT_EQ(outcome.Name, c.named);
    }
}

// Unit `unit`'s record of `database` in DATA, with its layout.
struct UnitRecord {
    UnitDatabaseLayout layout;
    std::vector<std::uint8_t> bytes;
};
// The buffers are sized from FieldCount and RecordLength before the reads, which fill memory the
// caller provides. Failed checks are recorded with EXPECT, so the function still returns a record
// and the test goes on.
UnitRecord ReadUnit(const std::string& database, int unit) {
    r_open db(database, Context().DataFolder, kAccessRead);
    UnitRecord record;
    record.layout.Fields.resize(static_cast<std::size_t>(db.FieldCount()));
    EXPECT_EQ(db.ReadFields(record.layout.Fields.data()), db.FieldCount());
    record.layout.CodeFields = db.GetUserInt(kDatabaseCodeFieldsUserInt);
    record.bytes.resize(db.RecordLength());
    EXPECT_EQ(db.ReadRecord(unit, record.bytes.data()), db.RecordLength());
    return record;
}

TEST_F(StatisticsRunTest, ATransferOverwritesOneUnitsValuesAndKeepsItsCodes) {
    ASSERT_EQ(ProduceStatistics(Run({first_, second_}), progress_).Status, StatisticsStatus::Written);
    const StatisticsRead result = Result();
    const UnitRecord before = ReadUnit(first_, 4);
    // Unit 5 is kept as well, to catch a write that runs beyond unit 4's record.
    const UnitRecord neighbour = ReadUnit(first_, 5);
    {
        // The update handle lives in its own block, so it is gone before ReadUnit opens the same
        // file again.
        r_open db(first_, Context().DataFolder, kAccessUpdate);
        ASSERT_EQ(WriteTotalsIntoUnit(result, db, 4), UnitTransferStatus::Done);
    }
    const UnitRecord after = ReadUnit(first_, 4);
    const int d = after.layout.CodeFields;
    for (int k = 1; k <= d; ++k) {
        EXPECT_EQ(FieldTextAt(after.layout.Fields[k - 1], after.bytes), FieldTextAt(before.layout.Fields[k - 1], before.bytes));
    }
    for (int i = 0; i < kSampleValues; ++i) {
        // Fields is indexed from 0 but GetFieldValue counts fields from 1: with 2 code fields, the
        // first value is Fields[2] and field number 3.
        const FieldDescriptor& field = after.layout.Fields[static_cast<std::size_t>(d + i)];
        // A unit stores a total to its field's decimals, so the expected value is rounded the same
        // way before it is compared.
        const double want = std::round(result.Totals.Values[static_cast<std::size_t>(i)] * PowerOfTen(field.Decimals)) /
                            PowerOfTen(field.Decimals);
        EXPECT_DOUBLE_EQ(GetFieldValue(d + 1 + i, after.layout.Fields, after.bytes), want) << i;
    }
    EXPECT_EQ(ReadUnit(first_, 5).bytes, neighbour.bytes);
}

// A result produced, or passed into a unit, ended at each write, flush and rename: the old result
// or unit, or the whole new one.
TEST_F(StatisticsRunTest, AResultOrATransferCutAnywhereLeavesTheOldFileOrTheWholeNewOne) {
    // The old result covers QB's 15 units and the swept run covers all 25, so the old file and the
    // new one have different contents.
    ASSERT_EQ(ProduceStatistics(Run({second_}), progress_).Status, StatisticsStatus::Written);
    const StatisticsRead old = Result();
    NoProgress none;
    // The outcome is ignored because a run that is cut short may well fail; what counts is the
    // state of the folder, here the one that receives the result.
    const int produced = test::SweepFolders(machine, {Context().JstjFolder},
                                            [&] { (void)ProduceStatistics(Run({first_, second_}), none); });
    RecordProperty("produce cuts", produced);
    // The lower bounds on the cuts keep the test from passing when a sweep found nothing to
    // interrupt.
    EXPECT_GT(produced, 2);
    const int passed = test::SweepFolders(machine, {Context().DataFolder}, [&] {
        // The database is opened inside the lambda, so each pass of the sweep works through a
        // handle of its own.
        r_open db(first_, Context().DataFolder, kAccessUpdate);
        (void)WriteTotalsIntoUnit(old, db, 4);
    });
    RecordProperty("transfer cuts", passed);
    EXPECT_GE(passed, 1);
}

TEST_F(StatisticsRunTest, AResultThatDoesNotFitTheDatabaseIsNotTransferred) {
    const UnitRecord before = ReadUnit(first_, 2);
    std::vector<double> values(kSampleValues, 5.0);
    // The first two results misfit in one respect each, 2 values where the database has 13, and 1
    // code field where it has 2. The damaged one carries totals that would fit, so its status
    // alone must refuse it.
    StatisticsRead shorter{StatisticsReadStatus::Ok, StatisticsTotals{3, 2, {1.0, 2.0}}};
    StatisticsRead codes{StatisticsReadStatus::Ok, StatisticsTotals{3, 1, values}};
    StatisticsRead damaged{StatisticsReadStatus::Damaged, StatisticsTotals{3, 2, values}};
    StatisticsRead missing{StatisticsReadStatus::Missing, StatisticsTotals{}};
    StatisticsRead good{StatisticsReadStatus::Ok, StatisticsTotals{3, 2, values}};
    struct Case {
        const char* what;
        const StatisticsRead* result;
        int unit;
        UnitTransferStatus status;
    } const cases[] = {
        {"fewer values", &shorter, 2, UnitTransferStatus::ValuesDiffer},
        {"other code fields", &codes, 2, UnitTransferStatus::CodeFieldsDiffer},
        {"damaged", &damaged, 2, UnitTransferStatus::ResultUnreadable},
        {"missing", &missing, 2, UnitTransferStatus::ResultUnreadable},
        {"no such unit", &good, 11, UnitTransferStatus::UnitUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r_open db(first_, Context().DataFolder, kAccessUpdate);
        EXPECT_EQ(WriteTotalsIntoUnit(*c.result, db, c.unit), c.status);
        // Unit 11 is one past the last. The count stays 10, so the refused transfer did not append
        // a record.
        EXPECT_EQ(db.RecordCount(), 10);
    }
    // A code-field count the database cannot have is its own damage, not a result that misfits.
    for (const std::int32_t codeFields : {0, 65535}) {
        SCOPED_TRACE(codeFields);
        r_open db(first_, Context().DataFolder, kAccessUpdate);
        // The real count is put back after each pass because SetUserInt changes the database
        // itself, which the next pass and the final ReadUnit use again.
        const std::int32_t kept = db.GetUserInt(kDatabaseCodeFieldsUserInt);
        ASSERT_NE(db.SetUserInt(kDatabaseCodeFieldsUserInt, codeFields), 0);
        // The result fits unit 2, so the refusal can come only from the database's own count.
        EXPECT_EQ(WriteTotalsIntoUnit(good, db, 2), UnitTransferStatus::DatabaseDamaged);
        ASSERT_NE(db.SetUserInt(kDatabaseCodeFieldsUserInt, kept), 0);
    }
    // One comparison after all the attempts is enough: a change made by any of them would still
    // show here.
    EXPECT_EQ(ReadUnit(first_, 2).bytes, before.bytes);
}

// Results arrive on floppies: a damaged one is merged, written into a unit and cut into tables
// only as far as it holds whole, and a refused one changes no unit.
TEST_F(StatisticsRunTest, DamagedResultsNeverReachOutsideTheirValuesOrAUnit) {
    const std::string& jstj = Context().JstjFolder;
    ASSERT_EQ(ProduceStatistics(Run({first_}), progress_).Status, StatisticsStatus::Written);
    const std::string valid = machine.ReadFile(jstj + "TJJG03.TJB");
    const UnitRecord before = ReadUnit(first_, 2);
    TableParamRecord table = test::BaseTable("人员", 2, 2, 'N');
    // The table takes value numbers 10 to 13, the last four of the 13, so a result with fewer
    // values cannot fill it.
    table.ValueA = 10;
    // The fixed seed gives the same sequence of damage for a given number of rounds, so a failing
    // round can be repeated.
    std::mt19937 random(1546);
    const int rounds = test::SampleSize({2000, 300, 100});
    for (int i = 0; i < rounds; ++i) {
        machine.WriteFile(jstj + "BAD.TJB", test::DamagedCopy(valid, kRecordHeaderSize, random));
        // The undamaged result comes first and sets the layout, so a merge that succeeds must have
        // its 13 values whatever the second file claims.
        const std::vector<std::string> files = {"TJJG03.TJB", "BAD.TJB"};
        const StatisticsOutcome sum = SumStatisticsResults(files, jstj);
        if (sum.Status == StatisticsStatus::Written) EXPECT_EQ(sum.Totals.Values.size(), static_cast<std::size_t>(kSampleValues));
        const StatisticsRead read = ReadStatisticsTotals("BAD.TJB", jstj);
        if (read.Status == StatisticsReadStatus::Ok) {
            const auto cells = TableCellsOf(read.Totals, table);
            if (cells) EXPECT_EQ(cells->size(), 4U);
        }
        // The read is handed on whatever its status, because refusing an unreadable result is the
        // transfer's own task.
        UnitTransferStatus status = UnitTransferStatus::ResultUnreadable;
        {
            r_open db(first_, Context().DataFolder, kAccessUpdate);
            status = WriteTotalsIntoUnit(read, db, 2);
        }
        if (status != UnitTransferStatus::Done) {
            EXPECT_EQ(ReadUnit(first_, 2).bytes, before.bytes);
        } else {
            EXPECT_EQ(read.Totals.Values.size(), static_cast<std::size_t>(kSampleValues));
            EXPECT_EQ(read.Totals.CodeFields, 2);
            // An accepted result has overwritten unit 2. The saved bytes go back so that the next
            // round again compares against the same starting record.
            r_open db(first_, Context().DataFolder, kAccessUpdate);
            db.WriteRecord(2, before.bytes.data());
        }
    }
}

TEST_F(StatisticsRunTest, ATablesCellsComeFromItsFirstValueNumber) {
    StatisticsTotals totals{3, 2, {}};
    // Each value equals its own number, so a wrong offset shows directly in the cells.
    for (int i = 1; i <= 13; ++i) totals.Values.push_back(i);
    TableParamRecord b = test::BaseTable("人员", 2, 2, 'N');
    b.ValueA = 10;
    EXPECT_EQ(TableCellsOf(totals, b), (std::vector<double>{10, 11, 12, 13}));
    // Numbers 10 to 13 are indexes 9 to 12. Index 8 belongs to the table before and must keep its
    // 9, while index 12 takes the fourth cell, -4.
    ASSERT_TRUE(PutTableCells(totals, b, std::vector<double>{-1, -2, -3, -4}));
    EXPECT_EQ(totals.Values[8], 9);
    EXPECT_EQ(totals.Values[12], -4);
    // More cells than the table has (a header with more valued rows) go no further than its cells.
    ASSERT_TRUE(PutTableCells(totals, b, std::vector<double>{7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(totals.Values.size(), 13U);
    EXPECT_EQ(totals.Values[12], 7);
    // Four cells from number 11 would need number 14, and there are 13. Both directions refuse the
    // table as a whole and do not handle just the part that fits.
    b.ValueA = 11;  // runs one past the values
    EXPECT_FALSE(TableCellsOf(totals, b).has_value());
    EXPECT_FALSE(PutTableCells(totals, b, std::vector<double>{0, 0, 0, 0}));
    // Value numbers begin at 1, so 0 gives the table no place among the values.
    b.ValueA = 0;
    EXPECT_FALSE(TableCellsOf(totals, b).has_value());
}

}  // namespace
}  // namespace qv

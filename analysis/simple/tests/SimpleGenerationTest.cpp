// Generating simple tables: the total lines as the formulas over the summed fields, units under
// every total row they meet, row numbers, names and texts cut to their fields, a stop in the
// second database, every refusal with its message and nothing written for it, and a result
// replaced only when written whole; with the work records in memory and in the work file.

#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "analysis/simple/tests/SimpleTableFixture.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/CodeStructure.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "testing/AllOrNoneSweep.h"
#include "testing/FolderCrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SampleSize.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kQuotient = std::string("[#001]|[#002]|") + '\x02';

// Each case runs twice: the work records kept in memory by total row, and (with no memory
// allowed) written to a work file and sorted on their key there.
class SimpleGenerationTest : public test::SimpleTableFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        test::SimpleTableFixture::SetUp();
        run.WorkMemoryBudget = GetParam();
    }
    // Table 1 over the usual header: the name, income, units and their quotient.
    void UsualTable(bool severalRows = false) {
        WriteTables({SimpleTable(0, severalRows)});
        WriteHeader(1);
        WriteLines("JBBGETJG.001", {"[Z2]", "[#001]", "[#002]", kQuotient});
    }
    bool ResultExists(std::string_view name) const { return FileExistsIn(name, Context().JstjFolder); }
    // A work file of the generation still in JSTJ, as the disk holds it.
    bool WorkFileLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().JstjFolder))) {
            if (files::IsWorkFileName(entry.path().filename().string())) return true;
        }
        return false;
    }
};

TEST_P(SimpleGenerationTest, OneTotalRowListsEveryUnitUnderTheSumsQuotient) {
    UsualTable();
    const std::string database = WriteDatabase("QY", 3);
    run.GenerateSimpleTables({1}, {database}, progress);
    EXPECT_EQ(Result("QY.001"), (Rows{{"合    计", "0", "63.00", "66.00", "0.95"},
                                       {"  单位1", "1", "11.00", "12.00", "0.92"},
                                       {"  单位2", "2", "21.00", "22.00", "0.95"},
                                       {"  单位3", "3", "31.00", "32.00", "0.97"}}))
        << "the total line's quotient is 63 / 66, not the sum of the units' quotients";
    EXPECT_TRUE(Said().empty());
    ASSERT_EQ(progress.starts.size(), 1U);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "产生检索简表--简表2004年");
    EXPECT_EQ(progress.starts[0].total, 3);
    EXPECT_TRUE(progress.starts[0].canStop);
    EXPECT_EQ(labels, std::vector<std::string>{"数据库：" + database});
    EXPECT_FALSE(WorkFileLeft());
}

TEST_P(SimpleGenerationTest, SeveralTotalRowsCountListAndSumTheirOwnUnits) {
    UsualTable(true);
    WriteTotalRows(1, {{"全部", 0, ""}, {"大户", 0, "a(1,1) > 15"}, {"只合计", 1, "A(1,1)>25"}, {"无", 0, "A(1,1)>1000"}});
    run.GenerateSimpleTables({1}, {WriteDatabase("QY", 3)}, progress);
    EXPECT_EQ(Result("QY.001"), (Rows{{"全部", "0", "63.00", "66.00", "0.95"},
                                       {"  单位1", "1", "11.00", "12.00", "0.92"},
                                       {"  单位2", "2", "21.00", "22.00", "0.95"},
                                       {"  单位3", "3", "31.00", "32.00", "0.97"},
                                       {"大户", "0", "52.00", "54.00", "0.96"},
                                       {"  单位2", "1", "21.00", "22.00", "0.95"},
                                       {"  单位3", "2", "31.00", "32.00", "0.97"},
                                       {"只合计", "0", "31.00", "32.00", "0.97"},
                                       {"无", "0", "0.00", "0.00", "0.00"}}))
        << "a unit under two rows is listed under both; 'N' lists none; a criterion nobody meets sums 0";
}

TEST_P(SimpleGenerationTest, LinesFillColumnsInOrderAndTextsOnlyTextColumns) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        Rows expected;  // the total line and the first unit
    } const cases[] = {
        {"fewer lines than columns: the rest stay empty", {"[Z2]", "[#001]"},
         {{"合    计", "0", "63.00", "0.00", "0.00"}, {"  单位1", "1", "11.00", "0.00", "0.00"}}},
        {"an empty line leaves its column empty, extra lines are ignored", {"[Z2]", "", "[#002]", kQuotient, "[#003]"},
         {{"合    计", "0", "0.00", "66.00", "0.95"}, {"  单位1", "1", "0.00", "12.00", "0.92"}}},
        {"a text for a number column and a number for the text column stay out", {"[#001]", "[Z1]", "[#002]"},
         {{"", "0", "0.00", "66.00", "0.00"}, {"", "1", "0.00", "12.00", "0.00"}}},
        {"a text not of Z2 is not indented, and no total line carries it", {"[Z1]", "[#001]"},
         {{"", "0", "63.00", "0.00", "0.00"}, {"A1", "1", "11.00", "0.00", "0.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsualTable();
        WriteLines("JBBGETJG.001", c.lines);
        run.GenerateSimpleTables({1}, {WriteDatabase("QY", 3)}, progress);
        Rows got = Result("QY.001");
        got.resize(2);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_P(SimpleGenerationTest, NamesAreCutOnCharacterBoundariesToTheirColumn) {
    WriteTables({SimpleTable(0, true)});
    WriteHeader(1, {test::ColumnItem("名称", 1, 'C', 5), test::ColumnItem("收入", 1, 'F', 12, 2)});
    WriteLines("JBBGETJG.001", {"[Z2]", "[#001]"});
    WriteTotalRows(1, {{"一二三四五六", 0, ""}});
    run.GenerateSimpleTables({1}, {WriteDatabase("QY", 1)}, progress);
    EXPECT_EQ(Result("QY.001"), (Rows{{"一二", "11.00"}, {"  单", "11.00"}}))
        << "five bytes: two characters of the row's name, and a unit's name after two blanks in three";
}

TEST_P(SimpleGenerationTest, AStopInTheSecondDatabaseKeepsTheFirstResultAndEndsTheRun) {
    WriteTables({SimpleTable(), SimpleTable()});
    for (int table : {1, 2}) {
        WriteHeader(table);
        WriteLines(SimpleTableFileName(kSimpleCompiledStem, table), {"[Z2]", "[#001]"});
    }
    const std::string first = WriteDatabase("QY", 3);
    const std::string second = WriteDatabase("QZ", 3);
    progress.StopAfter(5);
    run.GenerateSimpleTables({1, 2}, {first, second}, progress);
    EXPECT_EQ(Result("QY.001").size(), 4U);
    EXPECT_FALSE(ResultExists("QZ.001"));
    EXPECT_FALSE(ResultExists("QY.002")) << "no further table after a stop";
    EXPECT_FALSE(WorkFileLeft());
    EXPECT_TRUE(Said().empty());
}

// Two tables over two databases (QY of 3 units, QZ of 2): four results, QY.001 there before. A
// read, write, flush or rename failing after a result was written left that result new and the
// others old; now every file of JSTJ is as it was (no work file left) or every result is made,
// and a clean run again makes each once.
class SimpleRunTest : public test::SimpleTableFixture {};

TEST_F(SimpleRunTest, ARunOverSeveralTablesAndDatabasesChangesEveryResultOrNone) {
    WriteTables({SimpleTable(), SimpleTable()});
    for (int table : {1, 2}) {
        WriteHeader(table);
        WriteLines(SimpleTableFileName(kSimpleCompiledStem, table), {"[Z2]", "[#001]"});
    }
    run.GenerateSimpleTables({1}, {WriteDatabase("QY", 1)}, progress);
    const std::vector<std::string> databases{WriteDatabase("QY", 3), WriteDatabase("QZ", 2)};
    const std::string& jstj = Context().JstjFolder;
    const test::FolderImage image(machine.Host(jstj));
    const std::size_t files = test::FolderBytes(machine, jstj).size();
    test::AllOrNoneSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        run.GenerateSimpleTables({1, 2}, databases, progress);
        return std::optional<bool>();
    };
    sweep.files = [&] { return test::FolderBytes(machine, jstj); };
    EXPECT_EQ(test::RunAllOrNoneSweep(sweep).size(), files + 3);
    EXPECT_EQ(Result("QZ.002"), (Rows{{"合    计", "0", "32.00", "0.00", "0.00"},
                                       {"  单位1", "1", "11.00", "0.00", "0.00"},
                                       {"  单位2", "2", "21.00", "0.00", "0.00"}}));
    // Ended at each write, flush, second name and rename: every result old or new, no work
    // file of the run left in JSTJ (the work records in a file sorted there: the results go in
    // place as from memory).
    run.WorkMemoryBudget = 0;
    const int cuts = test::CrashSweepOf(sweep, {jstj});
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 12);
}

TEST_P(SimpleGenerationTest, EveryRefusalIsSaidAndWritesNothingForItsTable) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string said;
        std::string database = "QY";
    } const cases[] = {
        {"several total rows, none defined", [this] { WriteTables({SimpleTable(0, true)}); }, "合计行没有定义"},
        {"the last criterion does not compile",
         [this] {
             WriteTables({SimpleTable(0, true)});
             WriteTotalRows(1, {{"甲", 0, "A(1,1)>1"}, {"乙", 0, "A(1,1)>>1"}});
         },
         "合计行统计口径有错,请检查"},
        {"no header", [this] { test::WriteItemFile(Context().JstjFolder, "JBBHBT.001", kHeaderColumnItemLength, std::vector<HeaderColumnItem>{}); },
         "(001)表没有行表头"},
        {"a text column of width 0",
         [this] { WriteHeader(1, {test::ColumnItem("名称", 1, 'C', 0), test::ColumnItem("收入", 1, 'F', 12)}); },
         "(001)表的行表头栏宽不对,不能产生结果"},
        {"a header past the record limit",
         [this] {
             std::vector<HeaderColumnItem> wide(3, test::ColumnItem("名称", 1, 'C', 30000));
             WriteHeader(1, wide);
         },
         "(001)表的行表头栏宽不对,不能产生结果"},
        {"no compiled formulas", [this] { WriteLines("JBBGETJG.001", {}); }, "(001)没有提取公式"},
        {"compiled formulas cut inside their last line",
         [this] { machine.WriteFile(Context().JstjFolder + "JBBGETJG.001", "[Z2]\r\n[#001]\r\n[#00"); },
         "JBBGETJG.001)文件已损坏"},
        {"a database named like a definition file", [this] {}, "JBBGET.043 不能作为简表结果的名字,不产生结果",
         "JBBGET"},
        {"a total-row file of another record length",
         [this] {
             WriteTables({SimpleTable(0, true)});
             r_open file("JBBZBT.001", kModeCreate, "V1.0", kTypePlain, 200, Context().JstjFolder);
             std::vector<std::uint8_t> bytes(200, 'A');
             file.WriteRecord(1, bytes.data());
         },
         "JBBZBT.001)文件已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        UsualTable();
        DeleteFiles("JBBZBT.001", Context().JstjFolder);
        c.damage();
        const std::string database = WriteDatabase(c.database, 2);
        run.GenerateSimpleTables({1}, {database}, progress);
        ASSERT_EQ(Said().size(), 1U);
        EXPECT_TRUE(Said()[0].ends_with(c.said)) << Said()[0];
        EXPECT_TRUE(ListSimpleResults(1).empty());
        EXPECT_FALSE(WorkFileLeft());
    }
}

TEST_P(SimpleGenerationTest, ATableWithoutFormulasIsSkippedAndTheNextMade) {
    WriteTables({SimpleTable(), SimpleTable()});
    WriteHeader(1);
    WriteHeader(2);
    WriteLines("JBBGETJG.002", {"[Z2]"});
    run.GenerateSimpleTables({1, 2}, {WriteDatabase("QY", 2)}, progress);
    EXPECT_EQ(Said(), std::vector<std::string>{"(001)没有提取公式"});
    EXPECT_EQ(Result("QY.002").size(), 3U);
}

TEST_P(SimpleGenerationTest, AResultReplacesTheOldOnlyWhenWrittenWhole) {
    UsualTable();
    const std::string database = WriteDatabase("QY", 3);
    run.GenerateSimpleTables({1}, {database}, progress);
    const std::string path = Context().JstjFolder + "QY.001";
    const std::string before = machine.ReadFile(path);
    WriteDatabase("QY", 2);
    files::FaultInjector::FailNth(files::FileOp::Rename, 1, true);
    run.GenerateSimpleTables({1}, {database}, progress);
    files::FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile(path), before);
    EXPECT_EQ(Said().size(), 1U);
}

// A line on a unit's code meaning over a meaning list that is there and did not read, or is
// damaged: the list is named as it failed and the old result stays byte for byte.
TEST_P(SimpleGenerationTest, ALineOverAMeaningListThatDidNotReadWritesNoResult) {
    UsualTable();
    WriteLines("JBBGETJG.001", {"[$Z1]", "[#001]"});
    const std::string list = Context().ParaFolder + "DMJG.001";
    test::WriteItemFile(Context().ParaFolder, "DMJG.001", kCodeMeaningLength,
                        std::vector<CodeMeaningRecord>{{"A1", Gb("甲")}, {"A2", Gb("乙")}});
    const std::string sound = machine.ReadFile(list);
    const std::string database = WriteDatabase("QY", 2);
    run.GenerateSimpleTables({1}, {database}, progress);
    ASSERT_EQ(Result("QY.001").size(), 3U);
    EXPECT_EQ(Result("QY.001")[1][0], "甲");
    const std::string path = Context().JstjFolder + "QY.001";
    const std::string before = machine.ReadFile(path);
    const std::vector<test::SpoiledFile> cases = test::SpoiledMeaningLists(machine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        machine.WriteFile(list, sound);
        c.spoil();
        run.GenerateSimpleTables({1}, {database}, progress);
        files::FaultInjector::Clear();
        EXPECT_EQ(Said(), std::vector<std::string>{text::ToUtf8(c.said)});
        EXPECT_EQ(machine.ReadFile(path), before);
        EXPECT_FALSE(WorkFileLeft());
    }
}

// Generation under the read-fault sweep (each read failing in turn; the database and the header
// cut inside a record or their signature overwritten): the result made with no
// fault, or the old result byte for byte and a message naming what did not read; never a
// result cut short. Several total rows also read the task's definitions for their criteria.
TEST_P(SimpleGenerationTest, GenerationUnderTheReadFaultSweep) {
    for (const bool severalRows : {false, true}) {
        SCOPED_TRACE(severalRows ? "several total rows" : "one total row");
        const std::string jstj = Context().JstjFolder;
        const std::string result = jstj + "QY.001";
        std::string database;
        std::string old;
        test::ReadFaultSweep sweep;
        sweep.reset = [&] {
            UsualTable(severalRows);
            if (severalRows) WriteTotalRows(1, {{"全部", 0, ""}, {"大户", 0, "A(1,1)>15"}});
            if (old.empty()) {
                database = WriteDatabase("QY", 2);
                run.GenerateSimpleTables({1}, {database}, progress);
                old = machine.ReadFile(result);
            }
            machine.WriteFile(result, old);
            WriteDatabase("QY", 40);
        };
        sweep.run = [&] {
            const std::size_t first = messages.Shown().size();
            run.GenerateSimpleTables({1}, {database}, progress);
            std::vector<std::string> said = test::MessageTexts(messages.Shown(), first);
            const bool failed = !said.empty();
            return test::SweepOutcome{failed, std::move(said), machine.ReadFile(result)};
        };
        // The work records' file ends in ".JBDAT"; the sort's work file beside it is named by it.
        sweep.written = {machine.Host(result), machine.Host(jstj + "JBDAT")};
        sweep.reset();
        // (The formula file is left out: a text file cut short reads as a shorter file, which the
        // formula reader cannot tell from a whole one.)
        sweep.inputs = {test::RecordFileInput(machine.Host(Context().DataFolder + database)),
                        test::RecordFileInput(machine.Host(jstj + "JBBHBT.001"))};
        const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
        EXPECT_GT(summary.saidFailed, 0);
    }
}

// Damaged total-row files, as a floppy set may bring them: whatever the bytes, the reader takes
// whole rows within the file or refuses it, and the run writes nothing for a refused table.
TEST_P(SimpleGenerationTest, DamagedTotalRowFilesAreReadWithinTheirBytesOrRefused) {
    UsualTable(true);
    WriteTotalRows(1, {{"甲", 0, ""}, {"乙", 1, "A(1,1)>1"}});
    const std::string path = Context().JstjFolder + "JBBZBT.001";
    const std::string good = machine.ReadFile(path);
    const std::string database = WriteDatabase("QY", 2);
    std::mt19937 random(44);
    const int rounds = test::SampleSize({.deep = 2000, .everyday = 150, .sanitized = 40});
    for (int round = 0; round < rounds; ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 3) {
                case 0: bytes[random() % bytes.size()] = static_cast<char>(random()); break;
                case 1: bytes.resize(random() % (bytes.size() + 1)); break;
                default: bytes.append(static_cast<std::size_t>(random() % 600), static_cast<char>(random())); break;
            }
            if (bytes.empty()) bytes = good;
        }
        machine.WriteFile(path, bytes);
        DeleteFiles("QY.001", Context().JstjFolder);
        messages.Clear();
        const auto rows = ReadTotalRowFile("JBBZBT.001", Context().JstjFolder);
        if (rows) {
            EXPECT_LE(rows->size(), static_cast<std::size_t>(kMaxTotalRows));
            for (const TotalRowItem& row : *rows) {
                EXPECT_LE(row.Text.size(), static_cast<std::size_t>(kTotalRowNameWidth));
                EXPECT_LE(row.Dec.size(), static_cast<std::size_t>(kTotalRowCriterionWidth));
            }
        }
        run.GenerateSimpleTables({1}, {database}, progress);
        if (!rows) {
            EXPECT_FALSE(ResultExists("QY.001")) << "a refused file makes no result";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WorkRecords, SimpleGenerationTest, ::testing::Values(std::size_t{256} << 20, std::size_t{0}),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return info.param == 0 ? std::string("ThroughTheWorkFile") : std::string("InMemory");
                         });

}  // namespace
}  // namespace qv

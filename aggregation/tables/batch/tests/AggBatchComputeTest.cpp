// The batch compute: a floating table's enterprises computed and its subtotals replaced by their
// enterprises' sums, rolled up the header's levels and computed; fixed tables rounded to their
// cells' decimals with and without the previous period; the inter-table formulas, also over the
// tables the same run computes; a batch's files byte for byte those of runs of one unit each;
// a failed write, flush or rename told once and a failed read named, either leaving every file
// as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/tests/AggBatchFixture.h"
#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

using test::kRunData;
using test::kRunPara;
using test::RunRecord;

class AggBatchComputeTest : public test::AggBatchFixture {
protected:
    // A (1 x 2: A(1,2) computed as A(1,1) + 1) and B (1 x 1, two decimals: 100 added) of three
    // units, unit n holding {n, 0} and {5n}, and the inter-table page's `page`.
    void WriteTwoTablesAndPage(const std::vector<std::string>& page) const {
        WriteTables({{'X', 1, 2}, {'X', 1, 1}});
        WriteUnits(3);
        WriteFixedHeaders('A', 1, {0, 0});
        WriteFixedHeaders('B', 1, {2});
        WriteComputeRules('A', {"A(1,2)=A(1,1)+1"});
        WriteComputeRules('B', {"B(1,1)=B(1,1)+100"});
        WriteComputeRules('@', page);
        WriteFixed("HZBDATA.03A", 1, 2, 3, [](int n) { return std::vector<double>{double(n), 0}; });
        WriteFixed("HZBDATA.03B", 1, 1, 3, [](int n) { return std::vector<double>{5.0 * n}; });
    }
    // A floating table A of one value column under the one leaf group 甲, computed by `formula`,
    // and two units.
    void WriteOneColumnFloatingTable(const std::string& formula) const {
        WriteTables({{'F', 1, 1}});
        WriteUnits(2);
        WriteFloatingColumns('A', {0});
        WriteFloatingHeader('A', {{"甲", 1, 0}});
        WriteComputeRules('A', {formula});
    }
};

TEST_F(AggBatchComputeTest, SubtotalsTakeTheirEnterprisesOrSubItemsThenTheFormulas) {
    WriteTables({{'F', 1, 3}});
    WriteUnits(2);
    WriteFloatingColumns('A', {2, 2, 2});
    // 合计 (+2) over 甲, 乙; 其他 (-1) over 丙: 其他 keeps its own enterprises' sum.
    WriteFloatingHeader('A', {{"合计", 1, 2}, {"甲", 2, 0}, {"乙", 2, 0}, {"其他", 1, -1}, {"丙", 2, 0}});
    WriteComputeRules('A', {"A(3)=A(1)/3+A(2)"});
    const std::vector<RunRecord> before = {
        {-1, Gb("合计"), {0, 0, 0}},  {-2, Gb("甲"), {0, 0, 0}},   {1, "e1", {1, 10, 0}}, {2, "e2", {2, 20, 0}},
        {-3, Gb("乙"), {9, 9, 9}},    {1, "e3", {4, 40, 0}},      {-4, Gb("其他"), {0, 0, 0}},
        {1, "e4", {100, 1, 0}},       {-5, Gb("丙"), {7, 0, 0}},
    };
    WriteFloating("HZBF002.03A", 'F', 3, before);

    messages.AcceptNotices();
    ASSERT_EQ(RunAggBatchCompute({{2}, {1}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_TRUE(messages.Shown().empty());
    const std::vector<RunRecord> expected = {
        {-1, Gb("合计"), {7, 70, 72.33}},   {-2, Gb("甲"), {3, 30, 31}},  {1, "e1", {1, 10, 10.33}},
        {2, "e2", {2, 20, 20.67}},          {-3, Gb("乙"), {4, 40, 41.33}}, {1, "e3", {4, 40, 41.33}},
        {-4, Gb("其他"), {100, 1, 34.33}},   {1, "e4", {100, 1, 0}},        {-5, Gb("丙"), {0, 0, 0}},
    };
    const std::vector<RunRecord> after = ReadFloating("HZBF002.03A", 'F');
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].Field, expected[i].Field);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(after[i].Values[k], expected[i].Values[k], 1e-9);
    }
}

TEST_F(AggBatchComputeTest, FixedTablesAreRoundedAndReadThePreviousPeriodWhenThereIsOne) {
    WriteTables({{'X', 2, 2}});
    WriteUnits(3);
    WriteFixedHeaders('A', 2, {1, 0});
    WriteComputeRules('A', {"A(2,1)=A(1,1)/3", "A(2,2)=A0(1,1)+1"});
    WriteFixed("HZBDATA.03A", 2, 2, 3, [](int n) { return std::vector<double>{10.0 * n, 0, 0, -5}; });
    WriteFixed("HZBDATA.02A", 2, 2, 1, [](int) { return std::vector<double>{41, 0, 0, 0}; });
    ASSERT_EQ(RunAggBatchCompute({{1, 2}, {1}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), (std::vector<double>{10, 0, 3.3, 42}));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), (std::vector<double>{20, 0, 6.7, -5}))
        << "without a previous record the second formula is passed over";
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), (std::vector<double>{30, 0, 0, -5})) << "unit 3 is not marked";
}

TEST_F(AggBatchComputeTest, InterTableFormulasWriteTheirTargetTable) {
    WriteTables({{'X', 1, 2}, {'X', 1, 1}});
    WriteUnits(1);
    WriteFixedHeaders('A', 1, {0, 0});
    WriteFixedHeaders('B', 1, {2});
    WriteComputeRules('@', {"B(1,1)=A(1,1)/A(1,2)"});
    WriteFixed("HZBDATA.03A", 1, 2, 1, [](int) { return std::vector<double>{2, 3}; });
    WriteFixed("HZBDATA.03B", 1, 1, 1, [](int) { return std::vector<double>{0}; });
    ASSERT_EQ(RunAggBatchCompute({{1}, {0}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 1), std::vector<double>{0.67});
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), (std::vector<double>{2, 3}));
}

TEST_F(AggBatchComputeTest, InterTableFormulasReadAndWriteTheRecordsTheirTablesComputedInTheSameRun) {
    // A and B computed and then the inter-table page, unit by unit: the page reads each table's
    // record as its own formulas left it and its results are what the files keep.
    WriteTwoTablesAndPage({"B(1,1)=B(1,1)+A(1,1)/A(1,2)", "A(1,1)=B(1,1)*10"});
    messages.AcceptNotices();
    ASSERT_EQ(RunAggBatchCompute({{1, 2}, {1, 2, 0}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 1), std::vector<double>{105.5});
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), (std::vector<double>{1055, 2}));
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 2), std::vector<double>{110.67});
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), (std::vector<double>{1107, 3}));
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 3), std::vector<double>{15}) << "unit 3 is not marked";
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), (std::vector<double>{3, 0}));
}

TEST_F(AggBatchComputeTest, ABatchWritesTheFilesByteForByteAsRunsOfOneUnitEachDo) {
    // Records of 8,000 cells: a block of computed records held for writing spans 16 units, so
    // 40 units take three blocks, and the marked orders below leave blocks and come back.
    constexpr int kRows = 20, kColumns = 400, kUnits = 40;
    WriteTables({{'X', kRows, kColumns}, {'X', 1, 1}});
    WriteUnits(kUnits);
    WriteFixedHeaders('A', kRows, std::vector<int>(kColumns, 2));
    WriteFixedHeaders('B', 1, {1});
    WriteComputeRules('A', {"A(1,3)=A(1,1)+A(1,2)/3", "A(20,400)=A0(20,400)+A(1,1)", "A(2,1)=A(1,3)*7"});
    WriteComputeRules('B', {"B(1,1)=B(1,1)*2"});
    WriteComputeRules('@', {"B(1,1)=A(1,3)+B(1,1)", "A(3,3)=B(1,1)/7"});
    const auto cellsOf = [](int n) {
        std::vector<double> cells(kRows * kColumns);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<double>((n * 7919 + i * 104729) % 100000) / 100;
        return cells;
    };
    WriteFixed("HZBDATA.03A", kRows, kColumns, kUnits, cellsOf);
    WriteFixed("HZBDATA.02A", kRows, kColumns, kUnits - 5, [&](int n) { return cellsOf(n + 1); });
    WriteFixed("HZBDATA.03B", 1, 1, kUnits - 2, [](int n) { return std::vector<double>{n / 3.0}; });
    const std::string oldA = Bytes("HZBDATA.03A"), oldB = Bytes("HZBDATA.03B");
    std::vector<int> all(kUnits);
    for (int n = 1; n <= kUnits; ++n) all[static_cast<std::size_t>(n - 1)] = n;
    std::vector<int> descending(all.rbegin(), all.rend());

    const struct {
        const char* what;
        std::vector<int> units;
        std::vector<int> tables;
    } cases[] = {
        {"every unit, one table", all, {1}},
        {"every unit, both tables and the page", all, {1, 2, 0}},
        {"gaps and jumps back, the page over a table of the run and one outside it", {17, 18, 40, 1, 2, 3, 33, 16, 20, 39, 36}, {1, 0}},
        {"descending", descending, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", oldA);
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03B", oldB);
        for (const int unit : c.units) ASSERT_EQ(RunAggBatchCompute({{unit}, c.tables, ""}, progress), AggBatchOutcome::Done);
        const std::string oneByOneA = Bytes("HZBDATA.03A"), oneByOneB = Bytes("HZBDATA.03B");
        ASSERT_NE(oneByOneA, oldA);

        machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", oldA);
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03B", oldB);
        messages.AcceptNotices();
        ASSERT_EQ(RunAggBatchCompute({c.units, c.tables, ""}, progress), AggBatchOutcome::Done);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_TRUE(Bytes("HZBDATA.03A") == oneByOneA);
        EXPECT_TRUE(Bytes("HZBDATA.03B") == oneByOneB);
    }
}

// A failed write used to keep only the records it was meant for: the other units and tables were
// computed and a second run computed them again. Any write, flush or rename failing now leaves
// every file as it was (a rename that fails after another put the first back).
TEST_F(AggBatchComputeTest, AFailedWriteFlushOrRenameLeavesEveryFixedTableAsItWas) {
    WriteTwoTablesAndPage({"B(1,1)=B(1,1)+A(1,1)/A(1,2)"});
    const std::vector<std::string> names = {"HZBDATA.03A", "HZBDATA.03B"};
    std::vector<std::string> old, computed;
    for (const std::string& name : names) old.push_back(Bytes(name));
    ASSERT_EQ(RunAggBatchCompute({{1, 2}, {1, 2, 0}, ""}, progress), AggBatchOutcome::Done);
    for (const std::string& name : names) computed.push_back(Bytes(name));

    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            messages.Clear();
            messages.AcceptNotices();
            for (std::size_t i = 0; i < names.size(); ++i) machine.WriteFile(std::string(kRunData) + names[i], old[i]);
            files::FaultInjector::FailNth(op, nth);
            const AggBatchOutcome outcome = RunAggBatchCompute({{1, 2}, {1, 2, 0}, ""}, progress);
            const int done = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            const bool finished = done < nth;
            for (std::size_t i = 0; i < names.size(); ++i) {
                EXPECT_TRUE(Bytes(names[i]) == (finished ? computed[i] : old[i])) << names[i];
            }
            if (finished) {
                EXPECT_EQ(outcome, AggBatchOutcome::Done);
                EXPECT_TRUE(messages.Shown().empty());
                break;
            }
            EXPECT_EQ(outcome, AggBatchOutcome::NotWritten);
            const std::vector<std::string> said = messages.TrimmedTextsUtf8();
            ASSERT_EQ(said.size(), 1U);
            // (or the commit's record, when that could not be written)
            EXPECT_TRUE(said[0].ends_with(".03A写文件错!") || said[0].ends_with(".03B写文件错!") ||
                        said[0].ends_with(".commits写文件错!"))
                << said[0];
            ASSERT_LT(nth, 40);
        }
    }
}

// A fixed table's units are read a block of about a megabyte at a time, computed and written
// back. A block that did not read whole came back as zeros, was computed from them and written,
// every cell of its units lost; a table directory, value file, header or previous period that did
// not read left the table or its period formulas out without a word. Later the blocks before a
// failed read stayed computed, and a second run added A(1,2) to their A(1,1) again. Each read
// failing in turn now leaves the file byte for byte as it was and names the file that did not
// read, or computes every unit once.
TEST_F(AggBatchComputeTest, EachReadFailingInTurnLeavesTheFileAsItWasOrEveryUnitComputedOnce) {
    constexpr int kRows = 100, kColumns = 80, kUnits = 40;  // 64,000 bytes a unit: three blocks
    WriteTables({{'X', kRows, kColumns}});
    WriteUnits(kUnits);
    WriteFixedHeaders('A', kRows, std::vector<int>(kColumns, 0));
    WriteComputeRules('A', {"A(1,1)=A(1,1)+A(1,2)", "A(1,3)=A0(1,1)+1"});
    const auto cellsOf = [](int n) {
        std::vector<double> cells(kRows * kColumns);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = n * 100000.0 + static_cast<double>(i);
        return cells;
    };
    WriteFixed("HZBDATA.03A", kRows, kColumns, kUnits, cellsOf);
    WriteFixed("HZBDATA.02A", kRows, kColumns, kUnits, [&](int n) { return cellsOf(n + 1000); });
    const std::string old = Bytes("HZBDATA.03A");
    std::vector<int> all;
    for (int n = 1; n <= kUnits; ++n) all.push_back(n);
    std::set<std::string> named;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        messages.AcceptNotices();
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", old);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const AggBatchOutcome outcome = RunAggBatchCompute({all, {1}, ""}, progress);
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        if (outcome != AggBatchOutcome::Done) {
            ASSERT_TRUE(Bytes("HZBDATA.03A") == old) << "a run that stopped changed the file";
            if (outcome == AggBatchOutcome::Ended) {
                EXPECT_EQ(said, std::vector<std::string>{"A表运算公式可能有错,请检查"});
            } else {
                ASSERT_EQ(outcome, AggBatchOutcome::Unread);
                ASSERT_EQ(said.size(), 1U);
                ASSERT_TRUE(said[0].ends_with("读文件错!")) << said[0];
                named.insert(said[0].substr(said[0].rfind('\\') + 1));
            }
        } else {
            // Every unit computed once from its own figures, every other cell as it was.
            for (int n = 1; n <= kUnits; ++n) {
                std::vector<double> cells = ReadFixed("HZBDATA.03A", n);
                std::vector<double> expected = cellsOf(n);
                expected[0] += expected[1];
                expected[2] = cellsOf(n + 1000)[0] + 1;
                ASSERT_TRUE(cells == expected) << "unit " << n << ": A(1,1) " << cells[0] << ", A(1,3) " << cells[2];
            }
            EXPECT_TRUE(said.empty());
        }
        if (done < nth) {
            EXPECT_EQ(outcome, AggBatchOutcome::Done);
            break;
        }
        ASSERT_LT(nth, 2000);
    }
    EXPECT_EQ(named, (std::set<std::string>{"BT.HZB读文件错!", "HZBCMPJG.04A读文件错!", "HZBHBT.04A读文件错!",
                                            "HZBZBT.04A读文件错!", "HZBDATA.03A读文件错!", "HZBDATA.02A读文件错!"}));
}

// A floating file was put in place as soon as it was computed: a later file's failed write left
// the run half done. Now a failed write, flush or rename leaves every file as it was.
TEST_F(AggBatchComputeTest, AFailedWriteOfFloatingFilesIsToldOnceAndLeavesEveryFileAsItWas) {
    WriteTables({{'F', 1, 1}, {'F', 1, 1}});
    WriteUnits(2);
    WriteFloatingColumns('A', {0});
    WriteFloatingColumns('B', {0});
    WriteFloatingHeader('A', {{"甲", 1, 0}});
    WriteFloatingHeader('B', {{"甲", 1, 0}});
    WriteComputeRules('A', {"A(1)=A(1)*2"});
    WriteComputeRules('B', {"B(1)=B(1)*2"});
    const std::vector<RunRecord> records = {{-1, "", {0}}, {1, "e", {5}}};
    for (const char* name : {"HZBF001.03A", "HZBF002.03A", "HZBF001.03B", "HZBF002.03B"}) WriteFloating(name, 'F', 1, records);
    const std::string old = Bytes("HZBF001.03A");
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(nth);
            messages.Clear();
            messages.AcceptNotices();
            for (const char* name : {"HZBF001.03A", "HZBF002.03A", "HZBF001.03B", "HZBF002.03B"}) {
                machine.WriteFile(std::string(kRunData) + name, old);
            }
            files::FaultInjector::FailNth(op, nth);
            const AggBatchOutcome outcome = RunAggBatchCompute({{1, 2}, {1, 2}, ""}, progress);
            const int done = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            int newFiles = 0;
            for (const char* name : {"HZBF001.03A", "HZBF002.03A", "HZBF001.03B", "HZBF002.03B"}) {
                const std::vector<RunRecord> now = ReadFloating(name, 'F');
                ASSERT_EQ(now.size(), 2u) << name;
                if (now[1].Values[0] == 10) {
                    ++newFiles;
                    EXPECT_EQ(now[0].Values[0], 10) << name << ": the enterprise's 5 as read, doubled";
                } else {
                    EXPECT_EQ(Bytes(name), old) << name;
                }
            }
            if (done < nth) {
                EXPECT_EQ(outcome, AggBatchOutcome::Done);
                EXPECT_EQ(newFiles, 4);
                EXPECT_TRUE(messages.Shown().empty());
                break;
            }
            EXPECT_EQ(outcome, AggBatchOutcome::NotWritten);
            EXPECT_EQ(newFiles, 0);
            const std::vector<std::string> said = messages.TrimmedTextsUtf8();
            ASSERT_EQ(said.size(), 1U);
            EXPECT_TRUE((said[0].starts_with(std::string(kRunData) + "HZBF00") || said[0].find(".commits") != std::string::npos) &&
                        said[0].ends_with("写文件错!"))
                << said[0];
            ASSERT_LT(nth, 60);
        }
    }
}

// A floating file whose records did not read was taken as an empty one and written back
// empty; later the files before it stayed computed. Each read failing in turn now leaves every
// file as it was, naming the file that did not read, or computes them all.
TEST_F(AggBatchComputeTest, EachReadOfFloatingFilesFailingInTurnLeavesEveryFileAsItWasOrAllComputed) {
    WriteOneColumnFloatingTable("A(1)=A(1)*2");
    const std::vector<RunRecord> records = {{-1, "", {0}}, {1, "e", {5}}};
    for (const char* name : {"HZBF001.03A", "HZBF002.03A"}) WriteFloating(name, 'F', 1, records);
    const std::string old = Bytes("HZBF001.03A");
    bool unread = false;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        messages.AcceptNotices();
        for (const char* name : {"HZBF001.03A", "HZBF002.03A"}) machine.WriteFile(std::string(kRunData) + name, old);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const AggBatchOutcome outcome = RunAggBatchCompute({{1, 2}, {1}, ""}, progress);
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        int newFiles = 0;
        for (const char* name : {"HZBF001.03A", "HZBF002.03A"}) {
            const std::vector<RunRecord> now = ReadFloating(name, 'F');
            ASSERT_EQ(now.size(), 2u) << name;
            if (now[1].Values[0] == 10) {
                ++newFiles;
            } else {
                EXPECT_EQ(Bytes(name), old) << name;
            }
        }
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        unread = unread || (said.size() == 1 && said[0].ends_with(".03A读文件错!"));
        EXPECT_EQ(newFiles, outcome == AggBatchOutcome::Done ? 2 : 0);
        if (done < nth) {
            EXPECT_EQ(newFiles, 2);
            EXPECT_TRUE(said.empty());
            break;
        }
        ASSERT_LT(nth, 200);
    }
    EXPECT_TRUE(unread) << "some floating file's read failed";
}

// A floating unit's file damaged in the middle of the marked units: the compute names it as the
// audit does and writes nothing, not the other units computed with it passed over.
TEST_F(AggBatchComputeTest, ADamagedFloatingFileIsNamedAndNothingIsWritten) {
    WriteTables({{'X', 1, 1}, {'F', 1, 1}});
    WriteUnits(3);
    WriteFloatingColumns('B', {0});
    WriteFloatingHeader('B', {{"甲", 1, 0}});
    WriteComputeRules('B', {"B(1)=B(1)*2"});
    const std::vector<RunRecord> records = {{-1, "", {0}}, {1, "e", {5}}};
    for (const char* name : {"HZBF001.03B", "HZBF002.03B", "HZBF003.03B"}) WriteFloating(name, 'F', 1, records);
    std::string damaged = Bytes("HZBF001.03B");
    for (int i = 2; i < 12; ++i) damaged[static_cast<std::size_t>(i)] = static_cast<char>(~damaged[static_cast<std::size_t>(i)]);
    machine.WriteFile(std::string(kRunData) + "HZBF001.03B", damaged);
    const std::string sound = Bytes("HZBF002.03B");
    messages.AcceptNotices();
    EXPECT_EQ(RunAggBatchCompute({{1, 2, 3}, {2}, ""}, progress), AggBatchOutcome::Unread);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(" + std::string(kRunData) + "HZBF001.03B)文件已损坏"});
    EXPECT_EQ(Bytes("HZBF001.03B"), damaged);
    EXPECT_EQ(Bytes("HZBF002.03B"), sound);
    EXPECT_EQ(Bytes("HZBF003.03B"), sound);
}

// A value file damaged (its signature overwritten, a shape of no table, cut short of the records
// its header counts): the audit and the compute say it is damaged, as every other road does,
// not that it did not read, and the file stays as it was.
TEST_F(AggBatchComputeTest, ADamagedValueFileIsSaidAsDamagedByTheAuditAndTheCompute) {
    WriteTables({{'X', 1, 2}});
    WriteUnits(3);
    WriteFixedHeaders('A', 1, {0, 0});
    WriteComputeRules('A', {"A(1,2)=A(1,1)+1"});
    WriteAuditRules('A', {{"A(1,2)>A(1,1)", "二大于一", "A(1,1)"}});
    WriteFixed("HZBDATA.03A", 1, 2, 3, [](int n) { return std::vector<double>{double(n), 0}; });
    const std::string whole = Bytes("HZBDATA.03A");
    const auto userInt = [](int n, std::int32_t value) {
        r_open file("HZBDATA.03A", kRunData, kAccessUpdate);
        ASSERT_TRUE(file.IsOpen());
        file.SetUserInt(n, value);
        ASSERT_EQ(file.Close(), 0);
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"signature overwritten", [&] { machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", std::string(whole).replace(2, 10, "XXXXXXXXXX")); }},
        {"rows 65535", [&] { userInt(2, 65535); }},
        {"columns 0", [&] { userInt(3, 0); }},
        // Three records of 16 bytes: the cut falls inside record 2.
        {"cut inside record 2", [&] { machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", whole.substr(0, whole.size() - 24)); }},
    };
    const std::vector<std::string> said = {"(" + std::string(kRunData) + "HZBDATA.03A)文件已损坏"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool audit : {true, false}) {
            SCOPED_TRACE(audit ? "audit" : "compute");
            machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", whole);
            c.damage();
            const std::string damaged = Bytes("HZBDATA.03A");
            messages.Clear();
            messages.AcceptNotices();
            const AggBatchChoice choice{{1, 2, 3}, {1}, ""};
            EXPECT_EQ(audit ? RunAggBatchAudit(choice, progress) : RunAggBatchCompute(choice, progress), AggBatchOutcome::Unread);
            EXPECT_EQ(messages.TrimmedTextsUtf8(), said);
            EXPECT_EQ(Bytes("HZBDATA.03A"), damaged);
        }
    }
}

// Another program types 9999 into unit 3 of table A (not marked) while the compute runs, after
// A's file was read into its work copy, opening it as the table editor does: its open meets the
// run's hold and is refused, and no figure it wrote is ever lost under the commit.
TEST_F(AggBatchComputeTest, AnotherProgramsFigureTypedDuringTheComputeIsRefusedNeverLost) {
    WriteTwoTablesAndPage({});
    messages.AcceptNotices();
    test::ProgressDuring running;
    running.at = 2;  // unit 1 of B: A is copied already
    bool refused = false;
    running.during = [&] { refused = RefusedToAnotherProgram("HZBDATA.03A", 3, {9999, 0}); };
    ASSERT_EQ(RunAggBatchCompute({{1, 2}, {1, 2}, ""}, running), AggBatchOutcome::Done);
    EXPECT_TRUE(running.during == nullptr) << "the other program ran";
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(refused) << "the other program's open meets the run's hold";
    if (!refused) EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), (std::vector<double>{9999, 0})) << "the typed figure lost";
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), (std::vector<double>{1, 2}));
    EXPECT_TRUE(LetGo("HZBDATA.03A")) << "let go after the commit";
}

// A value file another program holds (its table editor open on it) refuses the compute before
// any unit is computed, named as in use; every file stays as it was and the run lets go of the
// files it held.
TEST_F(AggBatchComputeTest, AValueFileHeldElsewhereRefusesTheComputeBeforeAnythingIsComputed) {
    WriteTwoTablesAndPage({"B(1,1)=B(1,1)+A(1,1)/A(1,2)"});
    ExpectRefusedWhileHeld("HZBDATA.03B", "HZBDATA.03A", [this] {
        return RunAggBatchCompute({{1, 2}, {1, 2, 0}, ""}, progress) == AggBatchOutcome::Unread;
    });
}

// B is written only by the inter-table row (A alone computed). Another program saves unit 1 of B
// while the compute stands just after its first read of B (a compute in another program stopped
// there): the save is refused naming B as in use, or kept; never lost under the compute's commit.
TEST_F(AggBatchComputeTest, ASaveIntoATableOnlyTheInterTableRowWritesIsRefusedNeverLost) {
    WriteTwoTablesAndPage({"B(1,1)=A(1,1)*2"});
    const std::string a = Bytes("HZBDATA.03A");
    const std::string b = Bytes("HZBDATA.03B");
    const AggBatchChoice choice{{1, 2}, {1, 0}, ""};
    const auto putBack = [&] {
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", a);
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03B", b);
    };
    // Where the compute first reads B, and the first open after it: where the other compute stops.
    ASSERT_EQ(RunAggBatchCompute(choice, progress), AggBatchOutcome::Done);
    putBack();
    files::FaultInjector::RecordPlaces();
    ASSERT_EQ(RunAggBatchCompute(choice, progress), AggBatchOutcome::Done);
    const std::filesystem::path hostB = machine.Host(std::string(kRunData) + "HZBDATA.03B");
    int readB = 0;
    for (const files::FilePlace& place : files::FaultInjector::Places(files::FileOp::Read)) {
        if (place.file == hostB) {
            readB = place.sequence;
            break;
        }
    }
    ASSERT_GT(readB, 0);
    int stopAt = 0;
    const std::vector<files::FilePlace> opens = files::FaultInjector::Places(files::FileOp::Open);
    for (std::size_t i = 0; i < opens.size() && stopAt == 0; ++i) {
        if (opens[i].sequence > readB) stopAt = static_cast<int>(i + 1);
    }
    ASSERT_GT(stopAt, 0);
    files::FaultInjector::Clear();
    putBack();

    test::OtherProgram compute([&] {
        files::FaultInjector::StopNth(files::FileOp::Open, stopAt);
        (void)RunAggBatchCompute(choice, progress);
    });
    ASSERT_TRUE(compute.WaitStopped());
    const std::vector<double> typed{4321};
    const UnitRecordWrite saved = WriteUnitRecordWhole("HZBDATA.03B", kRunData, 1, typed);
    const std::string said = FileWriteFaultText(std::string(kRunData) + "HZBDATA.03B");
    compute.Continue();
    ASSERT_TRUE(compute.WaitReady());
    compute.Release();
    if (saved == UnitRecordWrite::Written) {
        EXPECT_EQ(ReadFixed("HZBDATA.03B", 1), typed) << "a save told written is kept";
    } else {
        EXPECT_EQ(saved, UnitRecordWrite::Held);
        EXPECT_EQ(said, std::string(kRunData) + "HZBDATA.03B" + Gb("正被其它程序使用,没有写入!"));
        EXPECT_EQ(ReadFixed("HZBDATA.03B", 1), std::vector<double>{2});
    }
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 2), std::vector<double>{4});
}

// Another program saves unit 1's floating file while the compute stands at unit 2 (unit 1's file
// read and computed, not yet in place): the save is refused naming the file as in use, or kept;
// never lost under the compute's commit.
TEST_F(AggBatchComputeTest, ASaveIntoAFloatingFileTheComputeReadIsRefusedNeverLost) {
    WriteOneColumnFloatingTable("A(1)=A(1)+1");
    for (int n = 1; n <= 2; ++n) {
        WriteFloating(FloatingTableFile::Name('F', n, 3, 'A'), 'F', 1, {{-1, Gb("甲"), {0}}, {1, "e", {10.0 * n}}});
    }
    const std::string name = FloatingTableFile::Name('F', 1, 3, 'A');
    const std::vector<RunRecord> typed = {{-1, Gb("甲"), {0}}, {1, "typed", {4321}}};
    test::ProgressDuring running;
    running.at = 2;  // unit 2: unit 1's file computed
    test::OtherSave other;
    running.during = [&] {
        other = test::SaveInAnotherProgram(std::string(kRunData) + name, [&] {
            return SaveFloating(name, 'F', 1, typed) ? test::SaveEnd::Written : test::SaveEnd::Refused;
        });
    };
    messages.AcceptNotices();
    ASSERT_EQ(RunAggBatchCompute({{1, 2}, {1}, ""}, running), AggBatchOutcome::Done);
    ASSERT_TRUE(other.Ran);
    EXPECT_TRUE(messages.Shown().empty());
    const std::vector<RunRecord> after = ReadFloating(name, 'F');
    if (other.Written) {
        EXPECT_EQ(after, typed) << "a save told written is kept";
    } else {
        EXPECT_TRUE(other.SaidInUse);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[1].Values, std::vector<double>{11});
    }
}

// Another program holds B, which only the inter-table row writes: the compute ends before
// anything is computed, naming B as in use, and every file stays as it was.
TEST_F(AggBatchComputeTest, ATableOnlyTheInterTableRowWritesHeldElsewhereRefusesTheCompute) {
    WriteTwoTablesAndPage({"B(1,1)=A(1,1)*2"});
    ExpectRefusedWhileHeld("HZBDATA.03B", "HZBDATA.03A", [this] {
        return RunAggBatchCompute({{1, 2}, {1, 0}, ""}, progress) == AggBatchOutcome::Unread;
    });
}

// Rounding takes its powers of ten from a table where a double holds them exactly: every
// number of decimals gives the bits that scaling by pow gives, whatever the value.
TEST(AggRoundTest, RoundingGivesWhatScalingByPowGives) {
    std::mt19937 random(72);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.00005, 2.675, -2.675, 1e15, 123456.4999, 1e-9};
    for (int i = 0; i < 200; ++i) values.push_back(value(random));
    for (int decimals = -3; decimals <= 25; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        for (const double v : values) {
            const double expected = std::floor(v * scale + 0.5001) / scale;
            const double rounded = RoundAggValue(v, decimals);
            EXPECT_EQ(std::memcmp(&rounded, &expected, sizeof rounded), 0) << v << " to " << decimals;
        }
    }
}

}  // namespace
}  // namespace qv

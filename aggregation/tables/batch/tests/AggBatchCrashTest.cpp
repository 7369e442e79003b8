// The batch compute cut by a power cut before each of its writes, flushes, second names and
// renames: every file of DATA as before the run or as one whole run leaves it, and a run again
// after a cut applies each formula once. Three units; the fixed A and B and the floating C computed, the
// inter-table page writing D, a table outside the run. Every formula adds to what it reads, so a
// file computed twice, or one new beside others old, shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/tests/AggBatchFixture.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "testing/FolderCrashSweep.h"

namespace qv {
namespace {

class AggBatchCrashTest : public test::AggBatchFixture {
protected:
    void SetUp() override {
        AggBatchFixture::SetUp();
        WriteTables({{'X', 1, 2}, {'X', 1, 1}, {'F', 1, 1}, {'X', 1, 1}});
        WriteUnits(3);
        WriteFixedHeaders('A', 1, {0, 0});
        WriteFixedHeaders('B', 1, {0});
        WriteFixedHeaders('D', 1, {0});
        WriteFloatingColumns('C', {0});
        WriteFloatingHeader('C', {{"甲", 1, 0}});
        WriteComputeRules('A', {"A(1,1)=A(1,1)+A(1,2)"});
        WriteComputeRules('B', {"B(1,1)=B(1,1)+1"});
        WriteComputeRules('C', {"C(1)=C(1)*2"});
        WriteComputeRules('@', {"D(1,1)=D(1,1)+A(1,1)"});
        WriteFixed("HZBDATA.03A", 1, 2, 3, [](int n) { return std::vector<double>{10.0 * n, 1}; });
        WriteFixed("HZBDATA.03B", 1, 1, 3, [](int n) { return std::vector<double>{100.0 * n}; });
        WriteFixed("HZBDATA.03D", 1, 1, 3, [](int n) { return std::vector<double>{7.0 * n}; });
        for (const char* name : {"HZBF001.03C", "HZBF003.03C"}) WriteFloating(name, 'F', 1, {{-1, "", {0}}, {1, "e", {5}}});
    }
};

TEST_F(AggBatchCrashTest, ACutAnywhereLeavesEveryFileOldOrNewAndARerunComputesEachUnitOnce) {
    const auto run = [this] { return RunAggBatchCompute({{1, 2, 3}, {1, 2, 3, 0}, ""}, progress); };
    const int cuts = CutAtEveryStep([&] { (void)run(); });
    EXPECT_GT(cuts, 10);
    std::printf("batch compute: %d cut points\n", cuts);

    ASSERT_EQ(run(), AggBatchOutcome::Done);
    for (const int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ReadFixed("HZBDATA.03A", n), (std::vector<double>{10.0 * n + 1, 1}));
        EXPECT_EQ(ReadFixed("HZBDATA.03B", n), std::vector<double>{100.0 * n + 1});
        EXPECT_EQ(ReadFixed("HZBDATA.03D", n), std::vector<double>{7.0 * n + 10.0 * n + 1});
    }
    EXPECT_EQ(ReadFloating("HZBF003.03C", 'F')[1].Values, std::vector<double>{10});
}

// The audit's report (SHERR.PRN, shown by 出错信息 as a whole report) cut anywhere: the
// report of an earlier audit or the whole new one, never one cut short.
TEST_F(AggBatchCrashTest, ACutAuditLeavesTheOldReportOrTheWholeNewOne) {
    WriteAuditRules('A', {{"A(1,1)<=A(1,2)", "A1不大于A2", "A(1,1);A(1,2)"}});
    ASSERT_TRUE(AuditReportFile::MakeFolder());
    machine.WriteFile(AuditReportFile::Path(), "an earlier audit's report\r\n");
    const test::FolderImage temp(machine.Host(AuditReportFile::Folder()));
    const int cuts = test::SweepFolders(machine, {AuditReportFile::Folder()},
                                        [&] { (void)RunAggBatchAudit({{1, 2, 3}, {1}, ""}, progress); });
    temp.Restore();
    EXPECT_GE(cuts, 3);
    std::printf("batch audit: %d cut points\n", cuts);
}

}  // namespace
}  // namespace qv

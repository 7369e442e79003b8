// The aggregation run and the period accumulation cut by a power cut before each of their
// writes, flushes, second names and renames: every file of DATA as before the run or as one
// whole run leaves it (never the fixed table summed and the floating one not), and a run again
// after a cut gives what one run gives. Three units; B's file a unit short, so its fit is part of
// each run.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/tests/AggRunFixture.h"

namespace qv {
namespace {

class AggRunCrashTest : public test::AggRunFixture {
protected:
    void SetUp() override {
        AggRunFixture::SetUp();
        WriteTables({{'X', 1, 2}, {'X', 1, 1}, {'F', 1, 1}});
        WriteUnits(3);
        WriteFloatingRows("HZBZBTF.04C", {{Gb("甲"), "1"}});
        for (const int p : {1, 2, 3}) {
            const std::string period = "HZBDATA.0" + std::to_string(p);
            WriteFixed(period + "A", 1, 2, 3, [p](int n) { return std::vector<double>{p * 100.0 + n, 1}; });
            WriteFixed(period + "B", 1, 1, p == 3 ? 2 : 3, [p](int n) { return std::vector<double>{p * 10.0 + n}; });
        }
        for (const int n : {1, 2}) {
            WriteFloating(FloatingTableFile::Name('F', n, 3, 'C'), 'F', 1, {{-1, "", {1.0 * n}}, {1, "e", {10.0 * n}}});
        }
    }
};

TEST_F(AggRunCrashTest, ACutAnywhereInTheRunLeavesEveryTableOldOrSummed) {
    const auto run = [this] { return RunAggregation({1, 2}, {1, 2, 3}, 3, "", 3, progress); };
    const int cuts = CutAtEveryStep([&] { (void)run(); });
    EXPECT_GT(cuts, 10);
    std::printf("aggregation run: %d cut points\n", cuts);

    ASSERT_EQ(run(), AggRunOutcome::Done);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), (std::vector<double>{603, 2}));
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 3), std::vector<double>{63});
    EXPECT_EQ(ReadFloating(FloatingTableFile::Name('F', 3, 3, 'C'), 'F'),
              (std::vector<test::RunRecord>{{-1, "", {3}}, {1, "e", {10}}, {2, "e", {20}}}));
}

TEST_F(AggRunCrashTest, ACutAnywhereInTheAccumulationLeavesEveryResultOldOrMade) {
    // An old result of A, to be replaced, beside B's to be made.
    WriteFixed("01-03.HZA", 1, 2, 3, [](int) { return std::vector<double>{-1, -1}; });
    const auto run = [this] { return RunAccumulation(1, 3, 3, progress); };
    const int cuts = CutAtEveryStep([&] { (void)run(); });
    EXPECT_GT(cuts, 10);
    std::printf("accumulation: %d cut points\n", cuts);

    ASSERT_EQ(run(), AggRunOutcome::Done);
    EXPECT_EQ(ReadFixed("01-03.HZA", 2), (std::vector<double>{606, 3}));
    EXPECT_EQ(ReadFixed("01-03.HZB", 3), std::vector<double>{10 + 3 + 20 + 3});
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 3), std::vector<double>{0});
}

}  // namespace
}  // namespace qv

// The worksheet's totals: every cell over every unit, a stop that ends the loop, and cells whose
// bytes lie outside the record.

#include "printing/unitcolumns/WorksheetSum.h"

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

class WorksheetSumTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        const std::string name =
            qv::test::WriteUnitDatabase("SUM", 2500, [](int unit, int k) { return unit * 10 + k; });
        ASSERT_GT(database.Open(name, qv::Context().DataFolder, qv::kAccessRead), 0);
        cells.resize(3);
        for (int c = 0; c < 3; ++c) ASSERT_GT(database.ReadField(4 + c, cells[c]), 0);
    }

    qv::r_open database;
    std::vector<qv::FieldDescriptor> cells;
    std::vector<double> totals;
};

TEST_F(WorksheetSumTest, EveryUnitIsAddedOnceWithAStepEach) {
    qv::test::RecordingProgress progress;
    progress.Start("", 2500, true);
    ASSERT_TRUE(SumWorksheetCells(database, cells, progress, totals));
    EXPECT_EQ(progress.steps, 2500);
    ASSERT_EQ(totals.size(), 3U);
    // Value fields 2, 3, 4 of the sample layout (fields 4..6): the sum of unit x 10 + k.
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(totals[c], 10 * 2500 * 2501 / 2.0 + 2500 * (c + 2)) << c;
}

TEST_F(WorksheetSumTest, AStopEndsTheLoopBeforeTheNextUnit) {
    qv::test::RecordingProgress progress;
    progress.Start("", 2500, true);
    progress.StopAfter(1200);
    EXPECT_FALSE(SumWorksheetCells(database, cells, progress, totals));
    EXPECT_EQ(progress.stepCalls, 1200) << "the step that saw the stop adds nothing";
}

TEST_F(WorksheetSumTest, CellsOutsideTheRecordAddNothing) {
    cells[1].First = static_cast<std::uint16_t>(database.RecordLength() - 3);
    cells[1].Last = static_cast<std::uint16_t>(database.RecordLength() + 4);
    cells[2] = qv::FieldDescriptor{};
    qv::NoProgress none;
    ASSERT_TRUE(SumWorksheetCells(database, cells, none, totals));
    EXPECT_GT(totals[0], 0);
    EXPECT_EQ(totals[1], 0);
    EXPECT_EQ(totals[2], 0);
}

}  // namespace
}  // namespace orvenda

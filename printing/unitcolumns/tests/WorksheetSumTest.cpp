// The worksheet's totals: every cell over every unit, a stop that ends the loop, cells whose
// bytes lie outside the record, and a block that did not read (a failing disk, a cut file).

#include "printing/unitcolumns/WorksheetSum.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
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
    ASSERT_EQ(SumWorksheetCells(database, cells, progress, totals), WorksheetSum::Done);
    EXPECT_EQ(progress.steps, 2500);
    ASSERT_EQ(totals.size(), 3U);
    // Value fields 2, 3, 4 of the sample layout (fields 4..6): the sum of unit x 10 + k.
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(totals[c], 10 * 2500 * 2501 / 2.0 + 2500 * (c + 2)) << c;
}

TEST_F(WorksheetSumTest, AStopEndsTheLoopBeforeTheNextUnit) {
    qv::test::RecordingProgress progress;
    progress.Start("", 2500, true);
    progress.StopAfter(1200);
    EXPECT_EQ(SumWorksheetCells(database, cells, progress, totals), WorksheetSum::Stopped);
    EXPECT_EQ(progress.stepCalls, 1200) << "the step that saw the stop adds nothing";
}

TEST_F(WorksheetSumTest, CellsOutsideTheRecordAddNothing) {
    cells[1].First = static_cast<std::uint16_t>(database.RecordLength() - 3);
    cells[1].Last = static_cast<std::uint16_t>(database.RecordLength() + 4);
    cells[2] = qv::FieldDescriptor{};
    qv::NoProgress none;
    ASSERT_EQ(SumWorksheetCells(database, cells, none, totals), WorksheetSum::Done);
    EXPECT_GT(totals[0], 0);
    EXPECT_EQ(totals[1], 0);
    EXPECT_EQ(totals[2], 0);
}

// Totals from a database whose records did not all read are never given: every unit holds a 1,
// so a skipped block would still look like a total.
TEST_F(WorksheetSumTest, ABlockThatDidNotReadGivesNoTotals) {
    using qv::files::FaultInjector;
    using qv::files::FileOp;
    const std::string name = qv::test::WriteUnitDatabase("ONES", 30000, [](int, int) { return 1.0; });
    qv::r_open ones;
    ASSERT_GT(ones.Open(name, qv::Context().DataFolder, qv::kAccessRead), 0);
    qv::NoProgress none;
    ASSERT_EQ(SumWorksheetCells(ones, cells, none, totals), WorksheetSum::Done);
    ASSERT_EQ(totals[0], 30000.0);
    ASSERT_GT(30000 * static_cast<long>(ones.RecordLength()), 2L << 20) << "three blocks at least";
    for (int nth : {1, 3}) {
        SCOPED_TRACE(nth);
        FaultInjector::FailNth(FileOp::Read, nth);
        EXPECT_EQ(SumWorksheetCells(ones, cells, none, totals), WorksheetSum::Unread);
        FaultInjector::Clear();
    }
    ones.Close();

    // The file cut inside a record: a read-only open takes it, the sum does not.
    const std::filesystem::path host = qv::files::ToHostPath(qv::Context().DataFolder + name).path;
    std::filesystem::resize_file(host, std::filesystem::file_size(host) - 3);
    ASSERT_GT(ones.Open(name, qv::Context().DataFolder, qv::kAccessRead), 0);
    EXPECT_EQ(SumWorksheetCells(ones, cells, none, totals), WorksheetSum::Unread);
}

}  // namespace
}  // namespace orvenda

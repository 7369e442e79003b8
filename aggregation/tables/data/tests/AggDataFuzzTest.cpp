// Seeded damage of valid value and floating files: every reader, the group walk and the group
// checks stay within the records and group slots the file really has (the sanitizer tree
// watches the reads).

#include <random>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingGroups.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/UploadFile.h"
#include "aggregation/tables/data/tests/AggDataFixture.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

using test::kAggData;

class AggDataFuzzTest : public test::AggDataFixture {};

// A header of four groups: one head over two leaves and a head of -1 over the last.
const std::vector<FloatingHeaderGroup> kFuzzGroups = {{"A", 1, 2}, {"B", 2, 0}, {"C", 2, 0}, {"D", 1, -1}};

TEST_F(AggDataFuzzTest, DamagedCopiesAreReadWithinWhatTheyHold) {
    ASSERT_EQ(AggValueFile::Fit(3, 4, 6, "HZBDATA.03A", kAggData), 1);
    const std::string validValues = Bytes("HZBDATA.03A");
    FloatingTableFile floating('F', 3);
    for (int g = 1; g <= 4; ++g) {
        floating.AppendSubtotal(g, "G");
        for (int k = 1; k <= g; ++k) floating.SetGroupField(floating.AppendSubtotal(1, "E"), k);
    }
    ASSERT_TRUE(floating.Write("HZBF001.03B", kAggData));
    const std::string validFloating = Bytes("HZBF001.03B");

    // What the reads of a damaged file answer is not asked here (their results are discarded),
    // only that they stay inside the file.
    std::mt19937 random(52140);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        PutBytes("HZBDATA.03A", test::DamagedCopy(validValues, 96, random));
        AggValueFile values;
        if (values.Open("HZBDATA.03A", kAggData, false) == AggValueFile::State::Open) {
            std::vector<double> cells(static_cast<std::size_t>(values.Cells()) * 8);
            (void)values.ReadUnits(1, 8, cells);
            std::vector<double> other(5 * 5);
            (void)values.ReadUnitAs(2, 5, 5, other);
        }
        std::vector<double> cells;
        (void)UploadFile::ReadFixed("HZBDATA.03A", kAggData, 3, 4, cells);

        PutBytes("HZBF001.03B", test::DamagedCopy(validFloating, 96, random));
        FloatingTableFile file;
        if (file.Read("HZBF001.03B", kAggData, 'F') == FloatingTableFile::State::Open) {
            for (const FloatingTableFile::Group& g : file.Groups()) {
                ASSERT_GE(g.Subtotal, 0);
                ASSERT_LE(g.First + g.Count, file.Count());
                for (int i = g.First; i < g.First + g.Count; ++i) file.Value(i, file.Values() - 1);
            }
            // The groups' sums, their check and roll-up stay within the header's groups.
            FloatingGroupSums sums = SumFloatingGroups(file, 4);
            ASSERT_EQ(sums.Sums.size(), 4u * static_cast<std::size_t>(file.Values()));
            for (int record : sums.Subtotals) ASSERT_LT(record, file.Count());
            const std::vector<double> subtotals = FloatingSubtotalValues(file, sums);
            CheckFloatingGroupTotals(kFuzzGroups, subtotals, sums.Sums, file.Values(),
                                     [](const FloatingTotalFault& f) { return f.Position >= 1; });
            SumFloatingHeaderGroups(kFuzzGroups, sums.Sums, file.Values());
            FloatingFileFitsHeader(file, 3, 4);
        }
        (void)UploadFile::CheckFloating("HZBF001.03B", kAggData, 'F', 3);
    }
}

}  // namespace
}  // namespace qv

// Seeded damage of valid value and floating files: every reader stays within the records and
// group slots the file really has (the sanitizer tree watches the reads).

#include <random>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/UploadFile.h"
#include "aggregation/tables/data/tests/AggDataFixture.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

using test::kAggData;

class AggDataFuzzTest : public test::AggDataFixture {};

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

    std::mt19937 random(52140);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        PutBytes("HZBDATA.03A", test::DamagedCopy(validValues, 96, random));
        AggValueFile values;
        if (values.Open("HZBDATA.03A", kAggData, false) == AggValueFile::State::Open) {
            std::vector<double> cells(static_cast<std::size_t>(values.Cells()) * 8);
            values.ReadUnits(1, 8, cells);
            std::vector<double> other(5 * 5);
            values.ReadUnitAs(2, 5, 5, other);
        }
        std::vector<double> cells;
        UploadFile::ReadFixed("HZBDATA.03A", kAggData, 3, 4, cells);

        PutBytes("HZBF001.03B", test::DamagedCopy(validFloating, 96, random));
        FloatingTableFile file;
        if (file.Read("HZBF001.03B", kAggData, 'F') == FloatingTableFile::State::Open) {
            for (const FloatingTableFile::Group& g : file.Groups()) {
                ASSERT_GE(g.Subtotal, 0);
                ASSERT_LE(g.First + g.Count, file.Count());
                for (int i = g.First; i < g.First + g.Count; ++i) file.Value(i, file.Values() - 1);
            }
        }
        UploadFile::CheckFloating("HZBF001.03B", kAggData, 'F', 3);
    }
}

}  // namespace
}  // namespace qv

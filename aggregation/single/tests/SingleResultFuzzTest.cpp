// Seeded damage of valid result files (descriptors cut or pointing past the record, absurd
// user integers and counts, files cut anywhere): fitting, reading and merging them either
// refuses the file or gives records of the current layout, and never reads outside what the
// file holds (the sanitizer tree watches).

#include <random>

#include <gtest/gtest.h>

#include "aggregation/single/SingleResultData.h"
#include "aggregation/single/SingleResultMerge.h"
#include "aggregation/single/tests/SingleTableFixture.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "testing/DamagedFiles.h"

namespace qv::sumbrant {
namespace {

using test::kSingFolder;
using test::ResultField;
using test::SingleColumn;

// SetUp makes the folders of the fixture's monthly task and points the global task context at
// them, so the test can write tables and results straight into its SING folder.
class SingleResultFuzzTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeSingleTaskCurrent(machine); }
};

TEST_F(SingleResultFuzzTest, DamagedResultsAreRefusedOrFittedWhole) {
    const std::vector<std::pair<std::vector<HeaderColumnItem>, int>> tables{
        {{SingleColumn("项目", 'W', 20), SingleColumn("名称", 'C', 6), SingleColumn("甲", 'F', 12, 2),
          SingleColumn("人", 'V', 6)},
         4},
        {{SingleColumn("序号", 'L', 4), SingleColumn("名称", 'C', 6), SingleColumn("甲", 'F', 12, 2)}, 0},
    };
    // The layouts are read once from intact headers: only result files are damaged, not the tables
    // they are fitted to.
    std::vector<SingleResultLayout> layouts;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const TableParamRecord record = test::SingleRecord("单表", tables[t].second, 3);
        test::PutSingleTable(static_cast<int>(t + 1), record, tables[t].first);
        layouts.push_back(ReadSingleResultLayout(kSingFolder, static_cast<int>(t + 1), record, 120));
        ASSERT_TRUE(layouts.back().Usable());
    }
    // Records of 19 bytes: the text takes bytes 1 to 7 (width 6 and one more), the double 8 to 15,
    // the 4-byte integer 16 to 19.
    test::WriteResult("SRC.001", {ResultField(kFieldText, 6, 1), ResultField(kFieldDouble, 8, 8, 2),
                                  ResultField(kFieldScaled32, 4, 16)},
                      {{{"AB", 0}, {"", 1.5}, {"", 7}}, {{"CD", 0}, {"", 2.5}, {"", 8}}, {{"EF", 0}, {"", 3.5}, {"", 9}}},
                      4, 3);
    std::string valid;
    ASSERT_TRUE(files::ReadWholeFile(std::string(kSingFolder) + "SRC.001", valid));

    // The fixed seed gives the same sequence on each run, so a round named in a failure can be
    // repeated.
    std::mt19937 random(58120);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        const std::string damaged = test::DamagedCopy(valid, 96 + 3 * 32, random);
        const SingleResultLayout& layout = layouts[static_cast<std::size_t>(round % 2)];
        // The same damage goes under two names: the fit works on R.001, and the merge below still
        // starts from the damaged bytes in M.001.
        for (const char* name : {"R.001", "M.001"}) {
            ASSERT_TRUE(files::WriteFileReplacing(std::string(kSingFolder) + name, damaged));
        }
        const SingleFitOutcome fit = FitSingleResultFile(kSingFolder, "R.001", layout);
        if (SingleResultFitted(fit)) {
            SingleResultRecords records;
            ASSERT_TRUE(ReadSingleResultRecords(kSingFolder, "R.001", layout, records));
            ASSERT_EQ(records.Length, layout.RecordLength());
            // A floating table's row count is not fixed by its layout, so only the record length
            // is checked for it.
            if (!layout.Floating) {
                ASSERT_EQ(records.Count, layout.Rows);
            }
            // The texts are thrown away. Each field is decoded so that a descriptor reaching past
            // the record would show as a read outside the span.
            for (int r = 0; r < records.Count; ++r) {
                for (const FieldDescriptor& f : layout.Fields) {
                    SingleFieldText(f, {records.Record(r), static_cast<std::size_t>(records.Length)}, 2);
                }
            }
        }
        // The outcome is ignored, as refusing is allowed too. The damaged file comes before an
        // intact one.
        MergeSingleResults(kSingFolder, layout, {"M.001", "SRC.001"}, "OUT.001");
    }
}

}  // namespace
}  // namespace qv::sumbrant

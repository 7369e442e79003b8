// Blocks of a table's values outside the running units: both layouts written and read back, a
// block of another shape read into a table (extra rows and columns left out, missing ones 0),
// damaged blocks refused, and a failed write leaving the old block readable.

#include "aggregation/tables/data/OutsideDataBlockFile.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/tables/data/tests/AggDataFixture.h"
#include "platform/files/FileIo.h"
#include "testing/CrashSweep.h"
#include "testing/DamagedFiles.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {


// Tests work on blocks in the fixture's data folder. The fault injector is shared by the whole
// process, so it is cleared after each test lest a fault still armed reach the next one.
class OutsideDataBlockFileTest : public test::AggDataFixture {
protected:
    void TearDown() override { files::FaultInjector::Clear(); }

    // Cells run row by row and each value tells its place: row 2, column 3 is 23.25. The quarter
    // is exact in binary, so the tests can compare with ==.
    static std::vector<double> Counting(int rows, int columns) {
        std::vector<double> cells;
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= columns; ++c) cells.push_back(r * 10 + c + 0.25);
        }
        return cells;
    }
    // `cells` and `perRow` are both results; `rows` and `columns` are the table's shape, which
    // need not be the block's.
    OutsideDataBlockFile::State Read(std::string_view name, int rows, int columns, std::vector<double>& cells,
                                     bool& perRow) const {
        return OutsideDataBlockFile::Read(Path(name), rows, columns, cells, perRow);
    }
};

// Per row, the 3 by 4 block is three records of 4 * 8 = 32 bytes; otherwise it is one record of
// 96. The values after the 96-byte header are the same either way, row 2, column 2 being index 1 *
// 4 + 1 = 5.
TEST_F(OutsideDataBlockFileTest, BothLayoutsHoldTheSameBytesAndReadBackWithTheirLayout) {
    for (const bool perRow : {true, false}) {
        SCOPED_TRACE(perRow);
        const std::vector<double> cells = Counting(3, 4);
        ASSERT_TRUE(OutsideDataBlockFile::Write(Path("BLK1"), 3, 4, cells, perRow));
        const std::string bytes = Bytes("BLK1");
        EXPECT_EQ(UserInt(bytes, 2), 3);
        EXPECT_EQ(UserInt(bytes, 3), 4);
        EXPECT_EQ(Int32At(bytes, 13), perRow ? 3 : 1) << "records";
        EXPECT_EQ(Int32At(bytes, 68), perRow ? 32 : 96) << "record length";
        ASSERT_EQ(bytes.size(), 96u + 12 * 8);
        EXPECT_EQ(DoubleAt(bytes, 96 + 5 * 8), 22.25) << "row 2, column 2";

        std::vector<double> read;
        // Starts as the opposite of what was written, so the comparison below holds only if the
        // read sets it.
        bool layout = !perRow;
        ASSERT_EQ(Read("BLK1", 3, 4, read, layout), OutsideDataBlockFile::State::Read);
        EXPECT_EQ(read, cells);
        EXPECT_EQ(layout, perRow);
    }
}

// The outside block editor's save: a power cut at any step leaves the block old or new.
TEST_F(OutsideDataBlockFileTest, ASaveCutAtAnyStepLeavesTheBlockOldOrNew) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(Path("BLK1"), 3, 4, Counting(3, 4), true));
    const std::string before = Bytes("BLK1");
    std::vector<double> cells = Counting(3, 4);
    // One changed cell makes the old and new blocks differ, so the sweep can tell them apart.
    cells[5] = -1;
    test::CrashSweep sweep;
    // Every run starts again from the old block, whatever the cut before it left behind.
    sweep.reset = [&] { PutBytes("BLK1", before); };
    sweep.run = [&] { (void)OutsideDataBlockFile::Write(Path("BLK1"), 3, 4, cells, true); };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(test::kAggData)); };
    sweep.folders = {std::string(test::kAggData)};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 2);
    std::printf("outside block save: %d cut points\n", cuts);
}

TEST_F(OutsideDataBlockFileTest, ABlockOfAnotherShapeGivesTheCellsBothShare) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(Path("WIDE"), 3, 4, Counting(3, 4), true));
    std::vector<double> cells;
    bool perRow = false;
    ASSERT_EQ(Read("WIDE", 2, 3, cells, perRow), OutsideDataBlockFile::State::Read);
    EXPECT_EQ(cells, (std::vector<double>{11.25, 12.25, 13.25, 21.25, 22.25, 23.25})) << "extra rows and columns left out";
    EXPECT_TRUE(perRow) << "the block's own layout, whatever the table's width";

    // The block's single column lands in the first column of a 3 by 3 table: 11.25 at index 0,
    // 21.25 at index 3, and zeros elsewhere, row 3 included.
    ASSERT_TRUE(OutsideDataBlockFile::Write(Path("SMALL"), 2, 1, Counting(2, 1), false));
    ASSERT_EQ(Read("SMALL", 3, 3, cells, perRow), OutsideDataBlockFile::State::Read);
    EXPECT_EQ(cells, (std::vector<double>{11.25, 0, 0, 21.25, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(perRow);
}

TEST_F(OutsideDataBlockFileTest, AMissingBlockReadsAsZeros) {
    // Both results start with other values, so the read has to resize and zero the cells and set
    // the layout to false itself.
    std::vector<double> cells{1};
    bool perRow = true;
    EXPECT_EQ(Read("NONE", 2, 2, cells, perRow), OutsideDataBlockFile::State::Missing);
    EXPECT_EQ(cells, std::vector<double>(4, 0.0));
    EXPECT_FALSE(perRow);

}

TEST_F(OutsideDataBlockFileTest, DamagedBlocksAreRefusedAndTheCellsKept) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(Path("GOOD"), 2, 3, Counting(2, 3), true));
    const std::string good = Bytes("GOOD");
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
    };
    // Each case alters one thing in a sound 2 by 3 block: 5 rows stand over two records, and the
    // cut leaves four of six values. The last case asks for 2^40 cells, a product that wraps to 0
    // in 32 bits.
    const std::vector<Case> cases = {
        {"not a record file", [] { return std::string("2 3\r\n1 2 3\r\n4 5 6\r\n"); }},
        {"another signature", [&] { std::string b = good; b[2] = 'X'; return b; }},
        {"more rows than the records hold", [&] { std::string b = good; PutUserInt(b, 2, 5); return b; }},
        {"negative rows", [&] { std::string b = good; PutUserInt(b, 2, -1); return b; }},
        // Read as zeros, its values would be saved over as zeros.
        {"no columns over records", [&] { std::string b = good; PutUserInt(b, 3, 0); return b; }},
        {"cut short", [&] { return good.substr(0, 96 + 4 * 8); }},
        {"a value that is no number",
         [&] { std::string b = good; PutDoubleAt(b, 96 + 8, std::numeric_limits<double>::quiet_NaN()); return b; }},
        {"millions of cells", [&] { std::string b = good; PutUserInt(b, 2, 1 << 20); PutUserInt(b, 3, 1 << 20); return b; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutBytes("BAD", c.bytes());
        // A refused block must leave the caller's 42 in place, unlike a missing one, which gives
        // zeros.
        std::vector<double> cells{42};
        bool perRow = true;
        EXPECT_EQ(Read("BAD", 2, 3, cells, perRow), OutsideDataBlockFile::State::Refused);
        EXPECT_EQ(cells, std::vector<double>{42});
    }
}

TEST_F(OutsideDataBlockFileTest, AFailedWriteLeavesTheOldBlockWhole) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(Path("KEEP"), 2, 2, Counting(2, 2), false));
    const std::string old = Bytes("KEEP");
    int failures = 0;
    // Each round fails one file operation later than the last. Once `nth` exceeds the operations a
    // write makes, the write succeeds and the loop ends.
    for (int nth = 1; nth < 50; ++nth) {
        SCOPED_TRACE(nth);
        files::FaultInjector::FailNth(files::FileOp::Any, nth);
        const bool written = OutsideDataBlockFile::Write(Path("KEEP"), 2, 2, std::vector<double>{5, 6, 7, 8}, true);
        // Cleared before the read: after a write that succeeded the fault is still armed and would
        // strike the read instead.
        files::FaultInjector::Clear();
        std::vector<double> cells;
        bool perRow = false;
        ASSERT_EQ(Read("KEEP", 2, 2, cells, perRow), OutsideDataBlockFile::State::Read);
        if (written) {
            EXPECT_EQ(cells, (std::vector<double>{5, 6, 7, 8}));
            break;
        }
        ++failures;
        // The new block differs in layout as well as in values, so comparing whole files also
        // catches a header changed alone.
        EXPECT_EQ(Bytes("KEEP"), old);
    }
    // Without at least one failure the loop would have shown nothing about the old block.
    EXPECT_GT(failures, 0);
}

TEST_F(OutsideDataBlockFileTest, SeededDamageIsReadWithinTheBlock) {
    ASSERT_TRUE(OutsideDataBlockFile::Write(Path("SEED"), 4, 5, Counting(4, 5), true));
    const std::string valid = Bytes("SEED");
    // The fixed seed repeats the same damage on every run, so a failing round can be found again
    // by its number.
    std::mt19937 random(91230);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Damage is made from the valid bytes each time and does not pile up.
        PutBytes("SEED", test::DamagedCopy(valid, 96, random));
        std::vector<double> cells;
        bool perRow = false;
        // Refusal is an accepted outcome. A block that does read must fill the 6 by 3 table, 18
        // finite cells, though the block written was 4 by 5: rows are added and columns left out
        // at once.
        if (Read("SEED", 6, 3, cells, perRow) == OutsideDataBlockFile::State::Read) {
            ASSERT_EQ(cells.size(), 18u);
            for (double v : cells) ASSERT_TRUE(std::isfinite(v));
        }
    }
}

}  // namespace
}  // namespace qv

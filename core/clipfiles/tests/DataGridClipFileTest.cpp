/*
 * Checks the grid block that EncodeDataGridClip builds and ReadDataGridClip reads, and the two
 * functions that take numbers from cell text. A block is a row count and a column count, four
 * bytes each, then one eight-byte double per cell. The tests go from exact bytes through failing
 * reads and chosen damage to seeded random damage. Those that go through the fixture's Read also
 * hold every block they get to the size of its file.
 */
#include "core/clipfiles/DataGridClipFile.h"

#include "core/clipfiles/CellNumbers.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "testing/EachReadFailing.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

constexpr const char* kClip = "C:\\QV3\\TEMP\\DataGrid.@@@";

// Shifts the unsigned form, so a negative count keeps its two's complement bytes: 2 gives 02 00 00
// 00 and -1 gives FF FF FF FF.
std::string Le32(std::int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

class DataGridClipFileTest : public test::MachineRootTest {
protected:
    DataGridClipFileTest() { std::filesystem::create_directories(machine.Host("C:\\QV3\\TEMP\\")); }

    // What the reader makes of `bytes`; a block it gives is never larger than the file holds.
    std::optional<DataGridClip> Read(const std::string& bytes) {
        machine.WriteFile(kClip, bytes);
        std::optional<DataGridClip> block = ReadDataGridClip(kClip);
        if (block) {
            EXPECT_GE(block->rows, 0);
            EXPECT_GE(block->cols, 0);
            // Both counts are widened before the multiplication, so the product is formed in
            // size_t and not in the counts' own type.
            EXPECT_EQ(block->values.size(), static_cast<std::size_t>(block->rows) * static_cast<std::size_t>(block->cols));
            // At most, not equal: bytes after the last value are allowed, so the file may be
            // longer than its block.
            EXPECT_LE(kDataGridClipHeaderSize + block->values.size() * kDataGridClipValueSize, bytes.size());
        }
        return block;
    }
};

TEST_F(DataGridClipFileTest, ABlockReadsBackAsWritten) {
    DataGridClip block;
    block.rows = 2;
    block.cols = 3;
    // Values that a sloppy conversion would lose: negative zero, a huge magnitude, the smallest
    // denormal and a fraction that a double holds exactly.
    block.values = {0.0, -0.0, 1.5, -1e300, std::numeric_limits<double>::denorm_min(), 123456789.125};
    const std::string bytes = EncodeDataGridClip(block);
    ASSERT_EQ(bytes.size(), 8u + 6 * 8);
    EXPECT_EQ(bytes.substr(0, 8), Le32(2) + Le32(3));
    // The header takes 8 bytes and two doubles come first, so the third value starts at 8 + 2 * 8
    // = 24.
    EXPECT_EQ(bytes.substr(24, 8), std::string("\0\0\0\0\0\0\xF8\x3F", 8)) << "1.5, little-endian";
    const std::optional<DataGridClip> back = Read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rows, 2);
    EXPECT_EQ(back->cols, 3);
    ASSERT_EQ(back->values.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // -0.0 == 0.0 is true, so the equality check below would miss a lost sign; the sign bit is
        // compared on its own.
        EXPECT_EQ(std::signbit(back->values[i]), std::signbit(block.values[i])) << i;
        EXPECT_EQ(back->values[i], block.values[i]) << i;
    }
    EXPECT_EQ(back->At(1, 2), 123456789.125);
}

// A block whose read fails, whichever read it is, is no block (not its first rows).
TEST_F(DataGridClipFileTest, ABlockThatDoesNotReadIsNone) {
    DataGridClip block;
    block.rows = 100;
    block.cols = 30;
    // 100 * 30 = 3000 values make a file of 8 + 24000 bytes, long enough to need more than one
    // read.
    block.values.assign(3000, 2.5);
    machine.WriteFile(kClip, EncodeDataGridClip(block));
    // Starts as true, so the run without a failure passes only if the reader clears the flag
    // itself.
    bool unread = true;
    const int reads = test::FailEachReadInTurn(
        [&] {
            EXPECT_TRUE(ReadDataGridClip(kClip, &unread));
            EXPECT_FALSE(unread);
        },
        [&](int) {
            EXPECT_FALSE(ReadDataGridClip(kClip, &unread));
            EXPECT_TRUE(unread) << "told from a damaged block";
        });
    EXPECT_GT(reads, 1) << "the fixture spans several reads";
}

TEST_F(DataGridClipFileTest, DamagedBlocksAreRefusedWhenRead) {
    // One row of two zero values: 8 + 16 = 24 bytes, the smallest change away from several of the
    // damaged cases.
    const std::string two = Le32(1) + Le32(2) + std::string(16, '\0');
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        bool readable;
    };
    // Two rows of two columns need 32 value bytes, so 24 are too few. The two largest counts ask
    // for about 2^65 bytes, which wraps in 64 bits, so a reader cannot rely on a plain product. No
    // rows by five columns needs no values, so the header alone is a whole block.
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"short header", std::string("\1\0\0\0", 4), false},
        {"negative rows", Le32(-1) + Le32(2) + std::string(16, '\0'), false},
        {"negative columns", Le32(2) + Le32(-2), false},
        {"fewer values than counted", Le32(2) + Le32(2) + std::string(24, '\0'), false},
        {"counts far beyond the file", Le32(0x7FFFFFFF) + Le32(0x7FFFFFFF) + std::string(16, '\0'), false},
        {"whole", two, true},
        {"bytes after the block", two + "junk", true},
        {"empty block", Le32(0) + Le32(5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, so that "absent" really finds no file; remove only
        // returns false when there is nothing to delete.
        std::filesystem::remove(machine.Host(kClip));
        if (c.bytes) machine.WriteFile(kClip, *c.bytes);
        EXPECT_EQ(ReadDataGridClip(kClip).has_value(), c.readable);
    }
}

TEST_F(DataGridClipFileTest, DamagedFilesOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("datagrid")) {
        SCOPED_TRACE(file.name);
        // The name carries the expected result, checked both ways: a "done-" file must read and
        // any other must be refused.
        EXPECT_EQ(Read(file.bytes).has_value(), file.name.starts_with("done-"));
    }
}

TEST_F(DataGridClipFileTest, SeededDamageNeverReadsPastTheFile) {
    DataGridClip block;
    block.rows = 3;
    block.cols = 4;
    for (int i = 0; i < 12; ++i) block.values.push_back(i * 1.25);
    const std::string valid = EncodeDataGridClip(block);
    // A fixed seed repeats the same damage on each run, so the round number in a failure message
    // leads back to the same bytes.
    std::mt19937 random(20261213);
    int readable = 0;
    // Stops after the first round that fails, as the checks inside Read would otherwise report
    // again and again.
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        readable += Read(test::DamagedCopy(valid, kDataGridClipHeaderSize, random)).has_value();
    }
    // Both sides of the checks are reached.
    EXPECT_GT(readable, 100);
    EXPECT_LT(readable, 1900);
}

TEST(CellLeadingNumberTest, ReadsTheNumberACellBeginsWith) {
    struct Case {
        const char* text;
        double value;
    };
    // An exponent counts only when digits follow it, so "1e+" gives 1. Reading stops at the first
    // character that does not fit: "1.5.6" gives 1.5 and "0x1A" gives 0. Text without a number and
    // a number too large for a double both give 0.
    const Case cases[] = {
        {"", 0},        {"abc", 0},      {"12abc", 12},   {" \t-3.5e2x", -350}, {"+7", 7},
        {".5", 0.5},    {"5.", 5},       {"1e", 1},       {"1e+", 1},           {"2E-1", 0.2},
        {"-", 0},       {".", 0},        {"-.", 0},       {"1.5.6", 1.5},       {"1e999", 0},
        {"0x1A", 0},    {"inf", 0},      {"nan", 0},      {"--1", 0},           {"12 34", 12},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CellLeadingNumber(c.text), c.value) << c.text;
}

// What a workbook gets as a number: the whole text is one, blanks around it allowed.
TEST(CellLeadingNumberTest, AWholeNumberFillsTheText) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Here a real zero is told from no number: "0" and "-0.00" give 0, while "" and "1e999" give
    // nullopt, though CellLeadingNumber answers 0 for both. Text left over after the number, as in
    // "12 34", refuses the whole cell.
    const Case cases[] = {
        {"12", 12},      {"  -3.5e2 ", -350}, {"+7\t", 7},       {".5", 0.5},           {"5.", 5},
        {"0", 0},        {"-0.00", 0},        {"", std::nullopt}, {"  ", std::nullopt},  {"12abc", std::nullopt},
        {"0x10", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e", std::nullopt},
        {"1e999", std::nullopt}, {"12 34", std::nullopt}, {"1.5.6", std::nullopt}, {"-", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CellWholeNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace qv

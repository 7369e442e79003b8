// The on-disk layout of the task and task-set records.

#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "core/context/TaskRecord.h"

namespace qv {
namespace {

// Pins the byte layout of task and task-set records, which must stay fixed for existing files to
// remain readable. Records are encoded into a byte array and compared with bytes set by hand, then
// decoded again. Buffers are filled with 0xEE before some encodings, so a byte that Encode forgets
// to write shows up as a difference. Further tests cover the limits: a negative location, texts
// without a terminator and texts that are too long.
TEST(TaskRecordTest, FieldsLieAtTheirOffsets) {
    TaskRecord task;
    task.Name = "NAME";
    task.Drive = 'D';
    task.FolderId = "ABC";
    task.PeriodKind = kPeriodQuarterly;
    task.Year = "2004";
    task.SetId = "SETA";
    task.TransferMark = "XY";
    task.Location = kLocationInstallRoot;
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    bytes.fill(0xEE);
    task.Encode(bytes.data());

    std::array<std::uint8_t, kTaskRecordLength> expected{};
    std::memcpy(&expected[1], "NAME", 4);
    expected[32] = 'D';
    std::memcpy(&expected[33], "ABC", 3);
    expected[42] = 'J';
    std::memcpy(&expected[43], "2004", 4);
    std::memcpy(&expected[48], "SETA", 4);
    std::memcpy(&expected[63], "XY", 2);
    expected[66] = 1;
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(TaskRecord::Decode(bytes.data()), task);
    EXPECT_EQ(task.YearSuffix(), "04");
    EXPECT_EQ(task.YearNumber(), 2004);
}

TEST(TaskRecordTest, NegativeLocationRoundTrips) {
    TaskRecord task;
    task.Location = -2;
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    // The array is not initialised, which is fine only because Encode writes the whole record.
    task.Encode(bytes.data());
    // The location is a 16-bit value with its low byte first, so -2 is stored as FE FF. Decode has
    // to restore the sign, or it would yield 65534.
    EXPECT_EQ(bytes[66], 0xFE);
    EXPECT_EQ(bytes[67], 0xFF);
    EXPECT_EQ(TaskRecord::Decode(bytes.data()).Location, -2);
}

TEST(TaskRecordTest, TextsWithoutTerminatorStopAtTheirWidth) {
    // Every byte set: each text is read up to its width less one and never into the next field.
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    bytes.fill('7');
    const TaskRecord task = TaskRecord::Decode(bytes.data());
    EXPECT_EQ(task.Name.size(), 30u);
    // The identifier occupies bytes 33 to 41, nine in all, and the last is kept for the
    // terminator.
    EXPECT_EQ(task.FolderId.size(), 8u);
    EXPECT_EQ(task.Year.size(), 4u);
    EXPECT_EQ(task.SetId.size(), 14u);
    EXPECT_EQ(task.TransferMark.size(), 2u);
}

TEST(TaskRecordTest, LongTextsAreCutAndTerminated) {
    TaskRecord task;
    task.Name = std::string(40, 'N');
    task.FolderId = std::string(12, 'F');
    task.Drive = 'C';
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    task.Encode(bytes.data());
    EXPECT_EQ(bytes[31], 0);  // name terminator
    // The 40-character name must not run on into the drive byte that follows its field.
    EXPECT_EQ(bytes[32], 'C');
    EXPECT_EQ(bytes[41], 0);  // identifier terminator
    const TaskRecord back = TaskRecord::Decode(bytes.data());
    EXPECT_EQ(back.Name, std::string(30, 'N'));
    EXPECT_EQ(back.FolderId, std::string(8, 'F'));
}

TEST(TaskSetRecordTest, FieldsLieAtTheirOffsets) {
    TaskSetRecord set;
    set.Name = "SET NAME";
    set.SetId = "ABCD";
    set.PeriodKind = kPeriodMonthly;
    set.Mark = TaskSetRecord::kOnePerYear;
    std::array<std::uint8_t, kTaskSetRecordLength> bytes;
    bytes.fill(0xEE);
    set.Encode(bytes.data());
    std::array<std::uint8_t, kTaskSetRecordLength> expected{};
    std::memcpy(&expected[0], "SET NAME", 8);
    // The set name has bytes 0 to 20 and the identifier 21 to 29, each with one byte for the
    // terminator. That gives the 20 and 8 characters expected below.
    std::memcpy(&expected[21], "ABCD", 4);
    expected[30] = 'Y';
    expected[31] = 'K';
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(TaskSetRecord::Decode(bytes.data()), set);

    // With no zero byte anywhere, only the field widths can end the texts.
    bytes.fill('S');
    const TaskSetRecord full = TaskSetRecord::Decode(bytes.data());
    EXPECT_EQ(full.Name.size(), 20u);
    EXPECT_EQ(full.SetId.size(), 8u);
}

}  // namespace
}  // namespace qv

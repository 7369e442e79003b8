/*
 * Checks how typed names become places, and how a condition file is written, read and refused. The
 * fixture gives each test a TEMP folder and one place in it, CASE.TJK. Its Read writes given bytes
 * there, reads them as a condition file and checks that a refused read left the record alone. The
 * damage tests go through Read, while the write tests call the functions directly and make file
 * operations fail through FaultInjector.
 */
#include "core/conditions/ConditionFile.h"

#include <array>
#include <filesystem>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "core/conditions/tests/ConditionSample.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

ConditionRecord Sample() { return test::SampleCondition(); }
auto Image(const ConditionRecord& r) { return test::ConditionImage(r); }

class ConditionFileTest : public test::MachineRootTest {
protected:
    ConditionFileTest() { fs::create_directories(machine.Drive('C') / "QV3" / "TEMP"); }
    // Faults are set by static calls and do not belong to the fixture, so one left armed could
    // strike a later test.
    ~ConditionFileTest() override { files::FaultInjector::Clear(); }

    const ConditionFilePlace place{"C:\\QV3\\TEMP\\", "CASE.TJK"};

    // Reads `bytes` as a condition file; the record is changed only by a read that is done.
    ConditionFileRead Read(const std::string& bytes) {
        machine.WriteFile("C:\\QV3\\TEMP\\CASE.TJK", bytes);
        // The record starts filled and not blank, so a refused read that cleared it would be
        // noticed.
        const ConditionRecord before = Sample();
        ConditionRecord record = before;
        const ConditionFileRead result = ReadConditionFile(place, record);
        EXPECT_NE(result, ConditionFileRead::Missing) << "a file that is there is never missing";
        if (result != ConditionFileRead::Done) EXPECT_EQ(Image(record), Image(before));
        return result;
    }
};

TEST_F(ConditionFileTest, TypedNamesPlaceTheFile) {
    // Blanks around a name are dropped, and a lower-case drive letter is accepted and raised. A
    // floppy name goes to the root of its drive, while a name without a drive goes to TEMP. "C:Q1"
    // is refused even though TEMP itself lies on C:.
    const struct {
        const char* typed;
        std::optional<ConditionFilePlace> place;
    } cases[] = {
        {"Q1", ConditionFilePlace{"C:\\QV3\\TEMP\\", "Q1.TJK"}},
        {"  Q1  ", ConditionFilePlace{"C:\\QV3\\TEMP\\", "Q1.TJK"}},
        {"a:Q1", ConditionFilePlace{"A:\\", "Q1.TJK"}},
        {"B:X", ConditionFilePlace{"B:\\", "X.TJK"}},
        {"C:Q1", std::nullopt},
        {"..\\X", std::nullopt},
        {"A:\\X", std::nullopt},
        {"A/B", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<ConditionFilePlace> place = PlaceConditionFile(c.typed);
        // Has to be an ASSERT: the lines below read c.place, which is empty for the refused names.
        ASSERT_EQ(place.has_value(), c.place.has_value());
        if (place) {
            EXPECT_EQ(place->folder, c.place->folder);
            EXPECT_EQ(place->name, c.place->name);
        }
    }
}

TEST_F(ConditionFileTest, AWrittenSetReadsBackByteForByte) {
    ASSERT_TRUE(WriteConditionFile(place, Sample()));
    ConditionRecord back;
    EXPECT_EQ(ReadConditionFile(place, back), ConditionFileRead::Done);
    EXPECT_EQ(Image(back), Image(Sample()));
    EXPECT_EQ(ReadConditionFile({"C:\\QV3\\TEMP\\", "NONE.TJK"}, back), ConditionFileRead::Missing);
}

TEST_F(ConditionFileTest, AFailedWriteKeepsTheOldFile) {
    // The old file holds a blank record, so its bytes differ from the sample's and a write that
    // got through would show.
    ASSERT_TRUE(WriteConditionFile(place, ConditionRecord{}));
    const std::string old = machine.ReadFile("C:\\QV3\\TEMP\\CASE.TJK");
    // The steps of a replacement that can fail: filling the work file, syncing it and renaming it
    // over the old one.
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // Drops the fault of the round before, so that only the operation of this round fails.
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(op, 1);
        EXPECT_FALSE(WriteConditionFile(place, Sample())) << static_cast<int>(op);
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\TEMP\\CASE.TJK"), old);
    }
}

TEST_F(ConditionFileTest, DamagedFilesOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("tjk")) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(Read(file.bytes) == ConditionFileRead::Done, file.name.starts_with("done-"));
    }
}

TEST_F(ConditionFileTest, SeededDamageIsReadOrRefusedWhole) {
    ASSERT_TRUE(WriteConditionFile(place, Sample()));
    // Damage starts from a file the program wrote itself, so the record file's own header is hit
    // as well as the condition data.
    const std::string valid = machine.ReadFile("C:\\QV3\\TEMP\\CASE.TJK");
    std::mt19937 random(20261215);
    int done = 0;
    for (int round = 0; round < 1500 && !HasFailure(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        done += Read(test::DamagedCopy(valid, 96 + 8, random)) == ConditionFileRead::Done;
    }
    // Of 1500 rounds more than 100 must read and more than 100 must be refused; otherwise the
    // damage would be testing only one outcome.
    EXPECT_GT(done, 100);
    EXPECT_LT(done, 1400);
}

}  // namespace
}  // namespace qv

// The list file YXDW.QVH: written whole and read back, absent as no units, damaged files from the
// corpus and from seeded damage read without harm and told from a read that failed, and a failing
// disk never costs the old list.

#include "aggregation/core/units/RunningUnitFile.h"

#include <filesystem>
#include <random>

#include "aggregation/core/units/tests/UnitsFixture.h"
#include "core/layout/AggregationFiles.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class RunningUnitFileTest : public test::UnitsFixture {};

TEST_F(RunningUnitFileTest, TheListIsWrittenWholeAndReadBackInItsOrder) {
    // The fixture starts without a list, so the write below has to create the file.
    EXPECT_EQ(ReadRunningUnitFile(test::kUnitsPara).State, UnitFileState::Missing);
    // The last unit is wholly empty. The file functions keep such a row and the order 2 as given;
    // dropping rows and clearing orders belongs to the save rules.
    const std::vector<RunningUnitRecord> units = {Unit("第一机械厂", "001"), Unit("第二纺织厂[停产]", "002", 2),
                                                  Unit("", "")};
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, units));
    {
        r_open file(kRunningUnitFile, test::kUnitsPara, kAccessRead);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.RecordCount(), 3);
        EXPECT_EQ(file.RecordLength(), 52);
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(file.GetUserInt(n), 0) << n;
    }
    // A header of 96 bytes and three records of 52 make 252 bytes, with nothing after the last
    // record.
    EXPECT_EQ(machine.ReadFile(test::kUnitsList).size(), 96u + 3 * 52);
    EXPECT_EQ(Stored(), units);
    EXPECT_TRUE(RemoveRunningUnitFile(test::kUnitsPara));
    EXPECT_EQ(ReadRunningUnitFile(test::kUnitsPara).State, UnitFileState::Missing);
    EXPECT_TRUE(RemoveRunningUnitFile(test::kUnitsPara)) << "an absent list is already removed";
}

TEST_F(RunningUnitFileTest, ATaskCopiedWithoutItsParaFolderGetsItWithTheFirstList) {
    // Takes away the folder and not just the list, so the write succeeds only if it makes the
    // folder again.
    std::filesystem::remove_all(machine.Host(test::kUnitsPara));
    const std::vector<RunningUnitRecord> units = {Unit("第一机械厂", "001")};
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, units));
    EXPECT_EQ(Stored(), units);
    EXPECT_TRUE(Said().empty());
}

TEST_F(RunningUnitFileTest, ListsShowTheNameBeforeItsRemark) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"第一机械厂[停产]", "第一机械厂"}, {"[备注]", ""}, {"东风化工厂", "东风化工厂"}, {"甲[乙]丙[丁]", "甲"}};
    // The cut is at the first bracket: of "甲[乙]丙[丁]" only 甲 is shown, and the text between the two
    // remarks is lost with them.
    for (const auto& c : cases) EXPECT_EQ(UnitListName(Gb(c.stored)), Gb(c.shown)) << c.stored;
}

TEST_F(RunningUnitFileTest, DamagedListsAreReadWithinTheirBoundsOrRefused) {
    for (const test::DamagedFile& file : test::DamagedFiles("unit-list")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile(test::kUnitsList, file.bytes);
        const RunningUnitList list = ReadRunningUnitFile(test::kUnitsPara);
        // The corpus files carry their expected result in their names: "refused-" for a list that
        // must be turned down, otherwise "builds-" followed by the number of units it must give.
        // stoi stops at the first character after the digits, so more text may follow the number.
        if (file.name.starts_with("refused-")) {
            EXPECT_EQ(list.State, UnitFileState::Refused);
            EXPECT_TRUE(list.Units.empty());
            EXPECT_TRUE(list.Damaged) << "said damaged, not a read that failed";
            continue;
        }
        const auto count = static_cast<std::size_t>(std::stoi(file.name.substr(std::string_view("builds-").size())));
        EXPECT_EQ(list.State, UnitFileState::Read);
        ASSERT_EQ(list.Units.size(), count);
        for (const RunningUnitRecord& unit : list.Units) {
            // The widest texts a record can give, 40 bytes of name and 8 of code; a text that lost
            // its terminator must still end there.
            EXPECT_LE(unit.Name.size(), 40u);
            EXPECT_LE(unit.Code.size(), 8u);
        }
    }
    // A list of 5000 units is beyond what the program keeps.
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, Numbered(5000)));
    // WriteRunningUnitFile does not check the limit, so the oversized file really exists; the
    // refusal comes from the reader, which passes kMaxRunningUnits.
    EXPECT_EQ(ReadRunningUnitFile(test::kUnitsPara).State, UnitFileState::Refused);
}

TEST_F(RunningUnitFileTest, AListThatDidNotReadIsRefusedAsAFailedReadAndNamedSo) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, Numbered(3)));
    // The failing open tests the existence check in ReadRunningUnitList: a list that is there but
    // does not open must not pass as Missing, which would mean a task without units. The failing
    // read must not be taken for damage either.
    for (files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        SCOPED_TRACE(static_cast<int>(op));
        files::FaultInjector::FailNth(op, 1, true);
        const RunningUnitList list = ReadRunningUnitFile(test::kUnitsPara);
        files::FaultInjector::Clear();
        EXPECT_EQ(list.State, UnitFileState::Refused);
        EXPECT_TRUE(list.Units.empty());
        EXPECT_FALSE(list.Damaged);
        EXPECT_EQ(UnitListFaultText(list, test::kUnitsList), std::string(test::kUnitsList) + Gb("读文件错!"));
    }
    // Leaves 158 bytes: the header, one whole record and 10 bytes of the second. The file reads
    // without a fault but is too short for its three records, so the other message is expected,
    // with the path in brackets.
    machine.WriteFile(test::kUnitsList, machine.ReadFile(test::kUnitsList).substr(0, 96 + 52 + 10));
    const RunningUnitList cut = ReadRunningUnitFile(test::kUnitsPara);
    EXPECT_EQ(cut.State, UnitFileState::Refused);
    EXPECT_EQ(UnitListFaultText(cut, test::kUnitsList), "(" + std::string(test::kUnitsList) + Gb(")文件已损坏"));
}

TEST_F(RunningUnitFileTest, SeededDamageNeverReadsPastTheFile) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, Numbered(12)));
    const std::string valid = machine.ReadFile(test::kUnitsList);
    // A fixed seed gives the same 300 damaged files on each run with the same library, so the
    // round number in a failure is enough to find the file again.
    std::mt19937 random(47);
    for (int round = 0; round < 300; ++round) {
        // Damage is applied to the valid bytes in each round and does not build up from one round
        // to the next.
        machine.WriteFile(test::kUnitsList, test::DamagedCopy(valid, 96, random));
        const RunningUnitList list = ReadRunningUnitFile(test::kUnitsPara);
        // Refusing a damaged list is a good outcome. Only a list that claims to have been read is
        // held to its bounds.
        if (list.State != UnitFileState::Read) continue;
        // The undamaged file holds 12 records, so a damaged header that claims more must not yield
        // more units.
        EXPECT_LE(list.Units.size(), 12u) << round;
        for (const RunningUnitRecord& unit : list.Units) {
            EXPECT_LE(unit.Name.size(), 40u) << round;
            EXPECT_LE(unit.Code.size(), 8u) << round;
        }
    }
}

TEST_F(RunningUnitFileTest, AFailingDiskLeavesTheOldListWhole) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, Numbered(3)));
    const std::string old = machine.ReadFile(test::kUnitsList);
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // Moves the fault one call further in each round and ends when the write makes fewer than
        // nth calls of this operation.
        for (int nth = 1;; ++nth) {
            machine.WriteFile(test::kUnitsList, old);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            // Seven units against the old three: a new list cannot be mistaken for the old one.
            const bool written = WriteRunningUnitFile(test::kUnitsPara, Numbered(7));
            // Read before Clear, because the end of the loop depends on this count.
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) break;
            SCOPED_TRACE(static_cast<int>(op) * 100 + nth);
            // The answer and the disk must agree: true means all seven units are there, false
            // means the old bytes are unchanged.
            if (written) {
                EXPECT_EQ(Stored().size(), 7u);
            } else {
                EXPECT_EQ(machine.ReadFile(test::kUnitsList), old);
            }
        }
    }
}

}  // namespace
}  // namespace qv

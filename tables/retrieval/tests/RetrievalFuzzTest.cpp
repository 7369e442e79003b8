// Damaged files a retrieval reads: key files (INX) with damaged headers and records, cut
// anywhere, read by the copy in key order; settings files (.JTJ) that travel with a result,
// damaged anywhere, read by the retrieval dialog. Neither reads outside its buffers, and what
// comes back is sound or refused.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "tables/retrieval/ResultSettings.h"
#include "tables/retrieval/RetrievalRun.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

constexpr int kUnits = 40;
// Where the records begin in the store files used here; the tests rely on it to aim damage at a
// record rather than at the header.
constexpr std::size_t kHeaderBytes = 96;

// Gives each test a current task and a source database of 40 units whose values differ from unit
// to unit, so that a record copied from the wrong place can be told from a sound one.
class RetrievalFuzzTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        test::WriteSampleUnitTask();
        db_ = test::WriteUnitDatabase("QY", kUnits, [](int unit, int field) { return unit * 1.0 + field; });
    }
    std::string Path(std::string_view name) const { return Context().DataFolder + std::string(name); }

    std::string db_;
};

// Calls CopyInKeyOrder directly, without a retrieval around it: a sound LSSJK and INX are built by
// hand, then INX alone is damaged anew in each of 400 rounds. A round may be refused, but a copy
// that reports Done must consist of whole source units.
TEST_F(RetrievalFuzzTest, DamagedKeyFilesAreCopiedSoundlyOrRefused) {
    const std::string& data = Context().DataFolder;
    r_open source(db_, data, kAccessRead);
    ASSERT_TRUE(source.IsOpen());
    const std::size_t length = source.RecordLength();
    // The bytes of each source record, kept as the reference that copied records are looked up in.
    std::set<std::string> units;
    {
        r_open selection;
        // The inner block ends the writing object's life before the file is opened for reading in
        // the rounds below.
        ASSERT_GT(selection.CreateLike(source, kSelectionWorkFile, 0, data), 0);
        std::vector<std::uint8_t> record(length);
        for (std::int32_t n = 1; n <= kUnits; ++n) {
            ASSERT_EQ(source.ReadRecord(n, record.data()), static_cast<int>(length));
            selection.WriteRecord(n, record.data());
            units.insert(std::string(record.begin(), record.end()));
        }
    }
    {
        r_open keys(kKeyWorkFile, kModeCreate, "V1.0", kTypePlain, kKeyRecordLength, data);
        std::vector<std::uint8_t> key(kKeyRecordLength);
        for (std::int32_t n = 1; n <= kUnits; ++n) {
            std::fill(key.begin(), key.end(), 0);
            le::PutDouble(key.data() + kKeyNumberOffset, n);
            // The record numbers run against the keys: key 1 names record 40 and key 40 names
            // record 1. An undamaged copy therefore has to follow the record number and not the
            // key's own position.
            le::PutInt32(key.data() + kKeyRecordNumberOffset, kUnits + 1 - n);
            keys.WriteRecord(n, key.data());
        }
    }
    const std::string valid = machine.ReadFile(Path(kKeyWorkFile));
    std::mt19937 random(72);
    int done = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = test::DamagedCopy(valid, kHeaderBytes, random);
        // Half of the rounds damage the record numbers as well.
        if (round % 2 == 1 && bytes.size() > kHeaderBytes + kKeyRecordLength) {
            // The size check above guarantees one whole key record, so the modulo below cannot
            // divide by zero.
            for (int k = 0; k < 3; ++k) {
                const std::size_t record = random() % ((bytes.size() - kHeaderBytes) / kKeyRecordLength);
                // Hits one of the four bytes of a record number. For the first key record that is
                // 96 + 0 + 68, so a byte from 164 to 167.
                const std::size_t at = kHeaderBytes + record * kKeyRecordLength + kKeyRecordNumberOffset + random() % 4;
                if (at < bytes.size()) bytes[at] = static_cast<char>(random());
            }
        }
        machine.WriteFile(Path(kKeyWorkFile), bytes);
        r_open keys(kKeyWorkFile, data, kAccessRead);
        r_open selection(kSelectionWorkFile, data, kAccessRead);
        r_open order;
        // The output is created again in each round, so records of an earlier round cannot pass
        // for this round's.
        ASSERT_GT(order.CreateLike(selection, kOrderWorkFile, 0, data), 0);
        NoProgress progress;
        // A damaged header may claim far more keys than there are units, so the count is capped at
        // 40; a key file that does not open asks for nothing.
        const std::int32_t kept = keys.IsOpen() ? std::min(keys.RecordCount(), kUnits) : 0;
        const RetrievalStatus status = CopyInKeyOrder(keys, selection, order, kept, progress);
        // Refused: a key file cut short reads short (ReadError), a unit number out of range is DiskError.
        ASSERT_TRUE(status == RetrievalStatus::Done || status == RetrievalStatus::DiskError ||
                    status == RetrievalStatus::ReadError);
        if (status != RetrievalStatus::Done) continue;
        ++done;
        ASSERT_EQ(order.RecordCount(), kept);
        std::vector<std::uint8_t> record(length);
        for (std::int32_t n = 1; n <= kept; ++n) {
            ASSERT_GT(order.ReadRecord(n, record.data()), 0);
            // Only membership is checked, not order or uniqueness: two damaged keys may name the
            // same unit, and the copy then rightly holds it twice.
            EXPECT_TRUE(units.count(std::string(record.begin(), record.end())) == 1) << "record " << n;
        }
    }
    EXPECT_GT(done, 0) << "some damage leaves the keys usable";
}

// Damages a sound TOP.JTJ in 600 rounds and reads it back under the result's name. Refusal is
// accepted in a round, but settings that are offered must have terminated texts and a valid
// direction letter.
TEST_F(RetrievalFuzzTest, DamagedSettingsFilesAreOfferedSoundOrNotAtAll) {
    ConditionRecord settings;
    std::strcpy(settings.Condition.data(), "A(1,1)>0");
    std::strcpy(settings.SortExpression.data(), "Z1");
    std::strcpy(settings.Direction.data(), "J");
    std::strcpy(settings.ResultName.data(), "TOP.043");
    settings.UnitsKept = 3;
    const std::string& data = Context().DataFolder;
    ASSERT_TRUE(WriteResultSettings(data, "TOP.043", settings));
    const std::string valid = machine.ReadFile(Path("TOP.JTJ"));
    std::mt19937 random(1656);
    int offered = 0;
    for (int round = 0; round < 600; ++round) {
        std::string bytes = test::DamagedCopy(valid, kHeaderBytes, random);
        // Every third round changes one more byte behind the header, so that the settings
        // themselves are hit and not just the store's header. The size check keeps the modulo from
        // dividing by zero.
        if (round % 3 == 0 && bytes.size() > kHeaderBytes) {
            bytes[kHeaderBytes + random() % (bytes.size() - kHeaderBytes)] = static_cast<char>(random());
        }
        machine.WriteFile(Path("TOP.JTJ"), bytes);
        const std::optional<ConditionRecord> read = ReadResultSettings(data, "TOP.043");
        if (!read) continue;
        ++offered;
        // Compares the length found with the size of the field's own array, so one lambda serves
        // texts of different sizes.
        auto terminated = [](const auto& field) { return ::strnlen(field.data(), field.size()) < field.size(); };
        EXPECT_TRUE(terminated(read->Condition));
        EXPECT_TRUE(terminated(read->SortExpression));
        EXPECT_TRUE(terminated(read->ResultName));
        EXPECT_TRUE(terminated(read->Comment));
        EXPECT_TRUE(read->Direction[0] == 'S' || read->Direction[0] == 'J');
    }
    // Without this the test would also pass if the reader refused every file.
    EXPECT_GT(offered, 0);
}

}  // namespace
}  // namespace qv

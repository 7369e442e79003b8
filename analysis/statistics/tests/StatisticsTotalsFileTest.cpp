/*
 * Checks how statistics totals are stored as a one-record file and which files are accepted when
 * read back. Sound files are made with WriteStatisticsTotals; bad ones are laid out directly
 * through r_open or made by changing the bytes of a good file, since the writer would not produce
 * them. Reading must then report the totals, a damaged file or an absent one. The tests also cover
 * writes that fail midway and the rules for the names a user types.
 */
#include "analysis/statistics/StatisticsTotalsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/SampleSize.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

class StatisticsTotalsFileTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeUnitTaskCurrent(3); }
    static const std::string& Jstj() { return Context().JstjFolder; }
    // Five values that differ in kind: a fraction, a negative, a large number, a zero and a whole
    // number. At 8 bytes each they make a record of 40 bytes.
    static StatisticsTotals Sample() {
        StatisticsTotals totals;
        totals.Units = 7;
        totals.CodeFields = 2;
        totals.Values = {1.5, -2.25, 1e12, 0.0, 3.0};
        return totals;
    }
};

TEST_F(StatisticsTotalsFileTest, WrittenTotalsReadBackKeyedAndScrambled) {
    const StatisticsTotals totals = Sample();
    ASSERT_TRUE(WriteStatisticsTotals("TJJG03.TJB", Jstj(), totals));
    const StatisticsRead read = ReadStatisticsTotals("TJJG03.TJB", Jstj());
    ASSERT_EQ(read.Status, StatisticsReadStatus::Ok);
    EXPECT_EQ(read.Totals.Units, 7);
    EXPECT_EQ(read.Totals.CodeFields, 2);
    EXPECT_EQ(read.Totals.Values, totals.Values);

    // The file is opened again as a plain record file to check what the totals reader does not
    // report: the record length, the version and the key.
    r_open file("TJJG03.TJB", Jstj(), kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.RecordLength(), 40);
    EXPECT_EQ(file.RecordCount(), 1);
    EXPECT_EQ(std::string(file.Header().Version.data(), 4), "V1.0");
    EXPECT_NE(file.Key(), 0);
    file.Close();
    // The record on disk is not the plain doubles: a JSTJ result is stored as a database is.
    const std::string bytes = machine.ReadFile(Jstj() + "TJJG03.TJB");
    std::uint8_t plain[8];
    // The bytes of 1e12 are searched for because they would stand in the file unchanged if the
    // record were stored unscrambled.
    le::PutDouble(plain, 1e12);
    EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(plain), 8)), std::string::npos);
    // Nothing of the work file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Jstj()))) {
        EXPECT_EQ(entry.path().filename().string().find("$$$"), std::string::npos) << entry.path();
    }
}

TEST_F(StatisticsTotalsFileTest, AFailedWriteKeepsTheOldResult) {
    ASSERT_TRUE(WriteStatisticsTotals("A.TJB", Jstj(), Sample()));
    StatisticsTotals other = Sample();
    other.Units = 99;
    // A write passes through these three kinds of operation, and the first of each kind is made to
    // fail in turn. The old result must survive all of them, so it may be replaced only by the
    // final rename.
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(op, 1, true);
        EXPECT_FALSE(WriteStatisticsTotals("A.TJB", Jstj(), other));
        // The fault is cleared before reading, so that the check sees the file as it is and not an
        // injected failure.
        files::FaultInjector::Clear();
        const StatisticsRead read = ReadStatisticsTotals("A.TJB", Jstj());
        ASSERT_EQ(read.Status, StatisticsReadStatus::Ok);
        EXPECT_EQ(read.Totals.Units, 7);
    }
    // Totals that cannot form a result are not written either.
    other.Values.assign(static_cast<std::size_t>(kMostStatisticsValues) + 1, 1.0);
    EXPECT_FALSE(WriteStatisticsTotals("A.TJB", Jstj(), other));
    other.Values.clear();
    EXPECT_FALSE(WriteStatisticsTotals("A.TJB", Jstj(), other));
    EXPECT_EQ(ReadStatisticsTotals("A.TJB", Jstj()).Totals.Units, 7);
}

// Guards the limit from the writer's side: a record of kMostStatisticsValues * 8 bytes must still
// be a length the record file can store and read back.
TEST_F(StatisticsTotalsFileTest, TheLargestResultFitsTheRecordLength) {
    StatisticsTotals totals = Sample();
    totals.Values.assign(static_cast<std::size_t>(kMostStatisticsValues), 2.0);
    ASSERT_TRUE(WriteStatisticsTotals("BIG.TJB", Jstj(), totals));
    const StatisticsRead read = ReadStatisticsTotals("BIG.TJB", Jstj());
    ASSERT_EQ(read.Status, StatisticsReadStatus::Ok);
    EXPECT_EQ(read.Totals.Values.size(), static_cast<std::size_t>(kMostStatisticsValues));
}

TEST_F(StatisticsTotalsFileTest, NamesAreCheckedAndDefaulted) {
    // CheckStatisticsName edits the name in place, taking out blanks and raising letters to
    // capitals, so " ab 1 " becomes "AB1". The length limit is 8: ABCDEFGH passes and one letter
    // more fails. An after of nullptr means that the text left behind by a refused name is not
    // checked.
    struct Case {
        const char* typed;
        StatisticsNameCheck check;
        const char* after;
    } const cases[] = {
        {"", StatisticsNameCheck::Default, ""},
        {"tjjg", StatisticsNameCheck::Default, "TJJG"},
        {" t j j g ", StatisticsNameCheck::Default, "TJJG"},
        {" ab 1 ", StatisticsNameCheck::Valid, "AB1"},
        {"X+1-", StatisticsNameCheck::Valid, "X+1-"},
        {"ABCDEFGH", StatisticsNameCheck::Valid, "ABCDEFGH"},
        {"ABCDEFGHI", StatisticsNameCheck::Bad, nullptr},
        {"A.B", StatisticsNameCheck::Bad, nullptr},
        {"..", StatisticsNameCheck::Bad, nullptr},
        {"A\\B", StatisticsNameCheck::Bad, nullptr},
        {"A_B", StatisticsNameCheck::Bad, nullptr},
        {"\xb2\xe2", StatisticsNameCheck::Bad, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string name = c.typed;
        EXPECT_EQ(CheckStatisticsName(name), c.check);
        if (c.after != nullptr) EXPECT_EQ(name, c.after);
    }
    // The period is written with two digits, so 3 gives 03; period 0 adds no number.
    EXPECT_EQ(DefaultStatisticsName(3), "TJJG03");
    EXPECT_EQ(DefaultStatisticsName(12), "TJJG12");
    EXPECT_EQ(DefaultStatisticsName(0), "TJJG");
    EXPECT_EQ(StatisticsFileName("TJJG03"), "TJJG03.TJB");
}

// A result file laid out by hand: its record length, records and user integers.
void WriteRawResult(std::string_view name, int length, int records, std::int32_t units, std::int32_t codeFields) {
    // Create mode starts the file anew on each call, so cases can share one name without leftovers
    // from the case before.
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, Context().JstjFolder);
    ASSERT_TRUE(file.IsOpen());
    file.SetUserInt(kStatisticsUnitsUserInt, units);
    file.SetUserInt(kStatisticsCodeFieldsUserInt, codeFields);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
    // With 0 records the loop does not run and the file is a header alone. A failed ASSERT here
    // leaves just this helper, and the calling test goes on.
    for (int r = 1; r <= records; ++r) ASSERT_EQ(file.WriteRecord(r, record.data()), length);
}

TEST_F(StatisticsTotalsFileTest, DamagedResultsAreRefused) {
    // Most rows change one thing in a sound file of 16 bytes, 3 units and 2 code fields. The field
    // limit covers codes and values together: 32765 + 2 values = 32767 is accepted, 32766 + 2 =
    // 32768 is not.
    struct Case {
        const char* what;
        int length;
        int records;
        std::int32_t units;
        std::int32_t codeFields;
        StatisticsReadStatus status;
    } const cases[] = {
        {"length not a multiple of 8", 12, 1, 3, 2, StatisticsReadStatus::Damaged},
        {"shorter than one value", 4, 1, 3, 2, StatisticsReadStatus::Damaged},
        {"no record", 16, 0, 3, 2, StatisticsReadStatus::Damaged},
        {"negative units", 16, 1, -1, 2, StatisticsReadStatus::Damaged},
        {"negative code fields", 16, 1, 3, -5, StatisticsReadStatus::Damaged},
        {"huge units", 16, 1, std::numeric_limits<std::int32_t>::max(), 2, StatisticsReadStatus::Ok},
        {"no units (a run that counts none writes none)", 16, 1, 0, 2, StatisticsReadStatus::Damaged},
        {"two records", 16, 2, 3, 2, StatisticsReadStatus::Ok},
        // Every database has its main code; the code fields and the values are a database's fields.
        {"no code field", 16, 1, 3, 0, StatisticsReadStatus::Damaged},
        {"the most code fields beside two values", 16, 1, 3, 32765, StatisticsReadStatus::Ok},
        {"more fields than a database holds", 16, 1, 3, 32766, StatisticsReadStatus::Damaged},
        {"code fields past 16 bits", 16, 1, 3, 65535, StatisticsReadStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRawResult("R.TJB", c.length, c.records, c.units, c.codeFields);
        const StatisticsRead read = ReadStatisticsTotals("R.TJB", Context().JstjFolder);
        EXPECT_EQ(read.Status, c.status);
        // The number of values follows from the record length, 16 / 8 = 2, and a second record
        // adds none.
        if (read.Status == StatisticsReadStatus::Ok) EXPECT_EQ(read.Totals.Values.size(), static_cast<std::size_t>(c.length / 8));
    }
    EXPECT_EQ(ReadStatisticsTotals("NONE.TJB", Context().JstjFolder).Status, StatisticsReadStatus::Missing);
}

// Its one record whole, but its header counting records the file does not hold: cut short.
TEST_F(StatisticsTotalsFileTest, AResultShortOfItsCountIsDamaged) {
    ASSERT_TRUE(WriteStatisticsTotals("CUT.TJB", Jstj(), Sample()));
    std::string bytes = machine.ReadFile(Jstj() + "CUT.TJB");
    // The record count is a 32-bit number at offset 13 of the header. Raising it from 1 to 2
    // leaves the record itself untouched, so the count is the one thing wrong.
    le::PutInt32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 13, 2);
    machine.WriteFile(Jstj() + "CUT.TJB", bytes);
    EXPECT_EQ(ReadStatisticsTotals("CUT.TJB", Jstj()).Status, StatisticsReadStatus::Damaged);
}

// A result is written plain; one whose header says its records may be marked absent (flagged) is
// damaged, its record marked absent or not: not a read that failed.
TEST_F(StatisticsTotalsFileTest, AResultWhoseHeaderSaysFlaggedIsDamaged) {
    constexpr int kFlaggedType = 20;
    for (const bool absent : {true, false}) {
        SCOPED_TRACE(absent ? "its record marked absent" : "its record there");
        {
            r_open file("FLAG.TJB", kModeCreate, kRecordVersion, kFlaggedType, 16, Jstj());
            ASSERT_TRUE(file.IsOpen());
            ASSERT_TRUE(file.IsFlagged());
            // Units, code fields and length are values that an unflagged result is accepted with,
            // so the refusal can come only from the file's type.
            file.SetUserInt(kStatisticsUnitsUserInt, 3);
            file.SetUserInt(kStatisticsCodeFieldsUserInt, 2);
            const std::vector<std::uint8_t> record(16, 1);
            ASSERT_EQ(file.WriteRecord(1, record.data()), 16);
            if (absent) ASSERT_EQ(file.DeleteRecord(1), 1);
            // Close is checked so that the file is known to be complete on disk; otherwise a
            // half-written file could be refused for another reason.
            ASSERT_EQ(file.Close(), 0);
        }
        EXPECT_EQ(ReadStatisticsTotals("FLAG.TJB", Jstj()).Status, StatisticsReadStatus::Damaged);
    }
}

TEST_F(StatisticsTotalsFileTest, RandomDamageNeverReadsOutside) {
    ASSERT_TRUE(WriteStatisticsTotals("GOOD.TJB", Jstj(), Sample()));
    const std::string valid = machine.ReadFile(Jstj() + "GOOD.TJB");
    // The seed is fixed, so the same rounds produce the same damage each time.
    std::mt19937 random(4646);
    const int rounds = test::SampleSize({4000, 600, 200});
    for (int i = 0; i < rounds; ++i) {
        machine.WriteFile(Jstj() + "BAD.TJB", test::DamagedCopy(valid, kRecordHeaderSize, random));
        const StatisticsRead read = ReadStatisticsTotals("BAD.TJB", Jstj());
        // Refusal is a correct answer for a damaged copy. When one is accepted, only the bounds
        // are checked: the counts are not negative and the number of values lies between 1 and the
        // limit, which later code relies on when it indexes them.
        if (read.Status != StatisticsReadStatus::Ok) continue;
        EXPECT_GE(read.Totals.Units, 0);
        EXPECT_GE(read.Totals.CodeFields, 0);
        EXPECT_FALSE(read.Totals.Values.empty());
        EXPECT_LE(read.Totals.Values.size(), static_cast<std::size_t>(kMostStatisticsValues));
    }
}

}  // namespace
}  // namespace qv

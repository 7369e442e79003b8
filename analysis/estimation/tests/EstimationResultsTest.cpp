// Result files: names a run gives them, the checked stems, fixed and floating results written
// and read back (also in the shorter layout the floating editors save), and a result replaced
// only when written whole.

#include "analysis/estimation/EstimationResults.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// Results are written by the production writers, then checked twice: raw through r_open for record
// length and user integers, and through the readers that must give the same values back. The
// fixture makes a unit task current, and its ANAL folder holds the files. The name tests need no
// task and run without the fixture. Later tests make a save fail or stop part way and require a
// readable old result, or for a cut save the old or the new one. TearDown clears the fault
// injector, which would otherwise stay armed for the next test.
class EstimationResultsTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeUnitTaskCurrent(3); }
    void TearDown() override { files::FaultInjector::Clear(); }
    const std::string& Anal() const { return Context().AnalFolder; }
};

// An empty name and CSJG, in either case and with blanks inside, take the period as two digits: "
// CS JG " in period 11 gives CSJG11. Period 0 adds nothing. Other names stay as typed, even CSJG1,
// which only begins like the default.
TEST(ResultNamesTest, DefaultStemFollowsThePeriod) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"", 0, "CSJG"},         {"CSJG", 0, "CSJG"},     {"csjg", 3, "CSJG03"}, {" CS JG ", 11, "CSJG11"},
        {"", 12, "CSJG12"},      {"ABC", 3, "ABC"},       {"*", 3, "*"},         {"CSJG1", 3, "CSJG1"},
    };
    for (const auto& [typed, period, stem] : cases) EXPECT_EQ(DefaultResultStem(typed, period), stem) << typed;
    EXPECT_EQ(ResultFileName("CSJG03", 7), "CSJG03.007");
    // The database's own extension is dropped and the table number takes its place, padded to
    // three digits.
    EXPECT_EQ(DatabaseResultName("QYMC.99D", 5), "QYMC.005");
    EXPECT_EQ(DatabaseResultName("A.99D", 12), "A.012");
}

TEST(ResultNamesTest, AStemMustBeAShortNameThatCannotReplaceADefinition) {
    // '+' passes the name characters but not the shared check of names that become files.
    for (const char* good : {"CSJG", "A", "X-2", "ABCDEFGH", "CSB"}) EXPECT_TRUE(IsValidResultStem(good)) << good;
    // Nine characters are one too many, since ABCDEFGH passes with eight. A stem that starts with
    // a definition file's six characters is refused in either case, because CSBGET with a table
    // number would name that table's definition. CSB alone is too short to do so. CON is a Windows
    // device name.
    for (const char* bad : {"", "ABCDEFGHI", "CSBGET", "csbget", "CSBRWB1", "CSBHBTC", "A.B", "A/B", "..", "CON", "A B",
                            "*", "QY+1"}) {
        EXPECT_FALSE(IsValidResultStem(bad)) << bad;
    }
}

TEST_F(EstimationResultsTest, FixedResultRoundTripsWithItsHeader) {
    FixedResult result;
    result.Rows = 3;
    result.Columns = 2;
    // Values lie row by row, so At(1, 1) is index 1 * 2 + 1 = 3, which holds 4.25.
    result.Values = {1.5, -2, 3, 4.25, 0, 1e9};
    ASSERT_TRUE(WriteFixedResult("CSJG03.001", Anal(), result));
    {
        r_open file("CSJG03.001", Anal(), kAccessRead);
        ASSERT_TRUE(file.IsOpen());
        // One record holds one row: two columns of 8 bytes each. User integers 2 and 3 repeat the
        // rows and columns, and a 0 in user integer 4 says the result is not floating.
        EXPECT_EQ(file.RecordLength(), 16);
        EXPECT_EQ(file.RecordCount(), 3);
        EXPECT_EQ(file.GetUserInt(2), 3);
        EXPECT_EQ(file.GetUserInt(3), 2);
        EXPECT_EQ(file.GetUserInt(4), 0);
        EXPECT_EQ(file.FieldCount(), 0);
    }
    const auto back = ReadFixedResult("CSJG03.001", Anal());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Rows, 3);
    EXPECT_EQ(back->Columns, 2);
    EXPECT_EQ(back->Values, result.Values);
    EXPECT_EQ(back->At(1, 1), 4.25);
    // A table without valued rows gives a result without records.
    FixedResult empty;
    empty.Columns = 4;
    ASSERT_TRUE(WriteFixedResult("E.001", Anal(), empty));
    const auto none = ReadFixedResult("E.001", Anal());
    // A result of no rows still reads as a result, distinct from the empty optional that stands
    // for a failed read.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Rows, 0);
    EXPECT_FALSE(ReadFloatingResult("E.001", Anal())) << "not marked floating";
}

// Heads carry negative group numbers and enterprises positive ones. The first head holds the sums
// of its two enterprises, 10 + 20 = 30 and 1 + 2 = 3; the other two groups have no enterprises and
// hold zeros.
FloatingResult ThreeGroups() {
    FloatingResult result;
    result.Type = 'F';
    result.ValueCount = 2;
    result.Records = {{Gb("一、工业"), -1, {30, 3}}, {Gb("  企业甲"), 1, {10, 1}}, {Gb("  企业乙"), 2, {20, 2}},
                      {Gb("二、商业"), -2, {0, 0}},  {Gb("三、其他"), -3, {0, 0}}};
    return result;
}

TEST_F(EstimationResultsTest, FloatingResultRoundTripsAndMarksItsKind) {
    const FloatingResult result = ThreeGroups();
    ASSERT_TRUE(WriteFloatingResult("CSJG.002", Anal(), result));
    {
        r_open file("CSJG.002", Anal(), kAccessRead);
        // A record is the text up to byte 61, the group number as four bytes, n doubles from byte
        // 65 and four closing bytes. With n = 2 the doubles end at 81 and the record at 85.
        EXPECT_EQ(file.RecordLength(), 8 * 2 + 69);
        // Which user integer holds the value count tells the type: the third for 'F', the second
        // for 'C', with the other left at 0.
        EXPECT_EQ(file.GetUserInt(2), 0);
        EXPECT_EQ(file.GetUserInt(3), 2);
        EXPECT_EQ(file.GetUserInt(4), 1);
        std::vector<std::uint8_t> record(file.RecordLength());
        // Records count from 1, so record 2 is Records[1], the first enterprise with its value 10.
        ASSERT_EQ(file.ReadRecord(2, record.data()), file.RecordLength());
        EXPECT_EQ(le::GetInt32(record.data() + 61), 1);
        EXPECT_EQ(le::GetDouble(record.data() + 65), 10.0);
        EXPECT_EQ(le::GetInt32(record.data() + 81), 0) << "the last four bytes are zero";
    }
    const auto back = ReadFloatingResult("CSJG.002", Anal());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Type, 'F');
    EXPECT_EQ(back->ValueCount, 2);
    ASSERT_EQ(back->Records.size(), 5u);
    EXPECT_EQ(back->Records[0].Text, Gb("一、工业"));
    EXPECT_TRUE(back->Records[0].IsHead());
    EXPECT_EQ(back->Records[2].Values, (std::vector<double>{20, 2}));
    EXPECT_EQ(back->Records[4].Group, -3);
    EXPECT_FALSE(ReadFixedResult("CSJG.002", Anal())) << "a floating result is no fixed one";

    FloatingResult columns = result;
    columns.Type = 'C';
    ASSERT_TRUE(WriteFloatingResult("CSJG.003", Anal(), columns));
    r_open file("CSJG.003", Anal(), kAccessRead);
    EXPECT_EQ(file.GetUserInt(2), 2);
    EXPECT_EQ(file.GetUserInt(3), 0);
    // This handle lives to the end of the test, so it is closed by hand before the reader opens
    // the same file.
    file.Close();
    const auto c = ReadFloatingResult("CSJG.003", Anal());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Type, 'C');
}

TEST_F(EstimationResultsTest, FloatingReaderTakesTheEditorsShorterRecordsAndRefusesOtherLengths) {
    // n = 3 from user integer 3; records of 8n + 65 bytes, as the floating editors save them.
    for (const auto& [length, readable] : {std::pair{3 * 8 + 65, true}, std::pair{3 * 8 + 69, true},
                                           std::pair{3 * 8 + 61, false}, std::pair{2 * 8 + 69, false}}) {
        // WriteRecord takes as many bytes from this buffer as the record length says, so it must
        // be as long as the longest case, 93 bytes.
        std::vector<std::uint8_t> head(3 * 8 + 69, 0);  // room for every length tried
        std::memcpy(head.data(), "HEAD", 4);
        le::PutInt32(head.data() + 61, -1);
        // The third value fills bytes 81 to 88, so the shorter record of 89 bytes just holds it. A
        // record of 85 bytes would cut it in half, and the reader must refuse that length although
        // it would suit two values.
        le::PutDouble(head.data() + 65 + 16, 7.5);
        {
            r_open file("F.004", kModeCreate, kRecordVersion, kTypePlain, length, Anal());
            ASSERT_EQ(file.WriteRecord(1, head.data()), length);
            file.SetUserInt(3, 3);
            file.SetUserInt(4, 1);
        }
        const auto back = ReadFloatingResult("F.004", Anal());
        ASSERT_EQ(back.has_value(), readable) << length;
        if (!back) continue;
        ASSERT_EQ(back->Records.size(), 1u);
        EXPECT_EQ(back->Records[0].Text, "HEAD");
        EXPECT_EQ(back->Records[0].Values, (std::vector<double>{0, 0, 7.5}));
    }
}

TEST_F(EstimationResultsTest, LongTextsAreCutOnACharacterBoundary) {
    FloatingResult result;
    result.ValueCount = 1;
    // The single byte in front puts every two-byte character across an even offset. 1 + 29 * 2 =
    // 59 bytes end on a whole character, while a cut at 60 would keep half of the next one.
    std::string name = "A";
    for (int i = 0; i < 40; ++i) name += Gb("企");  // 81 bytes: cut to 59, not 60
    result.Records = {{name, 1, {1}}};
    ASSERT_TRUE(WriteFloatingResult("L.001", Anal(), result));
    const auto back = ReadFloatingResult("L.001", Anal());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Records[0].Text.size(), 59u);
    EXPECT_EQ(back->Records[0].Text, name.substr(0, 59));
}

TEST_F(EstimationResultsTest, AFailedWriteKeepsTheOldResultWhole) {
    FixedResult old;
    old.Rows = 2;
    old.Columns = 1;
    old.Values = {1, 2};
    ASSERT_TRUE(WriteFixedResult("CSJG.001", Anal(), old));
    FixedResult big;
    big.Rows = 40000;
    big.Columns = 2;
    big.Values.assign(80000, 9.0);
    // Each round fails a later write of the same save. Once nth exceeds the number of writes the
    // save makes, nothing fails, the new result is in place and the loop ends.
    for (int nth = 1;; ++nth) {
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(files::FileOp::Write, nth);
        const bool written = WriteFixedResult("CSJG.001", Anal(), big);
        // A save that made fewer than nth writes leaves the fault armed, so it is cleared before
        // anything else touches files.
        files::FaultInjector::Clear();
        const auto now = ReadFixedResult("CSJG.001", Anal());
        ASSERT_TRUE(now) << nth;
        if (written) {
            EXPECT_EQ(now->Rows, 40000);
            break;
        }
        EXPECT_EQ(now->Values, old.Values) << "write " << nth << " failed: the old result stays";
        // Stops the loop if the save never succeeds.
        ASSERT_LT(nth, 50);
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The fixed result editor's save: a power cut at any step leaves the result old or new.
TEST_F(EstimationResultsTest, ASaveCutAtAnyStepLeavesTheResultOldOrNew) {
    FixedResult old;
    old.Rows = 2;
    old.Columns = 2;
    old.Values = {1, 2, 3, 4};
    ASSERT_TRUE(WriteFixedResult("CSJG.001", Anal(), old));
    const std::string before = machine.ReadFile(Anal() + "CSJG.001");
    FixedResult edited = old;
    // Only one cell changes and the shape stays, so old and new files differ in their values
    // alone.
    edited.Values = {1, 2, 30, 4};
    test::CrashSweep sweep;
    sweep.reset = [&] { machine.WriteFile(Anal() + "CSJG.001", before); };
    sweep.run = [&] { (void)WriteFixedResult("CSJG.001", Anal(), edited); };
    // The whole folder is compared, so a work file left behind counts as a difference too.
    sweep.files = [&] { return test::FolderBytes(machine, Anal()); };
    sweep.folders = {Anal()};
    const int cuts = test::RunCrashSweep(sweep);
    // Without this a sweep that found no step to cut would pass without testing anything.
    EXPECT_GT(cuts, 2);
    std::printf("fixed estimation result save: %d cut points\n", cuts);
}

TEST_F(EstimationResultsTest, AHeaderClaimingMoreRecordsThanTheFileHoldsIsRefused) {
    FixedResult result;
    result.Rows = 2;
    result.Columns = 1;
    result.Values = {1, 2};
    ASSERT_TRUE(WriteFixedResult("R.001", Anal(), result));
    std::string bytes = machine.ReadFile(Anal() + "R.001");
    // The record count in the header becomes 2147483647 while the file still holds two records of
    // 8 bytes. A reader that sized its values by the header would ask for about 16 GB, so the
    // count has to be checked against the file.
    le::PutInt32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 13, 0x7FFFFFFF);
    machine.WriteFile(Anal() + "R.001", bytes);
    EXPECT_FALSE(ReadFixedResult("R.001", Anal()));
}

}  // namespace
}  // namespace qv

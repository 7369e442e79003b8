// The rows of the basic-information sheet in CODE\DHDMDY.$$$: numbering and names, values with
// their meanings for enumerable fields other than the first, the blank sheet, texts cut to their
// fields on character boundaries (damaged meaning lists too), and a write that fails.

#include "printing/unitsheet/BasicInfoFile.h"

#include <gtest/gtest.h>

#include <random>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "printing/unitsheet/tests/SheetFixture.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"

namespace orvenda {
namespace {

using qv::Gb;

// Each test writes the sheet into the machine root's code folder and reads it back through Rows,
// so the checks see the stored bytes and not the writer's buffers.
class BasicInfoFileTest : public qv::test::MachineRootTest {
protected:
    // The base set-up runs first, so the sample unit is made with the machine root already in
    // place.
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        unit = test::MakeSampleUnit();
    }
    // An injected failure that was never reached, or a test that stopped early, would otherwise
    // leave the injector armed for the next test.
    void TearDown() override { qv::files::FaultInjector::Clear(); }

    // The work file's rows as (left, right).
    std::vector<std::pair<std::string, std::string>> Rows() {
        // Opens the file afresh for reading and splits each record at byte 25, where the right
        // text begins. The lengths 25 and 41 include the terminators.
        std::vector<std::pair<std::string, std::string>> rows;
        qv::r_open file(kBasicInfoWorkFile, qv::Context().CodeFolder, qv::kAccessRead);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.RecordLength(), kBasicInfoRecordLength);
        EXPECT_EQ(file.FieldCount(), 0) << "the fields are described in memory only";
        std::uint8_t bytes[kBasicInfoRecordLength];
        for (int n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, bytes), kBasicInfoRecordLength);
            rows.emplace_back(qv::le::GetText(bytes, 25), qv::le::GetText(bytes + 25, 41));
        }
        return rows;
    }

    test::SampleUnit unit;
    std::string fault;  // what a call said of a meaning list
};

// Field 1 is enumerable just as field 3 is, so its bare value shows the rule for the first field
// and not a missing digit count.
TEST_F(BasicInfoFileTest, RowsNumberTheFieldsAndAddMeaningsBeyondTheFirst) {
    std::vector<qv::CodeStructureRecord> codes(3);
    codes[0] = {Gb("单位代码"), 10, 6};
    codes[1] = {Gb("单位名称"), 36, 0};
    codes[2] = {Gb("所在地区"), 10, 6};
    unit.fields.resize(3);  // Z3 takes the first value field's bytes
    unit.fields[2].Type = qv::kFieldText;
    unit.SetText(3, "110106");
    ASSERT_TRUE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].first, Gb(" 1、单位代码"));
    EXPECT_EQ(rows[0].second, "110105ABCD") << "the unit's own code shows no meaning";
    EXPECT_EQ(rows[1].second, Gb("华东机械厂"));
    EXPECT_EQ(rows[2].first, Gb(" 3、所在地区"));
    EXPECT_EQ(rows[2].second, "110106:" + std::string()) << "no meaning list for field 3";

    // Only the list is new here. The same call now finds a meaning, which shows that the bare
    // colon before came from the missing list.
    qv::CodeMeaningFile::Write(3, {{"110106", Gb("丰台区")}});
    ASSERT_TRUE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
    EXPECT_EQ(Rows()[2].second, "110106:" + Gb("丰台区"));

    ASSERT_TRUE(WriteBasicInfoFile(codes, unit.record, unit.fields, true, fault));
    for (const auto& row : Rows()) EXPECT_EQ(row.second, "") << "a blank sheet lists the names only";
    // Without descriptors no code has a field to read, so the right column stays empty although
    // `blank` is false.
    ASSERT_TRUE(WriteBasicInfoFile(codes, {}, {}, false, fault));
    EXPECT_EQ(Rows()[1].second, "");
}

// Twelve codes are used so that the numbering reaches two digits. Chinese characters take two
// bytes in GB2312, so a leading "A" shifts them to odd offsets and the byte limit falls in the
// middle of one.
TEST_F(BasicInfoFileTest, LongNamesAndMeaningsAreCutToTheirFieldsOnCharacterBoundaries) {
    std::vector<qv::CodeStructureRecord> codes(12);
    for (auto& code : codes) code = {Gb("名"), 10, 0};
    codes[0] = {Gb("甲乙丙丁戊己庚辛壬癸子丑寅卯辰"), 10, 0};  // 30 bytes
    codes[1] = {"A" + Gb("甲乙丙丁戊己庚辛壬癸子丑寅卯") + "B", 36, 6};
    // "12、" is 4 bytes and the ten characters are 20, which fills the 24 exactly, so "AB" is
    // dropped whole.
    codes[11] = {Gb("甲乙丙丁戊己庚辛壬癸") + "AB", 10, 0};
    // The value is longer than the list's code: the meaning is found by the first six characters,
    // while the row shows the whole value.
    unit.SetText(2, "110105ABCDEFGH");
    ASSERT_EQ(qv::CodeMeaningFile::Write(2, {{"110105", Gb("很长很长很长很长很长的区县名称")}}).Result,
              qv::CodeMeaningSave::Saved);
    // Two descriptors for twelve codes: rows 3 to 12 have a name only.
    unit.fields.resize(2);
    ASSERT_TRUE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 12U);
    // " 1、" is 4 bytes and 20 of the name fit; after " 2、A" 19 fit, 18 on a character boundary.
    EXPECT_EQ(rows[0].first, Gb(" 1、甲乙丙丁戊己庚辛壬癸"));
    EXPECT_EQ(rows[1].first, Gb(" 2、A甲乙丙丁戊己庚辛壬"));
    EXPECT_EQ(rows[11].first, Gb("12、甲乙丙丁戊己庚辛壬癸"));
    // "110105ABCDEFGH:" is 15 bytes; 25 of the meaning fit, 24 on a character boundary.
    EXPECT_EQ(rows[1].second, "110105ABCDEFGH:" + Gb("很长很长很长很长很长的区"));
    for (const auto& row : rows) {
        EXPECT_LE(row.first.size(), 24U);
        EXPECT_LE(row.second.size(), 40U);
        EXPECT_TRUE(qv::text::IsCharBoundary(row.first, row.first.size()));
    }
}

// Damage to a list is either found, and the call refuses, or it goes unnoticed, and then the texts
// must still fit their fields. Both outcomes are accepted in each round.
TEST_F(BasicInfoFileTest, DamagedMeaningListsAndNamesStayWithinTheirFields) {
    std::vector<qv::CodeStructureRecord> codes(3);
    codes[0] = {Gb("单位代码"), 10, 6};
    codes[1] = {Gb("甲乙丙丁戊己庚辛壬癸子丑寅卯辰"), 36, 6};
    codes[2] = {"A" + Gb("甲乙丙丁戊己庚辛壬癸子丑寅卯") + "B", 10, 6};
    unit.fields.resize(3);
    unit.fields[2].Type = qv::kFieldText;
    unit.SetText(2, Gb("华东机械厂华东机械厂华东机械厂"));
    unit.SetText(3, "110105");
    std::vector<qv::CodeMeaningRecord> meanings;
    // Codes 110110 to 110139 are filler that gives the damage more bytes to fall on; the code
    // looked up, 110105, is added after them.
    for (int i = 0; i < 30; ++i) meanings.push_back({"1101" + std::to_string(10 + i), Gb("很长很长很长很长很长的区县名称")});
    meanings.push_back({"110105", Gb("朝阳区")});
    ASSERT_EQ(qv::CodeMeaningFile::Write(3, meanings).Result, qv::CodeMeaningSave::Saved);
    const std::string path = qv::Context().ParaFolder + "DMJG.003";
    const std::string valid = machine.ReadFile(path);
    // The fixed seed makes all 200 rounds repeat exactly, so a failing round number can be run
    // again.
    std::mt19937 random(3107);
    int refused = 0;
    for (int round = 0; round < 200; ++round) {
        // Each round starts from the valid copy, so damage does not pile up.
        machine.WriteFile(path, qv::test::DamagedCopy(valid, valid.size(), random));
        if (!WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault)) {
            // Found damaged: said, naming the list, and no sheet written from it.
            EXPECT_EQ(fault, "(" + path + Gb(")文件已损坏")) << round;
            ++refused;
            continue;
        }
        // `fault` is shared by the rounds, so this also shows that a call clears the message left
        // by the one before.
        EXPECT_EQ(fault, "") << round;
        for (const auto& row : Rows()) {
            EXPECT_LE(row.first.size(), 24U) << round;
            EXPECT_LE(row.second.size(), 40U) << round;
            EXPECT_TRUE(qv::text::IsCharBoundary(row.second, row.second.size())) << round;
        }
    }
    // Without this the test would pass even if no damage were ever noticed, leaving the refusal
    // branch untried.
    EXPECT_GT(refused, 0) << "some damage is found";
}

// A meaning list that is there and did not read, or whose header or length is damaged, gives the
// sheet no blank meaning: the call fails, saying which list, and a missing list is no fault.
TEST_F(BasicInfoFileTest, AMeaningListThatDidNotReadStopsTheSheetNamingIt) {
    std::vector<qv::CodeStructureRecord> codes(3);
    codes[0] = {Gb("单位代码"), 10, 6};
    codes[1] = {Gb("单位名称"), 36, 0};
    codes[2] = {Gb("所在地区"), 10, 6};
    unit.fields.resize(3);
    unit.fields[2].Type = qv::kFieldText;
    unit.SetText(3, "110106");
    ASSERT_EQ(qv::CodeMeaningFile::Write(3, {{"110106", Gb("丰台区")}}).Result, qv::CodeMeaningSave::Saved);
    const std::string path = qv::Context().ParaFolder + "DMJG.003";
    const std::string whole = machine.ReadFile(path);

    // The first read to fail is that of the meaning list, as the expected message shows by naming
    // its path.
    qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1);
    EXPECT_FALSE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
    EXPECT_EQ(fault, path + Gb("读文件错!"));
    qv::files::FaultInjector::Clear();

    // Ten bytes short: the read itself works, but the list is found damaged, so the message
    // differs from that of a failed read.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    EXPECT_FALSE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
    EXPECT_EQ(fault, "(" + path + Gb(")文件已损坏"));

    // With the whole list back the same call succeeds, so neither failure leaves anything behind
    // that blocks the next sheet.
    machine.WriteFile(path, whole);
    ASSERT_TRUE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
    EXPECT_EQ(Rows()[2].second, "110106:" + Gb("丰台区"));
    ASSERT_TRUE(WriteBasicInfoFile(codes, unit.record, unit.fields, true, fault)) << "a blank sheet reads no meaning";
}

// The failing write may show at the open, at a record or at the close; whichever meets it, the
// call has to return false.
TEST_F(BasicInfoFileTest, AWriteThatFailsIsReported) {
    // No code is enumerable, so no meaning list is looked up and a false result can only come from
    // the work file.
    std::vector<qv::CodeStructureRecord> codes(3, {Gb("名"), 10, 0});
    for (int nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE(nth);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Write, nth);
        EXPECT_FALSE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
        qv::files::FaultInjector::Clear();
    }
    // The file is created anew, so what the failed attempts left does not hinder a later call.
    EXPECT_TRUE(WriteBasicInfoFile(codes, unit.record, unit.fields, false, fault));
}

}  // namespace
}  // namespace orvenda

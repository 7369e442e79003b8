// Saving the running-unit list: the empty last row, twin codes, codes that cannot name an upload
// file, the limit of 1000, the orders cleared, the unit block for 写文件, and a failing disk that
// keeps the old list and says so.

#include "aggregation/core/units/RunningUnitRules.h"

#include <cstdio>

#include "aggregation/core/units/tests/UnitsFixture.h"
#include "core/blocks/BlockFile.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class RunningUnitRulesTest : public test::UnitsFixture {};

TEST_F(RunningUnitRulesTest, OnlyAnEmptyLastRowLeavesTheList) {
    const std::string fullWidthBlank = "\xA1\xA1";
    // "left" is the size of the vector afterwards. A lone empty row is reported as OnlyRow but
    // stays, so 1 is left. Of two empty rows at the end only the last goes: three rows become two,
    // and the result is still Dropped.
    const struct {
        const char* what;
        std::vector<RunningUnitRecord> units;
        TrailingRow result;
        std::size_t left;
    } cases[] = {
        {"empty last row", {Unit("甲", "A"), Unit("", "")}, TrailingRow::Dropped, 1},
        {"blanks as code", {Unit("甲", "A"), Unit("", " " + fullWidthBlank + " ")}, TrailingRow::Dropped, 1},
        {"only row", {Unit("", "  ")}, TrailingRow::OnlyRow, 1},
        {"nothing", {}, TrailingRow::OnlyRow, 0},
        {"code without name", {Unit("甲", "A"), Unit("", "B")}, TrailingRow::Kept, 2},
        {"name without code", {Unit("甲", "A"), Unit("乙", "")}, TrailingRow::Kept, 2},
        {"empty middle row", {Unit("", ""), Unit("乙", "B")}, TrailingRow::Kept, 2},
        {"two empty rows", {Unit("甲", "A"), Unit("", ""), Unit("", "")}, TrailingRow::Dropped, 2},
    };
    // Copies the case, because the function shortens the vector it is given and the table is
    // const.
    for (auto c : cases) {
        EXPECT_EQ(DropTrailingEmptyUnit(c.units), c.result) << c.what;
        EXPECT_EQ(c.units.size(), c.left) << c.what;
    }
}

TEST_F(RunningUnitRulesTest, TwinCodesAreFoundAfterEveryBlankIsGone) {
    // "cleaned" holds the codes after the call, since the search also strips them in place. Pairs
    // count from 1: codes 1, 2, 3, 2 give (2, 4). The literals are split after the byte escapes
    // because a hex escape takes in all hex digits that follow it, so a code digit written
    // directly behind would become part of the escape.
    const struct {
        const char* what;
        std::vector<std::string> codes;
        std::vector<std::pair<int, int>> twins;
        std::vector<std::string> cleaned;
    } cases[] = {
        {"blanks inside", {"A 01", "A01"}, {{1, 2}}, {"A01", "A01"}},
        {"full-width blank", {"A\xA1\xA1" "01", " A01 "}, {{1, 2}}, {"A01", "A01"}},
        {"three alike", {"X", "X", "X"}, {{1, 2}, {2, 3}}, {"X", "X", "X"}},
        {"case differs", {"ab", "AB"}, {}, {"ab", "AB"}},
        {"no codes", {"", " ", ""}, {}, {"", "", ""}},
        {"far apart", {"1", "2", "3", "2"}, {{2, 4}}, {"1", "2", "3", "2"}},
        // A double-byte character whose trail byte looks like half a full-width blank is kept.
        {"double-byte", {"\xB0\xA1" "1", "\xB0\xA1\xA1\xA1" "1"}, {{1, 2}}, {"\xB0\xA1" "1", "\xB0\xA1" "1"}},
    };
    for (const auto& c : cases) {
        std::vector<RunningUnitRecord> units;
        // All units share the name "N", which shows that only codes are compared.
        for (const std::string& code : c.codes) units.push_back({"N", code, 0});
        EXPECT_EQ(FindDuplicateCodes(units), c.twins) << c.what;
        std::vector<std::string> cleaned;
        for (const RunningUnitRecord& unit : units) cleaned.push_back(unit.Code);
        EXPECT_EQ(cleaned, c.cleaned) << c.what;
    }
}

TEST_F(RunningUnitRulesTest, CodesMustServeAsUploadFileNames) {
    // An empty code is accepted because the unit has none to build a name from. The last code is
    // made of bytes outside ASCII, so such codes may name files too.
    for (const char* code : {"", "001", "A-1", "12345678", "\xB5\xA5\xCE\xBB"}) EXPECT_TRUE(UnitCodeNamesAFile(code)) << code;
    // A device name, a dot, a path separator, a drive colon and wildcards would each make
    // something other than a plain base name.
    for (const char* code : {"CON", "A.B", "A\\B", "..", "C:X", "A*", "A?"}) EXPECT_FALSE(UnitCodeNamesAFile(code)) << code;
}

TEST_F(RunningUnitRulesTest, SavingDropsTheEmptyLastRowClearsOrdersAndStoresCodesWithoutBlanks) {
    std::vector<RunningUnitRecord> units = Numbered(5);
    // The blanks must go both before and inside the code for it to equal the code of the untouched
    // second unit.
    units[1].Code = " U 2";
    units[2].CombinationOrder = 3;
    // The code is a blank and not empty, so the row counts as empty only through the blanks test.
    units.push_back(Unit("", " "));
    const UnitSave save = SaveRunningUnitList(test::kUnitsPara, units);
    EXPECT_EQ(save.Answer, kAnswerYes);
    EXPECT_TRUE(save.DroppedLastRow);
    // One comparison covers all three changes: the sixth row gone, the second code without blanks
    // and the third unit's order back to 0.
    EXPECT_EQ(Stored(), Numbered(5));
    EXPECT_THAT(Said(), IsEmpty());

    // The single empty row stores as no file at all.
    std::vector<RunningUnitRecord> empty = {Unit("", "")};
    // The list stored above is still on disk here, so the save has a real file to remove.
    EXPECT_EQ(SaveRunningUnitList(test::kUnitsPara, empty).Answer, kAnswerYes);
    EXPECT_FALSE(files::FileExists(test::kUnitsList));
}

TEST_F(RunningUnitRulesTest, RefusedListsLeaveTheStoredOneAsItWas) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, Numbered(2)));
    const std::string old = machine.ReadFile(test::kUnitsList);
    // "said" lists the messages in the order shown. Three equal codes give two messages, one for
    // each unit that has a later twin. The name 乙厂%d must come out unchanged, which shows that it
    // is passed as an argument and not used as the format. 1001 units is the smallest list over
    // the limit.
    const struct {
        const char* what;
        std::vector<RunningUnitRecord> units;
        std::vector<std::string> said;
    } cases[] = {
        {"twins", {Unit("甲", "A 01"), Unit("乙", "A01"), Unit("丙", "B")}, {"第1、2运行单位编码相同"}},
        {"three twins", {Unit("甲", "X"), Unit("乙", "X"), Unit("丙", "X")}, {"第1、2运行单位编码相同", "第2、3运行单位编码相同"}},
        {"device name", {Unit("甲", "A"), Unit("乙厂%d", "PRN")}, {"第2运行单位(乙厂%d)的编码(PRN)不能作上报文件名"}},
        {"too many", Numbered(1001), {"运行单位不能超过1000个"}},
    };
    // Copied, because a save strips codes in the caller's vector even when it refuses the list.
    for (auto c : cases) {
        messages.Clear();
        const UnitSave save = SaveRunningUnitList(test::kUnitsPara, c.units);
        EXPECT_EQ(save.Answer, kAnswerCancel) << c.what;
        EXPECT_EQ(Said(), c.said) << c.what;
        EXPECT_EQ(machine.ReadFile(test::kUnitsList), old) << c.what;
    }
    // A list of exactly 1000 units is kept.
    std::vector<RunningUnitRecord> thousand = Numbered(1000);
    // The limit itself passes, since the refusal needs a count above 1000. The codes must all
    // differ, or the twin check would refuse the list instead.
    EXPECT_EQ(SaveRunningUnitList(test::kUnitsPara, thousand).Answer, kAnswerYes);
    EXPECT_EQ(Stored().size(), 1000u);
}

TEST_F(RunningUnitRulesTest, AFailingDiskSaysSoAndKeepsTheOldList) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, Numbered(2)));
    const std::string old = machine.ReadFile(test::kUnitsList);
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename, files::FileOp::Remove}) {
        // Fails the first call of the operation, then the second, and so on, until the save makes
        // fewer than nth calls of it.
        for (int nth = 1;; ++nth) {
            messages.Clear();
            machine.WriteFile(test::kUnitsList, old);
            // Only an empty list takes the path that removes the file, so the failing removal gets
            // a single empty row; the other operations need a list that is written.
            std::vector<RunningUnitRecord> units = op == files::FileOp::Remove ? std::vector{Unit("", "")} : Numbered(4);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const UnitSave save = SaveRunningUnitList(test::kUnitsPara, units);
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) break;
            SCOPED_TRACE(static_cast<int>(op) * 100 + nth);
            // The save may get through in spite of the fault. What is tested is that a reported
            // failure goes with one message and the old bytes.
            if (save.Answer == kAnswerYes) continue;
            EXPECT_EQ(save.Answer, kAnswerCancel);
            // The message names the list itself, not the work file on which the step failed.
            EXPECT_THAT(Said(), ElementsAre(std::string(test::kUnitsList) + "写文件错!"));
            EXPECT_EQ(machine.ReadFile(test::kUnitsList), old);
        }
    }
}

TEST_F(RunningUnitRulesTest, TheUnitBlockCarriesItsKindAndTextPosition) {
    const std::vector<RunningUnitRecord> units = {Unit("甲", "A", 4), Unit("乙", "B")};
    // The block writer stores the units as given: it drops no row, clears no order and checks no
    // code, unlike a save.
    ASSERT_TRUE(WriteRunningUnitWorkBlock(Context().TempFolder, units));
    {
        r_open block(kWorkBlockName, Context().TempFolder, kAccessRead);
        ASSERT_TRUE(block.IsOpen());
        EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), 11);
        EXPECT_EQ(block.GetUserInt(kTextPositionUserInt), 1);
        EXPECT_EQ(block.RecordLength(), 52);
        ASSERT_EQ(block.RecordCount(), 2);
        std::uint8_t bytes[kRunningUnitRecordLength];
        // Record 2 is units[1], because record numbers start at 1. The call returns the number of
        // bytes read, a whole record.
        ASSERT_EQ(block.ReadRecord(2, bytes), kRunningUnitRecordLength);
        EXPECT_EQ(RunningUnitRecord::Decode(bytes), units[1]);
    }
    // A block that cannot be written whole leaves the old one as it was, and none where there
    // was none.
    const std::string old = machine.ReadFile(Context().TempFolder + "LSWJ");
    // The first round has an old block that must survive. The second removes it first, so a
    // half-written block would show up under the target's name.
    for (const bool before : {true, false}) {
        if (!before) ASSERT_TRUE(files::RemoveFile(Context().TempFolder + "LSWJ"));
        messages.Clear();
        // Set after the removal above, so that the fault meets the block's own first write.
        files::FaultInjector::FailNth(files::FileOp::Write, 1);
        EXPECT_FALSE(WriteRunningUnitWorkBlock(Context().TempFolder, {Unit("丙", "C")}));
        files::FaultInjector::Clear();
        if (before) {
            EXPECT_EQ(machine.ReadFile(Context().TempFolder + "LSWJ"), old);
        } else {
            EXPECT_FALSE(files::FileExists(Context().TempFolder + "LSWJ"));
        }
        // Names the block the work file stands for; the exact match also rules out a second
        // message.
        EXPECT_THAT(Said(), ElementsAre(Context().TempFolder + "LSWJ写文件错!"));
    }
}

// The running units editor's save: a power cut at any step leaves YXDW.QVH old or as the save
// leaves it.
TEST_F(RunningUnitRulesTest, ASaveCutAtAnyStepLeavesTheListOldOrNew) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, {Unit("甲", "A"), Unit("乙", "B")}));
    const std::string before = machine.ReadFile(test::kUnitsList);
    test::CrashSweep sweep;
    // Puts the two-unit list back, so that a run does not start from what an earlier cut left
    // behind.
    sweep.reset = [&] { machine.WriteFile(test::kUnitsList, before); };
    sweep.run = [&] {
        // Built anew for each run because the save changes its vector. The new unit goes in front
        // and moves the others down, so the records differ from the old list from the first one
        // on.
        std::vector<RunningUnitRecord> units = {Unit("丙", "C"), Unit("甲", "A"), Unit("乙", "B")};
        (void)SaveRunningUnitList(test::kUnitsPara, units);
    };
    // Takes the bytes of the whole folder, not of the list alone.
    sweep.files = [&] { return test::FolderBytes(machine, test::kUnitsPara); };
    sweep.folders = {test::kUnitsPara};
    const int cuts = test::RunCrashSweep(sweep);
    // More than one cut point shows that the sweep really interrupted the save and did not pass
    // without testing anything.
    EXPECT_GT(cuts, 1);
    std::printf("running units save: %d cut points\n", cuts);
}

}  // namespace
}  // namespace qv

// The meaning list as the meanings page keeps it: the check's faults and its stable case-blind
// order, FILEGRID.$$$ items cut and limited, clip rows pasted with their commas, the text export.

#include "codelib/MeaningList.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/context/TaskContext.h"
#include "platform/text/Gb2312.h"
#include "testing/EachReadFailing.h"
#include "testing/MessageScript.h"
#include "testing/MachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using List = std::vector<CodeMeaningRecord>;

// Reduces a list to its codes, so one comparison proves both the order and the spelling that a
// check or paste left behind.
std::vector<std::string> Codes(const List& list) {
    std::vector<std::string> codes;
    for (const CodeMeaningRecord& r : list) codes.push_back(r.Code);
    return codes;
}

class MeaningListTest : public test::MachineRootTest {
protected:
    // Temp builds its paths from the current context's folder, so a unit task has to be current
    // before a test body runs.
    void SetUp() override { test::MakeUnitTaskCurrent(); }
    std::string Temp(const char* name) const { return Context().TempFolder + name; }
};

TEST_F(MeaningListTest, CheckNamesBadLengthsAndDuplicatesAndSortsStably) {
    // The blank inside "0 3" is taken out before the length is judged, giving 03, which has the
    // two digits asked for. Row 0 means no fault.
    List list = {{"20", "x"}, {"0 3", "y"}, {"11", "z"}};
    EXPECT_EQ(CheckMeanings(list, 2).Row, 0);
    EXPECT_EQ(Codes(list), (std::vector<std::string>{"03", "11", "20"}));

    // Rows count from 1: 01 has its two digits, "1" has one, so row 2 is named.
    List shortCode = {{"01", "a"}, {"1", "b"}};
    const MeaningFault length = CheckMeanings(shortCode, 2);
    EXPECT_EQ(length.Row, 2);
    EXPECT_EQ(text::ToUtf8(length.Message), "第(2)行位数错");

    // b1 and B1 collide because case is ignored. Sorted, A1 leads and the equal pair keeps its
    // input order, so row 2 is the former first item, still with its own meaning.
    List twice = {{"b1", Gb("乙")}, {"A1", "a"}, {"B1", "b"}};
    const MeaningFault duplicate = CheckMeanings(twice, 2);
    EXPECT_EQ(duplicate.Row, 2);  // the first of the two, after sorting
    EXPECT_EQ(text::ToUtf8(duplicate.Message), "有重码,请剔除--B1");
    EXPECT_EQ(twice[1].Meaning, Gb("乙"));
    List empty;
    EXPECT_EQ(CheckMeanings(empty, 2).Row, 0);
}

TEST_F(MeaningListTest, GridCommandItemsAreCutInsertedOrReplaceTheList) {
    test::MachineRoot& m = machine;
    // Three header lines come before the items. The first item has a 9-character code and a
    // 34-character meaning, which are cut to 8 and 30.
    m.WriteFile(Temp("FILEGRID.$$$"), "3\r\nInsert\r\nAll\r\n123456789,ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567\r\n02," +
                                          Gb("工业,重工") + "\r\nno comma\r\n");
    List list = {{"01", "a"}, {"09", "b"}};
    bool replaced = true;
    // Position 2 puts the three items between 01 and 09. The flag starts as true to show that an
    // insert clears it.
    EXPECT_EQ(TakeGridCommandFile(Temp("FILEGRID.$$$"), list, 2, replaced), 3);
    EXPECT_FALSE(replaced);
    ASSERT_EQ(list.size(), 5U);
    EXPECT_EQ(list[1].Code, "12345678");
    EXPECT_EQ(list[1].Meaning.size(), 30U);
    // The first comma alone splits code from meaning; a later one stays in the meaning.
    EXPECT_EQ(list[2].Meaning, Gb("工业,重工"));
    // A line without a comma becomes a meaning with an empty code.
    EXPECT_EQ(list[3].Code, "");
    EXPECT_EQ(list[3].Meaning, "no comma");
    EXPECT_EQ(list[4].Code, "09");

    // The announced count of 99999 does not matter when one line follows: one item is taken, and
    // Overwrite drops the five rows held before.
    m.WriteFile(Temp("FILEGRID.$$$"), "99999\r\nOverwrite\r\nOne\r\n" + Gb("甲") + "\r\n");
    EXPECT_EQ(TakeGridCommandFile(Temp("FILEGRID.$$$"), list, 2, replaced), 1);
    EXPECT_TRUE(replaced);
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].Meaning, Gb("甲"));

    // A list already at its limit takes nothing, and the result 0 says so.
    List full(kMaxCodeMeanings, CodeMeaningRecord{"01", "x"});
    m.WriteFile(Temp("FILEGRID.$$$"), "1\r\nInsert\r\nAll\r\n02,y\r\n");
    EXPECT_EQ(TakeGridCommandFile(Temp("FILEGRID.$$$"), full, 1, replaced), 0);
    EXPECT_EQ(full.size(), static_cast<std::size_t>(kMaxCodeMeanings));
    EXPECT_EQ(TakeGridCommandFile(Temp("NONE.$$$"), list, 1, replaced), 0);
}

TEST_F(MeaningListTest, CopiedMeaningsPasteIntoAnotherFieldCutToItsDigitsWithTheirCommas) {
    // The range 1, 5 reaches past the two rows there are, and the copy still succeeds.
    const List from = {{"0101", Gb("工业,重工")}, {"0202", "b"}};
    ASSERT_TRUE(CopyMeaningClip(Temp("HXC.@@@"), from, 1, 5));
    List list = {{"9", "z"}};
    // Pasting at row 1 into a two-digit field cuts 0101 to 01 and pushes the old row 9 down to
    // third place.
    EXPECT_EQ(PasteMeaningClip(Temp("HXC.@@@"), list, 1, 2), 2);
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[0].Code, "01");
    EXPECT_EQ(list[0].Meaning, Gb("工业,重工"));
    EXPECT_EQ(list[2].Code, "9");
}

// A grid command file or a clip whose read fails, at whichever read, takes nothing into the list
// and is said with its name (not a shorter file, nor a list left as if the file were empty).
TEST_F(MeaningListTest, AFileThatDoesNotReadTakesNothingAndIsSaid) {
    std::string items;
    // Each line is 45 bytes, so 600 of them make 27000, meant to need more than one read.
    for (int i = 0; i < 600; ++i) items += "0" + std::to_string(i % 10) + "," + std::string(40, 'm') + "\r\n";
    machine.WriteFile(Temp("FILEGRID.$$$"), "600\r\nInsert\r\nAll\r\n" + items);
    ASSERT_TRUE(CopyMeaningClip(Temp("HXC.@@@"), List(60, CodeMeaningRecord{"0101", "b"}), 1, 60));
    const List before = {{"9", "z"}};
    // Both readers sit behind one signature, so the same failure sweep serves the grid file and
    // the clip.
    const struct {
        const char* file;
        std::function<int(List&)> take;
    } cases[] = {
        {"FILEGRID.$$$",
         [&](List& list) {
             bool replaced = false;
             return TakeGridCommandFile(Temp("FILEGRID.$$$"), list, 1, replaced);
         }},
        {"HXC.@@@", [&](List& list) { return PasteMeaningClip(Temp("HXC.@@@"), list, 1, 2); }},
    };
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int reads = test::FailEachReadInTurn(
            [&] {
                // With no read failing, the file must yield items; otherwise a result of 0 below
                // would prove nothing.
                List list = before;
                EXPECT_GT(c.take(list), 0);
            },
            [&](int) {
                List list = before;
                // Cleared before each failing run, so that the comparison finds exactly the one
                // message of that run.
                messages.Clear();
                EXPECT_EQ(c.take(list), 0);
                EXPECT_EQ(Codes(list), Codes(before));
                EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{Temp(c.file) + "读文件错!"});
            });
        EXPECT_GT(reads, 1) << "the fixture spans several reads";
    }
}

TEST_F(MeaningListTest, TheTextExportDropsBlanksOfMeaningsOnlyInTheFile) {
    const List list = {{"01", Gb("农 业")}, {"02", "b c"}};
    ASSERT_TRUE(WriteMeaningText(Temp("003.TXT"), list));
    // For these two-character codes the file has two blanks, then the meaning without its own: "b
    // c" is written as bc.
    EXPECT_EQ(machine.ReadFile(Temp("003.TXT")), "01  " + Gb("农业") + "\r\n02  bc\r\n");
    EXPECT_EQ(list[0].Meaning, Gb("农 业"));
}

}  // namespace
}  // namespace qv

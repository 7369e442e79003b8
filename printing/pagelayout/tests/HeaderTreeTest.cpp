// The printed header: group heads spanning their children, equal stacks, "层次错" for levels
// that do not add up, and the wrapping of cell texts into lines that never split a character.

#include "printing/pagelayout/HeaderTree.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/text/Gb2312.h"
#include "printing/pagelayout/tests/RecordingCanvas.h"
#include "testing/MessageScript.h"

namespace orvenda {
namespace {

using qv::Gb;

// A group head ('Z') gets width 0 whatever the caller passes, so a head's width read after drawing
// was worked out by DrawHeaderTree from its children.
HeaderTreeEntry Entry(std::string_view utf8, int level, char attrib, int width) {
    HeaderTreeEntry e;
    e.text = Gb(utf8);
    e.level = level;
    e.attrib = attrib;
    e.width = attrib == 'Z' ? 0 : width;
    return e;
}

// The end of a string is a character boundary unless its last byte is the first half of a two-byte
// character.
bool WholeCharacters(const std::string& s) { return qv::text::IsCharBoundary(s, s.size()); }

class HeaderTreeTest : public ::testing::Test {
protected:
    test::RecordingCanvas canvas;
    // The 10 and the 100 come back as literals in the right-edge sum of the first test; change
    // them together.
    HeaderMetrics metrics{20, 10, 100, 15};
    qv::test::MessageScript messages;
};

TEST_F(HeaderTreeTest, GroupHeadSpansItsChildrenAndEveryStackEndsOnOneRow) {
    std::vector<HeaderTreeEntry> entries = {Entry("项目", 1, 'W', 10), Entry("金额", 1, 'Z', 0),
                                            Entry("本年", 2, 'F', 8), Entry("上年", 2, 'F', 8),
                                            Entry("户数", 1, 'N', 6)};
    const int bottom = DrawHeaderTree(canvas, metrics, entries, 1000);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(entries[1].width, 8 + 2 + 8) << "the children and the separator between them";
    EXPECT_EQ(entries[1].firstColumn, entries[2].firstColumn);
    EXPECT_EQ(entries[1].lastColumn, entries[3].lastColumn);
    // The column after the group starts one short of the group's lastColumn, so the two ranges
    // overlap and lastColumn + 1 is not the next start.
    EXPECT_EQ(entries[4].firstColumn, entries[3].lastColumn - 1);
    // The head's stack (head + child) and the level-1 columns end on the same header row.
    EXPECT_EQ(entries[0].bottomRow, entries[2].bottomRow);
    EXPECT_EQ(entries[4].bottomRow, entries[3].bottomRow);
    EXPECT_GT(entries[2].topRow, entries[1].topRow);
    // Header of 1 + 1 + 1 + 2 = 5 rows: the larger row unit.
    EXPECT_EQ(bottom, 1000 + 4 * metrics.rowUnitLarge);
    for (const char* text : {"项目", "金额", "本年", "上年", "户数"}) {
        EXPECT_EQ(canvas.Find(Gb(text)).size(), 1U) << text;
    }
    // No rule at the right of the last column: the frame draws that one.
    const int rightEdge = (entries[4].firstColumn + entries[4].width + 2) * 10 + 100;
    for (const auto& line : canvas.lines) EXPECT_FALSE(line.Vertical() && line.x1 == rightEdge);
}

TEST_F(HeaderTreeTest, LevelsThatDoNotAddUpShowTheMessageAndDrawNothing) {
    // Each case breaks the level order in another way: a child after a plain column, a level of 0,
    // a jump to 99, and a negative level on the very first entry.
    const std::vector<std::vector<HeaderTreeEntry>> cases = {
        {Entry("项目", 1, 'W', 10), Entry("本年", 2, 'F', 8)},  // a level-2 item without a head
        {Entry("项目", 1, 'W', 10), Entry("坏", 0, 'F', 8)},    // level 0
        {Entry("项目", 1, 'W', 10), Entry("深", 99, 'F', 8)},   // level 99 under nothing
        {Entry("项目", -3, 'W', 10)},
    };
    messages.AcceptNotices();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A copy, because the cases are const and DrawHeaderTree writes widths and positions into
        // the entries it is given.
        auto entries = cases[i];
        canvas.Clear();
        // Shown() keeps growing over the cases, so each case compares with the count taken just
        // before its own call.
        const std::size_t before = messages.Shown().size();
        // Drawing started at 500, so the 0 marks a refused header and not a position on the page.
        EXPECT_EQ(DrawHeaderTree(canvas, metrics, entries, 500), 0);
        ASSERT_EQ(messages.Shown().size(), before + 1);
        EXPECT_EQ(messages.Shown().back().Trimmed(), Gb("层次错"));
        EXPECT_TRUE(canvas.texts.empty());
        EXPECT_TRUE(canvas.lines.empty());
    }
}

// There are no expectations here: the test passes when all 200 calls return. The fixed seed gives
// the same entries on each run, so a failing round can be repeated.
TEST_F(HeaderTreeTest, DamagedItemsNeverHangOrCrash) {
    std::mt19937 random(15);
    for (int round = 0; round < 200; ++round) {
        std::vector<HeaderTreeEntry> entries;
        // The first round takes 500 entries, the later ones 1 to 99.
        const int count = round == 0 ? 500 : 1 + static_cast<int>(random() % 99);
        for (int i = 0; i < count; ++i) {
            const char attribs[] = {'Z', 'W', 'F', 'N', 'L', 'V'};
            // Zero, negative and far too large widths are mixed with usable ones; Entry still
            // turns the width of a 'Z' into 0.
            const int widths[] = {0, -5, 6, 30000, 1, 12};
            HeaderTreeEntry e = Entry("长标题文字ABC", 1 + static_cast<int>(random() % 12), attribs[random() % 6],
                                      widths[random() % 6]);
            entries.push_back(e);
        }
        messages.AcceptNotices();
        DrawHeaderTree(canvas, metrics, entries, 0);
    }
}

// Seven characters are 14 bytes. A width of 6 holds three of them, so the lines take 3, 3 and 1,
// and the last is filled up with blanks; trimming each slot before joining gives back the text.
TEST(WrapHeaderCellTextTest, SevenCharactersInAWidthOfSixMakeThreeWholeLines) {
    const std::string text = Gb("营业收入合计数");
    const auto slots = WrapHeaderCellText(text, 6, 3);
    ASSERT_EQ(slots.size(), 3U);
    std::string joined;
    for (const std::string& slot : slots) {
        EXPECT_EQ(slot.size(), 6U);
        EXPECT_TRUE(WholeCharacters(slot)) << slot;
        joined += test::RecordingCanvas::Trimmed(slot);
    }
    EXPECT_EQ(joined, text) << "nothing lost";
}

// Widths are rounded down to an even number: 5 becomes 4, which leaves one blank at each side of
// "AB", and 1 becomes 0, which leaves no room and gives no lines at all.
TEST(WrapHeaderCellTextTest, EmptyTextIsOneLineOfBlanksAndOddWidthsLoseOne) {
    EXPECT_EQ(WrapHeaderCellText("", 6, 1), std::vector<std::string>{"      "});
    EXPECT_EQ(WrapHeaderCellText("AB", 5, 1), std::vector<std::string>{" AB "}) << "width 4, centred";
    EXPECT_TRUE(WrapHeaderCellText("AB", 1, 1).empty());
}

// One line in three slots goes to the middle one. In the second part two slots of 4 bytes hold 8
// bytes, so four of the ten characters remain and the rest is dropped.
TEST(WrapHeaderCellTextTest, FewLinesSpreadOverTheSlotsAndLongTextIsCutAtACharacter) {
    const auto middle = WrapHeaderCellText("ABCD", 4, 3);
    EXPECT_EQ(middle, (std::vector<std::string>{"    ", "ABCD", "    "}));

    const auto cut = WrapHeaderCellText(Gb("一二三四五六七八九十"), 5, 2);  // width 4: 2 characters a line
    ASSERT_EQ(cut.size(), 2U);
    EXPECT_EQ(cut[0] + cut[1], Gb("一二三四"));
}

TEST(WrapHeaderCellTextTest, RandomTextsKeepWithinTheirSlots) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        // Whole characters are appended, one byte for a letter and two for the rest, so the text
        // may end one byte past `length` but not inside a character.
        while (static_cast<int>(text.size()) < length) {
            if (random() % 3 == 0) {
                text += static_cast<char>('A' + random() % 26);
            } else {
                text += static_cast<char>(0xB0 + random() % 0x20);
                text += static_cast<char>(0xA1 + random() % 0x5E);
            }
        }
        const int width = static_cast<int>(random() % 14);
        const int lines = 1 + static_cast<int>(random() % 4);
        const auto slots = WrapHeaderCellText(text, width, lines);
        // Widths 0 and 1 round down to no room, whatever number of lines was asked for.
        if (width < 2) {
            EXPECT_TRUE(slots.empty());
            continue;
        }
        ASSERT_EQ(slots.size(), static_cast<std::size_t>(lines));
        for (const std::string& slot : slots) {
            // A slot is filled to the rounded width even where its text is shorter: for a width of
            // 13 each slot has 12 bytes.
            EXPECT_EQ(static_cast<int>(slot.size()), width - width % 2) << text;
            EXPECT_TRUE(WholeCharacters(slot)) << text;
        }
    }
}

}  // namespace
}  // namespace orvenda

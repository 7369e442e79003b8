// The aggregation editors' heading row: caption lines and the multi-level layout.

#include "aggregation/core/headers/SumbrantHeaderLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/headerlayout/CaptionLines.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {
namespace {

// Captions are written as UTF-8 in the tests and converted here, because the layout counts GB2312
// bytes, two for each Chinese character.
HeaderColumnItem Item(std::string_view utf8, char attrib, int level, int width = 0) {
    HeaderColumnItem item;
    item.Caption = Gb(utf8);
    item.Attrib = attrib;
    item.Layer = static_cast<std::int16_t>(level);
    item.Width = static_cast<std::int16_t>(width);
    return item;
}

// Empty lines are kept, so a text with n carriage returns always gives n + 1 entries: "a\r\r"
// gives "a" and two empty ones, and an empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\r', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

TEST(SumbrantCaptionLinesTest, LinesAndTheLengthPlusOne) {
    struct Case {
        std::string_view caption;
        int lines, width;
        std::vector<std::string_view> expected;
    };
    // Widths are bytes, and the last line is filled first: ten characters are 20 bytes, of which
    // the last of three lines takes 8 and the other 12 are shared 6 and 6. Width 9 gives the same
    // lines as 8, since half a character cannot be used.
    const Case cases[] = {
        {"一二三四五六七八九十", 3, 8, {"一二三", "四五六", "七八九十"}},
        {"一二三四五六七八九十", 3, 9, {"一二三", "四五六", "七八九十"}},
        {"资产合计", 3, 8, {"资产合计", "", ""}},
        {"", 3, 8, {"  ", "", ""}},
        {"流动资产合计", 1, 8, {"流动资产"}},
        // Single-byte characters among double-byte ones: the lines are filled from the end, a
        // line never starting with the second half of a character.
        {"芳s爆常t", 3, 6, {"芳", "s爆", "常t"}},
        {"a一b二c三", 3, 4, {"a一", "b二", "c三"}},
        // Where the rule's half-character steps would leave room unused and cut off text that
        // fits ("芬", "r搏"), the caption is kept whole.
        {"芬r搏炒s", 2, 7, {"芬r搏", "炒s"}},
        {"资产", 3, 0, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(c.lines) + " " + std::to_string(c.width));
        std::string out;
        // The unqualified name is enough here: the class arguments are std types, so lookup ends
        // at the sumbrant function and does not reach the one in qv.
        const int returned = SplitCaptionLines(Gb(c.caption), out, c.lines, c.width);
        std::vector<std::string> expected;
        for (std::string_view line : c.expected) expected.push_back(Gb(line));
        EXPECT_EQ(SplitLines(out), expected);
        // The carriage returns count too: the four characters of the third case are 8 bytes, two
        // returns make 10, and 11 is returned. The last case has no room for text, yet its two
        // returns alone give 3.
        EXPECT_EQ(returned, static_cast<int>(out.size()) + 1);
    }
    // Nothing written: 0.
    std::string out = "old";
    // With a single line there is no carriage return either, so the output is really empty and the
    // extra 1 is not added. The old content of the string must be gone all the same.
    EXPECT_EQ(SplitCaptionLines(Gb("资产"), out, 1, 0), 0);
    // Three lines are joined by two returns, hence 2 and not the length plus one.
    EXPECT_EQ(out, "");
    // The per-unit program's callers get the number of line breaks.
    EXPECT_EQ(qv::SplitCaptionLines(Gb("一二三四五六七八九十"), out, 3, 8), 2);
}

TEST(SumbrantCaptionLinesTest, RandomCaptionsGiveWholeCharactersInLinesOfTheWidth) {
    // The fixed seed repeats the same captions on each run, so the round number in the trace is
    // enough to find a failing case again.
    std::mt19937 random(1214);
    for (int round = 0; round < 3000; ++round) {
        std::string caption(random() % 40, ' ');
        for (char& c : caption) {
            // About a third of the bytes are drawn from 0xA1 to 0xFE and the rest from all values,
            // which mixes double-byte characters, single bytes and broken halves. A carriage
            // return is drawn again, because SplitLines would take it for a line end and the line
            // count would be off.
            do c = static_cast<char>(random() % 3 == 0 ? 0xA1 + random() % 0x5E : random()); while (c == '\r');
        }
        const int lines = 1 + static_cast<int>(random() % 4);
        // Runs from -2 to 11, so that negative, zero and odd widths are covered as well.
        const int width = static_cast<int>(random() % 14) - 2;
        SCOPED_TRACE(round);
        std::string out;
        const int returned = SplitCaptionLines(caption, out, lines, width);
        // The output can be empty only when one line was asked for, since two or more lines leave
        // at least one carriage return.
        EXPECT_EQ(returned, out.empty() ? 0 : static_cast<int>(out.size()) + 1);
        const std::vector<std::string> split = SplitLines(out);
        ASSERT_EQ(static_cast<int>(split.size()), lines);
        // An empty caption is laid out as two blanks, so the lines have to be looked for in those.
        const std::string source = caption.empty() ? std::string("  ") : caption;
        // Each search starts where the previous line ended, so lines that overlap or come in
        // another order are not found.
        std::size_t at = 0;
        for (const std::string& line : split) {
            // An odd width is rounded down to whole double-byte characters, 9 to 8, and a negative
            // one allows no bytes at all.
            EXPECT_LE(static_cast<int>(line.size()), std::max(width - width % 2, 0));
            // The lines are the caption's bytes in order, each on character boundaries.
            const std::size_t found = source.find(line, at);
            ASSERT_NE(found, std::string::npos);
            if (!line.empty()) {
                EXPECT_TRUE(text::IsCharBoundary(source, found));
                EXPECT_TRUE(text::IsCharBoundary(source, found + line.size()));
                at = found + line.size();
            }
        }
    }
}

// The marker carries the first and last grid column of the span, counted from 0 as the tests pass
// first column 0; the literal for columns 1 to 2 in the next test shows its bytes.
std::string Span(int first, int last) { return HeaderSpanMarker(first, last); }

TEST(SumbrantHeaderLevelsTest, TheTwoExamplesByteForByte) {
    std::vector<HeaderColumnItem> items{Item("项目", 'W', 1, 20), Item("资产", 'Z', 1), Item("年初数", 'N', 2, 10),
                                        Item("期末数", 'N', 2, 10)};
    std::vector<HeaderCellText> captions;
    ASSERT_EQ(sumbrant::LayoutHeaderLevels(items, captions, 0), 2);
    // The head came in with width 0 and takes 10 + 10 from the two columns below it.
    EXPECT_EQ(items[1].Width, 20);
    const std::string assets = std::string("\x01Z00010002");
    // A form feed separates the levels and a carriage return the lines within one. The first
    // caption has a single level, so a trailing return fills its second line.
    EXPECT_EQ(captions, (std::vector<HeaderCellText>{Gb("项目") + "\r", assets + Gb("资产") + "\f" + Gb("年初数"),
                                                      assets + "\f" + Gb("期末数")}));

    // The captions of the first example are left in place, so the comparison below also shows that
    // they are replaced and not added to.
    items = {Item("项目", 'W', 1, 20), Item("资产", 'Z', 1),          Item("流动资产", 'Z', 2),
             Item("年初数", 'N', 3, 10), Item("期末数", 'N', 3, 10), Item("合计", 'N', 2, 8)};
    ASSERT_EQ(sumbrant::LayoutHeaderLevels(items, captions, 0), 3);
    // Sums go up level by level: the inner head gets 10 + 10 = 20, and the outer one that 20 plus
    // the 8 of the last column.
    EXPECT_EQ(items[1].Width, 28);
    EXPECT_EQ(items[2].Width, 20);
    const std::string all = Span(1, 3);
    const std::string current = Span(1, 2);
    // The last column lies under the outer head only, so its own text takes level 2 and a return
    // fills the third line.
    EXPECT_EQ(captions, (std::vector<HeaderCellText>{
                            Gb("项目") + "\r\r",
                            all + Gb("资产") + "\f" + current + Gb("流动资产") + "\f" + Gb("年初数"),
                            all + "\f" + current + "\f" + Gb("期末数"),
                            all + "\f" + Gb("合计") + "\r",
                        }));
}

TEST(SumbrantHeaderLevelsTest, TheColumnsOfASpanAfterItsFirstHoldTheMarkerAlone) {
    // A head of two lines over two columns: the per-unit layout repeats its line break in the
    // second column, the aggregation layout does not.
    auto header = [] {
        return std::vector<HeaderColumnItem>{Item("本年累计数合计", 'Z', 1), Item("一月", 'N', 2, 4),
                                             Item("二月", 'N', 2, 4)};
    };
    std::vector<HeaderColumnItem> items = header();
    std::vector<HeaderCellText> aggregation;
    std::vector<HeaderCellText> perUnit;
    // The head's 14 bytes do not fit the 4 + 4 = 8 of its columns and take two lines; the months
    // below add the third.
    ASSERT_EQ(sumbrant::LayoutHeaderLevels(items, aggregation, 0), 3);
    // The items are made anew because the first layout wrote the summed width into the head, and
    // both layouts have to start from the same input.
    items = header();
    ASSERT_EQ(qv::LayoutHeaderLevels(items, perUnit, 0), 3);
    const std::string span = Span(0, 1);
    EXPECT_EQ(aggregation[0], perUnit[0]);
    EXPECT_EQ(aggregation[1], span + "\f" + Gb("二月"));
    EXPECT_EQ(perUnit[1], span + "\r\f" + Gb("二月"));
}

TEST(SumbrantHeaderLevelsTest, AnyLevelsAndWidthsLayOutWithoutFault) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<HeaderColumnItem> items(random() % 12);
        int dataColumns = 0;
        for (HeaderColumnItem& item : items) {
            item.Caption = std::string(random() % 30, static_cast<char>(0xB0 + random() % 8));
            item.Attrib = "ZZNFCW"[random() % 6];
            // Levels run from -128 to 127 and widths from -6 to 17, far outside what a sound
            // header holds, and heads may have no columns below them.
            item.Layer = static_cast<std::int16_t>(static_cast<int>(random() % 256) - 128);
            item.Width = static_cast<std::int16_t>(static_cast<int>(random() % 24) - 6);
            // Heads get no caption of their own, so the size of the result is compared with the
            // other items only.
            if (item.Attrib != 'Z') ++dataColumns;
        }
        std::vector<HeaderCellText> captions;
        const int height = sumbrant::LayoutHeaderLevels(items, captions, 0);
        EXPECT_GE(height, 0);
        EXPECT_EQ(static_cast<int>(captions.size()), dataColumns == 0 ? 0 : dataColumns);
        for (const HeaderCellText& text : captions) {
            // Every column's levels fill the same number of lines.
            const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\r')) + 1;
            // Only returns are counted and not the form feeds between levels, so this is an upper
            // bound: two levels of one line each count as 1 against a height of 2.
            EXPECT_LE(lines, height);
        }
    }
}

}  // namespace
}  // namespace qv::sumbrant

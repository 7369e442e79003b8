// Random headers through every layout function: damaged items and files give bounded results,
// never a crash, a caption over its room or a line wider than its column.

#include <algorithm>
#include <random>

#include "core/headerlayout/CaptionLines.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "core/headerlayout/HeaderBreaks.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/HeaderTree.h"
#include "core/headerlayout/RowBlocks.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::kPara;

// Random test data from a seeded engine. The engine's sequence is the same on each run, but how
// the distribution maps it is up to the standard library, so the cases can differ between
// toolchains.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool OneIn(int n) { return Between(1, n) == 1; }

    // GB2312 text of up to `bytes` bytes: ASCII and double-byte characters.
    std::string Text(int bytes) {
        std::string text;
        const int length = Between(0, bytes);
        while (static_cast<int>(text.size()) < length) {
            // With one byte left only a letter fits. The text may pass the drawn length by one
            // byte, but never `bytes`.
            if (OneIn(3) || static_cast<int>(text.size()) + 2 > bytes) {
                text += static_cast<char>(Between('a', 'z'));
            } else {
                text += static_cast<char>(Between(0xB0, 0xF7));
                text += static_cast<char>(Between(0xA1, 0xFE));
            }
        }
        return text;
    }
    // A caption of up to 40 bytes, often full, often marked.
    std::string Caption() {
        std::string caption = Text(OneIn(2) ? 40 : 12);
        if (OneIn(3)) caption = MarkedCaption("@#!"[Between(0, 2)], caption);
        // These two marks go in front of a caption that may already have one, so some captions
        // carry three.
        if (OneIn(6)) caption = MarkedCaption(kBlockMark, MarkedCaption(kCriterionMark, caption));
        return caption;
    }
    std::vector<HeaderColumnItem> Columns(int most) {
        std::vector<HeaderColumnItem> items(static_cast<std::size_t>(Between(0, most)));
        for (HeaderColumnItem& item : items) {
            item.Caption = Caption();
            item.Attrib = "ZWLFNCVXQ"[Between(0, 8)];
            // Most levels are 1 to 4, so that a fair share of the trees is partly valid; the rest
            // cover the whole range of a signed byte.
            item.Layer = static_cast<std::int16_t>(OneIn(4) ? Between(-128, 127) : Between(1, 4));
            // A quarter of the widths are zero or negative, as a damaged file could give them.
            item.Width = static_cast<std::int16_t>(OneIn(4) ? Between(-20, 0) : Between(1, 30));
            item.Dec = static_cast<std::int16_t>(Between(-300, 300));
        }
        return items;
    }
    std::vector<HeaderRowItem> Rows(int most) {
        std::vector<HeaderRowItem> items(static_cast<std::size_t>(Between(0, most)));
        for (HeaderRowItem& item : items) {
            item.Caption = Caption();
            // About a third become caption rows, which take no data row number.
            item.Number = OneIn(3) ? "0" : std::to_string(Between(1, 99));
        }
        return items;
    }

private:
    std::mt19937 engine_;
};

// Keeps empty parts: n separators give n + 1 parts, and an empty text gives one. The line counts
// below rely on this.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(by, start)) != std::string::npos; start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Putting a mark on a full caption must cut its text, so this runs after the steps that add marks.
void ExpectCaptionsFit(const std::vector<HeaderColumnItem>& items) {
    for (const HeaderColumnItem& item : items) EXPECT_LE(item.Caption.size(), 40u) << item.Caption;
}

// The functions run one after another on the same items, so the break functions also meet captions
// that the page layout has already marked.
TEST(LayoutFuzzTest, RandomColumnHeadersStayWithinTheirRoom) {
    Random random(20041);
    for (int round = 0; round < 400; ++round) {
        // One round in ten draws up to 480 items, close enough to kMaxHeaderItems for breaks to
        // run into the limit.
        std::vector<HeaderColumnItem> items = random.Columns(round % 10 == 0 ? 480 : 40);
        const int count = static_cast<int>(items.size());

        std::vector<int> parents;
        const int bad = CheckHeaderLevels(items, &parents);
        EXPECT_GE(bad, 0);
        // 0 means a valid tree; otherwise the result is an item number from 1, so it cannot pass
        // the count.
        EXPECT_LE(bad, count);
        EXPECT_EQ(parents.size(), items.size());

        std::vector<ColumnPageLayout> pages;
        EXPECT_EQ(LayoutColumnPages(items, pages), CountColumnPages(items));
        for (const ColumnPageLayout& page : pages) {
            for (const ColumnGroup& group : page.Groups) {
                EXPECT_GE(group.FirstItem, 1);
                // A group that is listed has at least one item, so its range is never 0 to 0.
                EXPECT_LE(group.FirstItem, group.LastItem);
                EXPECT_LE(group.LastItem, count);
            }
        }
        ExpectCaptionsFit(items);

        // A copy, because laying out the levels writes widths into the heads and the later steps
        // should start from the items as drawn.
        std::vector<HeaderColumnItem> levels = items;
        std::vector<HeaderCellText> captions;
        const int height = LayoutHeaderLevels(levels, captions, random.Between(0, 50));
        for (const HeaderCellText& caption : captions) {
            // The height of a column is the sum of the lines of its levels. It must equal the
            // returned height for each column, whatever the levels and widths were.
            int lines = 0;
            for (const std::string& section : Split(caption, kHeaderLevelBreak)) {
                lines += static_cast<int>(Split(section, kHeaderLineBreak).size());
            }
            EXPECT_EQ(lines, height);
        }

        for (int step = 0; step < 5; ++step) {
            // Runs from -2 to two past the end, so positions outside the items are tried on both
            // sides.
            const int k = random.Between(-2, static_cast<int>(items.size()) + 2);
            const int now = random.OneIn(2) ? InsertHeaderBreak("YNBK"[random.Between(0, 3)], items, k)
                                            : RemoveHeaderBreak(items, k);
            EXPECT_EQ(now, static_cast<int>(items.size()));
            // Holds after removals as well as insertions: a break that would pass the room leaves
            // the items as they were.
            EXPECT_LE(now, std::max(count, kMaxHeaderItems));
        }
        const int paged = AutoPaginateHeader(items, random.Between(-1, 12));
        // 0 means the header could not be paged; any other result is the new item count.
        EXPECT_TRUE(paged == 0 || paged == static_cast<int>(items.size()));
        EXPECT_LE(static_cast<int>(items.size()), std::max(count, kMaxHeaderItems));
        ExpectCaptionsFit(items);
    }
}

TEST(LayoutFuzzTest, RandomRowHeadersGiveBlocksInsideTheItems) {
    Random random(1994);
    for (int round = 0; round < 300; ++round) {
        const std::vector<HeaderRowItem> items = random.Rows(60);
        const int count = static_cast<int>(items.size());
        // 'X' is no known structure: LayoutRowPages then leaves the layout empty and the checks
        // below have nothing to visit.
        for (char structure : {'B', 'K', 'N', 'Y', 'X'}) {
            std::vector<RowBlockLayout> layout;
            LayoutRowPages(items, structure, layout);
            for (const RowBlockLayout& block : layout) {
                EXPECT_LE(block.MostItems, count);
                for (const RowSubBlock& sub : block.SubBlocks) {
                    EXPECT_LE(sub.LastItem, count);
                    // One past the data rows is allowed, since a last sub-block made of caption
                    // rows gets the number the next data row would have. A missing sub-block has
                    // 0.
                    EXPECT_LE(sub.FirstDataRow, CountDataRows(items) + 1);
                }
            }
        }
    }
}

TEST(LayoutFuzzTest, RandomCaptionsSplitOnCharactersWithinTheWidth) {
    Random random(7);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random.Text(random.OneIn(4) ? 200 : 40);
        // Both values also go below their useful range: n under 1 still means one line, and a
        // width under 2 leaves no room for text.
        const int n = random.Between(-1, 5);
        const int width = random.Between(-3, 24);
        std::string out;
        ASSERT_EQ(SplitCaptionLines(text, out, n, width), std::max(n, 1) - 1);
        const std::vector<std::string> lines = Split(out, kHeaderLineBreak);
        ASSERT_EQ(static_cast<int>(lines.size()), std::max(n, 1));
        std::string joined;
        for (const std::string& line : lines) {
            // An odd width loses a byte, so 9 allows 8. For -3 the remainder is -1, which gives
            // -2, and the maximum raises that to 0.
            EXPECT_LE(static_cast<int>(line.size()), std::max(width - width % 2, 0)) << text;
            joined += line;
            // Every line ends where a character of the text ends.
            if (!text.empty()) {
                // Tested on the running total: when each joined prefix ends at a character
                // boundary, no break fell inside a character.
                EXPECT_TRUE(text::IsCharBoundary(text, joined.size())) << text;
            }
        }
        // An empty text comes out as spaces and cannot be compared. Otherwise the lines must be a
        // prefix of the text, not all of it, because a long text is cut at its end.
        if (!text.empty()) {
            EXPECT_EQ(text.compare(0, joined.size(), joined), 0) << text;
        }
    }
}

// Only the file test needs the fixture's folders; the tests above work in memory.
class FitFuzzTest : public test::LayoutFixture {};

TEST_F(FitFuzzTest, DamagedHeaderFilesGiveBoundedResults) {
    Random random(48);
    // The same file seen from the host, so that it can be cut without going through r_open.
    const std::filesystem::path host = machine.Host(std::string(kPara) + "FHBHBT.04A");
    for (int round = 0; round < 200; ++round) {
        const int records = random.Between(0, 30);
        {
            // The file object lives in its own block, so it is gone before the file is cut and
            // read again.
            r_open file("FHBHBT.04A", kModeCreate, kRecordVersion, kTypePlain, kHeaderColumnItemLength, kPara);
            ASSERT_TRUE(file.IsOpen());
            std::vector<std::uint8_t> bytes(kHeaderColumnItemLength);
            for (int n = 1; n <= records; ++n) {
                for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random.Between(0, 255));
                // Half the records get an attribute letter at byte 45; a random byte would hit one
                // of these eight only once in 32.
                if (random.OneIn(2)) bytes[45] = static_cast<std::uint8_t>("ZWLFNCVX"[random.Between(0, 7)]);
                ASSERT_EQ(file.WriteRecord(n, bytes.data()), kHeaderColumnItemLength);
            }
        }
        if (random.OneIn(3)) {
            // Cut the file short of the records its header counts.
            const auto size = std::filesystem::file_size(host);
            // Any size from nothing to the whole file, so the cut can fall in the file's header,
            // inside a record or nowhere.
            std::filesystem::resize_file(host, static_cast<std::uintmax_t>(random.Between(0, static_cast<int>(size))));
        }
        std::vector<HeaderColumnItem> items;
        // Starts below the range checked later, so the test fails if a path returns without
        // setting it.
        int fitted = -1;
        const int kept = FitHeaderColumns("FHBHBT.04A", kPara, items, random.Between(-1, 12), fitted,
                                          random.Between(-10, 200));
        // -1: the file did not read to its count, and nothing of it is kept.
        EXPECT_GE(kept, -1);
        // A failed read counts as 0 here, which requires the items to be empty.
        EXPECT_EQ(std::max(kept, 0), static_cast<int>(items.size()));
        // Columns may be left out while fitting, but none is added to those in the file.
        EXPECT_LE(kept, records);
        EXPECT_GE(fitted, 0);
    }
}

}  // namespace
}  // namespace qv

// The level tree of horizontal headers and the breaks put into them.

#include "core/headerlayout/HeaderBreaks.h"

#include <gtest/gtest.h>

#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/HeaderTree.h"
#include "core/headerlayout/tests/HeaderItemBuilders.h"

namespace qv {
namespace {

using test::Attribs;
using test::Captions;
using test::Col;

// Items from a compact text: attribute letter and level per item ("W1 Z1 F2 F2").
std::vector<HeaderColumnItem> Items(std::string_view spec) {
    std::vector<HeaderColumnItem> items;
    for (std::size_t i = 0; i + 1 < spec.size(); i += 3) {
        items.push_back(Col(spec[i], std::string(1, static_cast<char>('a' + items.size())), spec[i + 1] - '0'));
    }
    return items;
}

TEST(HeaderTreeTest, TheFirstBadItemOfALevelTree) {
    struct Case {
        std::string_view items;
        int bad;
    };
    const Case cases[] = {
        {"W1 L1 Z1 F2 Z2 F3 F3 F1", 0},
        {"W1 Z1 Z2 F3 F2 N1", 0},
        {"W1 F2", 2},        // a deeper item with no head
        {"W1 Z1 F3", 3},     // a level skipped
        {"W1 Z1 F1 F1", 3},  // a head without children: the item after it
        {"W1 F1 Z1", 3},     // ... never beyond the count
        {"W1 Z1 W1 F2", 3},  // a label right after a head
        {"W1 F0", 2},
        {"W1 F:", 2},        // level 10
        {"W1 Z1 F2 F1 Z1 F2 Z2", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        EXPECT_EQ(CheckHeaderLevels(Items(c.items)), c.bad);
    }
    std::vector<int> parents;
    EXPECT_EQ(CheckHeaderLevels(Items("W1 Z1 Z2 F3 F2 N1"), &parents), 0);
    EXPECT_EQ(parents, (std::vector<int>{0, 0, 2, 3, 2, 0}));

    // Levels are read from the signed low byte.
    auto items = Items("W1 Z1 F2");
    items[2].Layer = static_cast<std::int16_t>(0x7F02);
    EXPECT_EQ(CheckHeaderLevels(items), 0);
    items[2].Layer = 0xFF;
    EXPECT_EQ(CheckHeaderLevels(items), 3);
}

TEST(HeaderBreaksTest, ABreakInFrontOfALabelOnlyMarksIt) {
    auto items = Items("W1 F1 W1 F1");
    EXPECT_EQ(InsertHeaderBreak('Y', items, 3), 4);
    EXPECT_EQ(items[2].Caption, "@c");
    EXPECT_EQ(InsertHeaderBreak('B', items, 1), 4);
    EXPECT_EQ(items[0].Caption, "#a");
    EXPECT_EQ(InsertHeaderBreak('B', items, 5), 4);
}

TEST(HeaderBreaksTest, ABreakInsideAGroupCopiesTheLabelsAndHeadsAndComesOutAgain) {
    const auto original = Items("W1 L1 Z1 F2 F2 N1");
    auto items = original;
    EXPECT_EQ(InsertHeaderBreak('K', items, 5), 9);
    EXPECT_EQ(Attribs(items), "WLZFWLZFN");
    EXPECT_EQ(Captions(items), (std::vector<std::string>{"a", "b", "c", "d", "#a", "b", "c", "e", "f"}));
    EXPECT_EQ(CheckHeaderLevels(items), 0);
    EXPECT_EQ(RemoveHeaderBreak(items, 5), 6);
    EXPECT_EQ(Captions(items), Captions(original));

    // In front of a head the break goes before the heads; right after the labels it goes nowhere.
    items = Items("W1 F1 Z1 Z2 F3");
    EXPECT_EQ(InsertHeaderBreak('Y', items, 4), 6);
    EXPECT_EQ(Attribs(items), "WFWZZF");
    EXPECT_EQ(items[2].Caption, "@a");
    items = Items("W1 L1 Z1 F2");
    EXPECT_EQ(InsertHeaderBreak('Y', items, 4), 4);
    EXPECT_EQ(Attribs(items), "WLZF");
}

TEST(HeaderBreaksTest, RemovingTakesOnlyTheCopiesThatMatchTheHeads) {
    auto items = Items("W1 Z1 F2 W1 Z1 F2");
    items[3].Caption = "@a";
    items[4].Caption = "other";
    EXPECT_EQ(RemoveHeaderBreak(items, 4), 5);
    EXPECT_EQ(Captions(items), (std::vector<std::string>{"a", "b", "c", "other", "f"}));
    items = Items("W1 F1 W1 L1");
    EXPECT_EQ(RemoveHeaderBreak(items, 3), 2);
    EXPECT_EQ(RemoveHeaderBreak(items, 2), 1);
    EXPECT_EQ(RemoveHeaderBreak(items, 9), 1);
}

// Data columns (F, N, C) per page.
std::vector<int> PageSizes(const std::vector<HeaderColumnItem>& items) {
    std::vector<int> sizes;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == 0 || StartsWith(items[i].Caption, '@')) sizes.push_back(0);
        const char a = items[i].Attrib;
        if (a == 'F' || a == 'N' || a == 'C') ++sizes.back();
    }
    return sizes;
}

TEST(HeaderBreaksTest, AutomaticPagesShareTheColumnsEvenly) {
    struct Case {
        int columns, perPage;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {10, 4, {4, 4, 2}},
        {9, 4, {3, 3, 3}},
        {4, 4, {4}},
        {7, 3, {3, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        std::vector<HeaderColumnItem> items{Col('W'), Col('L')};
        for (int i = 0; i < c.columns; ++i) items.push_back(Col(i % 3 == 2 ? 'N' : 'F', "v" + std::to_string(i)));
        // Old breaks go first.
        InsertHeaderBreak('Y', items, 4);
        const int count = AutoPaginateHeader(items, c.perPage);
        EXPECT_EQ(count, static_cast<int>(items.size()));
        EXPECT_EQ(PageSizes(items), c.pages);
        EXPECT_EQ(CountColumnPages(items), static_cast<int>(c.pages.size()));
    }
    auto items = Items("W1 F1 F1 F1");
    const auto before = items;
    EXPECT_EQ(AutoPaginateHeader(items, 2), 0);
    items[0].Attrib = 'L';
    EXPECT_EQ(AutoPaginateHeader(items, 3), 0);
    EXPECT_EQ(Attribs(items), "LFFF");
}

TEST(HeaderBreaksTest, TheItemArrayNeverPassesItsRoom) {
    std::vector<HeaderColumnItem> items{Col('W'), Col('L'), Col('Z')};
    for (int i = 0; static_cast<int>(items.size()) < kMaxHeaderItems - 1; ++i) items.push_back(Col('F', "v", 2));
    const auto full = items;
    // A break of three copies would pass 500 items.
    EXPECT_EQ(InsertHeaderBreak('Y', items, 100), kMaxHeaderItems - 1);
    EXPECT_EQ(Captions(items), Captions(full));
    EXPECT_EQ(AutoPaginateHeader(items, 10), 0);
    EXPECT_EQ(Captions(items), Captions(full));
    EXPECT_EQ(Attribs(items), Attribs(full));
}

TEST(HeaderBreaksTest, AHeaderOfAThousandItemsTakesBreaksUpToItsOwnRoom) {
    constexpr int kAggRoom = 1000;
    std::vector<HeaderColumnItem> items{Col('W'), Col('L'), Col('Z')};
    for (int i = 0; static_cast<int>(items.size()) < kAggRoom - 3; ++i) items.push_back(Col('F', "v", 2));
    // Past the per-unit room, the break of three copies still fits the larger one.
    EXPECT_EQ(InsertHeaderBreak('Y', items, 600, kAggRoom), kAggRoom);
    EXPECT_EQ(items[599].Caption, "@" + items[0].Caption);
    const auto full = items;
    EXPECT_EQ(InsertHeaderBreak('Y', items, 800, kAggRoom), kAggRoom) << "a second would pass 1000";
    EXPECT_EQ(Captions(items), Captions(full));
    EXPECT_EQ(AutoPaginateHeader(items, 50, kAggRoom), 0);
    EXPECT_EQ(Captions(items), Captions(full));
}

}  // namespace
}  // namespace qv

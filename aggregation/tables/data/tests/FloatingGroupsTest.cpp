// The groups of a floating file against its header: the enterprises summed under their subtotal
// by number, files the editors refuse, the subtotals checked against their enterprises and their
// sub-items, and the roll-up over the header's levels.

#include "aggregation/tables/data/FloatingGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

// A file of one value a record: each pair is (group field, value).
FloatingTableFile GroupFile(const std::vector<std::pair<std::int32_t, double>>& records, int values = 1) {
    // Value k of a record is its given value times k + 1, so a record of 9 with two values holds 9
    // and 18 and a mixed-up position shows in the sums.
    FloatingTableFile file('F', values);
    for (const auto& [field, value] : records) {
        // Each record is appended as a subtotal and its group field then overwritten. That is how
        // enterprises (positive), a field of 0 and subtotals out of order get into the file.
        const int i = file.AppendSubtotal(1, "R");
        file.SetGroupField(i, field);
        for (int k = 0; k < values; ++k) file.SetValue(i, k, value * (k + 1));
    }
    return file;
}

// Groups are named G1, G2 and so on by their place in the list, which is how the expected check
// texts refer to them.
std::vector<FloatingHeaderGroup> Header(const std::vector<std::pair<int, int>>& levelsAndChildren) {
    std::vector<FloatingHeaderGroup> groups;
    for (const auto& [level, children] : levelsAndChildren) {
        groups.push_back({"G" + std::to_string(groups.size() + 1), level, children});
    }
    return groups;
}

// `subtotals` holds, per header group, the index of its subtotal record, or -1 for none; `sums`
// adds only the enterprises. In the first case group 1 gets 2 + 3 = 5, without its subtotal's own
// 9, and group 2's subtotal is record 3.
TEST(FloatingGroupsTest, EnterprisesAddUnderTheSubtotalOfTheirNumber) {
    const struct {
        const char* what;
        std::vector<std::pair<std::int32_t, double>> records;
        std::vector<int> subtotals;
        std::vector<double> sums;
    } cases[] = {
        {"two groups in order", {{-1, 9}, {1, 2}, {2, 3}, {-2, 7}, {1, 4}}, {0, 3}, {5, 4}},
        {"groups out of order", {{-2, 0}, {1, 1}, {-1, 0}, {1, 10}, {2, 20}}, {2, 0}, {30, 1}},
        {"a group without its subtotal", {{-1, 0}, {1, 6}}, {0, -1}, {6, 0}},
        {"records before the first subtotal add nowhere", {{1, 50}, {2, 60}, {-1, 0}, {1, 1}}, {2, -1}, {1, 0}},
        {"a subtotal beyond the header takes its enterprises along", {{-1, 0}, {1, 1}, {-3, 0}, {1, 100}}, {0, -1}, {1, 0}},
        {"a group field of 0 ends the group", {{-1, 0}, {1, 1}, {0, 40}, {1, 80}}, {0, -1}, {1, 0}},
        {"a repeated subtotal is passed over with its enterprises", {{-2, 0}, {1, 1}, {-2, 0}, {1, 9}}, {-1, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        const FloatingTableFile file = GroupFile(c.records);
        // The header has two groups here, so a field of -3 lies beyond it.
        const FloatingGroupSums sums = SumFloatingGroups(file, 2);
        EXPECT_EQ(sums.Subtotals, c.subtotals) << c.what;
        EXPECT_EQ(sums.Sums, c.sums) << c.what;
    }
    // The subtotals' own values, zeros for the missing one.
    const FloatingTableFile file = GroupFile({{-1, 9}, {1, 2}}, 2);
    // With two values a record the sums lie flat, group after group: 2 and 4 for group 1, then two
    // zeros for group 2, which has no records.
    const FloatingGroupSums sums = SumFloatingGroups(file, 2);
    EXPECT_EQ(FloatingSubtotalValues(file, sums), (std::vector<double>{9, 18, 0, 0}));
    EXPECT_EQ(sums.Sums, (std::vector<double>{2, 4, 0, 0}));
}

// The files hold one value a record, so `values` of 2 is a mismatch. INT32_MIN has its own case
// because its negation does not fit 32 bits, so a group number taken by changing the sign would
// overflow.
TEST(FloatingGroupsTest, TheEditorsTakeOnlyFilesThatFitTheirHeader) {
    const struct {
        const char* what;
        std::vector<std::pair<std::int32_t, double>> records;
        int values;
        bool fits;
    } cases[] = {
        {"subtotals with enterprises", {{-1, 0}, {1, 0}, {2, 0}, {-2, 0}}, 1, true},
        {"an empty file", {}, 1, true},
        {"another value count", {{-1, 0}}, 2, false},
        {"a subtotal beyond the header's groups", {{-1, 0}, {-3, 0}}, 1, false},
        {"a group field of 0", {{-1, 0}, {0, 0}}, 1, false},
        {"an enterprise before the first subtotal", {{1, 0}, {-1, 0}}, 1, false},
        {"the smallest group field", {{-1, 0}, {INT32_MIN, 0}}, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatingFileFitsHeader(GroupFile(c.records), c.values, 2), c.fits) << c.what;
    }
}

// Heads go in with a sum of 0 and raise no check for it: a head is compared with its sub-items, a
// leaf with its enterprises.
TEST(FloatingGroupsTest, SubtotalsAreCheckedAgainstTheirEnterprisesAndTheirSubItems) {
    // G1 (level 1, 2 children) over G2 and G3 (level 2, leaves); G4 (level 1, -1) over G5.
    const std::vector<FloatingHeaderGroup> groups = Header({{1, 2}, {2, 0}, {2, 0}, {1, -1}, {2, 0}});
    // The signs differ by check. A leaf gives subtotal less sum, 3 - 3.5 = -0.5; a head gives
    // sub-items less head, 5 - 6 = -1 for G1 and 8 - 7 = 1 for G4. The leaf case has one fault,
    // not two, because G1 is compared with its sub-items' subtotals, 2 + 3 = 5, and not with the
    // sums 2 + 3.5.
    const struct {
        const char* what;
        std::vector<double> subtotals, sums;
        std::vector<std::string> checks;
        std::vector<double> differences;
    } cases[] = {
        {"all add up", {5, 2, 3, 8, 8}, {0, 2, 3, 0, 8}, {}, {}},
        {"within the tolerance", {5, 2.004, 3, 8, 8}, {0, 2, 3, 0, 8}, {}, {}},
        {"a leaf off its enterprises", {5, 2, 3, 8, 8}, {0, 2, 3.5, 0, 8}, {"G3=基层数之和"}, {-0.5}},
        {"a head off its sub-items", {6, 2, 3, 8, 8}, {0, 2, 3, 0, 8}, {"G1=G2+G3"}, {-1}},
        {"a head of -1 above its sub-item passes", {5, 2, 3, 9, 8}, {0, 2, 3, 0, 8}, {}, {}},
        {"a head of -1 below its sub-item fails", {5, 2, 3, 7, 8}, {0, 2, 3, 0, 8}, {"G4>=G5"}, {1}},
    };
    for (const auto& c : cases) {
        // The check overwrites the sums it is given, so each case works on a copy.
        std::vector<double> sums = c.sums;
        std::vector<std::string> checks;
        std::vector<double> differences;
        const bool whole = CheckFloatingGroupTotals(groups, c.subtotals, sums, 1, [&](const FloatingTotalFault& f) {
            checks.push_back(text::ToUtf8(f.Check));
            differences.push_back(f.Difference);
            return true;
        });
        // The result tells whether the check ran to its end, not whether the totals agree: it is
        // true with faults too, as long as the callback returns true.
        EXPECT_TRUE(whole) << c.what;
        EXPECT_EQ(checks, c.checks) << c.what;
        EXPECT_EQ(differences, c.differences) << c.what;
        EXPECT_EQ(sums, c.subtotals) << c.what << ": the sums end up as the subtotals";
    }

    // The position of each difference, and a stop at the first.
    const std::vector<FloatingHeaderGroup> leaf = Header({{1, 0}});
    // One group of three values: position 1 agrees, positions 2 and 3 are each off by 3. Positions
    // count from 1.
    std::vector<double> sums{1, 2, 3};
    std::vector<int> positions;
    CheckFloatingGroupTotals(leaf, std::vector<double>{1, 5, 6}, sums, 3, [&](const FloatingTotalFault& f) {
        positions.push_back(f.Position);
        EXPECT_DOUBLE_EQ(f.Subtotal - f.Sum, f.Difference);
        return true;
    });
    EXPECT_EQ(positions, (std::vector<int>{2, 3}));
    // The first run left the subtotals in `sums`; without fresh ones the second run would find no
    // difference and never call back.
    sums = {1, 2, 3};
    int told = 0;
    EXPECT_FALSE(CheckFloatingGroupTotals(leaf, std::vector<double>{1, 5, 6}, sums, 3, [&](const FloatingTotalFault&) {
        ++told;
        return false;
    }));
    EXPECT_EQ(told, 1);
}

TEST(FloatingGroupsTest, SubItemsEndAtTheNextItemOfTheHeadsLevel) {
    // G1 claims three children but has one before G3 of its own level: only G2 counts.
    const std::vector<FloatingHeaderGroup> groups = Header({{1, 3}, {2, 0}, {1, 0}, {2, 0}});
    // G1's subtotal of 4 is met by G2's 4, though its own sum is 0.
    std::vector<double> sums{0, 4, 0, 0};
    std::vector<std::string> checks;
    CheckFloatingGroupTotals(groups, std::vector<double>{4, 4, 0, 0}, sums, 1, [&](const FloatingTotalFault& f) {
        checks.push_back(text::ToUtf8(f.Check));
        return true;
    });
    EXPECT_TRUE(checks.empty());
}

TEST(FloatingGroupsTest, HeadsTakeTheSumOfTheirSubItemsFromTheDeepestLevelUp) {
    // G1 (+) over G2 (+) over G3, G4; G5 (-1) over G6: a negative head keeps its own enterprises' sum.
    const std::vector<FloatingHeaderGroup> groups = Header({{1, 1}, {2, 2}, {3, 0}, {3, 0}, {1, -1}, {2, 0}});
    // Two values a group. G2 becomes 7 + 10 = 17 and 5 + 50 = 55, then G1 takes G2's new values;
    // taken from the top down, G1 would get the old 1 and 2. A positive head's own sum is
    // replaced, not added to, so G1's 100s vanish, while G5 keeps 100 and 200.
    std::vector<double> sums{100, 100, 1, 2, 7, 5, 10, 50, 100, 200, 1000, 2000};
    SumFloatingHeaderGroups(groups, sums, 2);
    EXPECT_EQ(sums, (std::vector<double>{17, 55, 17, 55, 7, 5, 10, 50, 100, 200, 1000, 2000}));
}

TEST(FloatingGroupsTest, HeaderItemsGiveTheGroups) {
    // Of the four columns only the 'F' and 'N' ones become groups. The third has bytes set on both
    // sides of its 16-bit fields: 0xFF01 must give level 1 and 0x00FF a child count of -1, so
    // neither may be read as a whole.
    std::vector<HeaderColumnItem> columns(4);
    columns[0] = {Gb("项 目"), 1, 0, 'W', 20};
    columns[1] = {Gb("行次"), 1, 0, 'L', 4};
    columns[2] = {Gb("合 计"), static_cast<std::int16_t>(0xFF01), static_cast<std::int16_t>(0x00FF), 'F', 10};
    columns[3] = {Gb("其中"), 2, 3, 'N', 10};
    const std::vector<FloatingHeaderGroup> c = FloatingGroupsOfColumnHeader(columns);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(text::ToUtf8(c[0].Text), "合计");
    EXPECT_EQ(c[0].Level, 1) << "the low byte of LAYER";
    EXPECT_EQ(c[0].ChildCount, -1) << "the signed low byte of DEC";
    EXPECT_EQ(c[1].Level, 2);
    EXPECT_EQ(c[1].ChildCount, 3);

    std::vector<HeaderRowItem> rows(2);
    // The space inside the text is dropped, as in the column texts, and the third member, 2,
    // becomes the child count.
    rows[0] = {Gb("一、 收入"), "1", 2, 0};
    rows[1] = {Gb("其中:甲"), "2", 0, 0};
    const std::vector<FloatingHeaderGroup> f = FloatingGroupsOfRowHeader(rows);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(text::ToUtf8(f[0].Text), "一、收入");
    EXPECT_EQ(f[0].Level, 1);
    EXPECT_EQ(f[0].ChildCount, 2);
    EXPECT_EQ(f[1].Level, 2);
}

}  // namespace
}  // namespace qv

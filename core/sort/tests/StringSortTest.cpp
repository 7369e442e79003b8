// The in-memory string sort: case ignored, stable, from a key position.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sort/StringSort.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

TEST(StringSortTest, TextsAreOrderedIgnoringCaseAndEqualTextsKeepTheirOrder) {
    // 1200 texts: a letter in either case, then the text's original place.
    std::vector<std::string> texts;
    std::mt19937 random(11);
    for (int i = 0; i < 1200; ++i) {
        const char letter = static_cast<char>('a' + random() % 6);
        texts.push_back(std::string(1, random() % 2 ? letter : static_cast<char>(letter - 32)) + "|" +
                        std::to_string(10000 + i));
    }
    std::vector<std::string> sorted = texts;
    // From position 1, the letters decide and the numbers after them keep ties apart; from
    // position 3, only the numbers.
    EXPECT_EQ(SortStringArray(sorted, 1, static_cast<int>(sorted.size())), 1200);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const char a = static_cast<char>(std::toupper(sorted[i - 1][0]));
        const char b = static_cast<char>(std::toupper(sorted[i][0]));
        ASSERT_TRUE(a < b || (a == b && sorted[i - 1].substr(2) < sorted[i].substr(2))) << i;
    }

    // Only the first character as key: equal letters stay in their old order.
    std::vector<std::string> firstOnly;
    for (const auto& t : texts) {
        firstOnly.push_back(t.substr(0, 1) + std::to_string(firstOnly.size() % 7));
    }
    std::vector<std::string> expected = firstOnly;
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return std::toupper(a[0]) < std::toupper(b[0]) ||
               (std::toupper(a[0]) == std::toupper(b[0]) && a.substr(1) < b.substr(1));
    });
    SortStringArray(firstOnly, 1, static_cast<int>(firstOnly.size()));
    EXPECT_EQ(firstOnly, expected);
}

TEST(StringSortTest, KeyPositionCountAndDoubleByteCharacters) {
    std::vector<std::string> texts = {"9zeta", "1Alpha", "5beta", "x", "0ALPHA"};
    EXPECT_EQ(SortStringArray(texts, 2, 5), 5);
    EXPECT_EQ(texts, (std::vector<std::string>{"x", "1Alpha", "0ALPHA", "5beta", "9zeta"}))
        << "a text shorter than the key position sorts first; equal keys keep their order";

    std::vector<std::string> partly = {"c", "b", "a"};
    EXPECT_EQ(SortStringArray(partly, 1, 2), 2);
    EXPECT_EQ(partly, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(SortStringArray(partly, 1, 10), 3) << "never beyond the array";

    // A trail byte that looks like a lower-case letter is not a letter.
    std::vector<std::string> gb = {"\x81\x61", "\x81\x41", "A"};
    SortStringArray(gb, 1, 3);
    EXPECT_EQ(gb, (std::vector<std::string>{"A", "\x81\x41", "\x81\x61"}));
}

}  // namespace
}  // namespace qv

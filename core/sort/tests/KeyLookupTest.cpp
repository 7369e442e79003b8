// Key lookup in a file sorted on a text field, and in files that SortRecordFile sorted.

#include "core/sort/KeyLookup.h"

#include <random>

#include "core/sort/tests/SortFixture.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::kTempFolder;
using test::NoStop;

class KeyLookupTest : public test::SortFixture {
protected:
    std::int32_t Find(const std::vector<std::string>& texts, std::string_view key, int first = 1, int last = 6) {
        std::vector<test::SortRecord> records;
        for (const auto& t : texts) {
            records.push_back({t, 0, 0});
        }
        Write(kTempFolder, "LOOK.DAT", records);
        r_open file("LOOK.DAT", kTempFolder, kAccessRead);
        return FindRecordByKey(file, key, first, last);
    }
};

TEST_F(KeyLookupTest, EqualKeysThenKeysThatBeginWithIt) {
    struct Case {
        std::vector<std::string> texts;
        const char* key;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{"A", "ABC", "B"}, "AB", 2},
        {{"A", "ABC", "B"}, "B", 3},
        {{"A", "ABC", "B"}, "ABC", 2},
        {{"A", "ABC", "B"}, "ABD", 0},
        {{"A", "ABC", "B"}, "0", 0},
        {{"A", "ABC", "B"}, "", 1},
        {{"A", "B", "BCD"}, "BC", 3},  // the last record begins with the key
        {{"AA", "AB", "AC", "AD", "AE"}, "AD", 4},
        {{"AA", "AB", "AC", "AD", "AE"}, "ABCDEFG", 0},  // longer than the field
        {{}, "A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Find(c.texts, c.key), c.expected);
    }
}

TEST_F(KeyLookupTest, AByteRangeOutsideTheRecordFindsNothing) {
    EXPECT_EQ(Find({"A"}, "A", 0, 6), 0);
    EXPECT_EQ(Find({"A"}, "A", 5, 4), 0);
    EXPECT_EQ(Find({"A"}, "A", 1, 17), 0);
    EXPECT_EQ(Find({"A"}, "A", 1, 1), 1);
}

// Generated files sorted by SortRecordFile on a text key, with and without regard to case: every
// key of the file is found at a record holding it, and a shorter key at a record beginning with it.
TEST_F(KeyLookupTest, FindsWhatTheSortOrdered) {
    std::mt19937 random(20040107);
    // Mixed case, a GB2312 character, and texts shorter than the field (zero-filled after them).
    const std::string letters[] = {"a", "A", "b", "B", "z", "\xB0\xA1", "0", "_"};
    const auto fold = [](std::string text, bool ignoreCase) { return ignoreCase ? text::UpperCase(text) : text; };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const bool ignoreCase = trial % 2 == 0;
        std::vector<test::SortRecord> records(1 + random() % 1500);
        for (auto& record : records) {
            const std::size_t length = random() % 6;
            while (record.text.size() < length) {
                const std::string& letter = letters[random() % std::size(letters)];
                if (record.text.size() + letter.size() > 5) break;
                record.text += letter;
            }
        }
        Write(kTempFolder, "KEYS.DAT", records);
        SortKey key = test::kTextKey;
        key.IgnoreCase = ignoreCase;
        ASSERT_EQ(SortRecordFile("KEYS.DAT", kTempFolder, "", std::span(&key, 1), kSortAscending, NoStop()), kSortDone);
        const std::vector<test::SortRecord> sorted = Read(kTempFolder, "KEYS.DAT");
        r_open file("KEYS.DAT", kTempFolder, kAccessRead);
        for (int probe = 0; probe < 200; ++probe) {
            const std::string whole = records[random() % records.size()].text;
            if (whole.empty()) continue;
            const std::int32_t found = FindRecordByKey(file, whole, key);
            ASSERT_GT(found, 0) << whole;
            EXPECT_EQ(fold(sorted[static_cast<std::size_t>(found - 1)].text, ignoreCase), fold(whole, ignoreCase));
            const std::string part = whole.substr(0, 1 + random() % whole.size());
            if (const std::int32_t begins = FindRecordByKey(file, part, key); begins > 0) {
                EXPECT_EQ(fold(sorted[static_cast<std::size_t>(begins - 1)].text.substr(0, part.size()), ignoreCase),
                          fold(part, ignoreCase));
            }
        }
    }
}

}  // namespace
}  // namespace qv

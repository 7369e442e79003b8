// Key lookup in a file sorted on a text field.

#include "core/sort/KeyLookup.h"
#include "core/sort/tests/SortFixture.h"

namespace qv {
namespace {

using test::kTempFolder;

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

}  // namespace
}  // namespace qv

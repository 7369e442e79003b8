// Generated files sorted both ways, by SortRecordFile under budgets small enough to force runs
// and output windows and by a plain stable sort of the records in memory: the results must be
// byte-identical, for the sorted file and for the sorted key file.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "core/sort/tests/SortFixture.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

using test::kTempFolder;
using test::NoStop;
using Bytes = std::vector<std::uint8_t>;

std::uint8_t Fold(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// The key order written out plainly, one key at a time.
int CompareKey(const SortKey& key, const std::uint8_t* a, const std::uint8_t* b) {
    const std::size_t length = key.Last - key.First + 1;
    a += key.First - 1;
    b += key.First - 1;
    switch (key.Type) {
    case 1:
    case 2:
    case 3:
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t x = key.IgnoreCase ? Fold(a[i]) : a[i];
            const std::uint8_t y = key.IgnoreCase ? Fold(b[i]) : b[i];
            if (x != y) {
                return x < y ? -1 : 1;
            }
            if (x == 0) {
                return 0;
            }
        }
        return 0;
    case kFieldInt16: return (le::GetInt16(a) > le::GetInt16(b)) - (le::GetInt16(a) < le::GetInt16(b));
    case kFieldScaled32: return (le::GetInt32(a) > le::GetInt32(b)) - (le::GetInt32(a) < le::GetInt32(b));
    case kFieldDouble: {
        const double x = le::GetDouble(a);
        const double y = le::GetDouble(b);
        return std::fabs(x - y) < 0.00001 ? 0 : (x < y ? -1 : 1);
    }
    default: return 0;
    }
}

struct Trial {
    int recordLength = 0;
    std::vector<SortKey> keys;
    int direction = kSortAscending;
    std::size_t budget = 0;
    std::vector<Bytes> records;
};

// A few values per field so that equal keys are common; doubles in clusters narrower than the
// tolerance and far apart, so that the tolerance stays a consistent order.
Trial Generate(std::mt19937& random) {
    Trial t;
    t.recordLength = 12 + static_cast<int>(random() % 30);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int keyCount = 1 + pick(3);
    std::vector<std::pair<int, std::uint8_t>> fields;  // offset, type
    int at = 0;
    for (int k = 0; k < keyCount && at < t.recordLength - 8; ++k) {
        static constexpr std::uint8_t kTypes[] = {1, 2, 3, kFieldInt16, kFieldScaled32, kFieldDouble, kFieldByte};
        const std::uint8_t type = kTypes[pick(7)];
        int length = type == kFieldInt16 ? 2 : type == kFieldScaled32 ? 4 : type == kFieldDouble ? 8 : 1 + pick(6);
        length = std::min(length, t.recordLength - at);
        if (type != kFieldDouble || length == 8) {
            t.keys.push_back({static_cast<std::uint32_t>(at + 1), static_cast<std::uint32_t>(at + length), type,
                              type <= 3 && pick(2) == 0});
            fields.emplace_back(at, type);
        }
        at += length + pick(3);
    }
    t.direction = pick(2);
    const int count = pick(8) == 0 ? pick(3) : pick(400);
    // From a handful of entries per run up to everything at once.
    static constexpr std::size_t kBudgets[] = {200, 700, 3000, 20000, kSortMemoryBudget};
    t.budget = kBudgets[pick(5)];
    static constexpr std::uint8_t kChars[] = {'a', 'A', 'b', 'B', 'z', '0', 0xB0, 0xA1, 0};
    const bool presorted = pick(6) == 0;
    for (int r = 0; r < count; ++r) {
        Bytes record(static_cast<std::size_t>(t.recordLength));
        for (auto& b : record) {
            b = static_cast<std::uint8_t>(random());
        }
        for (std::size_t k = 0; k < t.keys.size(); ++k) {
            std::uint8_t* field = record.data() + fields[k].first;
            const std::size_t length = t.keys[k].Last - t.keys[k].First + 1;
            switch (fields[k].second) {
            case kFieldInt16: le::PutInt16(field, static_cast<std::int16_t>(pick(7) - 3 + (pick(2) ? 0 : -32000))); break;
            case kFieldScaled32: le::PutInt32(field, pick(5) - 2 + (pick(3) == 0 ? 0x40000000 : 0)); break;
            case kFieldDouble: le::PutDouble(field, (pick(5) - 2) * 0.5 + pick(4) * 0.000001); break;
            case kFieldByte: field[0] = static_cast<std::uint8_t>(pick(3)); break;
            default:
                for (std::size_t i = 0; i < length; ++i) {
                    field[i] = kChars[pick(i == 0 ? 8 : 9)];
                }
            }
        }
        t.records.push_back(std::move(record));
    }
    if (presorted) {
        std::stable_sort(t.records.begin(), t.records.end(), [&](const Bytes& a, const Bytes& b) {
            for (const SortKey& key : t.keys) {
                if (const int order = CompareKey(key, a.data(), b.data()); order != 0) {
                    return order < 0;
                }
            }
            return false;
        });
    }
    return t;
}

// Long text keys that differ only at a few places spread over their bytes (before the 8th, before
// the 16th, later), from an alphabet of two to four characters, so that thousands of records share
// long prefixes and the sort must go past its first bytes in large groups; then a 32-bit and at
// times a double key.
Trial GenerateLongPrefixes(std::mt19937& random) {
    Trial t;
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int textLength = 12 + pick(29);
    // At times records of a few kilobytes, so that the file spans many read and write blocks.
    t.recordLength = textLength + 4 + 8 + (pick(4) == 0 ? 3000 + pick(2000) : pick(5));
    t.keys.push_back({1, static_cast<std::uint32_t>(textLength), static_cast<std::uint8_t>(1 + pick(3)), pick(3) == 0});
    t.keys.push_back({static_cast<std::uint32_t>(textLength + 1), static_cast<std::uint32_t>(textLength + 4),
                      kFieldScaled32});
    if (pick(2) == 0) {
        t.keys.push_back({static_cast<std::uint32_t>(textLength + 5), static_cast<std::uint32_t>(textLength + 12),
                          kFieldDouble});
    }
    t.direction = pick(2);
    // With the large records, four megabytes give output windows of more than one write block.
    static constexpr std::size_t kBudgets[] = {30000, 200000, std::size_t{4} << 20, kSortMemoryBudget};
    t.budget = kBudgets[pick(4)];
    static constexpr std::uint8_t kChars[] = {'a', 'A', 0xB0, 'b'};
    const int letters = 2 + pick(3);
    Bytes stem(static_cast<std::size_t>(textLength));
    for (auto& c : stem) {
        c = static_cast<std::uint8_t>('C' + pick(20));
    }
    if (pick(4) == 0) {
        stem[static_cast<std::size_t>(20 + pick(20)) % stem.size()] = 0;  // a text that ends early
    }
    const std::size_t places[] = {static_cast<std::size_t>(pick(8)), static_cast<std::size_t>(8 + pick(4)),
                                  static_cast<std::size_t>(12 + pick(textLength - 11))};
    const int count = 600 + pick(2400);
    for (int r = 0; r < count; ++r) {
        Bytes record(static_cast<std::size_t>(t.recordLength));
        for (auto& b : record) {
            b = static_cast<std::uint8_t>(random());
        }
        std::copy(stem.begin(), stem.end(), record.begin());
        for (const std::size_t place : places) {
            record[place] = kChars[pick(letters)];
        }
        le::PutInt32(record.data() + textLength, pick(3) - 1);
        if (t.keys.size() == 3) {
            le::PutDouble(record.data() + textLength + 4, (pick(3) - 1) * 0.5 + pick(4) * 0.000001);
        }
        t.records.push_back(std::move(record));
    }
    return t;
}

class RecordSortComparisonTest : public test::SortFixture {
protected:
    static void WriteRaw(std::string_view name, const Trial& t) {
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, t.recordLength, kTempFolder);
        ASSERT_TRUE(file.IsOpen());
        for (std::size_t i = 0; i < t.records.size(); ++i) {
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(i + 1), t.records[i].data()), t.recordLength);
        }
        ASSERT_EQ(file.Close(), 0);
    }

    static std::vector<Bytes> ReadRaw(std::string_view name) {
        r_open file(name, kTempFolder, kAccessRead);
        EXPECT_TRUE(file.IsOpen());
        std::vector<Bytes> records;
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            Bytes record(static_cast<std::size_t>(file.RecordLength()));
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            records.push_back(std::move(record));
        }
        return records;
    }

    // Sorts the trial's records by SortRecordFile, into the file itself or (with `keyFile`) into
    // a sorted key file, and expects exactly what a stable sort of the records in memory gives.
    static void SortBothWays(const Trial& t, bool keyFile) {
        // The expected order: record numbers stably sorted by the keys.
        std::vector<std::int32_t> numbers(t.records.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            numbers[i] = static_cast<std::int32_t>(i + 1);
        }
        std::stable_sort(numbers.begin(), numbers.end(), [&](std::int32_t a, std::int32_t b) {
            for (const SortKey& key : t.keys) {
                const int order = CompareKey(key, t.records[a - 1].data(), t.records[b - 1].data());
                if (order != 0) {
                    return t.direction == kSortAscending ? order < 0 : order > 0;
                }
            }
            return false;
        });
        WriteRaw("GEN.DAT", t);
        if (keyFile) {
            // The sorted key file: the key bytes in key order, then the record's number.
            ASSERT_EQ(SortRecordFile("GEN.DAT", kTempFolder, "GEN.KEY", t.keys, t.direction, NoStop(), t.budget), kSortDone);
            std::vector<Bytes> expected;
            for (std::int32_t n : numbers) {
                Bytes entry;
                for (const SortKey& key : t.keys) {
                    entry.insert(entry.end(), t.records[n - 1].begin() + key.First - 1,
                                 t.records[n - 1].begin() + key.Last);
                }
                entry.resize(entry.size() + 4);
                le::PutInt32(entry.data() + entry.size() - 4, n);
                expected.push_back(std::move(entry));
            }
            ASSERT_EQ(ReadRaw("GEN.KEY"), expected);
            ASSERT_EQ(ReadRaw("GEN.DAT"), t.records) << "the data file stays as it was";
            return;
        }
        ASSERT_EQ(SortRecordFile("GEN.DAT", kTempFolder, "", t.keys, t.direction, NoStop(), t.budget), kSortDone);
        std::vector<Bytes> expected;
        for (std::int32_t n : numbers) {
            expected.push_back(t.records[n - 1]);
        }
        ASSERT_EQ(ReadRaw("GEN.DAT"), expected);
    }

    // Trials from `generate`, each sorted both ways; every fourth into a sorted key file.
    void SortTrials(Trial (*generate)(std::mt19937&), int trials, unsigned seed) {
        std::mt19937 random(seed);
        for (int trial = 0; trial < trials; ++trial) {
            const Trial t = generate(random);
            SCOPED_TRACE(testing::Message() << "trial " << trial << " records " << t.records.size() << " budget "
                                            << t.budget << " keys " << t.keys.size() << " direction " << t.direction);
            SortBothWays(t, trial % 4 == 0);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
};

TEST_F(RecordSortComparisonTest, GeneratedFilesSortLikeAStableSortInMemory) {
    // Each trial writes and sorts files, so the sample fits the build (QV_DEEP_TESTS=1 runs all).
    SortTrials(Generate, test::SampleSize({.deep = 2000, .everyday = 400, .sanitized = 100}), 20261213);
    if (!HasFatalFailure()) {
        EXPECT_EQ(Names(kTempFolder), (std::vector<std::string>{"GEN.DAT", "GEN.KEY"}));
    }
}

TEST_F(RecordSortComparisonTest, KeysSharingLongPrefixesSortLikeAStableSortInMemory) {
    SortTrials(GenerateLongPrefixes, test::SampleSize({.deep = 200, .everyday = 40, .sanitized = 10}), 20261215);
}

TEST_F(RecordSortComparisonTest, MainCodesCompareWithoutRegardToLetterCase) {
    test::SortFixture::Write(kTempFolder, "UNITS.DAT",
                             {{"b2", 1, 0}, {"A1", 2, 0}, {"B1", 3, 0}, {"a1", 4, 0}, {"\xB0\xA1", 5, 0}, {"B2", 6, 0}});
    const SortKey plain[] = {test::kTextKey};
    const SortKey noCase[] = {{1, 6, 1, true}};
    ASSERT_EQ(SortRecordFile("UNITS.DAT", kTempFolder, "", noCase, kSortAscending, NoStop()), kSortDone);
    EXPECT_EQ(Numbers(Read(kTempFolder, "UNITS.DAT")), (std::vector<std::int16_t>{2, 4, 3, 1, 6, 5}));
    ASSERT_EQ(SortRecordFile("UNITS.DAT", kTempFolder, "", plain, kSortAscending, NoStop()), kSortDone);
    EXPECT_EQ(Numbers(Read(kTempFolder, "UNITS.DAT")), (std::vector<std::int16_t>{2, 3, 6, 4, 1, 5}));
}

}  // namespace
}  // namespace qv

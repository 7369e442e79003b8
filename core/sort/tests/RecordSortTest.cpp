// The external sort: runs, merge passes, stability, key types, the sorted key file, stops and
// failures that leave the file as it was.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "core/sort/tests/SortFixture.h"
#include "platform/files/FileInfo.h"

namespace qv {
namespace {

using test::kDataFolder;
using test::kNumberKey;
using test::kTempFolder;
using test::NoStop;
using test::kTextKey;
using test::kValueKey;
using test::ScriptedStop;
using test::SortRecord;

// `count` records whose text keys run from `count` down to 1 (zero-padded), numbered 1..count.
std::vector<SortRecord> Reversed(int count) {
    // The texts are five digits wide and fall as the numbers rise, so sorting them as text sorts
    // them as numbers. With a count of 2500, record 1 gets 100000 + 2500 - 1 = 102499, cut to
    // "02499", and record 2500 gets "00000". The scheme holds up to a count of 100000; one more
    // and the first text would wrap to "00000" as well. The 16-bit number sets a lower limit,
    // 32767.
    std::vector<SortRecord> records;
    for (int i = 1; i <= count; ++i) {
        records.push_back({std::to_string(100000 + count - i).substr(1), static_cast<std::int16_t>(i), 0});
    }
    return records;
}

class RecordSortTest : public test::SortFixture {};

TEST_F(RecordSortTest, AFileInKeyOrderIsLeftUntouched) {
    // The two equal "B" keys stand next to each other, so equal neighbours must also count as
    // being in order.
    Write(kTempFolder, "IN.DAT", {{"A", 1, 0}, {"B", 2, 0}, {"B", 3, 0}, {"C", 4, 0}});
    const std::string before = Raw(kTempFolder, "IN.DAT");
    // Equal bytes alone would not tell an untouched file from an identical copy renamed over it;
    // the inode does.
    const ino_t inode = Inode(kTempFolder, "IN.DAT");
    const SortKey keys[] = {kTextKey};
    EXPECT_EQ(SortRecordFile("IN.DAT", kTempFolder, "", keys, kSortAscending, NoStop()), kSortDone);
    EXPECT_EQ(Raw(kTempFolder, "IN.DAT"), before);
    EXPECT_EQ(Inode(kTempFolder, "IN.DAT"), inode) << "not rewritten";
    EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"IN.DAT"});
}

TEST_F(RecordSortTest, EqualKeysKeepTheirOrderBothWays) {
    // Enough records for several runs, with many equal keys.
    std::vector<SortRecord> records;
    std::mt19937 random(7);
    for (int i = 1; i <= 3100; ++i) {
        // With five letters for 3100 records, hundreds share each key. The number, unique here,
        // shows in which order equal keys came out.
        records.push_back({std::string(1, static_cast<char>('A' + random() % 5)), static_cast<std::int16_t>(i), 0});
    }
    const SortKey keys[] = {kTextKey};
    for (int direction : {kSortAscending, kSortDescending}) {
        SCOPED_TRACE(direction);
        // The sort works on the file itself, so the second direction needs the unsorted records
        // written again.
        Write(kTempFolder, "EQ.DAT", records);
        ASSERT_EQ(SortRecordFile("EQ.DAT", kTempFolder, "", keys, direction, NoStop()), kSortDone);
        std::vector<SortRecord> expected = records;
        std::stable_sort(expected.begin(), expected.end(), [&](const SortRecord& a, const SortRecord& b) {
            // Descending swaps the operands instead of reversing an ascending result. Equal texts
            // then still compare as "not before" both ways, and the stable sort leaves them in
            // file order; a reversal would turn them round.
            return direction == kSortAscending ? a.text < b.text : b.text < a.text;
        });
        const auto sorted = Read(kTempFolder, "EQ.DAT");
        EXPECT_EQ(Numbers(sorted), Numbers(expected));
    }
    EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"EQ.DAT"});
}

TEST_F(RecordSortTest, ReversedRecordsAreSortedInOneRunOrSeveralMergedAtOnce) {
    std::vector<std::int16_t> expected(2500);
    // Filling from the back puts 1 last and 2500 first: the record written last has the smallest
    // text, "00000", so it leads the sorted file.
    std::iota(expected.rbegin(), expected.rend(), 1);
    const SortKey keys[] = {kTextKey};
    // A budget for all keys at once, then one for about 300 work entries: 9 runs merged in one
    // pass and records gathered in windows of about 1000.
    for (std::size_t budget : {kSortMemoryBudget, std::size_t{40000}}) {
        SCOPED_TRACE(budget);
        Write(kTempFolder, "REV.DAT", Reversed(2500));
        // The counts are cleared after the fixture has written its file and before the sort, so
        // the rename counted below can only be the sort's own, on the second budget too.
        files::FaultInjector::Clear();
        ASSERT_EQ(SortRecordFile("REV.DAT", kTempFolder, "", keys, kSortAscending, NoStop(), budget), kSortDone);
        // No merge pass renames anything: only the sorted copy takes the file's place.
        EXPECT_EQ(files::FaultInjector::Count(files::FileOp::Rename), 1);
        EXPECT_EQ(Numbers(Read(kTempFolder, "REV.DAT")), expected);
        EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"REV.DAT"});
    }
}

TEST_F(RecordSortTest, KeyTypesCompareByTheirValues) {
    // Bytes after a 16-bit key (the double) must not matter; doubles closer than 0.00001 are equal.
    const std::vector<SortRecord> records = {
        {"a", 5, 1.000002}, {"b", 0, -7}, {"c", -1, 1.000001}, {"d", 0, 1e9}, {"e", 300, 0.5},
    };
    struct Case {
        SortKey key;
        int direction;
        std::string order;  // texts in the sorted file
    };
    // By number the values are 5, 0, -1, 0, 300 for a to e. The -1 of c comes first only if the
    // field is read as signed, and b and d, both 0, stay in that order in both directions. By
    // value, a (1.000002) and c (1.000001) differ by 0.000001, below the tolerance, so a stays
    // ahead of c both ways although it is the larger.
    const Case cases[] = {
        {kNumberKey, kSortAscending, "cbdae"},
        {kNumberKey, kSortDescending, "eabdc"},
        {kValueKey, kSortAscending, "beacd"},  // a and c are equal and keep their order
        {kValueKey, kSortDescending, "daceb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Write(kTempFolder, "TYPES.DAT", records);
        const SortKey keys[] = {c.key};
        ASSERT_EQ(SortRecordFile("TYPES.DAT", kTempFolder, "", keys, c.direction, NoStop()), kSortDone);
        // The texts are single letters, so joining them gives the whole order as one string to
        // compare.
        std::string order;
        for (const auto& r : Read(kTempFolder, "TYPES.DAT")) {
            order += r.text;
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(RecordSortTest, LaterKeysDecideOnlyBetweenEqualEarlierKeys) {
    // The number key alone would give -3, 1, 2, 9. With the text first, the A records (9 and -3)
    // lead and the number only orders them among themselves, then does the same for the B records:
    // -3, 9, 1, 2.
    Write(kTempFolder, "TWO.DAT", {{"B", 2, 0}, {"A", 9, 0}, {"B", 1, 0}, {"A", -3, 0}});
    // The list may end with an entry whose last byte is 0.
    const SortKey keys[] = {kTextKey, kNumberKey, {0, 0, 0}, kValueKey};
    ASSERT_EQ(SortRecordFile("TWO.DAT", kTempFolder, "", keys, kSortAscending, NoStop()), kSortDone);
    EXPECT_EQ(Numbers(Read(kTempFolder, "TWO.DAT")), (std::vector<std::int16_t>{-3, 9, 1, 2}));
}

TEST_F(RecordSortTest, TheSortedKeyFileListsTheRecordsInKeyOrder) {
    Write(kTempFolder, "KEYS.DAT", {{"C", 1, 0}, {"A", 2, 0}, {"B", 3, 0}});
    // A key file of that name already exists, with longer records of another layout. The length
    // and count checked below show that it was replaced and not added to.
    test::SortFixture::Write(kTempFolder, "SORTED.KEY", {{"OLD", 0, 0}});
    const std::string before = Raw(kTempFolder, "KEYS.DAT");
    const SortKey keys[] = {kTextKey, kNumberKey};
    ASSERT_EQ(SortRecordFile("KEYS.DAT", kTempFolder, "SORTED.KEY", keys, kSortAscending, NoStop()), kSortDone);
    EXPECT_EQ(Raw(kTempFolder, "KEYS.DAT"), before);
    r_open sorted("SORTED.KEY", kTempFolder, kAccessRead);
    // An entry is the text key (6 bytes), the number key (2) and the 32-bit record number (4),
    // packed without gaps in the order of the key list.
    ASSERT_EQ(sorted.RecordLength(), 6 + 2 + 4);
    ASSERT_EQ(sorted.RecordCount(), 3);
    const std::string texts[] = {"A", "B", "C"};
    const std::int32_t numbers[] = {2, 3, 1};
    for (int n = 1; n <= 3; ++n) {
        std::uint8_t entry[12];
        ASSERT_EQ(sorted.ReadRecord(n, entry), 12);
        EXPECT_EQ(le::GetText(entry, 6), texts[n - 1]);
        // The records were numbered 1 to 3 in file order, so one list of expected numbers serves
        // both for the key bytes at offset 6 and for the record number at offset 8.
        EXPECT_EQ(le::GetInt16(entry + 6), numbers[n - 1]);
        EXPECT_EQ(le::GetInt32(entry + 8), numbers[n - 1]);
    }
    EXPECT_EQ(Names(kTempFolder), (std::vector<std::string>{"KEYS.DAT", "SORTED.KEY"}));
}

TEST_F(RecordSortTest, AKeyedFileStaysKeyedAndKeepsItsProtection) {
    Write(kDataFolder, "DB.04A", Reversed(1500), 1);
    const SortKey keys[] = {kTextKey};
    ASSERT_EQ(SortRecordFile("DB.04A", kDataFolder, "", keys, kSortAscending, NoStop()), kSortDone);
    r_open file("DB.04A", kDataFolder, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    // The sorted copy takes the file's place, so the key and the user integer survive only if the
    // sort carries them over to the copy.
    EXPECT_NE(file.Key(), 0);
    EXPECT_EQ(file.GetUserInt(1), 1);
    file.Close();
    const auto sorted = Read(kDataFolder, "DB.04A");
    ASSERT_EQ(sorted.size(), 1500U);
    // Record 1500 was written last with the smallest text, so it comes first after the sort.
    EXPECT_EQ(sorted.front().number, 1500);
    EXPECT_EQ(sorted.back().number, 1);
    EXPECT_EQ(Names(kDataFolder), std::vector<std::string>{"DB.04A"});
}

TEST_F(RecordSortTest, BadKeyListsAndFlaggedFilesAreRefused) {
    Write(kTempFolder, "BAD.DAT", Reversed(3));
    const std::string before = Raw(kTempFolder, "BAD.DAT");
    // First and last are one-based and inclusive. {10, 17, 6} has the eight bytes a double needs
    // but ends one past the 16-byte record, so it is the range that is refused there and not the
    // length.
    const std::vector<std::vector<SortKey>> lists = {
        {},                 // no key
        {{0, 0, 0}},        // only the end mark
        {{0, 3, 1}},        // byte 0
        {{5, 4, 1}},        // last before first
        {{10, 17, 6}},      // beyond the record
        {{7, 7, 4}},        // one byte for a 16-bit key
        {{9, 12, 6}},       // four bytes for a double
    };
    for (const auto& keys : lists) {
        EXPECT_EQ(SortRecordFile("BAD.DAT", kTempFolder, "", keys, kSortAscending, NoStop()), kSortFailed);
    }
    EXPECT_EQ(Raw(kTempFolder, "BAD.DAT"), before);

    {
        // The inner block ends this handle's life before the sort opens the file. The records go
        // in as B, then A, so the file is out of order and an answer of "nothing to do" could not
        // pass for the refusal.
        r_open flagged("FLAG.DAT", kModeCreate, kRecordVersion, 20, test::kSortRecordLength, kTempFolder);
        std::uint8_t bytes[test::kSortRecordLength] = {'B'};
        flagged.WriteRecord(1, bytes);
        bytes[0] = 'A';
        flagged.WriteRecord(2, bytes);
    }
    const SortKey keys[] = {kTextKey};
    EXPECT_EQ(SortRecordFile("FLAG.DAT", kTempFolder, "", keys, kSortAscending, NoStop()), kSortFailed);
    // The names differ only in letter case, so this holds only if the sort compares them without
    // regard to case.
    EXPECT_EQ(SortRecordFile("BAD.DAT", kTempFolder, "bad.dat", keys, kSortAscending, NoStop()), kSortFailed)
        << "the key file would take the file's place";
    EXPECT_EQ(Raw(kTempFolder, "BAD.DAT"), before);
    // A file that does not open did not read: its caller names it.
    EXPECT_EQ(SortRecordFile("NONE.DAT", kTempFolder, "", keys, kSortAscending, NoStop()), kSortUnread);
    EXPECT_EQ(Names(kTempFolder), (std::vector<std::string>{"BAD.DAT", "FLAG.DAT"}));
}

TEST_F(RecordSortTest, AStopAnywhereLeavesTheFileAndNoWorkFiles) {
    Write(kTempFolder, "STOP.DAT", Reversed(2500));
    const std::string before = Raw(kTempFolder, "STOP.DAT");
    const SortKey keys[] = {kTextKey};
    int polls = 0;
    {
        // A first sort that is never stopped counts the polls. The loop below then stops at each
        // of them in turn; with the same records and budget, the sort reaches them all again.
        ScriptedStop never(0);
        ASSERT_EQ(SortRecordFile("STOP.DAT", kTempFolder, "", keys, kSortAscending, never), kSortDone);
        polls = never.polls;
    }
    EXPECT_GE(polls, 2 + 3 + 3) << "after each full run, each pair merged, each block rewritten";
    for (int stopAt = 1; stopAt <= polls; ++stopAt) {
        SCOPED_TRACE(stopAt);
        // The counting sort left the file in key order. Without fresh reversed records the first
        // stop would be tried on a sorted file, with less work to interrupt.
        Write(kTempFolder, "STOP.DAT", Reversed(2500));
        ScriptedStop stop(stopAt);
        EXPECT_EQ(SortRecordFile("STOP.DAT", kTempFolder, "", keys, kSortAscending, stop), kSortStopped);
        EXPECT_EQ(Raw(kTempFolder, "STOP.DAT"), before);
        EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"STOP.DAT"});
    }
}

// What a sort that met the injected fault answers: a read of the file being sorted is told from
// every other failure (the sort's own work files, writes, renames), so its caller can name the file.
int FailureOf(files::FileOp op) {
    // Only the file name is compared, without its folder. The answer rests on the injector's
    // record of the failed file, so callers must ask before they clear the injector.
    return op == files::FileOp::Read && files::FaultInjector::FailedFile().filename() == "FAIL.DAT" ? kSortUnread
                                                                                                     : kSortFailed;
}

TEST_F(RecordSortTest, AFailedReadOrWriteLeavesTheFileAndNoWorkFiles) {
    const SortKey keys[] = {kTextKey};
    for (files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename,
                             files::FileOp::Truncate}) {
        // Set once the sort has made fewer than nth operations of this kind: the fault was then
        // never met, and a larger nth would add nothing. After 40 the steps grow by a quarter: 50,
        // 62, 77, 96, 120.
        bool completed = false;
        // Every one of the first operations, then ever sparser ones up to the rewrite's reads.
        for (int nth = 1; !completed && nth < 100000; nth += nth < 40 ? 1 : nth / 4) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            Write(kTempFolder, "FAIL.DAT", Reversed(2100));
            const std::string before = Raw(kTempFolder, "FAIL.DAT");
            // The fault is armed only after the fixture has written the file and its bytes have
            // been taken, so that nth counts the sort's operations alone.
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const int result = SortRecordFile("FAIL.DAT", kTempFolder, "", keys, kSortAscending, NoStop());
            // The count and the expected answer both come from the injector's state and must be
            // taken before the clearing below. That clearing in turn must precede the checks, or a
            // fault still waiting could strike their own reads.
            completed = files::FaultInjector::Count(op) < nth;
            const int expected = FailureOf(op);
            files::FaultInjector::Clear();
            EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"FAIL.DAT"});
            // A sort may also finish although an operation failed. Then the file must be fully
            // sorted, led by record 2100, just as when no fault was met; any other result must
            // leave the old bytes.
            if (completed || result == kSortDone) {
                EXPECT_EQ(result, kSortDone);
                EXPECT_EQ(Read(kTempFolder, "FAIL.DAT").front().number, 2100);
            } else {
                EXPECT_EQ(result, expected);
                EXPECT_EQ(Raw(kTempFolder, "FAIL.DAT"), before);
            }
        }
        // Guards against the loop ending at its upper limit, which would mean that later
        // operations were never tried.
        EXPECT_TRUE(completed);
    }
}

TEST_F(RecordSortTest, AFailureAmongRunsWindowsOrTheKeyFileLeavesTheFile) {
    // A budget of about 300 work entries: runs in a run file, a merge, windows of records.
    const SortKey keys[] = {kTextKey};
    // An empty name sorts the file itself; the other writes a key file, where the data file must
    // stay as it was whatever the result.
    for (std::string_view keyFile : {"", "OUT.KEY"}) {
        for (files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename,
                                 files::FileOp::Truncate}) {
            bool completed = false;
            for (int nth = 1; !completed && nth < 100000; nth += nth < 40 ? 1 : nth / 4) {
                SCOPED_TRACE(testing::Message() << "key file " << keyFile << " op " << static_cast<int>(op) << " nth "
                                                << nth);
                Write(kTempFolder, "FAIL.DAT", Reversed(2100));
                const std::string before = Raw(kTempFolder, "FAIL.DAT");
                files::FaultInjector::Clear();
                files::FaultInjector::FailNth(op, nth);
                const int result = SortRecordFile("FAIL.DAT", kTempFolder, keyFile, keys, kSortAscending, NoStop(), 40000);
                completed = files::FaultInjector::Count(op) < nth;
                const int expected = FailureOf(op);
                files::FaultInjector::Clear();
                if (result == kSortDone) {
                    r_open sorted(keyFile.empty() ? "FAIL.DAT" : keyFile, kTempFolder, kAccessRead);
                    EXPECT_EQ(sorted.RecordCount(), 2100);
                } else {
                    // Only a fault that was met excuses a failure; once the sort runs clear of it,
                    // it has to succeed.
                    EXPECT_FALSE(completed);
                    EXPECT_EQ(result, expected);
                    EXPECT_EQ(Raw(kTempFolder, "FAIL.DAT"), before);
                }
                if (keyFile.empty()) {
                    EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"FAIL.DAT"});
                } else {
                    EXPECT_EQ(Raw(kTempFolder, "FAIL.DAT"), before);
                    // Removing the key file lets the next trial start without an old one, and the
                    // listing after it then shows any work file left behind.
                    EXPECT_TRUE(files::RemoveFile(std::string(kTempFolder) + "OUT.KEY"));
                    EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"FAIL.DAT"});
                }
            }
            EXPECT_TRUE(completed);
        }
    }
}

// Each file sorted with the whole file in memory and with a budget that forces runs and output
// windows: both must give what a stable sort by the keys gives. Ids in the 16-bit field (where
// it is no key) tell equal keys apart.
TEST_F(RecordSortTest, EveryPathGivesTheStableOrder) {
    // The fixed seed gives the same records on each run, so a failing case can be repeated.
    std::mt19937 random(72);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<SortRecord> ties, sharedPrefix, closeDoubles, twoBlocks;
    for (int i = 1; i <= 300; ++i) {
        ties.push_back({std::string(1, static_cast<char>('A' + pick(3))), static_cast<std::int16_t>(i), 0});
        // Here the number is a key, so the value field carries the record's id instead, and it is
        // left out of this case's key list.
        sharedPrefix.push_back({"QQQQ" + std::string(1, static_cast<char>('a' + pick(4))), static_cast<std::int16_t>(pick(3)),
                                static_cast<double>(i)});
        // The values lie in clusters at 0, 1 and 2, at most 0.000001 wide. That is narrower than
        // the tolerance while the clusters are far apart, so "equal within the tolerance" stays a
        // consistent order for the stable sort.
        closeDoubles.push_back({"K", static_cast<std::int16_t>(pick(2)), pick(3) + pick(2) * 0.000001});
    }
    // More records than one read block holds (65,536 of 16 bytes).
    for (int i = 1; i <= 70000; ++i) {
        // Dropping the first digit leaves four, so 70000 records share at most 10000 texts and
        // ties are common across the whole file. The number wraps at 30000 to fit 16 bits.
        twoBlocks.push_back({std::to_string(10000 + pick(80000)).substr(1), static_cast<std::int16_t>(i % 30000), 0});
    }
    const std::vector<SortKey> text = {test::kTextKey};
    const std::vector<SortKey> all = {test::kTextKey, kNumberKey, kValueKey};
    struct Case {
        const char* name;
        std::vector<SortRecord> records;
        std::vector<SortKey> keys;
        int direction;
        // Small against the case's records where there are many: 300 records take 4800 bytes
        // against 600, and 70000 take 1,120,000 against 1,048,576.
        std::size_t smallBudget;
    };
    const Case cases[] = {
        {"one record", {{"Q", 1, 0}}, text, kSortAscending, 600},
        {"ties keep file order", ties, text, kSortAscending, 600},
        {"ties keep file order, descending", ties, text, kSortDescending, 600},
        {"keys sharing all but their last text byte", sharedPrefix, {test::kTextKey, kNumberKey}, kSortAscending, 600},
        {"descending keys decided by a double", closeDoubles, all, kSortDescending, 600},
        {"two read blocks", twoBlocks, text, kSortDescending, std::size_t{1} << 20},
    };
    // The order written out plainly: keys in turn, doubles closer than the tolerance equal.
    const auto compare = [](const SortKey& key, const SortRecord& a, const SortRecord& b) {
        // The key's type alone picks the field, which works because the text, number and value
        // keys have different types; whatever is neither value nor number is compared as text.
        if (key.Type == kValueKey.Type) {
            return std::fabs(a.value - b.value) < 0.00001 ? 0 : (a.value < b.value ? -1 : 1);
        }
        if (key.Type == kNumberKey.Type) {
            return (a.number > b.number) - (a.number < b.number);
        }
        return a.text.compare(b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
    };
    const auto flat = [](const std::vector<SortRecord>& records) {
        std::vector<std::string> out;
        for (const SortRecord& r : records) {
            // std::to_string prints six decimals, so values 0.000001 apart remain distinct here,
            // and a swap of two records that count as equal shows up in the comparison.
            out.push_back(r.text + "/" + std::to_string(r.number) + "/" + std::to_string(r.value));
        }
        return out;
    };
    for (const Case& c : cases) {
        std::vector<SortRecord> expected = c.records;
        std::stable_sort(expected.begin(), expected.end(), [&](const SortRecord& a, const SortRecord& b) {
            for (const SortKey& key : c.keys) {
                if (const int order = compare(key, a, b); order != 0) {
                    // The direction flips the answer of the deciding key only. Records equal in
                    // all keys reach the final false in both directions and so keep their file
                    // order.
                    return c.direction == kSortAscending ? order < 0 : order > 0;
                }
            }
            return false;
        });
        for (std::size_t budget : {kSortMemoryBudget, c.smallBudget}) {
            SCOPED_TRACE(testing::Message() << c.name << ", budget " << budget);
            // Written again for each budget, since the sort before it left the file in order and
            // the small budget would otherwise have nothing to sort.
            Write(kTempFolder, "PATH.DAT", c.records);
            ASSERT_EQ(SortRecordFile("PATH.DAT", kTempFolder, "", c.keys, c.direction, NoStop(), budget), kSortDone);
            EXPECT_EQ(flat(Read(kTempFolder, "PATH.DAT")), flat(expected));
            EXPECT_EQ(Names(kTempFolder), std::vector<std::string>{"PATH.DAT"});
        }
    }
}

TEST_F(RecordSortTest, AnEmptyFileSorts) {
    Write(kTempFolder, "EMPTY.DAT", {});
    const SortKey keys[] = {kTextKey};
    EXPECT_EQ(SortRecordFile("EMPTY.DAT", kTempFolder, "", keys, kSortAscending, NoStop()), kSortDone);
    // Even without records a key file must be created, one that opens and counts 0, so a caller
    // need not treat an empty file as a special case.
    EXPECT_EQ(SortRecordFile("EMPTY.DAT", kTempFolder, "E.KEY", keys, kSortAscending, NoStop()), kSortDone);
    r_open key("E.KEY", kTempFolder, kAccessRead);
    EXPECT_TRUE(key.IsOpen());
    EXPECT_EQ(key.RecordCount(), 0);
}

}  // namespace
}  // namespace qv

// The table lists of the table picker (kinds, new-table entry, oversized and missing
// directories) and the upload-file entries (codes and names, unreadable and binary files), also
// the damaged directories and upload files of tests/corpus.

#include <map>
#include <random>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/picklists/TablePickList.h"
#include "core/picklists/tests/PickListFixture.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "testing/EachReadFailing.h"
#include "testing/DamagedFiles.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Exercises the table picker from directory to entry, then the upload files from folder to code
// and name. The directory tests write BT.FHB, list it with ListTables, and often read a table
// again with ReadPickedTable, so that list and reading must agree on what is there. The upload
// tests go through ListUploadFiles, ReadUploadHeader and UploadFileEntry, where each kind of
// failure must keep its own state. Entries are GB2312, and this helper turns them into UTF-8 for
// comparison with the literals here.
std::vector<std::string> Utf8(const std::vector<std::string>& gb) {
    std::vector<std::string> out;
    for (const std::string& s : gb) out.push_back(text::ToUtf8(s));
    return out;
}

// Gives a table with its number and titles set. A default TableParamRecord stands beside it in the
// tests as the table not defined, which lists as its letter alone.
TableParamRecord Defined(const char* number, const char* utf8Main, const char* utf8Sub = "") {
    TableParamRecord table;
    table.ReportNumber = number;
    table.MainTitle = Gb(utf8Main);
    table.Subtitle = Gb(utf8Sub);
    table.Structure = 'Y';
    return table;
}

class TablePickListTest : public test::PickListFixture {
protected:
    // Writes tables that are all alike, for tests where only the count matters.
    static void WriteBaseTables(int count) {
        std::vector<TableParamRecord> tables;
        for (int t = 1; t <= count; ++t) tables.push_back(Defined("N", "T"));
        WriteTables(tables);
    }
};

// With year 2004 and period 3, "&1" becomes 2004 and "&4" becomes 三. The second table is undefined
// and keeps its row, so the letters stay in step with the table numbers. The third has both titles
// and shows the subtitle. The new entry is table 4, one past the count.
TEST_F(TablePickListTest, BaseTablesWithTheirTitlesAndTheNewTableEntry) {
    Context().CurrentPeriod = 3;
    WriteTables({Defined("Q01", "&1年&4季度报表"), TableParamRecord{}, Defined("Q03", "主", "副")});
    const TableList list = ListTables(kPickBaseTables, true);
    EXPECT_THAT(Utf8(list.entries), ElementsAre(" A.Q01 2004年三季度报表", " B.", " C.Q03 副", " D."));
    EXPECT_THAT(list.tables, ElementsAre(1, 2, 3, 4));
    EXPECT_TRUE(list.newEntry);
    EXPECT_EQ(list.tableCount, 3);

    EXPECT_EQ(ListTables(kPickBaseTables, false).entries.size(), 3u);
}

// A directory whose signature is overwritten is no directory: not listed as tables, and said to
// be one that did not read rather than taken for none.
TEST_F(TablePickListTest, ADirectoryWhoseSignatureIsOverwrittenIsNotListed) {
    WriteTables({Defined("Q01", "甲"), Defined("Q02", "乙")});
    std::string bytes = machine.ReadFile("C:\\T.QF3\\PARA\\BT.FHB");
    // Ten bytes replace ten, so the file's length and the fields after the signature stay as they
    // were, and only the signature can cause the refusal.
    bytes.replace(2, 10, "KVLDATALIX");
    machine.WriteFile("C:\\T.QF3\\PARA\\BT.FHB", bytes);
    const TableList list = ListTables(kPickBaseTables, false);
    EXPECT_TRUE(list.unread);
    EXPECT_EQ(list.tableCount, 0);
    EXPECT_TRUE(list.entries.empty());
    TableParamRecord record;
    // Reading a single table must refuse the directory as the list does.
    EXPECT_EQ(ReadPickedTable(kPickBaseTables, 1, record), 0);
}

TEST_F(TablePickListTest, NewBaseTableOnlyBelowTwentyFourButEveryTableIsListed) {
    struct Case {
        int tables;
        std::size_t entries;
        bool newEntry;
    };
    // 23 tables give 24 rows, the last for a new one; 24 tables leave no room for another; 30
    // tables are all listed although they are past that limit.
    for (const Case& c : {Case{23, 24, true}, Case{24, 24, false}, Case{30, 30, false}}) {
        WriteBaseTables(c.tables);
        const TableList list = ListTables(kPickBaseTables, true);
        EXPECT_EQ(list.entries.size(), c.entries) << c.tables;
        EXPECT_EQ(list.newEntry, c.newEntry) << c.tables;
        // Without an inter-table entry, row n stands for table n, so the last number equals the
        // row count whether or not the last row is a new table.
        EXPECT_EQ(list.tables.back(), static_cast<int>(c.entries)) << c.tables;
    }
    TableParamRecord record;
    EXPECT_EQ(ReadPickedTable(kPickBaseTables, 30, record), 1);
    EXPECT_EQ(record.ReportNumber, "N");
}

TEST_F(TablePickListTest, InterTableEntryComesFirstAndOnlyWithTables) {
    // No directory has been written yet and no new entry is asked for, so an inter-table entry
    // would have nothing to relate to.
    EXPECT_TRUE(ListTables(kPickBaseTablesWithInterTable, false).entries.empty());
    WriteTables({Defined("1", "甲"), Defined("2", "乙")});
    const TableList list = ListTables(kPickBaseTablesWithInterTable, false);
    EXPECT_THAT(Utf8(list.entries), ElementsAre(" @.表间", " A.1 甲", " B.2 乙"));
    // Number 0 marks the inter-table row and moves each table one row down: row 2 stands for table
    // 1.
    EXPECT_THAT(list.tables, ElementsAre(0, 1, 2));
}

TEST_F(TablePickListTest, NumberedTablesAlwaysOfferANewOne) {
    // The estimation directory is missing, which counts as empty, so the new table is number 1.
    EXPECT_THAT(ListTables(kPickEstimationTables, true).entries, ElementsAre(" 001."));
    WriteItems(test::kJstj, kSimpleTableDirectory, kTableParamLength,
               std::vector<TableParamRecord>{Defined("J1", "简")});
    EXPECT_THAT(Utf8(ListTables(kPickSimpleTables, true).entries), ElementsAre(" 001.J1 简", " 002."));
}

TEST_F(TablePickListTest, DirectoryOfAnotherRecordLengthOrNoTaskListsNothing) {
    test::WriteRecords(test::kPara, kBaseTableDirectory, 40, {"A", "B"});
    // The count can still be used when the records have a length of 40, so both rows are listed,
    // but by letter alone because no record reads as a table.
    EXPECT_THAT(ListTables(kPickBaseTables, false).entries, ElementsAre(" A.", " B."));
    TableParamRecord record;
    EXPECT_EQ(ReadPickedTable(kPickBaseTables, 1, record), 0);
    // A failed read leaves the record cleared, so nothing of an earlier table can be taken for
    // this one.
    EXPECT_EQ(record, TableParamRecord{});

    Context().CurrentTaskNumber = 0;
    // Without a task not even the new-table entry is offered, since there is no folder to put the
    // table in.
    EXPECT_TRUE(ListTables(kPickBaseTables, true).entries.empty());
}

TEST_F(TablePickListTest, SeededDamageToTheDirectoryNeverBreaksTheList) {
    WriteTables({Defined("Q01", "&1年&4季度报表"), Defined("Q02", "主", "副")});
    const std::string whole = machine.ReadFile("C:\\T.QF3\\PARA\\BT.FHB");
    // A count far beyond the file lists what the file holds.
    std::string counted = whole;
    // These four bytes hold the record count. Read low byte first they make 0x3B9ACA00, one
    // thousand million, while the file still holds two records.
    counted[13] = '\x00';
    counted[14] = '\xCA';
    counted[15] = '\x9A';
    counted[16] = '\x3B';
    machine.WriteFile("C:\\T.QF3\\PARA\\BT.FHB", counted);
    EXPECT_EQ(ListTables(kPickBaseTables, false).entries.size(), 2u);

    // A fixed seed makes the same damage in each run, so a failing round can be repeated by its
    // number.
    std::mt19937 random(1213);
    for (int round = 0; round < 300; ++round) {
        // Each round starts again from the whole file, so damage does not pile up. Up to six bytes
        // change, fewer when a position is drawn twice.
        std::string bytes = whole;
        for (int i = 0; i < 6; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        machine.WriteFile("C:\\T.QF3\\PARA\\BT.FHB", bytes);
        const TableList list = ListTables(kPickBaseTablesWithInterTable, true);
        // The picker finds a table by its row, so the two vectors must keep the same length
        // whatever the bytes say.
        EXPECT_EQ(list.entries.size(), list.tables.size()) << round;
        // GB2312 characters take two bytes. An entry ending between them would show a broken
        // character, so its end must lie on a boundary.
        for (const std::string& entry : list.entries) EXPECT_TRUE(text::IsCharBoundary(entry, entry.size())) << round;
    }
}

TEST_F(TablePickListTest, UploadFilesOfThePeriodListedByCodeAndName) {
    const std::string folder = "C:\\UP\\";
    machine.WriteFile("C:\\UP\\B.03Z", Gb("  123 45 \r\n甲 公 司\r\nrest\r\n"));
    machine.WriteFile("C:\\UP\\A.03Z", "");
    machine.WriteFile("C:\\UP\\C.04Z", "999\n");
    machine.WriteFile("C:\\UP\\D.Z", "1\n2\n");
    std::string binary;
    // 37 is odd, so the low byte of i * 37 runs through all 256 values, zeros and line ends among
    // them.
    for (int i = 0; i < 4000; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
    machine.WriteFile("C:\\UP\\E.03Z", binary);

    Context().CurrentPeriod = 3;
    const auto files = ListUploadFiles(folder).value();
    // Period 3 takes A, B and E. C.04Z belongs to another period and D.Z to an annual task.
    ASSERT_EQ(files.size(), 3u);
    // Blanks inside the text go as well as those around it: "  123 45 " becomes 12345. The third
    // line of the file plays no part.
    EXPECT_EQ(text::ToUtf8(UploadFileEntry(folder, files[1].name)), "12345 甲公司");
    EXPECT_EQ(UploadFileEntry(folder, files[0].name), "A.03Z");
    EXPECT_EQ(UploadFileEntry(folder, "GONE.03Z"), "GONE.03Z");
    const std::string garbage = UploadFileEntry(folder, files[2].name);
    // The longest entry is 109 bytes: 49 of code, one blank and 59 of name.
    EXPECT_LE(garbage.size(), 49u + 1u + 59u);
    EXPECT_TRUE(text::IsCharBoundary(garbage, garbage.size()));

    // Period 0 stands for an annual task, whose upload files end in .Z without a month.
    Context().CurrentPeriod = 0;
    const auto annual = ListUploadFiles(folder).value();
    ASSERT_EQ(annual.size(), 1u);
    EXPECT_EQ(UploadFileEntry(folder, annual[0].name), "1 2");
    EXPECT_TRUE(ListUploadFiles("").value().empty());
}

// An upload whose header does not read, at whichever read, gives no code nor name (nor those of
// a shorter file): the reader says Unread and the list shows the file's own name.
TEST_F(TablePickListTest, AnUploadHeaderThatDoesNotReadIsToldApart) {
    // The 20000 blanks push the name line far behind the code, so reading the header takes more
    // than one read and a later one can fail after the code is known.
    machine.WriteFile("C:\\UP\\B.03Z", "12345" + std::string(20000, ' ') + Gb("\r\n甲公司\r\n"));
    std::string code;
    std::string unit;
    const int reads = test::FailEachReadInTurn(
        [&] {
            EXPECT_EQ(ReadUploadHeader("C:\\UP\\", "B.03Z", code, unit), UploadHeaderRead::Read);
            EXPECT_EQ(code, "12345");
        },
        [&](int) {
            // code and unit are shared by all the calls. Finding them empty shows that the reader
            // clears them and does not leave a half-read header behind.
            EXPECT_EQ(ReadUploadHeader("C:\\UP\\", "B.03Z", code, unit), UploadHeaderRead::Unread);
            EXPECT_TRUE(code.empty());
            EXPECT_TRUE(unit.empty());
        });
    EXPECT_GT(reads, 1) << "the fixture spans several reads";
    test::FailEachReadInTurn([&] { (void)UploadFileEntry("C:\\UP\\", "B.03Z"); },
                             [&](int) {
                                 // Starts as Read, the opposite of what is expected, so the check
                                 // passes only if the call sets it.
                                 UploadHeaderRead state = UploadHeaderRead::Read;
                                 EXPECT_EQ(UploadFileEntry("C:\\UP\\", "B.03Z", &state), "B.03Z");
                                 EXPECT_EQ(state, UploadHeaderRead::Unread) << "told apart, for the picker to say";
                             });
    EXPECT_EQ(ReadUploadHeader("C:\\UP\\", "GONE.03Z", code, unit), UploadHeaderRead::None);
    // There and not opened: no upload without a code.
    files::FaultInjector::FailNth(files::FileOp::Open, 1);
    EXPECT_EQ(ReadUploadHeader("C:\\UP\\", "B.03Z", code, unit), UploadHeaderRead::Unread);
    files::FaultInjector::Clear();
}

// lists-N-: N tables listed (what the file holds, never more than its count), each entry on a
// character boundary and its table read again (none from records of another length); the
// inter-table entry only beside tables or a new one.
TEST_F(TablePickListTest, DamagedDirectoriesOnDisk) {
    Context().CurrentPeriod = 3;
    // Exact entries for some of the files. Those without a row here go through the general checks
    // below only.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"lists-3-valid.FHB", {" @.表间", " A.Q01 2004年三季度报表", " B.", " C.Q03 副", " D."}},
        {"lists-3-count-huge.FHB", {" @.表间", " A.Q01 2004年三季度报表", " B.", " C.Q03 副", " D."}},
        {"lists-2-record-cut.FHB", {" @.表间", " A.Q01 2004年三季度报表", " B.", " C."}},
        // Records of another length: listed, none read as a table.
        {"lists-3-record-length-184.FHB", {" @.表间", " A.", " B.", " C.", " D."}},
        {"lists-0-empty.FHB", {" @.表间", " A."}},
    };
    for (const test::DamagedFile& file : test::DamagedFiles("table-directory")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\T.QF3\\PARA\\BT.FHB", file.bytes);
        const TableList list = ListTables(kPickBaseTablesWithInterTable, true);
        ASSERT_TRUE(file.name.starts_with("lists-"));
        // The file name carries the expected count after "lists-". stoi stops at the next hyphen,
        // so "lists-3-valid.FHB" gives 3.
        const int tables = std::stoi(file.name.substr(6));
        EXPECT_EQ(list.tableCount, tables);
        EXPECT_EQ(list.entries.size(), list.tables.size());
        EXPECT_EQ(list.newEntry, tables < 24);
        // One row is added for the inter-table entry and one for a new table while there are fewer
        // than 24: 3 tables give 5 rows, 0 give 2, and 24 would give 25.
        EXPECT_EQ(list.entries.size(), static_cast<std::size_t>(tables) + 1 + (tables < 24 ? 1 : 0));
        for (const std::string& entry : list.entries) EXPECT_TRUE(text::IsCharBoundary(entry, entry.size()));
        if (const auto it = expected.find(file.name); it != expected.end()) EXPECT_EQ(Utf8(list.entries), it->second);
        for (int t = 1; t <= tables; ++t) {
            TableParamRecord record;
            // ReadPickedTable gives 1 or 0, compared here with true or false. Records of another
            // length are listed but must not read. Reading by the plain base kind works because
            // both base kinds share one directory.
            EXPECT_EQ(ReadPickedTable(kPickBaseTables, t, record), file.name.find("record-length") == std::string::npos) << t;
        }
        TableParamRecord beyond;
        EXPECT_EQ(ReadPickedTable(kPickBaseTables, tables + 1, beyond), 0) << "nothing beyond what was listed";
    }
}

// Every upload file gives an entry of at most a code and a name, on character boundaries; one
// that cannot be read gives its file's name, and so does one that ends before its name line
// begins: what is left of a cut file, told apart as damaged.
TEST_F(TablePickListTest, DamagedUploadFilesOnDisk) {
    // 29 characters of two bytes make 58, the most that fits whole into the 59 bytes of a name; a
    // thirtieth would need 60.
    std::string twentyNine;
    for (int i = 0; i < 29; ++i) twentyNine += "甲";
    // Rows that give U.03Z differ only in their state, which is why both parts are kept. In the
    // last row the code stops at 48 letters: a two-byte character after them would need byte 50,
    // one past the limit of 49, so it is dropped whole.
    const std::map<std::string, std::pair<std::string, UploadHeaderRead>> expected = {
        {"valid.03Z", {"12345 甲公司", UploadHeaderRead::Read}},
        {"lines-ending-in-lf.03Z", {"123 甲公司", UploadHeaderRead::Read}},
        {"no-line-end.03Z", {"U.03Z", UploadHeaderRead::Damaged}},
        {"code-alone.03Z", {"U.03Z", UploadHeaderRead::Damaged}},
        {"lone-cr-line-ends.03Z", {"U.03Z", UploadHeaderRead::Damaged}},
        {"empty.03Z", {"U.03Z", UploadHeaderRead::None}},
        {"code-of-5000-characters.03Z", {std::string(49, 'A') + " 甲公司", UploadHeaderRead::Read}},
        {"name-of-5000-characters.03Z", {"123 " + twentyNine, UploadHeaderRead::Read}},
        {"both-of-5000-characters-without-line-ends.03Z", {"U.03Z", UploadHeaderRead::Damaged}},
        {"zero-inside-the-code.03Z", {"12 甲公司", UploadHeaderRead::Read}},
        {"half-character-at-the-limit.03Z", {std::string(48, 'A') + " 乙", UploadHeaderRead::Read}},
    };
    for (const test::DamagedFile& file : test::DamagedFiles("upload-file")) {
        SCOPED_TRACE(file.name);
        // Each file is written under the same name, so an entry that falls back to the file's name
        // is U.03Z whatever the file is called in the corpus.
        machine.WriteFile("C:\\UP\\U.03Z", file.bytes);
        // No expected row has Unread, so a call that left this starting value alone would fail the
        // comparison.
        UploadHeaderRead state = UploadHeaderRead::Unread;
        const std::string entry = UploadFileEntry("C:\\UP\\", "U.03Z", &state);
        EXPECT_LE(entry.size(), 49u + 1u + 59u);
        EXPECT_TRUE(text::IsCharBoundary(entry, entry.size()));
        if (const auto it = expected.find(file.name); it != expected.end()) {
            EXPECT_EQ(text::ToUtf8(entry), it->second.first);
            EXPECT_EQ(state, it->second.second);
        }
    }
}

}  // namespace
}  // namespace qv

// Table directory records and header items: their bytes on disk and reading them back.

#include <array>
#include <string>
#include <vector>

#include "core/helpers/WorkCopies.h"
#include "core/layout/RecordFileIo.h"
#include "core/layout/TableDirectory.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/files/ReplaceFile.h"

namespace qv {
namespace {

using test::kPara;

class TableParamTest : public test::LayoutFixture {};

// The values are chosen so that a wrong byte order or a lost sign shows. 300 is 0x012C and is
// stored as 2C 01, -2 is 0xFFFE and is stored as FE FF, and 0x1234 is stored as 34 12.
TEST_F(TableParamTest, RecordBytesLieAtTheirOffsets) {
    TableParamRecord table;
    table.MainTitle = Gb("工业企业主要指标");
    table.Subtitle = "SUB";
    table.ReportNumber = "No.1";
    table.CompilingUnit = "UNIT";
    table.MoneyUnit = Gb("千元");
    table.Structure = 'K';
    table.Type = 'V';
    table.Rows = 300;
    table.Columns = -2;
    table.ValueA = 9;
    table.ValueB = 0x1234;
    std::array<std::uint8_t, kTableParamLength> bytes{};
    table.Encode(bytes.data());
    // Building the string from a bare pointer stops at the first zero, so these checks cover each
    // text's closing zero as well as its offset.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 51)), "SUB");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 92)), "No.1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 113)), "UNIT");
    EXPECT_EQ(bytes[175], 'K');
    EXPECT_EQ(bytes[176], 'V');
    EXPECT_EQ(bytes[177] | bytes[178] << 8, 300);
    EXPECT_EQ(bytes[179], 0xFE);
    EXPECT_EQ(bytes[180], 0xFF);
    EXPECT_EQ(bytes[183], 0x34);
    EXPECT_EQ(bytes[184], 0x12);
    // Decoding compares the whole record, including the fields whose offsets are not checked one
    // by one above.
    EXPECT_EQ(TableParamRecord::Decode(bytes.data()), table);
}

TEST_F(TableParamTest, LongTitlesAreCutOnACharacterBoundary) {
    TableParamRecord table;
    // The title has 51 bytes and one must stay free for the zero. The X and 24 characters take 1 +
    // 48 = 49; the 25th would fill bytes 49 and 50 and leave no room, and half of it would be a
    // broken character.
    table.MainTitle = "X" + Gb("一二三四五六七八九十一二三四五六七八九十一二三四五");  // 51 bytes
    std::array<std::uint8_t, kTableParamLength> bytes{};
    // Filled with a value other than zero, so the zeros found below must have been written by
    // Encode.
    bytes.fill(0xEE);
    table.Encode(bytes.data());
    const TableParamRecord back = TableParamRecord::Decode(bytes.data());
    EXPECT_EQ(back.MainTitle.size(), 49U) << "one byte of X and 24 whole characters";
    EXPECT_EQ(bytes[49], 0);
    EXPECT_EQ(bytes[50], 0);
    EXPECT_EQ(bytes[51], 0) << "the subtitle is written too";
}

TEST_F(TableParamTest, DirectoryRecordsReadBackAndDamageIsRefused) {
    WriteTables({Table(3, 4), Table(0, 0, 0)});
    {
        // The block closes the directory before ReadTables opens it again.
        r_open directory(kBaseTableDirectory, kPara, kAccessUpdate);
        TableParamRecord table = Table(7, 8);
        table.ValueA = 5;
        EXPECT_EQ(WriteTableParams(directory, 2, table), 1);
        TableParamRecord read;
        // A value left in the record beforehand shows that a failed read clears it and does not
        // leave old data for the caller.
        read.Rows = 99;
        EXPECT_EQ(ReadTableParams(directory, 3, read), 0) << "beyond the last table";
        EXPECT_EQ(read, TableParamRecord{}) << "cleared all the same";
    }
    const auto tables = ReadTables();
    ASSERT_EQ(tables.size(), 2U);
    EXPECT_EQ(tables[0], Table(3, 4));
    EXPECT_EQ(tables[1].Rows, 7);
    EXPECT_EQ(tables[1].ValueA, 5);

    // A file whose records are not directory records is not read as one.
    WriteItems(kPara, "BT.BAD", kHeaderRowItemLength, std::vector<HeaderRowItem>{Row("1", 0, 1)});
    // The file opens as a valid record file, so it is ReadTableParams that must turn down the
    // unsuitable records.
    r_open other("BT.BAD", kPara, kAccessRead);
    TableParamRecord read;
    EXPECT_EQ(ReadTableParams(other, 1, read), 0);
}

// Taking out the last table (with the empty slot before it) leaves what followed the counted
// records after the ones left: no table's bytes, not the delete's to drop.
TEST_F(TableParamTest, TakingOutTheLastTableKeepsWhatFollowsTheRecords) {
    // Slot 2 is empty, so removing table 3 leaves nothing worth keeping after table 1 and the
    // directory shrinks from three records to one.
    WriteTables({Table(3, 4), Table(0, 0, 0), Table(5, 6)});
    const std::string path = std::string(kPara) + std::string(kBaseTableDirectory);
    // Appended past the counted records, so the header's count does not include these bytes.
    machine.WriteFile(path, machine.ReadFile(path) + "<after the records>");
    ASSERT_TRUE(RemoveTableFromDirectory(kBaseTableDirectory, kPara, 3));
    EXPECT_EQ(ReadTables(), std::vector<TableParamRecord>{Table(3, 4)});
    EXPECT_TRUE(machine.ReadFile(path).ends_with("<after the records>"));
}

// A table added to a directory goes before what followed its counted records, the slots up to
// it undefined; what followed stays after the records.
TEST_F(TableParamTest, ATableAddedGoesBeforeWhatFollowsTheRecords) {
    const std::string path = std::string(kPara) + std::string(kBaseTableDirectory);
    // 3 is the next free slot after two tables; 5 leaves slots 3 and 4 to be filled with undefined
    // records.
    for (const int n : {3, 5}) {
        SCOPED_TRACE(n);
        WriteTables({Table(3, 4), Table(5, 6)});
        machine.WriteFile(path, machine.ReadFile(path) + "<after the records>");
        WorkCopies work;
        ASSERT_EQ(WriteDirectoryRecord(kBaseTableDirectory, kPara, n, Table(7, 8), work, true), DirectoryRecordWrite::Written);
        // The record goes into a work copy, so the directory is read back only after the commit.
        ASSERT_TRUE(work.Commit());
        std::vector<TableParamRecord> tables{Table(3, 4), Table(5, 6)};
        // Default records stand for the undefined slots. For n = 5 the list grows from 2 to 4 and
        // the new table becomes the fifth; for n = 3 it stays at 2.
        tables.resize(static_cast<std::size_t>(n - 1));
        tables.push_back(Table(7, 8));
        EXPECT_EQ(ReadTables(), tables);
        EXPECT_TRUE(machine.ReadFile(path).ends_with("<after the records>"));
    }
}

// A directory written over its bytes as read, of plain or flagged records: the records are the
// new ones, the header's title and user integers and what followed the counted records stay.
TEST_F(TableParamTest, ADirectoryWrittenOverItsBytesKeepsItsHeaderAndWhatFollowsItsRecords) {
    const std::string path = std::string(kPara) + std::string(kBaseTableDirectory);
    // Type 10 makes plain records and type 20 flagged ones; both must come through the rewrite.
    for (const int typeCode : {10, 20}) {
        SCOPED_TRACE(typeCode);
        {
            r_open directory(kBaseTableDirectory, kModeCreate, kRecordVersion, typeCode, kTableParamLength, kPara);
            ASSERT_TRUE(directory.IsOpen());
            for (int n = 1; n <= 2; ++n) ASSERT_EQ(WriteTableParams(directory, n, Table(n, n)), 1);
            ASSERT_EQ(directory.SetUserInt(2, 40), 1);
            ASSERT_EQ(directory.SetTitle("TITLE"), 1);
        }
        machine.WriteFile(path, machine.ReadFile(path) + "<after the records>");
        // Read before the rewrite, because WriteRecordFileOver takes the title, the user integers
        // and the trailing bytes from this result.
        const RecordFileRead read = ReadWholeRecordFile(kBaseTableDirectory, kPara, kTableParamLength, 999, true);
        ASSERT_EQ(read.State, CodeFileState::Read);
        // Three records replace two, so the bytes after them have to move further back and must
        // not be overwritten.
        const std::vector<TableParamRecord> tables{Table(7, 1), Table(7, 2), Table(7, 3)};
        std::vector<std::uint8_t> records(tables.size() * kTableParamLength);
        // Records lie end to end in one buffer, with record n, counted from 0, at n *
        // kTableParamLength.
        for (std::size_t n = 0; n < tables.size(); ++n) tables[n].Encode(records.data() + n * kTableParamLength);
        files::ReplaceFile work(path);
        ASSERT_TRUE(WriteRecordFileOver(work, read, records));
        ASSERT_TRUE(work.Commit());
        EXPECT_EQ(ReadTables(), tables);
        r_open directory(kBaseTableDirectory, kPara, kAccessRead);
        EXPECT_EQ(directory.GetUserInt(2), 40);
        std::string title;
        ASSERT_EQ(directory.GetTitle(title), 1);
        EXPECT_EQ(title, "TITLE");
        EXPECT_TRUE(machine.ReadFile(path).ends_with("<after the records>"));
    }
}

TEST_F(TableParamTest, HeaderItemsKeepTheirFieldsAndDecimalsSwitchForm) {
    // -3 as a 16-bit number is 0xFFFD, stored low byte first as FD FF at offsets 43 and 44.
    HeaderColumnItem column = Column('F', -3);
    std::array<std::uint8_t, kHeaderColumnItemLength> bytes{};
    column.Encode(bytes.data());
    EXPECT_EQ(bytes[45], 'F');
    EXPECT_EQ(bytes[43], 0xFD);
    EXPECT_EQ(bytes[44], 0xFF);
    HeaderColumnItem back = HeaderColumnItem::Decode(bytes.data());
    EXPECT_EQ(back.Dec, -3);
    // Passing true cuts Dec to its low byte, so the field reads 253 while Decimals() still answers
    // -3. Passing false extends the byte's sign and brings -3 back, so Dec itself can be trusted
    // only when its form is known.
    ConvertHeaderItemNumber(back, true);
    EXPECT_EQ(back.Dec, 0xFD) << "the low byte only";
    EXPECT_EQ(back.Decimals(), -3);
    ConvertHeaderItemNumber(back, false);
    EXPECT_EQ(back.Dec, -3) << "widened with its sign";

    HeaderRowItem row = Row("12", 4, -1);
    std::array<std::uint8_t, kHeaderRowItemLength> rowBytes{};
    row.Encode(rowBytes.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rowBytes.data() + 61)), "12");
    EXPECT_EQ(rowBytes[68], 4);
    // Lev takes a single signed byte, so -1 is 0xFF and must decode to -1 again, not 255.
    EXPECT_EQ(rowBytes[70], 0xFF);
    const HeaderRowItem rowBack = HeaderRowItem::Decode(rowBytes.data());
    EXPECT_EQ(rowBack.Number, "12");
    EXPECT_EQ(rowBack.Lev, -1);
    EXPECT_FALSE(rowBack.IsCaptionRow());
    EXPECT_TRUE(Row("0", 0, 0).IsCaptionRow());
}

}  // namespace
}  // namespace qv

/*
 * Tests the way from a choice on the copy page to the text handed to a grid. SourceFileOf turns
 * the choice into a file name, folder and item kind; ReadSourceItems loads and checks that file;
 * ItemCells shows one item as cells, and GridCommandText writes all items as an exchange text. The
 * list functions supply the rows a user chooses from. Files are written for a unit task and an
 * aggregation task, and messages collects what is said, so it is cleared wherever a test counts
 * the messages of one step.
 */
#include "core/blocks/ParameterSource.h"

#include <gtest/gtest.h>

#include "core/layout/PrintLayoutItem.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/ItemRecords.h"
#include "core/blocks/tests/SourceFixture.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"

namespace qv {
namespace {

using test::kAbcAnal;
using test::kAbcPara;
using test::kHzPara;
using test::kTemp;
using test::WriteItems;

class ParameterSourceTest : public test::SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        messages.AcceptNotices();
        // Taken after the base SetUp, so the tasks are those the fixture has prepared.
        tasks = SourceTasks::Current();
    }

    // The arguments are narrowed to 16 bits, which keeps negative widths and values such as 0x0103
    // intact for the tests that need them.
    static HeaderColumnItem Column(std::string_view utf8, char attrib, int layer = 1, int dec = 2, int width = 12) {
        HeaderColumnItem item;
        item.Caption = Gb(utf8);
        item.Attrib = attrib;
        item.Layer = static_cast<std::int16_t>(layer);
        item.Dec = static_cast<std::int16_t>(dec);
        item.Width = static_cast<std::int16_t>(width);
        return item;
    }

    // Takes the caption as bytes that are already encoded, whereas Column converts its caption
    // itself.
    static HeaderRowItem Row(std::string caption, std::string number, int dec, int lev) {
        HeaderRowItem item;
        item.Caption = std::move(caption);
        item.Number = std::move(number);
        item.Dec = static_cast<std::int16_t>(dec);
        item.Lev = static_cast<std::int8_t>(lev);
        return item;
    }

    // When block is true the tests pass kItemNone, as the kind then comes from the block's own
    // header. A failed read is reported here and gives empty items, so the caller gets a value
    // either way.
    SourceItems Read(std::string_view name, std::string_view folder, int kind, bool block = false) {
        const auto items = ReadSourceItems({std::string(name), std::string(folder), kind, block});
        EXPECT_TRUE(items.has_value()) << name;
        return items.value_or(SourceItems{});
    }

    test::MessageScript messages;
    SourceTasks tasks;
};

TEST_F(ParameterSourceTest, EachChoiceNamesItsFileFolderAndItemKind) {
    // The last argument of Table changes file names: 'C' adds a C to the column file and 'F' an F
    // to the row file. The other direction of the same table keeps the plain name, so estimation
    // table 2 has CSBHBTC.002 for columns but CSBZBT.002 for rows.
    WriteTables(kAbcAnal, "BT.CSB", {Table("甲"), Table("乙", "", 'C'), Table("丙", "", 'F')});
    WriteTables(kHzPara, "BT.HZB", {Table("甲", "", 'C'), Table("乙", "", 'F')});
    // header is 0 for columns and 1 for rows. Kinds 10 and 40 turn the row into a letter, so row 2
    // ends in B; kinds 20, 30 and 50 write it with three digits. Under kind 70 the first rows are
    // fixed files, and from row 5 on the field number gives the extension: field 7 is DMJG.007.
    const struct {
        int kind, header, row, field;
        const char* name;
        std::string_view folder;
        int itemKind;
    } cases[] = {
        {10, 0, 2, 0, "FHBHBT.04B", kAbcPara, kItemColumns},
        {10, 1, 1, 0, "FHBZBT.04A", kAbcPara, kItemRows},
        {20, 0, 3, 0, "JBBHBT.003", test::kAbcJstj, kItemColumns},
        {20, 1, 3, 0, "JBBZBT.003", test::kAbcJstj, kItemTotalRows},
        {30, 0, 1, 0, "CSBHBT.001", kAbcAnal, kItemColumns},
        {30, 0, 2, 0, "CSBHBTC.002", kAbcAnal, kItemColumns},
        {30, 1, 2, 0, "CSBZBT.002", kAbcAnal, kItemRows},
        {30, 1, 3, 0, "CSBZBTF.003", kAbcAnal, kItemRows},
        {40, 0, 1, 0, "HZBHBTC.05A", kHzPara, kItemColumns},
        {40, 1, 2, 0, "HZBZBTF.05B", kHzPara, kItemRows},
        {40, 1, 1, 0, "HZBZBT.05A", kHzPara, kItemRows},
        {50, 1, 7, 0, "DBBZBT.007", test::kHzSing, kItemRows},
        {70, 0, 1, 0, "DMJG.QVF", kAbcPara, kItemCodeFields},
        {70, 0, 2, 0, "DMJG.PRN", kAbcPara, kItemCodePrintLayout},
        {70, 0, 3, 0, "YXDW.QVH", kHzPara, kItemRunningUnits},
        {70, 0, 5, 7, "DMJG.007", kAbcPara, kItemCodeMeanings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterChoice choice{c.kind, c.header, c.row, c.field, ""};
        const auto file = SourceFileOf(tasks, choice);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->Name, c.name);
        EXPECT_EQ(file->Folder, c.folder);
        EXPECT_EQ(file->ItemKind, c.itemKind);
        EXPECT_FALSE(file->Block);
    }
    ParameterChoice block{80, 0, 1, 0, "H1.BLK"};
    // A bare block name is looked for in the temporary folder. A name with its own path gets an
    // empty folder, so that nothing is put in front of it.
    EXPECT_EQ(SourceFileOf(tasks, block)->Folder, kTemp);
    block.BlockPath = "A:\\X\\H1.BLK";
    EXPECT_EQ(SourceFileOf(tasks, block)->Folder, "");
    EXPECT_TRUE(SourceFileOf(tasks, block)->Block);

    // No aggregation task: that side names nothing, and neither does an empty list's row 0.
    SourceTasks noAgg = tasks;
    // Taking the aggregation task away must silence the choices that depend on it, kind 40 and the
    // running units in row 3 of kind 70.
    noAgg.SetAggTask(TaskRecord{});
    EXPECT_FALSE(SourceFileOf(noAgg, {40, 0, 1, 0, ""}));
    EXPECT_FALSE(SourceFileOf(noAgg, {70, 0, 3, 0, ""}));
    EXPECT_FALSE(SourceFileOf(tasks, {10, 0, 0, 0, ""}));
    // Row 4 is the first row for a code field, and field number 0 names no field.
    EXPECT_FALSE(SourceFileOf(tasks, {70, 0, 4, 0, ""}));
}

TEST_F(ParameterSourceTest, TableThatDoesNotReadIsSaidAndNotListed) {
    WriteTables(kAbcPara, "BT.FHB", {Table("资产表", "表1"), Table("负债表", "表2")});
    files::FaultInjector::Clear();
    // This listing runs without a fault, to learn how many reads it takes. The same number then
    // picks out the last read in the second listing.
    ASSERT_EQ(TableListRows(tasks, kSourceBaseTables).size(), 2u);
    const int reads = files::FaultInjector::Count(files::FileOp::Read);
    messages.Clear();
    files::FaultInjector::FailNth(files::FileOp::Read, reads);  // the last table's record
    const auto rows = TableListRows(tasks, kSourceBaseTables);
    files::FaultInjector::Clear();
    // The table read before the fault stays in the list; the one that failed is left out and
    // reported instead of appearing as an empty row.
    EXPECT_EQ(rows, (std::vector<std::string>{Gb(" A.表1 资产表")}));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), std::string(kAbcPara) + "BT.FHB" + Gb("读文件错!"));
}

TEST_F(ParameterSourceTest, TableListsShowLettersOrNumbersAndExpandedTitles) {
    // A record left as it was constructed stands for a table not yet defined. It keeps its place
    // and letter, " B.", so the tables after it do not move up.
    TableParamRecord undefined;
    TableParamRecord sub = Table("主标题", "表2");
    // A subtitle is shown in place of the main title. In it &1 becomes the year and &3 the month
    // in two digits, giving 2004 and 03.
    sub.Subtitle = Gb("&1年&3月");
    WriteTables(kAbcPara, "BT.FHB", {Table("资产表", "表1"), undefined, sub});
    WriteTables(test::kAbcJstj, "BT.JBB", {Table("简表")});
    EXPECT_EQ(TableListRows(tasks, kSourceBaseTables),
              (std::vector<std::string>{Gb(" A.表1 资产表"), " B.", Gb(" C.表2 2004年03月")}));
    // Simple tables are numbered with three digits, where the others carry letters.
    EXPECT_EQ(TableListRows(tasks, kSourceSimpleTables), (std::vector<std::string>{Gb(" 001. 简表")}));
    EXPECT_TRUE(TableListRows(tasks, kSourceEstimationTables).empty());
    // The aggregation side's titles take the per-unit task's year.
    TableParamRecord agg = Table("", "");
    agg.MainTitle = "&1";
    WriteTables(kHzPara, "BT.HZB", {agg});
    EXPECT_EQ(TableListRows(tasks, kSourceAggregationTables), (std::vector<std::string>{" A. 2004"}));
    // With no task set there is no folder to look in, and the list is empty.
    SourceTasks none;
    EXPECT_TRUE(TableListRows(none, kSourceBaseTables).empty());

    // Thirty tables are all listed.
    WriteTables(kAbcPara, "BT.FHB", std::vector<TableParamRecord>(30, Table("T")));
    const auto rows = TableListRows(tasks, kSourceBaseTables);
    ASSERT_EQ(rows.size(), 30u);
    // Index 25 is the twenty-sixth table, the last one with a letter of the alphabet.
    EXPECT_EQ(rows[25], " Z. T");

    // A record count far beyond the file is damage: named, and no table listed (a list of what
    // the file holds would pass for the directory's tables).
    std::string directory = machine.ReadFile("C:\\ABC.QF3\\PARA\\BT.FHB");
    directory[13] = directory[14] = directory[15] = 0x7F;
    machine.WriteFile("C:\\ABC.QF3\\PARA\\BT.FHB", directory);
    // This local script hides the fixture's member of the same name, so the single message counted
    // below starts from an empty list.
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_TRUE(TableListRows(tasks, kSourceBaseTables).empty());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("(C:\\ABC.QF3\\PARA\\BT.FHB)文件已损坏"));
}

TEST_F(ParameterSourceTest, CodeTabListsEnumerableFieldsWithTheirNumbers) {
    std::vector<CodeStructureRecord> fields(3);
    fields[0].Name = Gb("行业");
    // A field is listed when its number of enumerable digits is not zero. The second field leaves
    // it unset and is skipped.
    fields[0].EnumerableDigits = 2;
    fields[1].Name = Gb("名称");
    fields[2].Name = Gb("地区");
    // The low byte of 0x0106 is 6, so the field counts as enumerable.
    fields[2].EnumerableDigits = 0x0106;  // only the low byte counts
    WriteItems(kAbcPara, "DMJG.QVF", kCodeStructureLength, fields);
    std::vector<int> numbers;
    const auto rows = CodeSourceRows(tasks, numbers);
    // Three fixed rows come first, then one row for each enumerable field.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2], Gb(" 汇总表运行单位"));
    EXPECT_EQ(rows[3], Gb(" 代码字段含义---行业"));
    EXPECT_EQ(rows[4], Gb(" 代码字段含义---地区"));
    // The numbers are places in the code structure counted from 1, not places in the list. Row 3
    // goes with numbers[0] and row 4 with numbers[1], which is 3 because the field in between was
    // skipped.
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
}

// A code structure whose open or a record fails is named and lists no field: a field left out
// is not one the structure does not hold.
TEST_F(ParameterSourceTest, ACodeStructureThatDoesNotReadIsSaidAndListsNoField) {
    std::vector<CodeStructureRecord> fields(2);
    fields[0].Name = Gb("行业");
    fields[0].EnumerableDigits = 2;
    fields[1].Name = Gb("地区");
    fields[1].EnumerableDigits = 4;
    WriteItems(kAbcPara, "DMJG.QVF", kCodeStructureLength, fields);
    const std::string path = std::string(kAbcPara) + "DMJG.QVF";
    int failures = 0;
    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        // Lets the first, second and later call of an operation fail in turn, until a round ends
        // without reaching its fault.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(op) << " " << nth);
            messages.Clear();
            std::vector<int> numbers;
            files::FaultInjector::FailNth(op, nth);
            const auto rows = CodeSourceRows(tasks, numbers);
            // Must be read before Clear. A count below nth means the listing made fewer calls than
            // that and ran undisturbed.
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) break;
            ++failures;
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
            // The three fixed rows remain, because they do not depend on the structure file.
            EXPECT_EQ(rows.size(), 3u);
            EXPECT_TRUE(numbers.empty());
        }
    }
    // Makes sure that the loops really hit faults; without it they could end at once and the test
    // would still pass.
    EXPECT_GE(failures, 3);
}

TEST_F(ParameterSourceTest, AllCopiesEveryFieldAndOneOnlyTheTextCutOnACharacter) {
    WriteItems(kAbcPara, "FHBHBT.04A", kHeaderColumnItemLength,
               std::vector<HeaderColumnItem>{Column("金额", 'L', 2, 0x0103, -5), Column("x", 'F')});
    const SourceItems columns = Read("FHBHBT.04A", kAbcPara, kItemColumns);
    // The shape gives the kind of the receiving page, the item kind it takes, the kind of the
    // chosen source and the number of grid columns.
    const CopyShape toColumns{kSourceBaseTables, kItemColumns, kSourceBaseTables, 6};
    // The cells are caption, layer, decimals, attribute and width. Only the low byte of 0x0103
    // counts, so the decimals are 3; attribute 'L' is shown as "H", and the negative width is
    // kept.
    EXPECT_EQ(ItemCells(columns, 0, toColumns), (std::vector<std::string>{Gb("金额"), "2", "3", "H", "-5"}));

    // A vertical header into a horizontal page: the texts alone, cut to 41 bytes whole.
    std::string caption = "A";
    for (int i = 0; i < 29; ++i) caption += Gb("字");  // 59 bytes; byte 41 is inside a character
    WriteItems(kAbcPara, "FHBZBT.04A", kHeaderRowItemLength, std::vector<HeaderRowItem>{Row(caption, "1", 2, 5)});
    const SourceItems rows = Read("FHBZBT.04A", kAbcPara, kItemRows);
    const auto one = ItemCells(rows, 0, toColumns);
    ASSERT_EQ(one.size(), 1u);
    // The letter A and twenty characters of two bytes each make exactly 41 bytes.
    EXPECT_EQ(one[0], caption.substr(0, 41));
    // A page for code meanings takes 31 bytes: the letter A and fifteen characters.
    EXPECT_EQ(ItemCells(rows, 0, {kSourceBaseTables, kItemCodeMeanings, kSourceBaseTables, 3})[0], caption.substr(0, 31));

    // Row items carry LEV into base tables, or into a five-column grid from another table kind.
    const struct {
        int caller, chosen, columns;
        std::size_t cells;
    } levels[] = {{10, 30, 4, 4}, {30, 30, 5, 4}, {30, 10, 5, 3}, {30, 80, 5, 3}, {30, 30, 4, 3}};
    // The fourth cell is LEV. Caller 10 gets it with four columns. Caller 30 gets it with five
    // columns from source 30, but not with four, and not from sources 10 or 80 even when there are
    // five.
    for (const auto& c : levels) {
        EXPECT_EQ(ItemCells(rows, 0, {c.caller, kItemRows, c.chosen, c.columns}).size(), c.cells)
            << c.caller << " " << c.chosen << " " << c.columns;
    }
}

TEST_F(ParameterSourceTest, PrintLayoutsShowTheSubLevelOnTheUnitSheetOnly) {
    PrintLayoutItem item;
    item.Name = Gb("代码");
    item.Level = 1;
    // The tenths are kept apart from the level: 1 and 2 are shown together as "1.2".
    item.LevelTenths = 2;
    item.Kind = 'C';
    item.Width = 8;
    item.Content = "D1";
    WriteItems(kAbcPara, "DHDM.BLK", kPrintLayoutItemLength, std::vector<PrintLayoutItem>{item}, kBlockUnitSheetLayout, 1);
    // No item kind is given. It is found from the kind stored in the block, which the next check
    // confirms.
    const SourceItems items = Read("DHDM.BLK", kAbcPara, kItemNone, true);
    EXPECT_EQ(items.ItemKind, kItemUnitSheetLayout);
    EXPECT_EQ(ItemCells(items, 0, {kSourceCode, kItemUnitSheetLayout, kSourceBlocks, 6}),
              (std::vector<std::string>{Gb("代码"), "1.2", "C", "8", "D1"}));
    // The exchange text writes the level as 1, without the tenths that the cells show.
    EXPECT_EQ(GridCommandText(items, {kSourceCode, kItemUnitSheetLayout, kSourceBlocks, 6}, true),
              "1\nOverwrite\nAll\n" + Gb("代码") + ",1,C,8,D1\n");
}

TEST_F(ParameterSourceTest, TheExchangeFileHoldsCountModeShapeAndOneLinePerItem) {
    std::vector<CodeMeaningRecord> meanings;
    for (int i = 1; i <= 5; ++i) meanings.push_back({"0" + std::to_string(i), Gb("含义") + std::to_string(i)});
    WriteItems(kTemp, "M.BLK", kCodeMeaningLength, meanings, kBlockCodeMeanings, 10);
    const SourceItems items = Read("M.BLK", kTemp, kItemNone, true);
    // The target takes the same item kind as the block holds, so the whole item is copied and the
    // mode line says "All".
    const CopyShape toMeanings{kSourceCode, kItemCodeMeanings, kSourceBlocks, 0};
    std::string expected = "5\nInsert\nAll\n";
    for (int i = 1; i <= 5; ++i) expected += "0" + std::to_string(i) + "," + Gb("含义") + std::to_string(i) + "\n";
    // The last argument chooses the second line: false gives "Insert", true gives "Overwrite".
    EXPECT_EQ(GridCommandText(items, toMeanings, false), expected);

    // Running units are always texts; total rows keep NUM and DEC with the trailing 0.
    WriteItems(kHzPara, "YXDW.QVH", kRunningUnitRecordLength,
               std::vector<RunningUnitRecord>{{Gb("第一分厂"), "001"}});
    const SourceItems units = Read("YXDW.QVH", kHzPara, kItemRunningUnits);
    // The receiving page takes another item kind, so the mode is "One" and the line holds just the
    // name; the code 001 is left out.
    EXPECT_EQ(GridCommandText(units, toMeanings, true), "1\nOverwrite\nOne\n" + Gb("第一分厂") + "\n");
    TotalRowItem total{Gb("合计"), 7, "A1+A2"};
    WriteItems(test::kAbcJstj, "JBBZBT.001", kTotalRowItemLength, std::vector<TotalRowItem>{total});
    const SourceItems totals = Read("JBBZBT.001", test::kAbcJstj, kItemTotalRows);
    const CopyShape toTotals{kSourceSimpleTables, kItemTotalRows, kSourceSimpleTables, 4};
    // The 0 follows the formula directly, with no comma between: "A1+A2" and "0" make "A1+A20".
    EXPECT_EQ(GridCommandText(totals, toTotals, true), "1\nOverwrite\nAll\n" + Gb("合计") + ",7,A1+A20\n");
    // The cells show the number 7 as the letter N, while the exchange text above keeps the number.
    EXPECT_EQ(ItemCells(totals, 0, toTotals), (std::vector<std::string>{Gb("合计"), "N", "A1+A2"}));
}

TEST_F(ParameterSourceTest, DamagedSourcesAreRefusedAndMissingOnesAreQuiet) {
    // Records shorter than the kind's, a text position outside the record.
    WriteItems(kAbcPara, "FHBHBT.04A", 20, std::vector<CodeMeaningRecord>{});
    test::WriteRecords(std::string(kAbcPara), "FHBZBT.04A", 20, {"short"});
    // Position 41 is one past the last byte of a 40 byte record, the nearest value that must be
    // refused.
    test::WriteRecords(std::string(kTemp), "FAR.BLK", 40, {"x"}, kBlockCodeMeanings, 41);
    // Positions count from 1, so 0 lies before the record. The unknown kind 99 is not the reason
    // for refusal, as ODD.BLK below has it too and is read.
    test::WriteRecords(std::string(kTemp), "ZERO.BLK", 40, {"x"}, 99, 0);
    test::WriteRecords(std::string(kTemp), "SHORT.BLK", 30, {"x"}, kBlockRows, 1);
    {
        // Records that may be marked absent, and the second is: no writer of a block leaves one.
        r_open gap("GAP.BLK", kModeCreate, kRecordVersion, 20, kHeaderRowItemLength, kTemp);
        // Without marks for absent records the gap could not be told from data, and this case
        // would test nothing.
        ASSERT_TRUE(gap.IsFlagged());
        // A valid kind and text position leave the absent record as the sole reason to refuse the
        // block.
        gap.SetUserInt(1, kBlockRows);
        gap.SetUserInt(2, 1);
        const std::string record(kHeaderRowItemLength, 'x');
        ASSERT_EQ(gap.WriteRecord(1, record.data()), kHeaderRowItemLength);
        // Going from record 1 straight to 3 leaves record 2 unwritten, and so marked absent.
        ASSERT_EQ(gap.WriteRecord(3, record.data()), kHeaderRowItemLength);
        ASSERT_EQ(gap.Close(), 0);
    }
    const struct {
        const char* name;
        std::string_view folder;
        int kind;
        bool block;
    } damaged[] = {
        {"FHBZBT.04A", kAbcPara, kItemRows, false},
        {"FAR.BLK", kTemp, kItemNone, true},
        {"ZERO.BLK", kTemp, kItemNone, true},
        {"SHORT.BLK", kTemp, kItemNone, true},
        {"GAP.BLK", kTemp, kItemNone, true},
    };
    for (const auto& d : damaged) {
        // Each refusal has to bring exactly one message, so those of the previous file are removed
        // first.
        messages.Clear();
        EXPECT_FALSE(ReadSourceItems({d.name, std::string(d.folder), d.kind, d.block})) << d.name;
        ASSERT_EQ(messages.Shown().size(), 1u) << d.name;
        EXPECT_EQ(messages.Shown()[0].Trimmed(), "(" + std::string(d.folder) + d.name + Gb(")文件已损坏"));
    }
    messages.Clear();
    // FHBHBT.04A exists but holds no records, and NONE.BLK does not exist. Both give nothing to
    // copy and no message, even though the first has a record length too short for its kind.
    for (const char* name : {"FHBHBT.04A", "NONE.BLK"}) {
        EXPECT_FALSE(ReadSourceItems({name, std::string(name[0] == 'F' ? kAbcPara : kTemp), kItemColumns, false}));
    }
    EXPECT_TRUE(messages.Shown().empty());
    // A file that is no record file at all is there and damaged, not missing.
    machine.WriteFile("C:\\QV3\\TEMP\\JUNK.BLK", std::string(10, 'j'));
    EXPECT_FALSE(ReadSourceItems({"JUNK.BLK", std::string(kTemp), kItemColumns, false}));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), "(" + std::string(kTemp) + Gb("JUNK.BLK)文件已损坏"));
    // A block of an unknown kind reads with its texts only.
    test::WriteRecords(std::string(kTemp), "ODD.BLK", 40, {std::string("abc\0\0\0\0\0\0", 9) + Gb("文本")}, 99, 10);
    // Each record has nine bytes of code before its text, which matches the stored position of 10.
    // As kind 99 leads to no item kind, the code "abc" is not shown and the text becomes the only
    // cell.
    const SourceItems odd = Read("ODD.BLK", kTemp, kItemNone, true);
    EXPECT_EQ(odd.ItemKind, kItemNone);
    EXPECT_EQ(ItemCells(odd, 0, {kSourceCode, kItemCodeMeanings, kSourceBlocks, 3}),
              (std::vector<std::string>{Gb("文本")}));
}

TEST_F(ParameterSourceTest, BlockListsShowNameSizeDateAndTime) {
    machine.WriteFile("C:\\QV3\\TEMP\\H1.BLK", std::string(1234, 'x'));
    machine.WriteFile("C:\\QV3\\TEMP\\A.LST", "x");
    const auto rows = BlockListRows(kRecordBlockExtension);
    // The text block A.LST has another extension and is left out.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, "H1.BLK");
    // The name is padded to eight characters, then come a space and the extension.
    EXPECT_EQ(rows[0].Cells[0], "H1       BLK");
    // The size is set to the right in nine places, so that sizes line up below each other.
    EXPECT_EQ(rows[0].Cells[1], "     1234");
    // Date and time depend on when the test runs, so only their widths of 8 and 5 characters are
    // checked.
    EXPECT_EQ(rows[0].Cells[2].size(), 8u);
    EXPECT_EQ(rows[0].Cells[3].size(), 5u);
}

}  // namespace
}  // namespace qv

// The table picker: one table with the new-table entry and the starting row, several tables
// with the inter-table entry and more tables than the old room, and upload files by unit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/pickers/TPICK_BB.h"
#include "core/picklists/TablePickList.h"
#include "core/pickers/tests/PickerFixture.h"

namespace qv::orvenda {
namespace {

using ::testing::ElementsAre;
using namespace ui;

TableParamRecord Defined(const char* number) {
    TableParamRecord table;
    table.ReportNumber = number;
    table.MainTitle = "T";
    table.Structure = 'Y';
    return table;
}

class TablePickerTest : public test::PickerFixture {
protected:
    // Numbers run from "1" to `count`, so with no inter-table entry a table's ReportNumber is also
    // its row from 1. The tests below rely on that to tell which record came back.
    void WriteBaseTables(int count) {
        std::vector<TableParamRecord> tables;
        for (int t = 1; t <= count; ++t) tables.push_back(Defined(std::to_string(t).c_str()));
        WriteTables(tables);
    }
    // Picks one table, clicking data row `click` (-1: Enter on the row the form opened on);
    // returns the row current when the form opened (from 1).
    int PickOne(int click, int initialRow, int& result, TableParamRecord& record) {
        // Stays 0 when the form never opens, a value no data row has, since row 0 of the grid
        // holds the headings.
        int opened = 0;
        dialogs.OnForm("TPICK_BB", [&](TForm& form) {
            // Read before the click, which would move the current row. Row() counts from 1 here
            // while `click` counts from 0: click 1 gives result 2.
            opened = test::Find<TMyStringGrid>(form, "XZBB").Row();
            if (click >= 0) ClickRow(form, "XZBB", click);
            test::SendKey(test::FindControl(form, "XZBB"), Qt::Key_Return);
        });
        result = PickOneReport(initialRow, record, kPickBaseTables, true, Gb("基层报表定义--选择报表"));
        return opened;
    }
};

// A damaged directory (its signature overwritten, or cut inside its last record) is named as
// damaged before any list is shown: offered as none, or short of a table, its tables would be
// defined anew over it.
TEST_F(TablePickerTest, ADamagedDirectoryIsNamedAndNothingIsOffered) {
    // The pickers name the directory by this same path, so it serves both to damage the file and
    // to build the expected message.
    const std::string path = Context().ParaFolder + std::string(kBaseTableDirectory);
    const struct {
        const char* what;
        void (*damage)(std::string& bytes);
    } cases[] = {
        {"signature overwritten", [](std::string& bytes) { bytes.replace(2, 10, "XXXXXXXXXX"); }},
        {"cut inside its last record", [](std::string& bytes) { bytes.resize(bytes.size() - 10); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew on each pass, so the second case starts from a whole directory and the
        // damage does not add up.
        WriteBaseTables(2);
        std::string bytes = machine.ReadFile(path);
        c.damage(bytes);
        machine.WriteFile(path, bytes);
        messages.Clear();
        TableParamRecord record;
        EXPECT_EQ(PickOneReport(1, record, kPickBaseTables, true, Gb("基层报表定义--选择报表")), 0);
        std::vector<int> rows;
        std::vector<TableParamRecord> records;
        EXPECT_EQ(PickReports(rows, records, kPickBaseTables, Gb("选择报表")), 0);
        const std::string said = "(" + path + ")文件已损坏";
        // Once from PickOneReport and once from PickReports, each of which gives 0. Clearing the
        // messages at the start of the pass keeps the other case's out of the count.
        EXPECT_THAT(Said(), ElementsAre(said, said));
        EXPECT_TRUE(dialogs.Forms().empty()) << "no list shown";
        // The damaged bytes must still be there: a picker that rewrote the directory would lose
        // the tables that could yet be recovered from it.
        EXPECT_EQ(machine.ReadFile(path), bytes);
    }
}

// Three tables give four rows, the last being the new-table entry " D.", which has a letter but no
// text because its record is not defined. The same test then picks a real table and leaves with
// Escape.
TEST_F(TablePickerTest, OneTableOrTheNewTableEntry) {
    WriteBaseTables(3);
    int result = 0;
    TableParamRecord record;
    dialogs.OnForm("TPICK_BB", [&](TForm& form) {
        EXPECT_EQ(text::ToUtf8(form.Caption()), "基层报表定义--选择报表");
        EXPECT_EQ(text::ToUtf8(test::Text(form, "HintPanel")), "仅能选择一个报表");
        EXPECT_THAT(Column(form, "XZBB", 1), ElementsAre(" A.1 T", " B.2 T", " C.3 T", " D."));
        ClickRow(form, "XZBB", 3);
        test::Click(form, "OK");
    });
    // The result is the row from 1, so data row 3 gives 4, one more than the number of tables. No
    // record exists for it yet, and the caller gets an empty one.
    EXPECT_EQ(PickOneReport(1, record, kPickBaseTables, true, Gb("基层报表定义--选择报表")), 4);
    EXPECT_EQ(record, TableParamRecord{});

    // Also fills `record` with table 2, so the Escape below has something to clear.
    PickOne(1, 1, result, record);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(record.ReportNumber, "2");

    // Leaving zeroes the record.
    dialogs.OnForm("TPICK_BB", [&](TForm& form) { test::SendKey(test::FindControl(form, "XZBB"), Qt::Key_Escape); });
    EXPECT_EQ(PickOneReport(1, record, kPickBaseTables, true, Gb("x")), 0);
    EXPECT_EQ(record, TableParamRecord{});
}

TEST_F(TablePickerTest, OpensOnTheInitialRowOrTheFirst) {
    WriteBaseTables(4);  // five entries with the new one
    int result = 0;
    TableParamRecord record;
    EXPECT_EQ(PickOne(-1, 3, result, record), 3);
    EXPECT_EQ(result, 3);
    // Row 7 lies past the five entries, so the form opens on row 1 instead of failing or stopping
    // at the last row.
    EXPECT_EQ(PickOne(-1, 7, result, record), 1);
    EXPECT_EQ(result, 1);

    // With 24 tables there is no new-table entry, and the last table is read.
    WriteBaseTables(24);
    // Row 24 would be the last table with or without a new-table entry; what matters is that its
    // record is read, which the number "24" shows.
    EXPECT_EQ(PickOne(-1, 24, result, record), 24);
    EXPECT_EQ(result, 24);
    EXPECT_EQ(record.ReportNumber, "24");
}

// The inter-table entry takes row 1 and pushes the tables down by one, so table 2 stands on row 3.
// Rows and records therefore count differently in this test.
TEST_F(TablePickerTest, SeveralTablesInRowOrderWithTheInterTableEntry) {
    WriteTables({Defined("1"), Defined("2")});
    dialogs.OnForm("TPICK_BB", [&](TForm& form) {
        EXPECT_EQ(text::ToUtf8(test::Text(form, "HintPanel")), "允许选择多个报表");
        EXPECT_THAT(Column(form, "XZBB", 1), ElementsAre(" @.表间", " A.1 T", " B.2 T"));
        // The lower row is marked first on purpose: the rows must come back as 1, 3 and not in the
        // order of the clicks.
        ClickRow(form, "XZBB", 2, Qt::ControlModifier);
        ClickRow(form, "XZBB", 0, Qt::ControlModifier);
        test::Click(form, "OK");
    });
    std::vector<int> rows;
    std::vector<TableParamRecord> records;
    EXPECT_EQ(PickReports(rows, records, kPickBaseTablesWithInterTable, Gb("审核--选择报表")), 2);
    EXPECT_THAT(rows, ElementsAre(1, 3));
    // Two records for two tables, not one for each of the three rows: the inter-table entry has
    // none. Slot 0 belongs to table 1, which was not marked and stays empty, and slot 1 to table
    // 2.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], TableParamRecord{});
    EXPECT_EQ(records[1].ReportNumber, "2");
}

// Data rows 4, 1, 2 and 29 come back as rows 2, 3, 5 and 30. Thirty tables are past the 24 that
// end the new-table entry, and the last must still be listed and read.
TEST_F(TablePickerTest, MarksComeBackInRowOrderForEveryTableOfALargeDirectory) {
    WriteBaseTables(30);
    dialogs.OnForm("TPICK_BB", [&](TForm& form) {
        for (int i : {4, 1, 2, 29}) ClickRow(form, "XZBB", i, Qt::ControlModifier);
        test::Click(form, "OK");
    });
    std::vector<int> rows;
    std::vector<TableParamRecord> records;
    EXPECT_EQ(PickReports(rows, records, kPickBaseTables, Gb("打印--选择报表")), 4);
    EXPECT_THAT(rows, ElementsAre(2, 3, 5, 30));
    // The records are sized by the directory and not by the four marks: table n is at index n - 1,
    // and a table left unmarked, such as table 1, has an empty record.
    ASSERT_EQ(records.size(), 30u);
    EXPECT_EQ(records[29].ReportNumber, "30");
    EXPECT_EQ(records[0], TableParamRecord{});
}

// No directory is written here, which counts as having no tables and not as a read fault, so the
// message differs from that of a damaged one.
TEST_F(TablePickerTest, NoTablesSaysSo) {
    std::vector<int> rows;
    std::vector<TableParamRecord> records;
    EXPECT_EQ(PickReports(rows, records, kPickBaseTables, Gb("x")), 0);
    EXPECT_THAT(Said(), ElementsAre("没有报表"));
    EXPECT_TRUE(dialogs.Forms().empty());
}

TEST_F(TablePickerTest, UploadFilesByUnitCodeAndName) {
    // Period 3 makes the search pattern "*.03Z", which the three files below match.
    Context().CurrentPeriod = 3;
    machine.WriteFile("C:\\UP\\A.03Z", Gb(" 001 \r\n甲 厂\r\n"));
    // The length is given because the third byte is a NUL, at which the literal would otherwise
    // end. No line feed follows, so the name line never begins.
    machine.WriteFile("C:\\UP\\B.03Z", std::string("\x01\xff\x00\x80\xfe", 5));
    // An empty file has no code line at all. That is no damage: it is offered under its file name.
    machine.WriteFile("C:\\UP\\C.03Z", "");
    dialogs.OnForm("TPICK_BB", [&](TForm& form) {
        EXPECT_EQ(text::ToUtf8(form.Caption()), "读企业版数据--选择报入单位");
        EXPECT_EQ(text::ToUtf8(test::Text(form, "HintPanel")), "仅能选择一个报入单位");
        EXPECT_EQ(text::ToUtf8(test::Find<TMyStringGrid>(form, "XZBB").GetCells(1, 0)), "报入单位");
        // B.03Z ends inside its first line: said damaged before the list shows, not offered.
        EXPECT_THAT(Said(), ElementsAre("(C:\\UP\\B.03Z)文件已损坏"));
        const auto entries = Column(form, "XZBB", 1);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], "001 甲厂");
        EXPECT_EQ(entries[1], "C.03Z");
        ClickRow(form, "XZBB", 1);
        test::Click(form, "OK");
    });
    std::string name;
    // Row 2 counts only the offered files, so B.03Z takes no number. `name` receives the file's
    // name, whatever text its row showed.
    EXPECT_EQ(PickReportingUnitFile("C:\\UP\\", name, 1, Gb("读企业版数据--选择报入单位")), 2);
    EXPECT_EQ(name, "C.03Z");

    messages.Clear();
    EXPECT_EQ(PickReportingUnitFile("C:\\NONE\\", name, 1, Gb("x")), 0);
    EXPECT_THAT(Said(), ElementsAre("没有上报文件"));
}

}  // namespace
}  // namespace qv::orvenda

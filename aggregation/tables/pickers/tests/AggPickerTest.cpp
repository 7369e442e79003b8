// Sumbrant's table picker: the table rows with the new-table row and its limit, holes, the
// inter-table and single-table lists, the starting row, and the period entries with their
// results; damaged table directories list what they hold, or are named when their header is
// refused.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "aggregation/tables/pickers/TPICK_BB.h"
#include "core/pickers/tests/PickerFixture.h"
#include "core/picklists/TablePickList.h"
#include "platform/ui/QtText.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/FileIo.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using ui::TForm;

constexpr std::string_view kAggPickSing = "C:\\T.QF3\\SING\\";

TableParamRecord AggTable(int n, char structure = 'Y') {
    TableParamRecord table;
    table.ReportNumber = "H" + std::to_string(n);
    table.MainTitle = Gb("汇总") + std::to_string(n);
    table.Structure = structure;
    table.Type = 'X';
    table.Rows = 2;
    table.Columns = 3;
    return table;
}

class AggPickerTest : public test::PickerFixture {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        std::filesystem::create_directories(machine.Host(kAggPickSing));
        Context().SingFolder = kAggPickSing;
        Context().CurrentTask.PeriodKind = kPeriodAnnual;
    }
    static void WriteAggTables(const std::vector<TableParamRecord>& tables) {
        WriteItems(test::kPara, kAggregationTableDirectory, kTableParamLength, tables);
    }
    static void WriteAggTables(int count) {
        std::vector<TableParamRecord> tables;
        for (int t = 1; t <= count; ++t) tables.push_back(AggTable(t));
        WriteAggTables(tables);
    }
    void Results(std::initializer_list<const char*> names) const {
        for (const char* name : names) Touch(std::string(Context().DataFolder) + name);
    }
    // Picks with PickOneAggReport, clicking data row `click` (-1: Enter on the row it opened on);
    // `opened` gets the row current when the form came up (from 1), `rows` the listed texts.
    int PickOne(int initialRow, int kind, bool newRow, int click, TableParamRecord& record,
                std::vector<std::string>* rows = nullptr, int* opened = nullptr) {
        dialogs.OnForm("TPICK_BB", [&](TForm& form) {
            if (rows != nullptr) *rows = Column(form, "XZBB", 1);
            if (opened != nullptr) *opened = test::Find<TMyStringGrid>(form, "XZBB").Row();
            if (click >= 0) ClickRow(form, "XZBB", click);
            test::SendKey(test::FindControl(form, "XZBB"), Qt::Key_Return);
        });
        return PickOneAggReport(initialRow, record, kind, newRow,
                                Gb("汇总报表定义--选择报表"));
    }
};

TEST_F(AggPickerTest, TheTableRowsTheNewTableRowAndWhatAChoiceReturns) {
    struct Case {
        const char* what;
        int tables;            // a directory of this many defined tables (-1: none at all)
        int click;             // data row clicked, from 0
        int expected;          // row returned
        const char* lastRow;   // text of the last row
        const char* number;    // report number read back, "" for a zero record
    };
    const Case cases[] = {
        {"no directory: only the new table A", -1, 0, 1, " A.", ""},
        {"an empty directory: the same", 0, 0, 1, " A.", ""},
        {"three tables and the new D", 3, 3, 4, " D.", ""},
        {"three tables, the second chosen", 3, 1, 2, " D.", "H2"},
        {"23 tables still offer X", 23, 23, 24, " X.", ""},
        {"24 tables offer no new row; X read", 24, 23, 24, " X.H24 汇总24", "H24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(machine.Host(std::string(test::kPara) + std::string(kAggregationTableDirectory)));
        if (c.tables >= 0) WriteAggTables(c.tables);
        TableParamRecord record = AggTable(99);
        std::vector<std::string> rows;
        EXPECT_EQ(PickOne(1, kPickAggTables, true, c.click, record, &rows), c.expected);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), c.lastRow);
        EXPECT_EQ(static_cast<int>(rows.size()), std::max(c.tables, 0) + (c.tables < 24 ? 1 : 0));
        if (*c.number == '\0') {
            EXPECT_EQ(record, TableParamRecord{});
        } else {
            EXPECT_EQ(record.ReportNumber, c.number);
        }
    }
}

TEST_F(AggPickerTest, AHoleIsListedByItsLetterAndReturnsAZeroStructure) {
    WriteAggTables({AggTable(1), TableParamRecord{}, AggTable(3)});
    TableParamRecord record;
    std::vector<std::string> rows;
    EXPECT_EQ(PickOne(1, kPickAggTables, false, 1, record, &rows), 2);
    EXPECT_THAT(rows, ElementsAre(" A.H1 汇总1", " B.", " C.H3 汇总3"));
    EXPECT_EQ(record.Structure, 0);

    // Left with Esc: nothing chosen, the record zero.
    record = AggTable(5);
    dialogs.OnForm("TPICK_BB", [](TForm& form) { test::SendKey(test::FindControl(form, "XZBB"), Qt::Key_Escape); });
    EXPECT_EQ(PickOneAggReport(3, record, kPickAggTables, true, Gb("x")), 0);
    EXPECT_EQ(record, TableParamRecord{});
}

TEST_F(AggPickerTest, OpensOnTheInitialRowOrOnRowOne) {
    WriteAggTables(4);  // five rows with the new one
    TableParamRecord record;
    for (const auto& [initial, opened] : std::vector<std::pair<int, int>>{{3, 3}, {5, 5}, {6, 1}, {0, 1}, {-2, 1}}) {
        SCOPED_TRACE(initial);
        int at = 0;
        EXPECT_EQ(PickOne(initial, kPickAggTables, true, -1, record, nullptr, &at), opened);
        EXPECT_EQ(at, opened);
    }
}

TEST_F(AggPickerTest, InterTableAndSingleTableLists) {
    WriteAggTables(2);
    TableParamRecord record = AggTable(7);
    std::vector<std::string> rows;
    EXPECT_EQ(PickOne(1, kPickAggTablesWithInterTable, false, 0, record, &rows), 1);
    EXPECT_THAT(rows, ElementsAre(" @.表间", " A.H1 汇总1", " B.H2 汇总2"));
    EXPECT_EQ(record, TableParamRecord{});
    EXPECT_EQ(PickOne(1, kPickAggTablesWithInterTable, false, 2, record), 3);
    EXPECT_EQ(record.ReportNumber, "H2");

    WriteItems(kAggPickSing, kAggregationSingleDirectory, kTableParamLength,
               std::vector<TableParamRecord>{AggTable(1), AggTable(2)});
    EXPECT_EQ(PickOne(1, kPickSingleTables, false, 1, record, &rows), 2);
    EXPECT_THAT(rows, ElementsAre(" 001.H1 汇总1", " 002.H2 汇总2"));
    EXPECT_EQ(record.ReportNumber, "H2");
}

class AggPeriodPickerTest : public AggPickerTest {
protected:
    struct Seen {
        std::vector<std::string> periods;
        bool periodsShown = false;
        bool hintShown = false;
        int periodAtStart = -1;
    };
    // PickAggReportAndPeriod choosing data row `row` and, unless empty, the period entry `period`.
    int Pick(int row, const char* period, std::string& result, int& item, Seen& seen) {
        dialogs.OnForm("TPICK_BB", [&](TForm& form) {
            auto& box = test::Find<QComboBox>(form, "YFXZ");
            seen.periodsShown = box.isVisibleTo(&form);
            seen.hintShown = test::Find<QLabel>(form, "HintPanel").isVisibleTo(&form);
            seen.periodAtStart = box.currentIndex();
            for (int i = 0; i < box.count(); ++i) seen.periods.push_back(text::ToUtf8(ui::FromQString(box.itemText(i))));
            if (*period != '\0') test::Choose(form, "YFXZ", Gb(period));
            ClickRow(form, "XZBB", row);
            test::Click(form, "OK");
        });
        TableParamRecord record;
        const int table = PickAggReportAndPeriod(1, record, result, item, Gb("三维表编辑--选择报表"));
        if (table > 0) {
            EXPECT_EQ(record.ReportNumber, "H" + std::to_string(table));
        }
        return table;
    }
};

TEST_F(AggPeriodPickerTest, WithoutTablesItReturnsAtOnce) {
    std::string result = "x";
    int item = 2;
    TableParamRecord record = AggTable(1);
    EXPECT_EQ(PickAggReportAndPeriod(1, record, result, item, Gb("三维表编辑--选择报表")), 0);
    WriteAggTables(0);
    EXPECT_EQ(PickAggReportAndPeriod(1, record, result, item, Gb("三维表编辑--选择报表")), 0);
    EXPECT_EQ(record, TableParamRecord{});
    EXPECT_EQ(item, 2);
    EXPECT_TRUE(dialogs.Forms().empty());
}

TEST_F(AggPeriodPickerTest, MonthlyAndQuarterlyTasksOfferTheirResults) {
    WriteAggTables(3);
    // Files of table A not named as results name none.
    Results({"01-03.HZA", "04-06.HZA", "ABCDE.HZA", "01-03.HZB", "HZBDATA.03A"});
    Context().CurrentTask.PeriodKind = kPeriodMonthly;
    Context().CurrentPeriod = 3;
    std::string result = "stale";
    int item = 1;
    Seen seen;
    EXPECT_EQ(Pick(1, " 01-03月份统计结果", result, item, seen), 2);
    EXPECT_THAT(seen.periods, ElementsAre(" 03月份报表", " 01-03月份统计结果", " 04-06月份统计结果"));
    EXPECT_TRUE(seen.periodsShown);
    EXPECT_FALSE(seen.hintShown);
    EXPECT_EQ(result, "01-03");
    EXPECT_EQ(item, 2);

    // The entry passed in is preselected with its result; back to the current period clears it.
    seen = {};
    item = 3;
    EXPECT_EQ(Pick(2, "", result, item, seen), 3);
    EXPECT_EQ(seen.periodAtStart, 2);
    EXPECT_EQ(result, "04-06");
    EXPECT_EQ(item, 3);
    seen = {};
    EXPECT_EQ(Pick(0, " 03月份报表", result, item, seen), 1);
    EXPECT_EQ(result, "");
    EXPECT_EQ(item, 1);

    // An entry beyond the list starts on the current period.
    seen = {};
    item = 12;
    EXPECT_EQ(Pick(0, "", result, item, seen), 1);
    EXPECT_EQ(seen.periodAtStart, 0);
    EXPECT_EQ(item, 1);

    Context().CurrentTask.PeriodKind = kPeriodQuarterly;
    Context().CurrentPeriod = 2;
    seen = {};
    EXPECT_EQ(Pick(0, " 04-06季度统计结果", result, item, seen), 1);
    EXPECT_THAT(seen.periods, ElementsAre(" 02季度报表", " 01-03季度统计结果", " 04-06季度统计结果"));
    EXPECT_EQ(result, "04-06");
    EXPECT_EQ(item, 3);
}

TEST_F(AggPeriodPickerTest, AnAnnualTaskShowsTheHintAndKeepsThePeriodEntry) {
    WriteAggTables(2);
    Results({"01-03.HZA"});
    std::string result = "01-03";
    int item = 2;
    Seen seen;
    EXPECT_EQ(Pick(1, "", result, item, seen), 2);
    EXPECT_FALSE(seen.periodsShown);
    EXPECT_TRUE(seen.hintShown);
    EXPECT_TRUE(seen.periods.empty());
    EXPECT_EQ(result, "");
    EXPECT_EQ(item, 2);

    // Left: 0, the result cleared.
    dialogs.OnForm("TPICK_BB", [](TForm& form) { test::Click(form, "Exit"); });
    TableParamRecord record;
    result = "01-03";
    EXPECT_EQ(PickAggReportAndPeriod(1, record, result, item, Gb("x")), 0);
    EXPECT_EQ(result, "");
}

// A DATA that does not list is named and no list opens: its results would be offered as none.
TEST_F(AggPeriodPickerTest, ADataFolderThatDoesNotListIsNamedAndOffersNothing) {
    WriteAggTables(2);
    Results({"01-03.HZA"});
    Context().CurrentTask.PeriodKind = kPeriodMonthly;
    Context().CurrentPeriod = 3;
    std::string result = "01-03";
    int item = 2;
    TableParamRecord record;
    files::FaultInjector::FailNth(files::FileOp::List, 1, true);
    EXPECT_EQ(PickAggReportAndPeriod(1, record, result, item, Gb("三维表编辑--选择报表")), 0);
    files::FaultInjector::Clear();
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_THAT(Said(), ElementsAre(text::ToUtf8(Context().DataFolder) + "读文件错!"));
    EXPECT_EQ(item, 2);
}

// A damaged directory (its count refused, beyond its records, or its records cut) is named and no
// list opens: it would offer fewer tables than the directory has, or none. The file stays.
TEST_F(AggPickerTest, DamagedDirectoriesAreNamedAndOfferNoList) {
    WriteAggTables(3);
    const std::string path = std::string(test::kPara) + std::string(kAggregationTableDirectory);
    const std::string whole = machine.ReadFile(path);
    struct Case {
        const char* what;
        std::int32_t count;   // the header's record count
        std::size_t cut;      // bytes cut off the end
    };
    const Case cases[] = {
        {"count 32767 over three records", 32767, 0},
        {"the last record short", 3, 10},
        {"only the header", 3, static_cast<std::size_t>(3 * kTableParamLength)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole.substr(0, whole.size() - c.cut);
        le::PutInt32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 13, c.count);
        machine.WriteFile(path, bytes);
        const std::size_t said = Said().size();
        TableParamRecord record;
        EXPECT_EQ(PickOneAggReport(1, record, kPickAggTables, true, Gb("汇总报表定义--选择报表")), 0);
        ASSERT_EQ(Said().size(), said + 1);
        EXPECT_EQ(Said().back(), "(" + text::ToUtf8(path) + ")文件已损坏");
        EXPECT_EQ(machine.ReadFile(path), bytes);
    }
    // A header the store refuses (a count of -1) is a damaged directory: named, and no list with
    // only a new table in it is offered over it.
    std::string refused = whole;
    le::PutInt32(reinterpret_cast<std::uint8_t*>(refused.data()) + 13, -1);
    machine.WriteFile(path, refused);
    TableParamRecord record;
    const std::size_t formsBefore = dialogs.Forms().size();
    const std::size_t said = Said().size();
    EXPECT_EQ(PickOneAggReport(1, record, kPickAggTables, true, Gb("汇总报表定义--选择报表")), 0);
    ASSERT_EQ(Said().size(), said + 1);
    EXPECT_EQ(Said().back(), "(" + path + ")文件已损坏");
    EXPECT_EQ(dialogs.Forms().size(), formsBefore) << "no list shown";
    EXPECT_EQ(machine.ReadFile(path), refused);
    EXPECT_TRUE(dialogs.Forms().empty());
}

TEST_F(AggPickerTest, ADirectoryWhoseHeaderIsRefusedIsNamedAndOffersNothing) {
    WriteAggTables(3);
    const std::string path = std::string(test::kPara) + std::string(kAggregationTableDirectory);
    std::string bytes = machine.ReadFile(path);
    le::PutInt32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 13, -1);
    machine.WriteFile(path, bytes);
    TableParamRecord record = AggTable(9);
    // Offering only the new table A would define it over the directory's three tables.
    EXPECT_EQ(PickOneAggReport(1, record, kPickAggTables, true, Gb("汇总报表定义--选择报表")), 0);
    EXPECT_EQ(record, TableParamRecord{});
    EXPECT_THAT(dialogs.Forms(), ::testing::Not(::testing::Contains("TPICK_BB")));
    EXPECT_THAT(Said(), ElementsAre(::testing::EndsWith("BT.HZB)文件已损坏")));
    EXPECT_EQ(machine.ReadFile(path), bytes);
}

}  // namespace
}  // namespace qv::sumbrant

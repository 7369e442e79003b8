// The estimation tables' files: names and the definition/result split, scope codes, the
// criteria span read from the headers, and BT.CSB's upkeep when tables are saved and deleted.

#include "analysis/estimation/EstimationTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// Tables are saved and deleted in a real ANAL folder, then the directory is read back record by
// record and the files beside it are looked up by name. A table's number is both its record number
// in the directory, counted from 1, and the extension of its files, which is why deletions must
// not shift later records. Table() builds the small record most tests save. The later tests hold
// the directory open from another program, cut saves at each step, or give it a foreign record
// length, and compare what is left in ANAL.
TableParamRecord Table(std::string_view title, char type = 'X') {
    TableParamRecord record;
    record.MainTitle = Gb(title);
    record.Structure = 'Y';
    record.Type = type;
    record.Rows = 2;
    record.Columns = 2;
    return record;
}

class EstimationTablesTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeUnitTaskCurrent(3); }
    const std::string& Anal() const { return Context().AnalFolder; }
    // The content is no valid definition or result; these tests need the name alone, since
    // deletion goes by file name.
    void Touch(std::string_view name) const { machine.WriteFile(Anal() + std::string(name), "x"); }
    bool Exists(std::string_view name) const { return FileExistsIn(name, Anal()); }

    // Record n lands at index n - 1. A directory that does not open gives an empty list, because
    // IsOpen is asked before the record count.
    std::vector<TableParamRecord> Directory() const {
        std::vector<TableParamRecord> tables;
        r_open directory(kEstimationTableDirectory, Anal(), kAccessRead);
        for (int n = 1; directory.IsOpen() && n <= directory.RecordCount(); ++n) {
            tables.emplace_back();
            // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot stand
            // in a function that returns one.
            EXPECT_EQ(ReadTableParams(directory, n, tables.back()), 1);
        }
        return tables;
    }
};

TEST(EstimationNamesTest, DefinitionFilesAreToldFromResultsByTheirFirstSixCharacters) {
    EXPECT_EQ(EstimationFileName("CSBHBT", 7), "CSBHBT.007");
    EXPECT_EQ(EstimationFileName("CSJG", 123), "CSJG.123");
    // What follows the six characters is free: nothing, one letter, JG or ##. Case does not matter
    // either, as csbrwb.005 shows.
    for (const char* name : {"CSBHBT.001", "CSBHBTC.001", "CSBZBTF.002", "CSBGETJG.003", "CSBGET##.003", "CSBSTT##.004",
                             "csbrwb.005", "CSBBDS.006", "CSBCMPJG.007"}) {
        EXPECT_TRUE(IsEstimationDefinitionName(name)) << name;
    }
    // CSBXYZ shares only the first three letters, CSBHB stops one short of six, and JBBHBT has the
    // right ending behind another beginning.
    for (const char* name : {"CSJG.001", "CSB.001", "CSBXYZ.001", "QYMC.005", "CSBHB", "JBBHBT.001"}) {
        EXPECT_FALSE(IsEstimationDefinitionName(name)) << name;
    }
}

TEST(EstimationNamesTest, ScopeCodesOutsideTheTitlePagesListReadAsSingleTask) {
    const std::pair<int, int> cases[] = {{0, 0},         {1000, 1000},   {1100, 1100},   {10000, 10000},
                                         {11000, 11000}, {20000, 20000}, {20100, 20100}, {21000, 21000},
                                         {21100, 21100}, {100, 0},       {1200, 0},      {-1000, 0},
                                         {20001, 0}};
    // A code must be in the list exactly. 1200 and 20001 are not taken for the nearest known code;
    // they read as 0, the single task.
    for (const auto& [stored, shown] : cases) EXPECT_EQ(KnownScopeCode(stored), shown) << stored;
    EXPECT_TRUE(ScopeMatchesEnterprises(1100));
    EXPECT_TRUE(ScopeMatchesEnterprises(21100));
    EXPECT_FALSE(ScopeMatchesEnterprises(21000));
    EXPECT_TRUE(ScopeAcrossTasks(10000));
    EXPECT_FALSE(ScopeAcrossTasks(1100));
    EXPECT_TRUE(ScopeNeedsTaskList(1000));
    EXPECT_FALSE(ScopeNeedsTaskList(0));
}

TEST_F(EstimationTablesTest, CriteriaSpanIsTheWidestGroupOfTheHeaderTheTypeGroups) {
    using test::ColumnItem;
    using test::RowItem;
    // U: groups "!A" (2 valued rows, one caption row), "#!B" (3), "@!C" (1).
    test::WriteItemFile(Anal(), "CSBZBT.001", kHeaderRowItemLength,
                        std::vector{RowItem("!甲", "1"), RowItem("小计", "0"), RowItem("乙", "2"), RowItem("#!丙", "3"),
                                    RowItem("丁", "4"), RowItem("戊", "5"), RowItem("@!己", "6")});
    // A '!' opens a group even behind '#' or '@'. If "#!丙" were read as part of the first group,
    // the span would be 2 + 3 = 5 instead of 3. The caption row with "0" adds nothing.
    EXPECT_EQ(ComputeCriteriaSpan('U', 1), 3);
    // Without any '!' the whole header is one group.
    test::WriteItemFile(Anal(), "CSBZBT.002", kHeaderRowItemLength,
                        std::vector{RowItem("甲", "1"), RowItem("乙", "0"), RowItem("丙", "2")});
    // Two of the three rows carry a value, and the one with "0" is left out.
    EXPECT_EQ(ComputeCriteriaSpan('U', 2), 2);
    // V: F/N columns per group up to the first '#' column; label columns do not count.
    test::WriteItemFile(Anal(), "CSBHBT.003", kHeaderColumnItemLength,
                        std::vector{ColumnItem("项目", 1, 'Z', 10), ColumnItem("!甲", 1, 'F', 8), ColumnItem("乙", 1, 'N', 8),
                                    ColumnItem("!丙", 1, 'F', 8), ColumnItem("#丁", 1, 'F', 8), ColumnItem("戊", 1, 'F', 8),
                                    ColumnItem("己", 1, 'F', 8)});
    // The first group has an F and an N column, which makes 2. Counting on past "#丁" would give
    // the second group four columns and a span of 4.
    EXPECT_EQ(ComputeCriteriaSpan('V', 3), 2);
    // Other types, and a V table without its header, span 1.
    EXPECT_EQ(ComputeCriteriaSpan('X', 1), 1);
    EXPECT_EQ(ComputeCriteriaSpan('H', 1), 1);
    EXPECT_EQ(ComputeCriteriaSpan('V', 9), 1);
    TableParamRecord stored;
    // A stored 0 reads as 1, the same span a type without groups gets.
    stored.ValueB = 0;
    EXPECT_EQ(CriteriaSpan(stored), 1);
}

TEST_F(EstimationTablesTest, SavingCreatesAndExtendsTheDirectory) {
    ASSERT_TRUE(WriteEstimationTable(1, Table("甲")));
    // Table 3 is saved while the directory has one record, so record 2 has to be written as an
    // empty slot to keep table 3 at its number.
    ASSERT_TRUE(WriteEstimationTable(3, Table("丙", 'F')));
    const auto tables = Directory();
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].MainTitle, Gb("甲"));
    EXPECT_FALSE(tables[1].IsDefined()) << "the slot between stays empty";
    EXPECT_EQ(tables[2].Type, 'F');
    r_open directory(kEstimationTableDirectory, Anal(), kAccessRead);
    EXPECT_EQ(directory.RecordLength(), kTableParamLength);
    // The std::string on one side makes this compare the text; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(directory.Header().Version.data(), std::string("V1.0"));
}

TEST_F(EstimationTablesTest, ATaskCopiedWithoutItsAnalFolderGetsItAtTheFirstSave) {
    // Copies that drop empty folders bring the task without ANAL.
    std::filesystem::remove_all(machine.Host(Anal()));
    test::MessageScript messages;
    ASSERT_TRUE(WriteEstimationTable(1, Table("甲")));
    // The folder is made silently: a notice shown during the save fails the test.
    EXPECT_TRUE(messages.TrimmedTextsUtf8().empty());
    ASSERT_EQ(Directory().size(), 1u);
    EXPECT_EQ(Directory()[0].MainTitle, Gb("甲"));
}

TEST_F(EstimationTablesTest, DeletingTheLastTableTrimsTheEmptySlotsBeforeIt) {
    ASSERT_TRUE(WriteEstimationTable(1, Table("甲")));
    ASSERT_TRUE(WriteEstimationTable(3, Table("丙")));
    // The files of table 3 include QY.003, a result named after a database, so deletion must go by
    // the extension and not by a list of stems. The .001 files belong to table 1 and must stay.
    for (const char* name : {"CSBHBT.003", "CSBGETJG.003", "CSJG.003", "QY.003", "CSBHBT.001", "CSJG.001"}) Touch(name);
    ASSERT_TRUE(DeleteEstimationTable(3));
    const auto tables = Directory();
    ASSERT_EQ(tables.size(), 1u) << "table 3 and the empty slot 2 are gone";
    EXPECT_EQ(tables[0].MainTitle, Gb("甲"));
    for (const char* name : {"CSBHBT.003", "CSBGETJG.003", "CSJG.003", "QY.003"}) EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("CSBHBT.001"));
    EXPECT_TRUE(Exists("CSJG.001"));
}

TEST_F(EstimationTablesTest, DeletingATableInTheMiddleKeepsTheLaterNumbers) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(WriteEstimationTable(n, Table("表")));
    Touch("CSBZBT.002");
    ASSERT_TRUE(DeleteEstimationTable(2));
    const auto tables = Directory();
    ASSERT_EQ(tables.size(), 3u);
    // The deleted record becomes an empty slot. If table 3 moved up to record 2, its files would
    // still end in .003 and no longer match it.
    EXPECT_FALSE(tables[1].IsDefined());
    EXPECT_TRUE(tables[2].IsDefined());
    EXPECT_FALSE(Exists("CSBZBT.002"));
}

TEST_F(EstimationTablesTest, DeletingTheOnlyTableDeletesTheDirectory) {
    ASSERT_TRUE(WriteEstimationTable(1, Table("甲")));
    ASSERT_TRUE(DeleteEstimationTable(1));
    // With no defined table left the file itself goes, rather than staying as a directory of no
    // records.
    EXPECT_FALSE(Exists(kEstimationTableDirectory));
    // A table beyond the directory only loses its files.
    ASSERT_TRUE(WriteEstimationTable(1, Table("甲")));
    Touch("CSJG.005");
    // The directory holds one record, so there is no record 5 to clear; the call still succeeds
    // and removes the files with that number.
    ASSERT_TRUE(DeleteEstimationTable(5));
    EXPECT_FALSE(Exists("CSJG.005"));
    EXPECT_EQ(Directory().size(), 1u);
}

// BT.CSB held by another program (its definition page saving a table): a table's save or delete
// here reads nothing it would put back over that program's save; each is refused, naming the
// directory as in use, and ANAL stays as it was.
TEST_F(EstimationTablesTest, ADirectoryAnotherProgramHoldsRefusesASaveOrADeleteNamingIt) {
    const std::pair<const char*, std::function<bool()>> runs[] = {
        {"save", [] { return WriteEstimationTable(2, Table("乙")); }},
        {"delete", [] { return DeleteEstimationTable(1); }},
    };
    for (const auto& [what, run] : runs) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteEstimationTable(1, Table("甲")));
        Touch("CSJG.001");
        // Taken before the other program opens the directory, so the comparison at the end covers
        // every file in ANAL, the directory included.
        const std::map<std::string, std::string> before = test::FolderBytes(machine, Anal());
        const std::filesystem::path directory = machine.Host(Anal() + std::string(kEstimationTableDirectory));
        test::OtherProgram page(test::HoldingOpen(directory));
        // Without the wait the save could run before the other program holds the file, and would
        // then succeed.
        ASSERT_TRUE(page.WaitReady());
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_FALSE(run());
        // The hold ends before the folder's bytes are read again for the comparison.
        page.Release();
        ASSERT_EQ(messages.Shown().size(), 1U);
        EXPECT_EQ(messages.Shown()[0].Trimmed(),
                  Anal() + std::string(kEstimationTableDirectory) + Gb("正被其它程序使用,没有写入!"));
        EXPECT_EQ(test::FolderBytes(machine, Anal()), before);
    }
}

// A table's titles saved (the directory made, or extended over empty slots) and a table
// deleted with its files: a power cut at any step leaves ANAL old or as the whole save leaves it.
TEST_F(EstimationTablesTest, ASaveOrADeletionCutAtAnyStepLeavesAnalOldOrNew) {
    // before builds the old state of ANAL, and run is the single save or deletion that the sweep
    // cuts.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"directory made", [] {}, [] { (void)WriteEstimationTable(2, Table("乙")); }},
        {"directory extended", [] { ASSERT_TRUE(WriteEstimationTable(1, Table("甲"))); },
         [] { (void)WriteEstimationTable(3, Table("丙")); }},
        {"table deleted",
         [&] {
             for (int n = 1; n <= 3; ++n) ASSERT_TRUE(WriteEstimationTable(n, Table("表")));
             for (const char* name : {"CSBHBT.003", "CSBGETJG.003", "CSJG.003", "CSBHBT.001"}) Touch(name);
         },
         [] { (void)DeleteEstimationTable(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ANAL is emptied for each case; otherwise the tables of the case before would be part of
        // this one's old state.
        std::filesystem::remove_all(machine.Host(Anal()));
        std::filesystem::create_directories(machine.Host(Anal()));
        c.before();
        // The image is taken after before() has run, and restoring it lets each cut start from the
        // same files.
        const test::FolderImage image(machine.Host(Anal()));
        test::CrashSweep sweep;
        sweep.reset = [&] { image.Restore(); };
        sweep.run = c.run;
        // Comparing the whole folder ties the directory and the table's files together: a
        // shortened directory beside a remaining CSJG.003 is neither old nor new.
        sweep.files = [&] { return test::FolderBytes(machine, Anal()); };
        sweep.folders = {Anal()};
        const int cuts = test::RunCrashSweep(sweep);
        EXPECT_GT(cuts, 1);
        std::printf("estimation table %s: %d cut points\n", c.what, cuts);
    }
}

TEST_F(EstimationTablesTest, ADirectoryOfAnotherRecordLengthIsNotRewritten) {
    test::MessageScript messages;
    messages.AcceptNotices();
    // One record of 40 bytes, a length other than kTableParamLength. Saving or deleting would have
    // to write table records into it, so both are refused.
    test::WriteRecordBytes(Anal(), kEstimationTableDirectory, 40, {std::vector<std::uint8_t>(40, 1)});
    EXPECT_FALSE(WriteEstimationTable(1, Table("甲")));
    EXPECT_FALSE(DeleteEstimationTable(1));
    // One notice for the refused save and one for the refused deletion.
    ASSERT_EQ(messages.Shown().size(), 2u);
    r_open directory(kEstimationTableDirectory, Anal(), kAccessRead);
    EXPECT_EQ(directory.RecordLength(), 40);
    EXPECT_EQ(directory.RecordCount(), 1);
}

}  // namespace
}  // namespace qv

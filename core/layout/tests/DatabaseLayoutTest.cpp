// The database layout: code fields, value fields per value row and column, values A and B, and
// the refusals (with their messages) of incomplete parameters and of a code structure that did
// not read.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/layout/DatabaseLayout.h"
#include "core/layout/tests/LayoutFixture.h"
#include "core/messages/CodedMessage.h"
#include "testing/CrashSweep.h"
#include "testing/DirectoryRecordBytes.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

using test::kPara;

class DatabaseLayoutTest : public test::LayoutFixture {
protected:
    // Two code fields (6 and 4 characters); table A: 3 rows, one a caption row, and 4 value
    // columns among a label column; table B undefined; table C: 1 row, 2 columns.
    void WriteTask() {
        WriteCodeStructure({6, 4});
        WriteTables({Table(3, 4), Table(0, 0, 0), Table(1, 2)});
        WriteColumns('A', {Column('W'), Column('F', 2), Column('N', 0), Column('Z'), Column('F', 1), Column('N', 3)});
        WriteRows('A', {Row("1", 0, 1), Row("0", 0, 0), Row("2", 3, 2)});
        WriteColumns('C', {Column('L'), Column('N', 0), Column('F', 0)});
        WriteRows('C', {Row("1", 1, 1)});
    }

    std::vector<FieldDescriptor> Build(int mode, bool store) {
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(CountDatabaseFields(mode, Gb("当前任务"))));
        fields.resize(static_cast<std::size_t>(BuildDatabaseFields(mode, fields, store, Gb("当前任务"))));
        return fields;
    }

    std::string LastMessage() const { return messages.Shown().empty() ? std::string() : messages.Shown().back().Trimmed(); }
};

TEST_F(DatabaseLayoutTest, FieldsFollowTheCodesAndTheValueRowsOfEveryDefinedTable) {
    WriteTask();
    EXPECT_EQ(CountDatabaseFields(kLayoutWhole, "T"), 2 + 12 + 2) << "rows x columns of the defined tables";
    const auto fields = Build(kLayoutWhole, false);
    ASSERT_EQ(fields.size(), 2U + 8U + 2U) << "the caption row has no fields";
    EXPECT_TRUE(messages.Shown().empty());

    struct Expected {
        const char* name;
        int type, width, decimals, first, last;
    };
    const Expected expected[] = {
        {"Z1", 1, 6, 0, 1, 7},     {"Z2", 1, 4, 0, 8, 12},
        // Row 1 (precision 1, decimals 0): scaled integers with the columns' decimals.
        {"001", 5, 12, 2, 13, 16}, {"002", 5, 12, 0, 17, 20}, {"003", 5, 12, 1, 21, 24}, {"004", 5, 12, 3, 25, 28},
        // Row 2 (precision 2, decimals 3): doubles, the larger decimals.
        {"005", 6, 12, 3, 29, 36}, {"006", 6, 12, 3, 37, 44}, {"007", 6, 12, 3, 45, 52}, {"008", 6, 12, 3, 53, 60},
        // Table C.
        {"009", 5, 12, 1, 61, 64}, {"010", 5, 12, 1, 65, 68},
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i].NameText(), expected[i].name);
        EXPECT_EQ(fields[i].Type, expected[i].type);
        EXPECT_EQ(fields[i].Width, expected[i].width);
        EXPECT_EQ(fields[i].Decimals, expected[i].decimals);
        EXPECT_EQ(fields[i].First, expected[i].first);
        EXPECT_EQ(fields[i].Last, expected[i].last);
    }
    EXPECT_EQ(ReadTables()[0].ValueA, 0) << "nothing stored without the flag";
}

TEST_F(DatabaseLayoutTest, StoringWritesValuesAAndBAndTheCodeFieldCount) {
    WriteTask();
    ASSERT_EQ(Build(kLayoutWhole, true).size(), 12U);
    const auto tables = ReadTables();
    EXPECT_EQ(tables[0].ValueA, 1);
    EXPECT_EQ(tables[0].ValueB, 3);
    EXPECT_EQ(tables[1].ValueA, 0) << "an undefined table is left alone";
    EXPECT_EQ(tables[2].ValueA, 9) << "after the 8 value fields of table A";
    EXPECT_EQ(tables[2].ValueB, 11);
    EXPECT_EQ(tables[2].MainTitle, "T");
    r_open directory(kBaseTableDirectory, kPara, kAccessRead);
    EXPECT_EQ(directory.GetUserInt(kComputedCodeFieldsUserInt), 2);
}

// The stored numbers are written over each record's bytes as read: what lies after a text's
// end (another program's bytes there) and what follows the counted records stay.
TEST_F(DatabaseLayoutTest, StoringKeepsTheBytesOtherThanTheNumbers) {
    WriteTask();
    const std::string path = std::string(kPara) + std::string(kBaseTableDirectory);
    constexpr int kNumbersAt = 181;  // value A and value B, two bytes each
    const std::string tail = "<another program's record>";
    std::vector<std::string> records;
    {
        r_open directory(kBaseTableDirectory, kPara, kAccessUpdate);
        records = test::MarkBytesAfterSubtitle(directory, 3);
    }
    ASSERT_EQ(records.size(), 3U);
    machine.WriteFile(path, machine.ReadFile(path) + tail);
    ASSERT_EQ(Build(kLayoutWhole, true).size(), 12U);
    EXPECT_TRUE(machine.ReadFile(path).ends_with(tail));
    r_open directory(kBaseTableDirectory, kPara, kAccessRead);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(test::DirectoryRecordBytes(directory, n).substr(0, kNumbersAt), records[n - 1].substr(0, kNumbersAt));
    }
    EXPECT_EQ(ReadTables()[2].ValueA, 9);
}

// Storing writes BT.FHB through a work copy put in place whole: a power cut at any step leaves
// it old or new, never some tables' numbers written and not the others'.
TEST_F(DatabaseLayoutTest, StoringCutAtAnyStepLeavesTheDirectoryOldOrNew) {
    WriteTask();
    const std::string para(kPara);
    const test::FolderImage image(machine.Host(para));
    test::CrashSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        std::vector<FieldDescriptor> fields(100);
        (void)BuildDatabaseFields(kLayoutWhole, fields, true, "T");
    };
    sweep.files = [&] { return test::FolderBytes(machine, para); };
    sweep.folders = {para};
    EXPECT_GT(test::RunCrashSweep(sweep), 1);
    EXPECT_EQ(ReadTables()[2].ValueA, 9);
}

TEST_F(DatabaseLayoutTest, CodeFieldsOnly) {
    WriteCodeStructure({3, 8, 1});
    EXPECT_EQ(CountDatabaseFields(kLayoutCodeFieldsOnly, "T"), 3);
    const auto fields = Build(kLayoutCodeFieldsOnly, false);
    ASSERT_EQ(fields.size(), 3U);
    EXPECT_EQ(fields[2].NameText(), "Z3");
    EXPECT_EQ(fields[2].Last, 4 + 9 + 2);
}

TEST_F(DatabaseLayoutTest, IncompleteParametersAreRefusedWithTheirMessage) {
    const std::string label = Gb("当前任务");
    struct Damage {
        const char* what;
        const char* file;  // removed, or nullptr
        TableParamRecord tableA;
        std::string message;
    };
    const Damage damages[] = {
        {"no code structure", "DMJG.QVF", Table(3, 4), label + Gb("没有代码库结构")},
        {"no base tables", "BT.FHB", Table(3, 4), label + Gb("没有基层报表参数")},
        {"no rows", nullptr, Table(0, 4), label + "(A)" + Gb("表报表参数不全")},
        {"no horizontal header", "FHBHBT.04A", Table(3, 4), label + "(A)" + Gb("表报表参数不全")},
        {"no vertical header", "FHBZBT.04A", Table(3, 4), label + "(A)" + Gb("表报表参数不全")},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        WriteTask();
        WriteTables({damage.tableA, Table(0, 0, 0), Table(1, 2)});
        if (damage.file != nullptr) {
            std::filesystem::remove(machine.Host(std::string(kPara) + damage.file));
        }
        messages.Clear();
        std::vector<FieldDescriptor> fields(100);
        EXPECT_EQ(BuildDatabaseFields(kLayoutWhole, fields, false, label), 0);
        ASSERT_EQ(messages.Shown().size(), 1U);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), damage.message);
    }
}

// A code structure there but not read is named, not called missing, by the count and the
// layout in either mode, and BT.FHB is not written.
TEST_F(DatabaseLayoutTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsLaidOut) {
    WriteTask();
    const std::string path = std::string(kPara) + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    const std::string directory = machine.ReadFile(std::string(kPara) + "BT.FHB");
    std::vector<FieldDescriptor> fields(100);
    struct Case {
        const char* what;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"count, whole", [] { return CountDatabaseFields(kLayoutWhole, "T"); }},
        {"count, code fields", [] { return CountDatabaseFields(kLayoutCodeFieldsOnly, "T"); }},
        {"layout, stored", [&] { return BuildDatabaseFields(kLayoutWhole, fields, true, "T"); }},
        {"layout, code fields", [&] { return BuildDatabaseFields(kLayoutCodeFieldsOnly, fields, false, "T"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        EXPECT_EQ(c.run(), 0);
        ASSERT_EQ(messages.Shown().size(), 1U);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
    }
    EXPECT_EQ(machine.ReadFile(std::string(kPara) + "BT.FHB"), directory);
}

TEST_F(DatabaseLayoutTest, NeverWritesPastTheCountedLayout) {
    WriteTask();
    // The vertical header holds more value rows than the table has: only the table's rows count,
    // and they count value rows, so the caption row among them does not use one up.
    WriteRows('A', {Row("1", 0, 1), Row("0", 0, 0), Row("2", 3, 2), Row("3", 0, 1), Row("4", 0, 1)});
    const int counted = CountDatabaseFields(kLayoutWhole, "T");
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(counted) + 5);
    for (auto& field : fields) {
        field.SetName("GUARD");
    }
    const int built = BuildDatabaseFields(kLayoutWhole, std::span(fields).first(static_cast<std::size_t>(counted)),
                                          false, "T");
    EXPECT_EQ(built, counted) << "value rows 1, 2 and 3 of table A, past the caption row";
    EXPECT_EQ(fields[static_cast<std::size_t>(built) - 3].NameText(), "012") << "table A's third value row ends at 012";
    for (std::size_t i = static_cast<std::size_t>(counted); i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].NameText(), "GUARD");
    }

    // An array too small for the layout is refused, and nothing beyond it is touched.
    for (auto& field : fields) {
        field.SetName("GUARD");
    }
    messages.Clear();
    EXPECT_EQ(BuildDatabaseFields(kLayoutWhole, std::span(fields).first(7), false, "T"), 0);
    EXPECT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(fields[6].NameText(), "005");
    for (std::size_t i = 7; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].NameText(), "GUARD") << i;
    }
}

// A damaged header's decimals (32767, or below none) are held to what a value field keeps, the
// bound the editor's cells use too.
TEST_F(DatabaseLayoutTest, DecimalsAreHeldToWhatAValueFieldKeeps) {
    WriteTask();
    WriteRows('A', {Row("1", 32767, 1), Row("0", 0, 0), Row("2", -7, 2)});
    const auto fields = Build(kLayoutWhole, false);
    ASSERT_EQ(fields.size(), 12U);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(fields[2 + c].Decimals, kMaxValueDecimals) << c;
    const int columns[] = {2, 0, 1, 3};  // row 2 keeps its columns' decimals
    for (int c = 0; c < 4; ++c) EXPECT_EQ(fields[6 + c].Decimals, columns[c]) << c;
}

TEST_F(DatabaseLayoutTest, ARecordLongerThanTheFormatAllowsIsRefused) {
    WriteCodeStructure({2});
    WriteTables({Table(100, 100)});
    std::vector<HeaderColumnItem> columns(100, Column('F', 0));
    std::vector<HeaderRowItem> rows(100, Row("1", 0, 2));  // doubles: 80000 bytes
    WriteColumns('A', columns);
    WriteRows('A', rows);
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(CountDatabaseFields(kLayoutWhole, "T")));
    EXPECT_EQ(BuildDatabaseFields(kLayoutWhole, fields, false, "T"), 0);
    EXPECT_EQ(messages.Shown().size(), 1U);
}

}  // namespace
}  // namespace qv

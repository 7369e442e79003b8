// Whether a table's header files hold enough items, per table kind.

#include "core/layout/TableHeaders.h"

#include <functional>
#include <utility>

#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/PageMessages.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/files/FileIo.h"

namespace qv {
namespace {

using test::kAnal;
using test::kJstj;
using test::kPara;

class TableHeadersTest : public test::LayoutFixture {
protected:
    // A header file of `count` items: row items for a vertical header (…ZBT…), else columns.
    static void Items(std::string_view folder, const std::string& name, int count) {
        if (name.find("ZBT") != std::string::npos) {
            WriteItems(folder, name, kHeaderRowItemLength, std::vector<HeaderRowItem>(count, Row("1", 0, 1)));
        } else {
            WriteItems(folder, name, kHeaderColumnItemLength, std::vector<HeaderColumnItem>(count, Column('F')));
        }
    }

    static TableParamRecord Typed(int rows, int columns, char type) {
        TableParamRecord table = Table(rows, columns);
        table.Type = type;
        return table;
    }
};

TEST_F(TableHeadersTest, BaseTablesNeedBothHeadersFull) {
    WriteColumns('B', std::vector<HeaderColumnItem>(4, Column('F')));
    WriteRows('B', std::vector<HeaderRowItem>(3, Row("1", 0, 1)));
    EXPECT_EQ(TableHeadersComplete(kTableKindBase, 2, Table(3, 4)), 1);
    EXPECT_EQ(TableHeadersComplete(kTableKindBaseAlike, 2, Table(3, 4)), 1);
    EXPECT_EQ(TableHeadersComplete(kTableKindBase, 2, Table(4, 4)), 0) << "one row short";
    EXPECT_EQ(TableHeadersComplete(kTableKindBase, 2, Table(3, 5)), 0) << "one column short";
    EXPECT_EQ(TableHeadersComplete(kTableKindBase, 2, Table(0, 4)), 0);
    EXPECT_EQ(TableHeadersComplete(kTableKindBase, 1, Table(3, 4)), 0) << "table A has no files";
    EXPECT_EQ(TableHeadersComplete(kTableKindBase, 2, Table(3, 4, 0)), 0) << "undefined, whatever the files hold";
}

// A header that is there and did not read, or whose header counts items its file does not hold,
// is named and is no incomplete table (-1); a missing one lacks its items (0) and is not said.
TEST_F(TableHeadersTest, AHeaderThatDidNotReadOrIsDamagedIsNamedNotIncomplete) {
    WriteColumns('B', std::vector<HeaderColumnItem>(4, Column('F')));
    WriteRows('B', std::vector<HeaderRowItem>(3, Row("1", 0, 1)));
    const std::string rows = std::string(kPara) + BaseRowHeaderName(CurrentYearDigits(), 'B');
    EXPECT_EQ(TableHeadersCompleteOrSay(kTableKindBase, 2, Table(3, 4)), 1);
    EXPECT_EQ(TableHeadersCompleteOrSay(kTableKindBase, 1, Table(3, 4)), 0) << "table A has no files";
    EXPECT_TRUE(messages.Shown().empty());

    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(op) << " #" << nth);
            messages.Clear();
            files::FaultInjector::FailNth(op, nth);
            const int complete = TableHeadersCompleteOrSay(kTableKindBase, 2, Table(3, 4));
            const std::string failed = files::FaultInjector::FailedFile().filename().string();
            files::FaultInjector::Clear();
            if (failed.empty()) break;
            EXPECT_EQ(complete, -1);
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_NE(messages.Shown()[0].text.find(failed), std::string::npos) << failed;
            ASSERT_LT(nth, 20);
        }
    }

    messages.Clear();
    std::string bytes = machine.ReadFile(rows);
    machine.WriteFile(rows, bytes.substr(0, bytes.size() - kHeaderRowItemLength));  // cut: counts 3, holds 2
    EXPECT_EQ(TableHeadersCompleteOrSay(kTableKindBase, 2, Table(3, 4)), -1);
    EXPECT_EQ(TableHeadersComplete(kTableKindBase, 2, Table(3, 4)), 0) << "the silent check: not complete";
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{text::ToUtf8(FileDamagedText(rows))});
}

TEST_F(TableHeadersTest, SimpleAndEstimationTablesByTheirFiles) {
    Items(kJstj, "JBBHBT.003", 5);
    Items(kAnal, "CSBHBT.001", 4);
    Items(kAnal, "CSBZBT.001", 6);
    Items(kAnal, "CSBHBTC.002", 1);
    Items(kAnal, "CSBZBT.002", 6);
    Items(kAnal, "CSBHBT.003", 4);
    Items(kAnal, "CSBZBTF.003", 1);
    struct Case {
        int kind;
        int table;
        TableParamRecord record;
        int expected;
    };
    const Case cases[] = {
        {kTableKindSimple, 3, Typed(0, 5, 0), 1},
        {kTableKindSimple, 3, Typed(0, 6, 0), 0},
        {kTableKindSimple, 4, Typed(0, 1, 0), 0},
        {kTableKindEstimation, 1, Typed(6, 4, 'X'), 1},
        {kTableKindEstimation, 1, Typed(7, 4, 'L'), 0},
        {kTableKindEstimation, 1, Typed(0, 4, 'X'), 0},
        {kTableKindEstimation, 2, Typed(6, 9, 'C'), 1},  // one sub-column item is enough
        {kTableKindEstimation, 2, Typed(6, 9, 'X'), 0},
        {kTableKindEstimation, 3, Typed(50, 4, 'F'), 1},
        {kTableKindEstimation, 3, Typed(50, 5, 'F'), 0},
        {99, 1, Typed(0, 0, 'X'), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.table << " " << c.record.Type << " "
                                        << c.record.Rows << "x" << c.record.Columns);
        EXPECT_EQ(TableHeadersComplete(c.kind, c.table, c.record), c.expected);
    }
}

// A header file the layout refuses is not complete either: one answer for the editor that asks
// first and the layout that builds the database. Items of the other kind, or a count that runs
// past the file's end, are refused by both.
TEST_F(TableHeadersTest, AHeaderTheLayoutRefusesIsNotComplete) {
    WriteCodeStructure({6});
    WriteTables({Table(3, 4)});
    const std::string columns = BaseColumnHeaderName("04", 'A');
    const std::string rows = BaseRowHeaderName("04", 'A');
    const auto answers = [&] {
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(CountDatabaseFields(kLayoutWhole, "T"), 0)));
        const int built = fields.empty() ? 0 : BuildDatabaseFields(kLayoutWhole, fields, false, "T");
        return std::pair(TableHeadersComplete(kTableKindBase, 1, Table(3, 4)), built > 0);
    };
    struct Case {
        const char* what;
        std::function<void()> write;
        bool complete;
    };
    const Case cases[] = {
        {"whole", [&] { Items(kPara, columns, 4); Items(kPara, rows, 3); }, true},
        {"columns of row items",
         [&] {
             WriteItems(kPara, columns, kHeaderRowItemLength, std::vector<HeaderRowItem>(4, Row("1", 0, 1)));
             Items(kPara, rows, 3);
         },
         false},
        {"rows counted past the end",
         [&] {
             Items(kPara, columns, 4);
             Items(kPara, rows, 2);
             const std::string path = std::string(kPara) + rows;
             std::string bytes = machine.ReadFile(path);
             bytes[13] = 3;  // the header's record count
             machine.WriteFile(path, bytes);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        EXPECT_EQ(answers(), std::pair(c.complete ? 1 : 0, c.complete));
    }
}

// A header that does not read whole, a record failing or the file cut inside a record, gives no
// items and says so: never the items before it, which would lay a table out cut short.
TEST_F(TableHeadersTest, AHeaderThatDoesNotReadWholeGivesNoItems) {
    const std::string rows = BaseRowHeaderName("04", 'A');
    const std::string path = std::string(kPara) + rows;
    Items(kPara, rows, 5);
    const std::string whole = machine.ReadFile(path);
    std::vector<HeaderRowItem> items;
    ASSERT_EQ(ReadHeaderRowItems(rows, kPara, items), HeaderRead::Read);
    ASSERT_EQ(items.size(), 5U);
    for (int nth = 2; nth <= 6; ++nth) {
        SCOPED_TRACE(nth);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const HeaderRead read = ReadHeaderRowItems(rows, kPara, items);
        files::FaultInjector::Clear();
        EXPECT_EQ(read, HeaderRead::Unread);
        EXPECT_TRUE(items.empty());
    }
    machine.WriteFile(path, whole.substr(0, whole.size() - kHeaderRowItemLength / 2));
    EXPECT_EQ(ReadHeaderRowItems(rows, kPara, items), HeaderRead::Unread);
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(ReadHeaderRowItems(rows, kPara).empty());
    EXPECT_EQ(ReadHeaderRowItems("NONE.04A", kPara, items), HeaderRead::Missing);
}

}  // namespace
}  // namespace qv

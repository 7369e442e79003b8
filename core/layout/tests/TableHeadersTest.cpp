// Whether a table's header files hold enough items, per table kind.

#include "core/layout/TableHeaders.h"
#include "core/layout/tests/LayoutFixture.h"

namespace qv {
namespace {

using test::kAnal;
using test::kJstj;

class TableHeadersTest : public test::LayoutFixture {
protected:
    // A header file of `count` items (the item kind does not matter for the count).
    static void Items(std::string_view folder, const std::string& name, int count) {
        WriteItems(folder, name, kHeaderColumnItemLength, std::vector<HeaderColumnItem>(count, Column('F')));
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

}  // namespace
}  // namespace qv

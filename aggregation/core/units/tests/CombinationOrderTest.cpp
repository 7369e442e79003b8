// The combination order: the places printed combinations take units from, and the orders stored
// whole into the list without touching names and codes.

#include "aggregation/core/units/CombinationOrder.h"

#include "aggregation/core/units/tests/UnitsFixture.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// The helpers turn a plain list of orders into units and the resulting places back into (order,
// unit) pairs, so that a test can state both sides as numbers. Units count from 1; unit 0 marks a
// place that nobody holds.
class CombinationOrderTest : public test::UnitsFixture {
protected:
    static std::vector<RunningUnitRecord> WithOrders(const std::vector<int>& orders) {
        std::vector<RunningUnitRecord> units = Numbered(static_cast<int>(orders.size()));
        for (std::size_t i = 0; i < orders.size(); ++i) units[i].CombinationOrder = static_cast<std::int16_t>(orders[i]);
        return units;
    }
    static std::vector<std::pair<int, int>> Pairs(const std::vector<CombinationPlace>& places) {
        std::vector<std::pair<int, int>> pairs;
        for (const CombinationPlace& p : places) pairs.emplace_back(p.Order, p.Unit);
        return pairs;
    }
};

TEST_F(CombinationOrderTest, UnitsTakeThePlacesOfTheirOrdersOrElseFileOrder) {
    using Pairs_ = std::vector<std::pair<int, int>>;
    // "places" is what CombinationPlaces gives, gaps included; "combined" is what CombinedUnits
    // leaves of it. With orders {2, 0, 1, 4} unit 3 takes place 1, unit 1 place 2 and unit 4 place
    // 4; place 3 shows unit 0 and is left out of the combination. With {1, 0, 7} the places run up
    // to 7, but place 7 lies beyond the three units and is not combined. Orders below 1 or above
    // 1000 count as none, and with no order left the file order applies.
    const struct {
        const char* what;
        std::vector<int> orders;
        Pairs_ places;
        Pairs_ combined;
    } cases[] = {
        {"no orders", {0, 0, 0}, {{1, 1}, {2, 2}, {3, 3}}, {{1, 1}, {2, 2}, {3, 3}}},
        {"negative counts as none", {0, -1, 0}, {{1, 1}, {2, 2}, {3, 3}}, {{1, 1}, {2, 2}, {3, 3}}},
        {"a place nobody holds", {2, 0, 1, 4}, {{1, 3}, {2, 1}, {3, 0}, {4, 4}}, {{1, 3}, {2, 1}, {4, 4}}},
        {"orders 1 and 3 of five", {0, 3, 0, 1, 0}, {{1, 4}, {2, 0}, {3, 2}}, {{1, 4}, {3, 2}}},
        {"order beyond the count", {1, 0, 7}, {{1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 3}}, {{1, 1}}},
        {"order beyond the limit", {0, 1001}, {{1, 1}, {2, 2}}, {{1, 1}, {2, 2}}},
        {"no units", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<RunningUnitRecord> units = WithOrders(c.orders);
        EXPECT_EQ(Pairs(CombinationPlaces(units)), c.places) << c.what;
        EXPECT_EQ(Pairs(CombinedUnits(units)), c.combined) << c.what;
    }
}

TEST_F(CombinationOrderTest, StoringOrdersKeepsNamesAndCodes) {
    std::vector<RunningUnitRecord> units = Numbered(10);
    // An order already in the file: storing must replace it with the 0 given for unit 1, not merge
    // the two.
    units[0].CombinationOrder = 7;
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, units));
    std::vector<int> orders(10, 0);
    // Index 4 is unit 5, so the combination expected at the end starts with (1, 5), then (2, 2)
    // and (3, 9).
    orders[4] = 1;
    orders[1] = 2;
    orders[8] = 3;
    ASSERT_TRUE(StoreCombinationOrders(test::kUnitsPara, orders));
    const std::vector<RunningUnitRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(stored[i].Name, units[i].Name);
        EXPECT_EQ(stored[i].Code, units[i].Code);
        EXPECT_EQ(stored[i].CombinationOrder, orders[i]) << i;
    }
    EXPECT_THAT(Pairs(CombinedUnits(stored)), ElementsAre(std::pair(1, 5), std::pair(2, 2), std::pair(3, 9)));
}

TEST_F(CombinationOrderTest, AListThatCannotBeReadOrWrittenKeepsEveryOrder) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, WithOrders({2, 1, 0})));
    const std::string old = machine.ReadFile(test::kUnitsList);
    const std::vector<int> orders = {0, 0, 1};
    for (files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // Fails the first call of the operation, then the second, and so on, until a run makes
        // fewer than nth calls and the fault no longer fires.
        for (int nth = 1;; ++nth) {
            messages.Clear();
            // An earlier round may have stored the new orders, so the old bytes are put back
            // before the next fault is set.
            machine.WriteFile(test::kUnitsList, old);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const bool stored = StoreCombinationOrders(test::kUnitsPara, orders);
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) break;
            SCOPED_TRACE(static_cast<int>(op) * 100 + nth);
            // A store may succeed in spite of the fault; only one that reports failure must say so
            // exactly once and keep the old bytes.
            if (stored) continue;
            EXPECT_EQ(Said().size(), 1u);
            EXPECT_EQ(machine.ReadFile(test::kUnitsList), old);
        }
    }
    // A damaged list is said to be damaged and left alone.
    std::string damaged = old;
    // The length no longer matches the 52 bytes the list reader asks for, so the list is refused
    // as damaged, not as a failed read.
    damaged[17] = 60;  // records of 60 bytes
    machine.WriteFile(test::kUnitsList, damaged);
    messages.Clear();
    EXPECT_FALSE(StoreCombinationOrders(test::kUnitsPara, orders));
    EXPECT_THAT(Said(), ElementsAre("(C:\\T.QH3\\PARA\\YXDW.QVH)文件已损坏"));
    EXPECT_EQ(machine.ReadFile(test::kUnitsList), damaged);
}

}  // namespace
}  // namespace qv

// The combination order dialog: units marked 5, 2, 9 stored as orders 1, 2, 3 (names and codes
// kept), stored orders shown as marks, leaving without storing, no units, and a list that cannot
// be written keeping every order.

#include "aggregation/core/unitforms/TZHSX.h"

#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"
#include "controls/lists/TMyStringGrid.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Order runs the dialog to its end with a script, so StoredOrders, which reads the list file
// afresh, shows what the dialog left behind; Marks reads the grid while the dialog is still open.
class TZHSXTest : public test::UnitFormsTest {
protected:
    void Order(const std::function<void(TZHSX&)>& script) {
        dialogs.OnForm("TZHSX", [&](ui::TForm& f) { script(dynamic_cast<TZHSX&>(f)); });
        ui::NewForm<TZHSX>()->ShowCombinationOrder();
    }
    // Marks are read by unit index from 0; a mark is the unit's place in the sequence, or 0 when
    // it is not chosen.
    static std::vector<int> Marks(TZHSX& d) {
        std::vector<int> marks;
        for (int i = 0; i < d.XZDW->AvRow(); ++i) marks.push_back(d.XZDW->GetXzMark(i));
        return marks;
    }
    std::vector<int> StoredOrders() const {
        std::vector<int> orders;
        for (const RunningUnitRecord& unit : StoredUnits()) orders.push_back(unit.CombinationOrder);
        return orders;
    }
};

TEST_F(TZHSXTest, UnitsMarkedFiveTwoNineTakeOrdersOneTwoThree) {
    std::vector<RunningUnitRecord> units = Numbered(10);
    // The bracketed remark is left out of the grid but must survive in the file, which the name
    // comparison after storing proves.
    units[0].Name = Gb("单位1[备注]");
    StoreUnits(units);
    Order([&](TZHSX& d) {
        EXPECT_EQ(d.HelpContext(), 23300);
        EXPECT_EQ(Utf8(d.XZDW->GetCells(1, 0)), "运 行 单 位");
        EXPECT_EQ(Utf8(d.XZDW->GetCells(1, 1)), "单位1");
        EXPECT_EQ(Marks(d), std::vector<int>(10, 0));
        // SetXzNum takes an index from 0 and gives the next free number: unit 5 gets 1, unit 2
        // gets 2, unit 9 gets 3.
        for (int unit : {5, 2, 9}) d.XZDW->SetXzNum(unit - 1);
        test::PressOnForm(d, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(StoredOrders(), (std::vector<int>{0, 2, 0, 0, 1, 0, 0, 0, 3, 0}));
    const std::vector<RunningUnitRecord> stored = StoredUnits();
    for (std::size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(stored[i].Name, units[i].Name);
        EXPECT_EQ(stored[i].Code, units[i].Code);
    }

    // Opened again it shows the orders; unmarking the first renumbers the rest in their sequence.
    Order([&](TZHSX& d) {
        EXPECT_EQ(Marks(d), (std::vector<int>{0, 2, 0, 0, 1, 0, 0, 0, 3, 0}));
        // On a marked unit the same call removes the mark: unit 5 loses 1, units 2 and 9 drop to 1
        // and 2, and unit 1 then takes 3.
        d.XZDW->SetXzNum(4);
        d.XZDW->SetXzNum(0);
        test::Click(d, "OK");
    });
    EXPECT_EQ(StoredOrders(), (std::vector<int>{3, 1, 0, 0, 0, 0, 0, 0, 2, 0}));

    // Esc leaves every order as it was.
    Order([&](TZHSX& d) {
        d.XZDW->SetXzNum(6);
        test::PressOnForm(d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(StoredOrders(), (std::vector<int>{3, 1, 0, 0, 0, 0, 0, 0, 2, 0}));
    EXPECT_THAT(Said(), IsEmpty());
}

TEST_F(TZHSXTest, WithoutUnitsOrWithADamagedListNothingIsShown) {
    // No script is registered, as the dialog should not open: first there is no list, then one of
    // 40 meaningless bytes.
    ui::NewForm<TZHSX>()->ShowCombinationOrder();
    machine.WriteFile(list, std::string(40, 'x'));
    ui::NewForm<TZHSX>()->ShowCombinationOrder();
    EXPECT_THAT(Said(), ElementsAre("没有运行单位", "(C:\\HZA.QH3\\PARA\\YXDW.QVH)文件已损坏"));
    EXPECT_EQ(FileBytes(list), std::string(40, 'x'));
}

TEST_F(TZHSXTest, AListThatCannotBeWrittenKeepsEveryOrderAndSaysSo) {
    std::vector<RunningUnitRecord> units = Numbered(3);
    // An order already stored lets the byte comparison at the end notice a list that lost its old
    // orders.
    units[2].CombinationOrder = 1;
    StoreUnits(units);
    const std::string old = FileBytes(list);
    Order([&](TZHSX& d) {
        d.XZDW->SetXzNum(0);
        // The fault is set just before OK, so the first rename it meets is the one that puts the
        // new list in place; it is cleared before the script returns.
        files::FaultInjector::FailNth(files::FileOp::Rename, 1);
        test::Click(d, "OK");
        files::FaultInjector::Clear();
    });
    EXPECT_THAT(Said(), ElementsAre(para + "YXDW.QVH写文件错!"));
    EXPECT_EQ(FileBytes(list), old);
}

}  // namespace
}  // namespace qv::sumbrant

// The running units from Sumbrant's own menu, offscreen with scripted dialogs: three units typed
// and saved, twin codes refused, a unit block written, units read from another task, the list
// printed, the combination order set, and a failing disk under 存盘 and the order store.

#include <QtGui/QAction>

#include "aggregation/core/print/SumbrantParameterPrint.h"
#include "aggregation/core/unitforms/TSET_YXDW.h"
#include "aggregation/core/unitforms/TViewYXDW.h"
#include "aggregation/core/unitforms/TZHSX.h"
#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/store/r_open.h"
#include "programs/sumbrant/SumbrantForms.h"
#include "testing/Keyboard.h"
#include "testing/PdfText.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RunningUnitsMenuTest : public test::UnitFormsTest {
protected:
    void SetUp() override {
        UnitFormsTest::SetUp();
        ::sumbrant::RegisterSumbrantForms();
        MakeWindow();
    }
    // 系统设置 > 运行单位设置 with `script` driving the editor.
    void Edit(const std::function<void(TSET_YXDW&)>& script) {
        // The handler keeps script by reference, so it must be in place before trigger() and run
        // before Edit returns. The form arrives as the base ui::TForm, and the reference cast
        // throws if another class was opened under this name.
        dialogs.OnForm("TSET_YXDW", [&](ui::TForm& f) { script(dynamic_cast<TSET_YXDW&>(f)); });
        QAction* action = window->CommandAction(6, 4);
        // A failed ASSERT in a helper only leaves the helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // Types one unit the way a person does, with Return after each cell. The Return after the code
    // carries the walk on to the next row, which is why three typed units leave an empty fourth
    // row behind.
    static void TypeRow(TSET_YXDW& e, std::string_view name, std::string_view code) {
        test::TypeOnForm(e, name);
        test::PressOnForm(e, Qt::Key_Return);
        test::TypeOnForm(e, code);
        test::PressOnForm(e, Qt::Key_Return);
    }
    // Builds the 52-byte image of one stored unit: the name from byte 0, the code from byte 41,
    // zeros elsewhere. A name must stay within 41 bytes and a code within 11, otherwise they
    // overlap or the string grows. "NORTH MILL" fills bytes 0 to 9 and "N01" bytes 41 to 43.
    static std::string Record(std::string_view name, std::string_view code) {
        std::string bytes(52, '\0');
        bytes.replace(0, name.size(), name);
        bytes.replace(41, code.size(), code);
        return bytes;
    }
};

TEST_F(RunningUnitsMenuTest, UnitsTypedSavedRefusedWrittenAndPrinted) {
    Edit([&](TSET_YXDW& e) {
        TypeRow(e, "NORTH MILL", "N01");
        TypeRow(e, "SOUTH MILL", "S01");
        TypeRow(e, "EAST MILL", "E01");
        // Five rows are the heading, the three units and the empty row. Saving drops the empty
        // one, so four remain.
        EXPECT_EQ(e.SzTable->RowCount(), 5) << "the walk appended an empty fourth row";
        EXPECT_EQ(e.SzTable->GetCells(0, 4), "4");
        test::Click(e, "Save");
        EXPECT_EQ(e.SzTable->RowCount(), 4);
        // Escape straight after a save must close the form without a question; no answer is queued
        // here for one.
        test::PressOnForm(e, Qt::Key_Escape);
        EXPECT_FALSE(e.isVisible()) << "nothing left to ask about";
    });
    const std::string stored = FileBytes(list);
    // A 96-byte header comes before the records, so three units make 96 + 156 = 252 bytes. The
    // size is asserted first because substr(96) throws on a shorter file.
    ASSERT_EQ(stored.size(), 96u + 3 * 52);
    EXPECT_EQ(stored.substr(96), Record("NORTH MILL", "N01") + Record("SOUTH MILL", "S01") + Record("EAST MILL", "E01"));

    // Twin codes: the list on disk stays as it was.
    Edit([&](TSET_YXDW& e) {
        // Cells are addressed column first: column 2 holds the code, rows 1 and 2 the first two
        // units. "A 01" and "A01" differ only by a blank and are still expected to count as twins.
        e.SzTable->SetCells(2, 1, "A 01");
        e.SzTable->SetCells(2, 2, "A01");
        e.SzTable->SetMyModify(true);
        test::Click(e, "Save");
        // The answer is queued before Exit, which asks about the unsaved change left by the
        // refused save.
        dialogs.Answer(ui::mrNo);
        test::Click(e, "Exit");
    });
    EXPECT_THAT(Said(), ElementsAre("第1、2运行单位编码相同", "数据被修改,是否存盘?"));
    EXPECT_EQ(FileBytes(list), stored);

    // 写文件 "U1,2,3": records 2 and 3 as a unit block.
    Edit([&](TSET_YXDW& e) {
        dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
            test::SetText(f, "Edit", "U1,2,3");
            test::Click(f, "OK");
        });
        test::Click(e, "WriteFile");
        dialogs.OnForm("TCSPreForm", [](ui::TForm& f) {
            dynamic_cast<TCSPreForm&>(f).OKClick();
            f.Close();
        });
        test::Click(e, "Printfile");
        test::Click(e, "Exit");
    });
    {
        r_open block("U1.BLK", Context().TempFolder, kAccessRead);
        // The inner braces end the life of block before the same file is read again as raw bytes.
        ASSERT_TRUE(block.IsOpen());
        EXPECT_EQ(block.RecordCount(), 2);
        EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), 11);
    }
    EXPECT_EQ(FileBytes(Context().TempFolder + "U1.BLK").substr(96), Record("SOUTH MILL", "S01") + Record("EAST MILL", "E01"));
    const std::string printed = test::PdfText(pdf);
    EXPECT_NE(printed.find("汇总运行单位"), std::string::npos);
    EXPECT_LT(printed.find("NORTH MILL"), printed.find("EAST MILL"));
    EXPECT_NE(printed.find("S01"), std::string::npos);
}

TEST_F(RunningUnitsMenuTest, ReadingAnotherTasksUnitsAndSettingTheCombinationOrder) {
    StoreUnits(Numbered(10));
    StoreUnits(Numbered(4, "外单位", "W"), otherPara);
    Edit([&](TSET_YXDW& e) {
        dialogs.OnForm("TViewYXDW", [](ui::TForm& f) {
            auto& d = dynamic_cast<TViewYXDW&>(f);
            d.HZRW->setCurrentIndex(1);
            test::Check(d, "Mode", false);
            test::Click(d, "OK");
        });
        // The current row decides where the other task's units go in. With row 3 current, the four
        // arrivals take rows 3 to 6, the old 单位3 moves to row 7, and 10 + 4 units make 14. The
        // numbers in column 0 must follow, so row 14 reads "14".
        e.SzTable->SetRow(3);
        test::Click(e, "Getfile");
        EXPECT_EQ(e.SzTable->RowCount() - 1, 14);
        EXPECT_EQ(Utf8(e.SzTable->GetCells(1, 3)), "外单位1");
        EXPECT_EQ(Utf8(e.SzTable->GetCells(1, 7)), "单位3");
        EXPECT_EQ(e.SzTable->GetCells(0, 14), "14");
        test::Click(e, "Save");
        test::Click(e, "Exit");
    });
    ASSERT_EQ(StoredUnits().size(), 14u);

    dialogs.OnForm("TZHSX", [](ui::TForm& f) {
        auto& d = dynamic_cast<TZHSX&>(f);
        // SetXzNum counts from zero while the units count from one, hence unit - 1. The order of
        // the calls is the order of choosing: unit 5 first, then 2, then 9.
        for (int unit : {5, 2, 9}) d.XZDW->SetXzNum(unit - 1);
        test::Click(d, "OK");
    });
    window->CommandAction(3, 3)->trigger();
    std::vector<int> orders;
    for (const RunningUnitRecord& unit : StoredUnits()) orders.push_back(unit.CombinationOrder);
    // Unit 5 carries 1, unit 2 carries 2 and unit 9 carries 3; a unit that was not chosen carries
    // 0.
    EXPECT_EQ(orders, (std::vector<int>{0, 2, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0}));
    EXPECT_THAT(Said(), IsEmpty());
}

TEST_F(RunningUnitsMenuTest, AFailingDiskUnderSaveAndTheOrderStoreLeavesAWholeList) {
    StoreUnits(Numbered(6));
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // nth has no upper limit here; the loop ends when a save performs fewer than nth
        // operations of this kind. If a save made two writes, rounds 1 and 2 would fail one each,
        // and round 3 would run undisturbed and break.
        for (int nth = 1;; ++nth) {
            const std::size_t shown = dialogs.Messages().size();
            // Each round starts from the same six units, so the result of the round before cannot
            // hide a damaged list.
            StoreUnits(Numbered(6));
            bool fired = false;
            Edit([&](TSET_YXDW& e) {
                e.SzTable->SetCells(1, 2, "CHANGED");
                e.SzTable->SetMyModify(true);
                files::FaultInjector::Clear();
                // The fault is armed just before the click, so it is aimed at the save and not at
                // StoreUnits or the opening of the form.
                files::FaultInjector::FailNth(op, nth);
                test::Click(e, "Save");
                // Count must be read before Clear. It covers the editor's save alone; the order
                // store below has no say in when the loop ends.
                fired = files::FaultInjector::Count(op) >= nth;
                files::FaultInjector::Clear();
                // After a failed save the grid may still be marked as changed. Dropping the mark
                // lets Exit close without a question, for which no answer is queued.
                e.SzTable->SetMyModify(false);
                test::Click(e, "Exit");
            });
            dialogs.OnForm("TZHSX", [&](ui::TForm& f) {
                auto& d = dynamic_cast<TZHSX&>(f);
                d.XZDW->SetXzNum(3);
                files::FaultInjector::FailNth(op, nth);
                test::Click(d, "OK");
                files::FaultInjector::Clear();
            });
            window->CommandAction(3, 3)->trigger();
            SCOPED_TRACE(static_cast<int>(op) * 100 + nth);
            const std::vector<RunningUnitRecord> units = StoredUnits();
            ASSERT_EQ(units.size(), 6u);
            // A round without any message passes too, as the last round of each kind must.
            // Whatever is said has to be the write error for this one file.
            for (const std::string& said : SaidSince(shown)) EXPECT_EQ(said, para + "YXDW.QVH写文件错!");
            if (!fired) break;
        }
    }
}

}  // namespace
}  // namespace qv::sumbrant

// 读文件 of the running-unit editor through 浏览运行单位: another task's units inserted at the
// current row or written over every row, block files listed, chosen or browsed (units, or names
// only from any other block), and cancelled or unreadable sources leaving the grid alone.

#include "aggregation/core/unitforms/TViewYXDW.h"

#include <cstdlib>
#include <filesystem>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "aggregation/core/unitforms/TSET_YXDW.h"
#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"
#include "aggregation/core/units/RunningUnitRules.h"
#include "controls/small/TCEOTabControl.h"
#include "core/blocks/BlockFile.h"
#include "core/layout/CodeStructure.h"
#include "testing/DamagedFiles.h"
#include "testing/FormGeometry.h"

// The build names the task-list corpus; a file compiled on its own finds it from its own place.
#ifndef QV_TASK_LIST_CORPUS
#define QV_TASK_LIST_CORPUS (std::filesystem::path(__FILE__).parent_path() / "../../../../core/tasks/tests/corpus/task-list")
#endif

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Rows = std::vector<std::vector<std::string>>;

// Two modal forms are nested here: the editor TSET_YXDW, and the source dialog TViewYXDW that its
// Getfile button opens. A test scripts only the inner one; Take runs both, and its rows are
// compared with what Expected builds from plain records.
class TViewYXDWTest : public test::UnitFormsTest {
protected:
    // Opens the editor, puts the cursor on `row`, runs 读文件 with `choose` driving the source
    // dialog, and gives the grid's rows afterwards with whether the grid was marked modified.
    std::pair<Rows, bool> Take(int row, const std::function<void(TViewYXDW&)>& choose) {
        Rows rows;
        bool modified = false;
        // Both scripts must be registered before ShowModal, because the source dialog opens while
        // the editor's own script is still inside the click on Getfile.
        dialogs.OnForm("TViewYXDW", [&](ui::TForm& f) { choose(dynamic_cast<TViewYXDW&>(f)); });
        dialogs.OnForm("TSET_YXDW", [&](ui::TForm& f) {
            auto& e = dynamic_cast<TSET_YXDW&>(f);
            // Grid rows count from 1 below the heading, so row 3 is the third unit and inserted
            // units land in front of it.
            e.SzTable->SetRow(row);
            test::Click(e, "Getfile");
            rows = GridRows(*e.SzTable);
            modified = e.SzTable->MyModify();
            // The flag is read before this line clears it; the editor then closes with nothing
            // marked as changed.
            e.SzTable->SetMyModify(false);
            e.Close();
        });
        ui::NewForm<TSET_YXDW>()->ShowModal();
        return {rows, modified};
    }
    // Tab 0, the task list, is what the dialog opens on; tab 1 holds the block files.
    static void ToBlockTab(TViewYXDW& d) {
        test::Find<TCEOTabControl>(d, "BlockRead").TabBar()->setCurrentIndex(1);
    }
    // The number column is the place in the list, not a stored value, so units behind an insertion
    // are expected with higher numbers. Numbered(2) gives {"1", "单位1", "U1"} and {"2", "单位2",
    // "U2"}.
    static Rows Expected(const std::vector<RunningUnitRecord>& units) {
        Rows rows;
        for (std::size_t i = 0; i < units.size(); ++i) {
            rows.push_back({std::to_string(i + 1), Utf8(units[i].Name), units[i].Code});
        }
        return rows;
    }
};

TEST_F(TViewYXDWTest, AnotherTasksUnitsAreInsertedAtTheCurrentRowOrWrittenOverEveryRow) {
    StoreUnits(Numbered(10));
    StoreUnits(Numbered(4, "外单位", "W"), otherPara);
    auto [rows, modified] = Take(3, [&](TViewYXDW& d) {
        EXPECT_EQ(Utf8(d.Caption()), "浏览运行单位");
        EXPECT_FALSE(d.FHRW->isEnabled());
        EXPECT_EQ(d.FHRW->count(), 0);
        ASSERT_EQ(d.HZRW->count(), 2);
        EXPECT_EQ(Utf8(ui::FromQString(d.HZRW->currentText())), "汇总甲");
        EXPECT_EQ(Column(d, "XZYXDW", 1), std::vector<std::string>{"汇总表运行单位"});
        EXPECT_TRUE(d.Mode->isChecked());
        EXPECT_FALSE(d.FindFile->isVisible());
        // Index 1 is 汇总乙, whose folder is otherPara, so the four units stored there are the ones
        // taken.
        d.HZRW->setCurrentIndex(1);
        // Unchecked, Mode inserts at the current row; checked, as it starts on the task tab, it
        // writes over every row.
        d.Mode->setChecked(false);
        test::PressOnForm(d, Qt::Key_Return);
    });
    std::vector<RunningUnitRecord> expected = Numbered(10);
    const std::vector<RunningUnitRecord> others = Numbered(4, "外单位", "W");
    // Two units stay in front, four come in and eight follow, 14 rows in all: 外单位1 gets number 3
    // and 单位3 moves to 7.
    expected.insert(expected.begin() + 2, others.begin(), others.end());
    EXPECT_EQ(rows, Expected(expected));
    EXPECT_TRUE(modified);

    // A new editor reads the ten stored units again, as the first run stored nothing. Mode keeps
    // its check this time, so only the other task's four units remain.
    std::tie(rows, modified) = Take(3, [&](TViewYXDW& d) {
        d.HZRW->setCurrentIndex(1);
        test::Click(d, "OK");
    });
    EXPECT_EQ(rows, Expected(others));
    EXPECT_THAT(Said(), IsEmpty());
    EXPECT_EQ(StoredUnits(), Numbered(10)) << "only 存盘 stores";
}

TEST_F(TViewYXDWTest, BlocksAreListedAndOtherKindsGiveNamesOnly) {
    StoreUnits(Numbered(2));
    const std::string temp = Context().TempFolder;
    ASSERT_TRUE(WriteRunningUnitWorkBlock(temp, Numbered(3, "块单位", "K")));
    // The block is written under the work name LSWJ; the new name makes it the second BLK entry
    // expected in the list.
    std::filesystem::rename(Host(temp + "LSWJ"), Host(temp + "UNITS.BLK"));
    // A block of another kind: its records hold a code and a text, and only the text may reach the
    // grid.
    test::WriteItems(temp, "MEAN.BLK", kCodeMeaningLength, std::vector<CodeMeaningRecord>{{"01", Gb("农业")}, {"02", Gb("工业")}},
               kBlockCodeMeanings, 10);

    auto [rows, modified] = Take(1, [&](TViewYXDW& d) {
        ToBlockTab(d);
        // The block tab starts the other way round from the task tab: Mode unchecked and FindFile
        // visible.
        EXPECT_FALSE(d.Mode->isChecked());
        EXPECT_TRUE(d.FindFile->isVisible());
        // Saves a picture of the dialog only when QV_LOOK names a folder; otherwise nothing is
        // written.
        if (const char* folder = std::getenv("QV_LOOK")) d.grab().save(QString(folder) + "/TViewYXDW.png");
        // 浏览文件 stands beside 确定, not over half of it.
        const std::vector<std::string> faults = test::FaultsOnUsersScreens(d);
        EXPECT_TRUE(faults.empty()) << test::FaultLines(faults);
        // Names are padded to nine characters before the extension, and ChooseRow needs the same
        // spacing to find its row.
        EXPECT_EQ(Column(d, "XZYXDW", 1), (std::vector<std::string>{"MEAN     BLK", "UNITS    BLK"}));
        ChooseRow(d, "XZYXDW", 1, "MEAN     BLK");
        d.Mode->setChecked(true);
        test::Click(d, "OK");
    });
    // The codes "01" and "02" are dropped and the code column stays empty; both stored units are
    // gone because Mode was checked.
    EXPECT_EQ(rows, (Rows{{"1", "农业", ""}, {"2", "工业", ""}}));

    // A browsed unit block, inserted before row 2.
    std::tie(rows, modified) = Take(2, [&](TViewYXDW& d) {
        ToBlockTab(d);
        // The answer is queued before the click, since the file dialog opens within it. Choosing a
        // file also ends the source dialog, so no OK follows.
        dialogs.AnswerFile(temp + "UNITS.BLK");
        test::Click(d, "FindFile");
    });
    std::vector<RunningUnitRecord> expected = Numbered(2);
    const std::vector<RunningUnitRecord> block = Numbered(3, "块单位", "K");
    // Mode was left unchecked, so the three block units go between 单位1 and 单位2, giving five rows.
    expected.insert(expected.begin() + 1, block.begin(), block.end());
    EXPECT_EQ(rows, Expected(expected));
    EXPECT_EQ(dialogs.Dialogs().back().title, Gb("打开运行单位临时文件"));
}

TEST_F(TViewYXDWTest, CancelledEmptyDamagedAndOversizedSourcesLeaveTheGridAlone) {
    StoreUnits(Numbered(3));
    const Rows before = Expected(Numbered(3));
    const std::string temp = Context().TempFolder;
    // The cases share one machine and their order matters: the other task must still have no units
    // in the second case, and the last one stores 998 there. Those inserted beside the 3 in the
    // grid would make 1001, one over the limit. In BAD.BLK the text position 41 lies past the
    // record length of 40.
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void(TViewYXDW&)> choose;
        std::vector<std::string> said;
    } cases[] = {
        {"cancelled", [] {}, [](TViewYXDW& d) { test::PressOnForm(d, Qt::Key_Escape); }, {}},
        {"no units in the other task", [] {},
         [](TViewYXDW& d) { d.HZRW->setCurrentIndex(1); test::Click(d, "OK"); }, {}},
        {"text position beyond the record", [&] { test::WriteRecords(temp, "BAD.BLK", 40, {"abc"}, 3, 41); },
         [&](TViewYXDW& d) { ToBlockTab(d); ChooseRow(d, "XZYXDW", 1, "BAD      BLK"); test::Click(d, "OK"); },
         {"(C:\\QV3\\TEMP\\BAD.BLK)文件已损坏"}},
        {"over a thousand", [&] { ASSERT_TRUE(WriteRunningUnitFile(otherPara, Numbered(998))); },
         [](TViewYXDW& d) { d.HZRW->setCurrentIndex(1); d.Mode->setChecked(false); test::Click(d, "OK"); },
         {"运行单位不能超过1000个"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up over the loop, so the count is taken first and only those of the
        // present case are compared.
        const std::size_t shown = dialogs.Messages().size();
        c.prepare();
        const auto [rows, modified] = Take(1, c.choose);
        EXPECT_EQ(rows, before);
        // A refused source must not mark the grid modified either, even though the rows are the
        // same.
        EXPECT_FALSE(modified);
        EXPECT_EQ(SaidSince(shown), c.said);
    }
}

// Whatever CONFIG.QVH holds, the dialog lists what it can read and takes no units from outside
// a task's own PARA: the current task's list (the same units) or nothing.
TEST_F(TViewYXDWTest, DamagedTaskListsTakeNothingFromElsewhere) {
    StoreUnits(Numbered(3));
    // One expectation fits both permitted results: Mode starts checked, so taking the current
    // task's own units writes the same three rows over themselves, and taking nothing leaves them.
    // Units from any other folder would show up as different rows.
    const Rows before = Expected(Numbered(3));
    for (const test::DamagedFile& file : test::ReadDamagedFiles(QV_TASK_LIST_CORPUS)) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\QV3\\CONFIG.QVH", file.bytes);
        for (int task = 0; task < 3; ++task) {
            const auto [rows, modified] = Take(1, [&](TViewYXDW& d) {
                // A damaged list may offer fewer than three tasks; an index past its end is
                // skipped and OK is pressed on whatever is selected.
                if (task < d.HZRW->count()) d.HZRW->setCurrentIndex(task);
                test::Click(d, "OK");
            });
            EXPECT_EQ(rows, before) << task;
        }
        // Listing tasks must not repair or rewrite CONFIG.QVH, so its bytes are compared after the
        // three runs.
        EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVH"), file.bytes);
    }
}

}  // namespace
}  // namespace qv::sumbrant

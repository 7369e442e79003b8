// The simple-table definition form driven offscreen with scripted dialogs: a new table held on
// its title until saved and then the tabs that are refused with their reasons, the scope and
// total-row mode stored as chosen, a blank title deleting the last table with every file of its
// number and the empty slots before it, a changed scope told, and closing with a tab modified
// that is not the one shown asking that tab's question and saving that tab's own content.

#include <gmock/gmock.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>

#include "analysis/simpleform/SimpleTitleScope.h"
#include "analysis/simpleform/TJBBDY.h"
#include "analysis/simpleform/tests/SimpleFormFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "platform/ui/QtText.h"
#include "testing/AnotherProgramsSave.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;
using ::testing::ElementsAre;

// Each test puts files on disk, then Run hands a script to the dialog driver and opens the form,
// so the script's body executes while Execute is still running. Checks inside the script see the
// live form; checks after Run see what was stored and what the caller's record became. A failed
// ASSERT inside a script leaves only that lambda, and the rest of the test still runs.
class TJBBDYTest : public test::SimpleFormFixture {
protected:
    // The start tab counts from one while the form's tab constants count from zero, so 2 opens
    // kHeaderTab and kTotalRowsTab + 1 opens the total rows. The result is Execute's own, which
    // the tests expect to be true after a table is defined or deleted.
    bool Run(int table, int startTab, const std::function<void(TJBBDY&)>& script) {
        Drive<TJBBDY>("TJBBDY", script);
        // Read from the directory anew for each run, so a second Run in the same test starts from
        // what the first one saved and not from the record it left in memory.
        record = Record(table);
        return qv::ui::NewForm<TJBBDY>()->Execute(table, record, startTab);
    }
    static void ChooseTab(TJBBDY& f, int tab) {
        // The switch goes through the tab bar, as a click would, so the form gets its chance to
        // refuse it. A caller therefore has to check CurrentTab afterwards; asking for a tab does
        // not mean being on it.
        Find<qv::TCEOTabControl>(f, "JbdyTab").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    static std::string PanelText(TJBBDY& f) { return Utf8(qv::ui::FromQString(Find<QLabel>(f, "Panel").text())); }
    // Sends real key events, so the grid's editor and its change tracking run as they do for a
    // person. The text is walked byte by byte and each byte becomes one QChar, so only ASCII text
    // can be typed this way; Chinese text would be split into wrong characters.
    static void TypeInGrid(TJBBDY& f, int col, int row, const char* text) {
        auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
        QApplication::setActiveWindow(&f);  // the title's field that held the focus was hidden
        grid.setFocus();
        grid.FocusCell(col, row, true);
        // Each key to the widget that has the focus then: the first one opens the cell's editor.
        for (const char* ch = text; *ch != 0; ++ch) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*ch)));
        // Ends the edit of the cell. The key goes to the widget that has the focus at that moment,
        // which after typing is the cell's editor and not the grid itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // A member and not a local of Run, because Execute works on it and a test may compare it with
    // the stored record once the form has closed.
    qv::TableParamRecord record;
};

TEST(SimpleTitleScopeTest, ScopeCodesShowAndReadBackAsTheTitleTabKeepsThem) {
    // One row gives a stored scope code and a task period, then the controls expected for them and
    // the code read back from those untouched controls. A period of 0 is an annual task. The last
    // number differs from the first where the stored code does not fit the period or is not known.
    struct Case {
        int stored;
        int period;
        bool drw, knd, kybzChecked, kybzEnabled;
        int readBack;
    } const cases[] = {
        {0, 3, true, false, false, true, 0},           {1100, 3, true, false, true, true, 1100},
        {1000, 3, true, false, true, true, 1100},      {1100, 0, true, false, false, false, 0},
        {20100, 0, false, true, false, false, 20100},  {21100, 3, false, true, false, false, 21100},
        {20100, 3, false, true, false, false, 21100},  {777, 3, true, false, false, true, 0},
    };
    // Showing a code can normalise it: 1000 in period 3 checks Kybz and reads back as 1100, 1100
    // in an annual task loses the check and becomes 0, 20100 in period 3 becomes 21100, and the
    // unknown 777 falls back to Drw and 0. Kybz is enabled only with Drw checked and a period
    // other than 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const qv::SimpleScopeControls controls = qv::SimpleScopeControlsFor(c.stored, c.period);
        EXPECT_EQ(controls.Drw.Checked, c.drw);
        EXPECT_EQ(controls.Knd.Checked, c.knd);
        EXPECT_EQ(controls.Kybz.Checked, c.kybzChecked);
        EXPECT_EQ(controls.Kybz.Enabled, c.kybzEnabled);
        EXPECT_EQ(qv::SimpleScopeCodeOf(controls, c.period), c.readBack);
    }
    qv::SimpleScopeControls controls = qv::SimpleScopeControlsFor(0, 0);
    // The click has to move the choice from Drw to Knd; with period 0 the code then reads 20100,
    // where a period of 3 would give 21100.
    qv::ClickSimpleAcrossYears(controls);
    EXPECT_EQ(qv::SimpleScopeCodeOf(controls, 0), 20100) << "an annual task across years";
    // Going back to a single task would enable Kybz again in a task with months, so the period is
    // passed in and 0 keeps the box disabled.
    qv::ClickSimpleSingleTask(controls, 0);
    EXPECT_FALSE(controls.Kybz.Enabled) << "an annual task has no months to cross";
}

TEST_F(TJBBDYTest, ANewTableIsHeldOnItsTitleAndThenRefusesWhatItCannotShow) {
    // Start tab 3 asks for the total rows, but table 1 has no stored title yet, so the form opens
    // on the title instead.
    const bool changed = Run(1, 3, [&](TJBBDY& f) {
        EXPECT_EQ(f.CurrentTab(), TJBBDY::kTitleTab) << "no table yet: the start tab waits";
        EXPECT_EQ(Utf8(f.Caption()), "检索简表定义--001.");
        EXPECT_EQ(f.HelpContext(), 13441);
        // This refusal is silent: the list of messages checked after the run has no entry for it,
        // unlike the two refusals that follow the save.
        ChooseTab(f, TJBBDY::kHeaderTab);
        EXPECT_EQ(f.CurrentTab(), TJBBDY::kTitleTab);
        // The &1 in the typed title is replaced by the year when the caption is shown after the
        // save, giving 2004年简表.
        qv::test::SetText(f, "BtZbt", Gb("&1年简表"));
        Find<QRadioButton>(f, "Knd").click();
        EXPECT_FALSE(Find<QCheckBox>(f, "Kybz").isEnabled());
        EXPECT_EQ(f.EditState().Modified(), TJBBDY::kTitleTab);
        // Answers are queued before the click because the question is put while the click is still
        // being handled. The same order holds wherever a script saves or closes.
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_EQ(Utf8(f.Caption()), "检索简表定义--001.2004年简表");
        ChooseTab(f, TJBBDY::kTotalRowsTab);
        EXPECT_EQ(f.CurrentTab(), TJBBDY::kTitleTab) << "one total row: nothing to set";
        ChooseTab(f, TJBBDY::kExtractionTab);
        EXPECT_EQ(f.CurrentTab(), TJBBDY::kTitleTab) << "no header yet";
        // The header tab, refused before the save, opens now that the table has a title, although
        // no header has been stored. Its own absence blocks only the extraction tab.
        ChooseTab(f, TJBBDY::kHeaderTab);
        EXPECT_EQ(f.CurrentTab(), TJBBDY::kHeaderTab);
        EXPECT_EQ(f.HelpContext(), 13442);
    });
    EXPECT_TRUE(changed);
    // The exact list also proves what was not said: the first refused tab gave no message, and
    // choosing the scope of a new table does not bring the notice about extraction formulas.
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "该表为单合计行,不用设合计行", "没有横表头"));
    const qv::TableParamRecord stored = Record(1);
    EXPECT_EQ(stored.Structure, 'Y');
    // Knd was chosen in a task with a period other than 0, so the code is 21100; the same choice
    // in an annual task would have been stored as 20100.
    EXPECT_EQ(stored.ValueA, 21100) << "across years, saved in a month";
    // Zero stands for a single total row, which is why the total-row tab was refused above; a
    // table of several keeps kSeveralTotalRows here.
    EXPECT_EQ(stored.ValueB, 0);
    EXPECT_EQ(record, stored) << "the caller gets the working record";
}

TEST_F(TJBBDYTest, TotalRowsOfATableOfSeveralAreTypedAndSaved) {
    // The last argument false gives a table with a single total row, so the script has to switch
    // the mode and save it before the total-row tab will open.
    WriteTables({SimpleRecord("简表", 0, false)});
    WriteTable(1);
    Run(1, 1, [&](TJBBDY& f) {
        // The mode belongs to the title page, so it marks that tab as modified and is stored by
        // the title's save, not together with the rows.
        Find<QRadioButton>(f, "BtHJ2").click();
        EXPECT_EQ(f.EditState().Modified(), TJBBDY::kTitleTab);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        ChooseTab(f, TJBBDY::kTotalRowsTab);
        ASSERT_EQ(f.CurrentTab(), TJBBDY::kTotalRowsTab);
        EXPECT_EQ(f.HelpContext(), 13443);
        // The three columns are the row's name, its flag and its criterion. The flag is typed in
        // lower case and the criterion with blanks, so that the file read below shows both being
        // put into their stored form.
        TypeInGrid(f, 1, 1, "QB");
        TypeInGrid(f, 2, 1, "n");
        TypeInGrid(f, 3, 1, "1 > 0");
        EXPECT_EQ(PanelText(f), "允许编辑");
        // With rows unsaved another tab may still be looked at, but its panel says that editing is
        // barred and names the tab that is holding the change.
        ChooseTab(f, TJBBDY::kFootTab);
        EXPECT_EQ(PanelText(f), "合计行正在修改,不能编辑!");
        // Back to the modified tab before saving, so that the save is made from the page that
        // holds the typed rows.
        ChooseTab(f, TJBBDY::kTotalRowsTab);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
    });
    // Read straight from the file, independent of the form: the typed n is stored as Num 1, and 1
    // > 0 as 1>0.
    const auto rows = qv::ReadTotalRowFile("JBBZBT.001", qv::Context().JstjFolder);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1U);
    EXPECT_EQ((*rows)[0].Text, "QB");
    EXPECT_EQ((*rows)[0].Num, 1);
    EXPECT_EQ((*rows)[0].Dec, "1>0");
    EXPECT_EQ(Record(1).ValueB, qv::kSeveralTotalRows);
}

// A total-row save refused for a criterion that does not compile puts the grid on that row.
TEST_F(TJBBDYTest, ARefusedTotalRowsSaveGoesToTheBadRow) {
    WriteTables({SimpleRecord("简表", 0, true)});
    WriteTable(1);
    // The record was written with several total rows, its last argument being true, so the form
    // can open directly on this tab without a title save first.
    Run(1, TJBBDY::kTotalRowsTab + 1, [&](TJBBDY& f) {
        ASSERT_EQ(f.CurrentTab(), TJBBDY::kTotalRowsTab);
        TypeInGrid(f, 1, 1, "QB");
        TypeInGrid(f, 3, 1, "1 > 0");
        TypeInGrid(f, 1, 2, "QC");
        // Two open brackets cannot compile. Row 1 holds a sound criterion, so the save has to get
        // past it and stop at row 2.
        TypeInGrid(f, 3, 2, "((");
        auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
        // Moves the cell away from the bad row first. Without this the grid would already stand on
        // row 2 after typing, and the check after the save would prove nothing.
        grid.FocusCell(1, 1, true);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);  // the compiler's error box
        Click(f, "Save");
        EXPECT_EQ(grid.Row(), 2);
        EXPECT_EQ(f.EditState().Modified(), TJBBDY::kTotalRowsTab) << "the rows stay unsaved";
        // The refused save leaves the tab modified, so closing the form asks about it once more;
        // No drops the rows.
        dialogs.Answer(qv::ui::mrNo);
    });
}

TEST_F(TJBBDYTest, ClosingAsksTheModifiedTabsQuestionAndSavesItsOwnContent) {
    WriteTables({SimpleRecord("简表")});
    WriteTable(1);
    Run(1, 2, [&](TJBBDY& f) {
        ASSERT_EQ(f.CurrentTab(), TJBBDY::kHeaderTab);
        // Row 3 of the grid is read back below as record 3 of the header file.
        TypeInGrid(f, 1, 3, "X");
        ASSERT_EQ(f.EditState().Modified(), TJBBDY::kHeaderTab);
        // Puts a different page in the shared grid SzTable before closing. If the save took its
        // rows from the grid on show, the extraction formulas would end up in the header file.
        ChooseTab(f, TJBBDY::kExtractionTab);
        ASSERT_EQ(f.CurrentTab(), TJBBDY::kExtractionTab);
        EXPECT_EQ(PanelText(f), "横表头正在修改,不能编辑!");
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    // One question only, and it names the header although the extraction tab is the one shown.
    EXPECT_THAT(Said(), ElementsAre("横表头被修改,存盘吗?"));
    qv::r_open header("JBBHBT.001", qv::Context().JstjFolder, qv::kAccessRead);
    std::vector<std::uint8_t> bytes(qv::kHeaderColumnItemLength);
    // ReadRecord gives back the number of bytes read, so equality with the item length rules out a
    // short or failed read before the bytes are decoded.
    ASSERT_EQ(header.ReadRecord(3, bytes.data()), qv::kHeaderColumnItemLength);
    EXPECT_EQ(Utf8(qv::HeaderColumnItem::Decode(bytes.data()).Caption), "X") << "the header's own rows, not the formulas shown";
    EXPECT_EQ(header.RecordCount(), 4);
}

// Another program saves a table's title into BT.JBB while the form shows table 1: over table 1's,
// the title save writes nothing and says so, the table keeping the other's title and the page the
// typed one; over table 2's, the save goes in beside it.
TEST_F(TJBBDYTest, TitlesAnotherProgramSavedSinceTheShowAreKeptOnlyTheShownTablesRefusingTheSave) {
    struct Case {
        int changed;
        bool refused;
    };
    // Both tables are written afresh in each pass, so the second case does not inherit the titles
    // of the first. The first case changes the shown table itself, the second its neighbour in the
    // same directory file.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.changed);
        WriteTables({SimpleRecord("一"), SimpleRecord("二")});
        std::vector<std::string> said;
        Run(1, 1, [&](TJBBDY& f) {
            qv::test::SetText(f, "BtZbt", Gb("一二"));
            // The order matters: the form has shown table 1 and a title has been typed before the
            // other program saves. A change made before the form opened would simply be what it
            // shows, and no conflict would arise.
            ASSERT_EQ(qv::test::SaveTableTitleAsAnotherProgram(qv::kSimpleTableDirectory, qv::Context().JstjFolder, c.changed,
                                                               Gb("别的")),
                      qv::test::WriterSave::Saved);
            // Messages add up over the passes of the loop, so the count is taken here and
            // everything up to it is cut off below.
            const std::size_t before = Said().size();
            dialogs.Answer(qv::ui::mrYes);
            if (c.refused) dialogs.Answer(qv::ui::mrOk);
            Click(f, "Save");
            // Copied while the form is still open, because closing it with the title unsaved asks
            // another question that does not belong to the save.
            said = Said();
            said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(before));
            EXPECT_EQ(Utf8(qv::test::Text(f, "BtZbt")), "一二") << "the typed title stays on the page";
            if (c.refused) dialogs.Answer(qv::ui::mrNo);  // leaving drops it
        });
        if (c.refused) {
            EXPECT_THAT(said, ElementsAre("确实要存盘吗?", "(" + Utf8(qv::Context().JstjFolder) + "BT.JBB)显示后已被其它程序改变,没有存盘"));
            EXPECT_EQ(Record(1).MainTitle, Gb("别的")) << "the other program's save is kept";
        } else {
            EXPECT_THAT(said, ElementsAre("确实要存盘吗?"));
            // Table 1 has the typed title and table 2 the other program's, so the save wrote its
            // own record and did not put back the directory as it was first read.
            EXPECT_EQ(Record(1).MainTitle, Gb("一二"));
            EXPECT_EQ(Record(2).MainTitle, Gb("别的")) << "the other program's save is kept";
        }
    }
}

TEST_F(TJBBDYTest, BlankTitlesDeleteTheLastTableWithItsFilesAndTheEmptySlots) {
    WriteTables({SimpleRecord("一"), SimpleRecord("二"), SimpleRecord("三")});
    for (int table : {1, 2, 3}) WriteTable(table);
    // The result file takes the database's name and the table number as its extension, so QY with
    // table 3 gives QY.003.
    Generate({3}, {WriteDatabase("QY", 2)});
    ASSERT_TRUE(Exists("QY.003"));
    // All five title fields have to be emptied, as it is a wholly blank title that turns the save
    // into a deletion.
    const auto blank = [&](TJBBDY& f) {
        for (const char* name : {"BtZbt", "BtFbt", "BtBzdw", "BtBbbh"}) qv::test::SetText(f, name, "");
        Find<QComboBox>(f, "BtJedw").setEditText(QString());
    };
    Run(3, 1, [&](TJBBDY& f) {
        blank(f);
        // Two questions come one after the other: the first answer agrees to save, the second
        // decides on the deletion. No to the second leaves the table and its files and brings the
        // stored title back to the page.
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrNo);
        Click(f, "Save");
        EXPECT_EQ(f.Record(), Record(3)) << "No: the stored title again";
    });
    EXPECT_TRUE(Exists("QY.003"));
    // Table 2 lies between two others. Removing its record would renumber table 3 and part it from
    // its files, so the slot stays, empty, and the directory still has three records.
    Run(2, 1, [&](TJBBDY& f) {
        blank(f);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
    });
    EXPECT_EQ(DirectoryRecords(), 3) << "a table in the middle leaves its slot";
    const bool changed = Run(3, 1, [&](TJBBDY& f) {
        blank(f);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        // With its record gone the number is in the state of a new table again, so the form holds
        // to the title tab as it does there.
        ChooseTab(f, TJBBDY::kHeaderTab);
        EXPECT_EQ(f.CurrentTab(), TJBBDY::kTitleTab) << "the table is gone";
    });
    EXPECT_TRUE(changed);
    // Three records become one: record 3 goes, and slot 2, emptied earlier, is now at the end and
    // goes with it. Slot 1 is in use and stops the shortening.
    EXPECT_EQ(DirectoryRecords(), 1) << "the last table takes the empty slot before it";
    // Covers the generated result, the header and the extraction file of table 3, and also the
    // header of table 2, which was deleted although its slot stayed at the time.
    for (const char* name : {"QY.003", "JBBHBT.003", "JBBGETJG.003", "JBBHBT.002"}) EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("JBBHBT.001"));
    Run(1, 1, [&](TJBBDY& f) {
        blank(f);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
    });
    EXPECT_FALSE(Exists("BT.JBB")) << "no record left";
}

TEST_F(TJBBDYTest, AChangedScopeIsToldAfterTheSave) {
    WriteTables({SimpleRecord("简表")});
    Run(1, 1, [&](TJBBDY& f) {
        EXPECT_TRUE(Find<QRadioButton>(f, "Drw").isChecked());
        // The stored scope is 0, shown as Drw alone; checking Kybz makes it 1100.
        Find<QCheckBox>(f, "Kybz").click();
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
    });
    // The notice follows the save question, so it is given once the save has been agreed to. It
    // only advises checking the extraction formulas; the new scope is stored all the same.
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "标题已修改,请检查提取公式"));
    EXPECT_EQ(Record(1).ValueA, 1100);
}

}  // namespace
}  // namespace orvenda

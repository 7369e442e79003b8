// The base-table definition form driven offscreen with scripted dialogs: a new table held on its
// titles until they are saved, a header saved with a new column count (the later table's
// compiled formulas shifted, the table's own dropped with the message), the other pages locked
// while one is modified, and a formula that does not compile keeping the form open.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "testing/PdfText.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "printing/defprintform/TCSPreForm.h"
#include "tables/basetableform/TFHBDY.h"
#include "tables/basetables/CellNumbering.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// The tests drive the definition form over a sample task in which table A is 3 x 3 and B is 2 x 2,
// then check the messages, the files and the directory record. Run loads a record, registers the
// test's script for the form and opens the form on that record. Answers to message boxes are
// queued before the click or close that raises them, in the order the boxes will come. The record
// the form edited stays in the fixture, so it can be compared with the stored one after the form
// is gone.
class TFHBDYTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();  // A 3 x 3, B 2 x 2
        {
            // The block ends the life of the update handle before the cells are renumbered below.
            qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessUpdate);
            directory.SetUserInt(qv::kComputedCodeFieldsUserInt, 2);
        }
        // A's 3 x 3 cells take 1 to 9, which is why B begins at 10. The numbers expected after a
        // size change follow from this: 3 x 2 cells put B at 7, 3 x 5 put it at 16.
        qv::RenumberTableCells(1, nullptr);  // A from cell 1, B from cell 10
    }

    // The script is registered before EditTable, which shows the form. The record is read afresh
    // here, so anything a test writes to the directory beforehand is seen by the form.
    void Run(int table, const std::function<void(TFHBDY&)>& script) {
        Drive<TFHBDY>("TFHBDY", script);
        record = Record(table);
        auto form = qv::ui::NewForm<TFHBDY>();
        form->EditTable(table, record);
    }

    // Reads the directory on disk, not the form's copy, so it tells what a save really stored.
    // With no directory, or no such table in it, the result is a default record; that is how table
    // 3 begins as a new table.
    static qv::TableParamRecord Record(int table) {
        qv::TableParamRecord r;
        qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
        if (directory.IsOpen()) (void)qv::ReadTableParams(directory, table, r);  // a table not there stays blank
        return r;
    }
    static void ChooseTab(TFHBDY& f, int tab) {
        Find<qv::TCEOTabControl>(f, "FhdyTab").TabBar()->setCurrentIndex(tab);
        // Lets events queued by the tab change run before the caller looks at the page.
        QCoreApplication::processEvents();
    }
    static std::string PanelText(TFHBDY& f) { return Utf8(qv::ui::FromQString(Find<QLabel>(f, "Panel").text())); }
    static bool Enabled(TFHBDY& f, const char* name) { return qv::test::FindControl(f, name).isEnabled(); }

    std::string Para(std::string_view name) const { return qv::Context().ParaFolder + std::string(name); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(machine.Host(Para(name))); }
    // Binary mode keeps the CRLF line ends as given. The fatal assertion leaves this helper only,
    // so after a failed open the calling test still goes on.
    void WritePara(std::string_view name, std::string_view bytes) const {
        std::filesystem::path host = machine.Host(Para(name));
        std::FILE* file = std::fopen(host.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // Gives the messages since the test began, not since the last call; tests that loop over cases
    // note the size first and look at what comes after it.
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    qv::TableParamRecord record;
};

// Table 3 has no record yet, so the tab change is turned back to the titles until a save gives it
// a structure. Typing a title marks the page modified and enables Cancle; the save undoes both and
// opens the other pages.
TEST_F(TFHBDYTest, ANewTableStaysOnItsTitlesUntilTheyAreSaved) {
    Run(3, [&](TFHBDY& f) {
        EXPECT_EQ(Utf8(f.Caption()), "基层报表定义--C.");
        ChooseTab(f, TFHBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TFHBDY::kTitlesPage) << "no structure yet";
        EXPECT_FALSE(Enabled(f, "Cancle"));
        qv::test::SetText(f, "BtZbt", Gb("&1年新表"));
        EXPECT_EQ(f.EditState().Modified(), TFHBDY::kTitlesPage);
        EXPECT_TRUE(Enabled(f, "Cancle"));
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_FALSE(Enabled(f, "Cancle"));
        // The caption shows the year in place of &1, while the record checked further down still
        // stores &1 as typed.
        EXPECT_EQ(Utf8(f.Caption()), "基层报表定义--C.2004年新表");
        ChooseTab(f, TFHBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TFHBDY::kColumnsPage);
        EXPECT_EQ(PanelText(f), "允许编辑");
        EXPECT_EQ(f.HelpContext(), 41200);
        EXPECT_EQ(Utf8(qv::test::Text(f, "Printfile")), "打印横表头");
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?"));
    const qv::TableParamRecord stored = Record(3);
    EXPECT_EQ(Utf8(stored.MainTitle), "&1年新表");
    EXPECT_EQ(stored.Structure, 'Y');
    EXPECT_EQ(stored.Type, 'Y');
    // EditTable takes the record by reference, so the saved titles must show in the caller's
    // object as well as in the directory.
    EXPECT_EQ(record, stored) << "the caller gets the working record";
}

// Dropping one of A's three columns leaves 3 x 2 = 6 cells instead of 9, so later tables move down
// by 3. B's compiled formula must follow, [#010] becoming [#007], while A's own compiled audit
// file is removed because its cells no longer mean the same.
TEST_F(TFHBDYTest, AHeaderSavedWithANewColumnCountShiftsTheLaterTablesFormulas) {
    WritePara("FHBRLT.04A", "A(1,1)>0\r\n");
    WritePara("FHBRLTJG.04A", "[#001]>0\r\n\r\n\r\n");
    WritePara("FHBCMPJG.04B", "[#010]=[#011]+[#012]\r\n");
    Run(1, [&](TFHBDY& f) {
        ChooseTab(f, TFHBDY::kColumnsPage);
        auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
        // Makes sure row 6 really is the last column's row before the test empties it.
        ASSERT_EQ(Utf8(grid.GetCells(1, 6)), "户数");
        // The person types over the last column's width, then empties its row.
        grid.FocusCell(5, 6, true);
        QTest::keyClicks(QApplication::focusWidget(), "9");
        // Return ends the cell's editing, so the typed width reaches the grid and the page counts
        // as modified.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.EditState().Modified(), TFHBDY::kColumnsPage);
        // A row with all five cells blank no longer counts as a column, so the save goes from
        // three columns to two.
        for (int col = 1; col <= 5; ++col) grid.SetCells(col, 6, "");

        // The tab itself may still be changed while the header is modified, but the page arrived
        // at is locked: read-only text, a panel naming the page that holds the lock, and no
        // Cancle, since the change to abandon is on another page.
        ChooseTab(f, TFHBDY::kAuditPage);
        EXPECT_EQ(f.CurrentPage(), TFHBDY::kAuditPage);
        EXPECT_TRUE(Find<qv::KvlRichEdit>(f, "GsBox").isReadOnly());
        EXPECT_EQ(PanelText(f), "横表头正在修改,不能编辑!");
        EXPECT_FALSE(Enabled(f, "Cancle"));
        ChooseTab(f, TFHBDY::kTitlesPage);
        EXPECT_FALSE(Enabled(f, "BtPanel"));
        EXPECT_EQ(PanelText(f), "横表头正在修改,不能编辑!");

        // Back on the modified page editing is allowed again, and the save has to be made from
        // here.
        ChooseTab(f, TFHBDY::kColumnsPage);
        EXPECT_EQ(PanelText(f), "允许编辑");
        dialogs.Answer(qv::ui::mrYes);
        // Second answer, for the notice that A's audit formulas need adjusting; it comes after the
        // save is confirmed.
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_EQ(f.Record().Columns, 2);
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "增减项目,请调整(A)表审核公式"));
    EXPECT_EQ(Record(1).Columns, 2);
    EXPECT_EQ(Record(2).ValueA, 7) << "B follows A's 3 x 2 cells";
    EXPECT_EQ(Record(2).ValueB, 9);
    EXPECT_EQ(machine.ReadFile(Para("FHBCMPJG.04B")), "[#007]=[#008]+[#009]\r\n");
    EXPECT_FALSE(Exists("FHBRLTJG.04A")) << "A's own audit formulas are to be saved again";
    EXPECT_EQ(record.Columns, 2);
    EXPECT_EQ(record.ValueA, 1);
}

// Yes to the save question compiles the formula first. When that fails the form stays visible with
// the page still modified, so nothing typed is lost; a second close answered No then drops the
// text. Neither the formula file nor its compiled form may appear on disk.
TEST_F(TFHBDYTest, ClosingWithAFormulaThatDoesNotCompileStaysOpen) {
    Run(1, [&](TFHBDY& f) {
        ChooseTab(f, TFHBDY::kAuditPage);
        EXPECT_EQ(f.HelpContext(), 15330);
        auto& box = Find<qv::KvlRichEdit>(f, "GsBox");
        EXPECT_FALSE(box.isReadOnly());
        box.setPlainText("A(1,1)>>");
        EXPECT_EQ(f.EditState().Modified(), TFHBDY::kAuditPage);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);  // the compiler's error box
        f.Close();
        EXPECT_TRUE(f.isVisible()) << "Yes with a formula that does not compile keeps the form";
        EXPECT_EQ(f.EditState().Modified(), TFHBDY::kAuditPage);
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("审核公式被修改,存盘吗?", "(1)行:语法检查有错", "审核公式被修改,存盘吗?"));
    EXPECT_FALSE(Exists("FHBRLT.04A"));
    EXPECT_FALSE(Exists("FHBRLTJG.04A"));
}

TEST_F(TFHBDYTest, FindAndReplaceInTheFormulasRunFromTheCaret) {
    auto find = qv::ui::NewForm<qv::TKvlFind>();
    auto replace = qv::ui::NewForm<qv::TKvlReplace>();
    // The editor's search works through these global pointers, so the test's own dialogs must be
    // in place before the form runs a search.
    qv::KvlFind = find.get();
    qv::KvlReplace = replace.get();
    Run(1, [&](TFHBDY& f) {
        ChooseTab(f, TFHBDY::kComputePage);
        auto& box = Find<qv::KvlRichEdit>(f, "GsBox");
        box.setPlainText("A(1,1)=A(2,1)\nA(1,2)=A(2,1)+A(2,1)");
        // Lines count from 0, so the caret stands on the second formula. Both A(2,1) in that line
        // are replaced, and the one in the first line, above the caret, stays.
        box.SetCurrentLine(1);
        dialogs.OnForm("TKvlReplace", [](TForm& r) {
            qv::test::SetText(r, "KvlFindText", "A(2,1)");
            qv::test::SetText(r, "KvlReplaceText", "A(3,1)");
            Click(r, "ReplaceAll");
        });
        f.Replace1Click();
        EXPECT_EQ(box.toPlainText().toStdString(), "A(1,1)=A(2,1)\nA(1,2)=A(3,1)+A(3,1)") << "only from the caret on";

        // Without a find text nothing is replaced (and the loop ends).
        replace->FindText.clear();
        f.ReplaceAllInFormulaBox();
        EXPECT_EQ(box.toPlainText().toStdString(), "A(1,1)=A(2,1)\nA(1,2)=A(3,1)+A(3,1)");

        // One replacement at a time asks.
        box.SetCurrentLine(0);
        dialogs.OnForm("TKvlReplace", [](TForm& r) {
            qv::test::SetText(r, "KvlFindText", "A(2,1)");
            qv::test::SetText(r, "KvlReplaceText", "B(2,1)");
            Click(r, "Replace");
        });
        dialogs.Answer(qv::ui::mrYes);
        f.Replace1Click();
        EXPECT_EQ(box.toPlainText().toStdString(), "A(1,1)=B(2,1)\nA(1,2)=A(3,1)+A(3,1)");

        dialogs.OnForm("TKvlFind", [](TForm& r) {
            qv::test::SetText(r, "KvlFindText", "zzz");
            Click(r, "Next");
        });
        // Answers the notice that the end was reached without a match, which quotes the search
        // text in capitals.
        dialogs.Answer(qv::ui::mrOk);
        f.Find1Click();
        // The replacements changed the compute page, so closing asks whether to save it; No leaves
        // the files alone.
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    // The pointers do not own the dialogs, which are destroyed at the end of the test; left set,
    // they would dangle for whatever runs next.
    qv::KvlFind = nullptr;
    qv::KvlReplace = nullptr;
    EXPECT_THAT(Said(), ElementsAre("是否将'A(2,1)'替换为'B(2,1)'?", "已到达文件尾部,没有找到字符串'ZZZ'!", "运算公式被修改,存盘吗?"));
}

// Moving a row marks the page modified just as typing does. Cancle asks first, and on Yes brings
// back the rows as they were and clears the mark, so the later F7 starts from an unmodified page.
TEST_F(TFHBDYTest, HeaderCommandsMarkThePageAndAbandoningRestoresIt) {
    Run(1, [&](TFHBDY& f) {
        ChooseTab(f, TFHBDY::kRowsPage);
        auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
        EXPECT_EQ(Utf8(qv::ui::FromQString(Find<QLabel>(f, "StatusPanel1").text())), " 总页数: 1");
        EXPECT_TRUE(qv::test::FindControl(f, "PhPanel").isVisible());
        EXPECT_FALSE(qv::test::FindControl(f, "LK_Panel").isVisible());
        grid.SetRow(2);
        // Down swaps the current row with the one below and the selection goes along, from row 2
        // to row 3.
        Click(f, "Down");
        EXPECT_EQ(Utf8(grid.GetCells(1, 3)), "  主营");
        EXPECT_EQ(grid.Row(), 3);
        EXPECT_EQ(f.EditState().Modified(), TFHBDY::kRowsPage);
        EXPECT_TRUE(Enabled(f, "Cancle"));
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Cancle");
        EXPECT_EQ(Utf8(grid.GetCells(1, 2)), "  主营");
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_FALSE(Enabled(f, "Cancle"));

        // F7 numbers the rows below the current one on from its number, past rows numbered 0.
        grid.SetCells(2, 2, "5");
        grid.SetRow(2);
        qv::test::SendKey(grid, Qt::Key_F7);
        EXPECT_EQ(grid.GetCells(2, 3), "6");
        EXPECT_EQ(grid.GetCells(2, 4), "0");
        EXPECT_EQ(grid.GetCells(2, 5), "7");
        EXPECT_EQ(f.EditState().Modified(), TFHBDY::kRowsPage);
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("数据被修改,是否放弃?", "纵表头被修改,存盘吗?"));
}

// A change to the titles locks the audit page and holds back the blank table until it is saved.
// The exact message list at the end shows that Getfile on the locked page raised no box, and that
// the second DKBB was no longer refused.
TEST_F(TFHBDYTest, ALockedPageTakesNothingAndTheBlankTableWaitsForTheSave) {
    Run(1, [&](TFHBDY& f) {
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Check");
        // Setting the report number marks the titles page modified, which the next steps depend
        // on.
        qv::test::SetText(f, "BtBbbh", "X9");
        ChooseTab(f, TFHBDY::kAuditPage);
        Click(f, "Getfile");  // no source dialog on a locked page
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "DKBB");
        // The button is disabled here and carries another text; PrintfileClick also returns early
        // for the foot page.
        ChooseTab(f, TFHBDY::kFootPage);
        EXPECT_FALSE(Enabled(f, "Printfile"));
        EXPECT_EQ(Utf8(qv::test::Text(f, "Printfile")), "打表底说明");
        ChooseTab(f, TFHBDY::kTitlesPage);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        // Set by the preview's script, so the test fails if the click opens no preview.
        bool previewed = false;
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            previewed = true;
            p.Close();
        });
        Click(f, "DKBB");
        EXPECT_TRUE(previewed);
    });
    EXPECT_THAT(Said(), ElementsAre("全部正确", "参数正在修改,不能打印空白表", "确实要存盘吗?"));
    EXPECT_EQ(Utf8(Record(1).ReportNumber), "X9");
    EXPECT_EQ(Record(1).ValueA, 1) << "the titles' save keeps the table's numbers";
    EXPECT_EQ(Record(1).Columns, 3);
}

// Another program saves a table's titles into BT.FHB while the form shows table A: over A's, the
// title page's save and the header's (which write A's record) write nothing and say so, A keeping
// the other's titles and the page what was typed; over B's, the save goes in beside it.
TEST_F(TFHBDYTest, TitlesAnotherProgramSavedSinceTheShowAreKeptOnlyTheShownTablesRefusingTheSave) {
    // The page that is saved, the table whose titles the other program wrote (1 is A, 2 is B), and
    // whether the form must then refuse.
    struct Case {
        int page;
        int changed;
        bool refused;
    };
    for (const Case c : {Case{TFHBDY::kTitlesPage, 1, true}, Case{TFHBDY::kTitlesPage, 2, false},
                         Case{TFHBDY::kColumnsPage, 1, true}, Case{TFHBDY::kColumnsPage, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.changed);
        // Builds the sample task again, so one case's saved titles or header do not reach the
        // next.
        SetUp();
        const bool titles = c.page == TFHBDY::kTitlesPage;
        std::vector<std::string> said;
        Run(1, [&](TFHBDY& f) {
            if (titles) {
                qv::test::SetText(f, "BtZbt", Gb("甲二"));
            } else {
                ChooseTab(f, TFHBDY::kColumnsPage);
                auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
                grid.FocusCell(1, 4, true);
                QTest::keyClicks(QApplication::focusWidget(), "X");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCoreApplication::processEvents();
            }
            // The other program's save has to fall between showing the form and clicking Save;
            // before the show, the form would simply have read the new titles.
            ASSERT_EQ(qv::test::SaveTableTitleAsAnotherProgram(qv::kBaseTableDirectory, qv::Context().ParaFolder, c.changed,
                                                               Gb("别的")),
                      qv::test::WriterSave::Saved);
            const std::size_t before = Said().size();
            dialogs.Answer(qv::ui::mrYes);
            // A refusal shows one more box after the confirmation, so the second answer is queued
            // for those cases alone.
            if (c.refused) dialogs.Answer(qv::ui::mrOk);
            Click(f, "Save");
            // Taken inside the script, before the form is left, so the question asked on leaving
            // is not counted. The erase then drops messages from before this save.
            said = Said();
            said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(before));
            if (titles) EXPECT_EQ(Utf8(qv::test::Text(f, "BtZbt")), "甲二") << "the typed titles stay on the page";
            if (c.refused) dialogs.Answer(qv::ui::mrNo);  // leaving drops them
        });
        std::vector<std::uint8_t> item(qv::kHeaderColumnItemLength);
        // The header file shows whether a columns save went in: row 4 of the grid is record 4,
        // where the X was typed. A refused save must leave it untouched too, not just the
        // directory.
        qv::r_open header("FHBHBT.04A", qv::Context().ParaFolder, qv::kAccessRead);
        ASSERT_EQ(header.ReadRecord(4, item.data()), qv::kHeaderColumnItemLength);
        const bool headerSaved = Utf8(qv::HeaderColumnItem::Decode(item.data()).Caption) == "X";
        if (c.refused) {
            EXPECT_THAT(said, ElementsAre("确实要存盘吗?", "(" + Utf8(Para("BT.FHB")) + ")显示后已被其它程序改变,没有存盘"));
            EXPECT_EQ(Record(1).MainTitle, Gb("别的")) << "the other program's save is kept";
            EXPECT_FALSE(headerSaved) << "nothing of the save went in";
        } else {
            EXPECT_THAT(said, ElementsAre("确实要存盘吗?"));
            // After a titles save A has the typed title. After a header save it keeps its original
            // one, though A's record was written.
            EXPECT_EQ(Record(1).MainTitle, titles ? Gb("甲二") : Gb("&1年经营情况"));
            EXPECT_EQ(headerSaved, !titles);
            EXPECT_EQ(Record(2).MainTitle, Gb("别的")) << "the other program's save is kept";
        }
    }
}

// A save with every title blank is taken as deleting the table, so a second question follows the
// usual one. Both header files of B go, its directory record goes, and A's stays.
TEST_F(TFHBDYTest, BlankTitlesDeleteTheLastTableAndItsFiles) {
    ASSERT_TRUE(Exists("FHBHBT.04B"));
    Run(2, [&](TFHBDY& f) {
        for (const char* name : {"BtZbt", "BtFbt", "BtBbbh"}) qv::test::SetText(f, name, "");
        // This field is a combo box, so its edit text is cleared apart from the plain edits in the
        // loop above.
        qv::test::Find<QComboBox>(f, "BtJedw").setEditText(QString());
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        // The working record is back to its default, so the form treats B like a new table and the
        // tab change below is turned back to the titles.
        EXPECT_EQ(f.Record(), qv::TableParamRecord{});
        EXPECT_EQ(Utf8(f.Caption()), "基层报表定义--B.");
        ChooseTab(f, TFHBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TFHBDY::kTitlesPage) << "nothing left to define but titles";
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "确实要删除吗?"));
    EXPECT_FALSE(Exists("FHBHBT.04B"));
    EXPECT_FALSE(Exists("FHBZBT.04B"));
    EXPECT_EQ(Record(1).MainTitle, Gb("&1年经营情况"));
    qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
    EXPECT_EQ(directory.RecordCount(), 1);
}

// Started from the titles page, the print covers the headers and formulas of the other pages too.
// The audit formula was typed but not saved, so finding it in the PDF shows that the print takes
// the pages' contents and not the files.
TEST_F(TFHBDYTest, TheWholeDefinitionIsPrintedAsThePagesHoldIt) {
    const std::filesystem::path pdf = machine.Root() / "definition.pdf";
    QPrinter& printer = qv::print::SharedPrinter();
    // The target is set before the form opens, so the preview's OK prints straight into the PDF.
    qv::print::PrintIntoFile(printer, pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    Run(1, [&](TFHBDY& f) {
        ChooseTab(f, TFHBDY::kAuditPage);
        Find<qv::KvlRichEdit>(f, "GsBox").setPlainText("A(1,1)>=A(2,1)");
        ChooseTab(f, TFHBDY::kTitlesPage);
        EXPECT_EQ(Utf8(qv::test::Text(f, "Printfile")), "打全部参数");
        dialogs.OnForm("TCSPreForm", [](TForm& p) {
            dynamic_cast<TCSPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "Printfile");
        // The audit text is still unsaved after printing, so closing asks about it.
        dialogs.Answer(qv::ui::mrNo);
        f.Close();
    });
    const std::string all = qv::test::PdfText(pdf);
    for (const char* text : {"经营情况", "横表头", "户数", "纵表头", "主营", "审核公式", "A(1,1)>=A(2,1)"}) {
        EXPECT_NE(all.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(all.find("表间"), std::string::npos);
    EXPECT_FALSE(Exists("FHBRLT.04A")) << "printing saves nothing";
}

// The two headers take turns in one grid. A changed header must therefore be saved from its own
// kept items when the form closes on another page, or the rows on display would be written as
// columns.
TEST_F(TFHBDYTest, AHeaderModifiedAndLeftIsSavedOnClosingAsItWasTyped) {
    WritePara("FHBCMPJG.04B", "[#010]=[#011]\r\n");
    Run(1, [&](TFHBDY& f) {
        ChooseTab(f, TFHBDY::kColumnsPage);
        auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
        grid.FocusCell(1, 4, true);
        QTest::keyClicks(QApplication::focusWidget(), "X");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.EditState().Modified(), TFHBDY::kColumnsPage);
        // The vertical header now fills the same grid; the columns wait on their own.
        ChooseTab(f, TFHBDY::kRowsPage);
        EXPECT_EQ(PanelText(f), "横表头正在修改,不能编辑!");
        // The PHH button must be out of reach on the locked rows page, whether its panel is hidden
        // or the button is disabled.
        EXPECT_FALSE(qv::test::FindControl(f, "PhPanel").isVisible() && Enabled(f, "PHH"));
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("横表头被修改,存盘吗?")) << "the same size: nothing renumbered, nothing to say";
    std::vector<qv::HeaderColumnItem> items;
    qv::r_open header("FHBHBT.04A", qv::Context().ParaFolder, qv::kAccessRead);
    ASSERT_EQ(header.RecordCount(), 6);
    std::vector<std::uint8_t> bytes(qv::kHeaderColumnItemLength);
    // Record 4 matches grid row 4, where the X was typed.
    ASSERT_EQ(header.ReadRecord(4, bytes.data()), qv::kHeaderColumnItemLength);
    EXPECT_EQ(Utf8(qv::HeaderColumnItem::Decode(bytes.data()).Caption), "X") << "not the row shown in the grid at the end";
    EXPECT_EQ(Record(2).ValueA, 10);
    // The table is still 3 x 3, so B keeps its first cell, 10, and its compiled formula stays byte
    // for byte.
    EXPECT_EQ(machine.ReadFile(Para("FHBCMPJG.04B")), "[#010]=[#011]\r\n");
}

// Both ways of adding a column start with Down from the last row, which opens an empty row. One
// row is typed and one pasted, taking A from three columns to five.
TEST_F(TFHBDYTest, ColumnsAddedBelowTheLastRowByKeyboardAndByPasteAreSavedWithTheNewCount) {
    WritePara("FHBRLT.04A", "A(1,1)>0\r\n");
    WritePara("FHBRLTJG.04A", "[#001]>0\r\n\r\n\r\n");
    Run(1, [&](TFHBDY& f) {
        ChooseTab(f, TFHBDY::kColumnsPage);
        auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
        // One heading row and six items, so the last item is in row 6.
        ASSERT_EQ(grid.RowCount(), 7) << "six items";
        EXPECT_TRUE(grid.GetXzMark(grid.Row() - 1)) << "the current row is the marked one that a copy takes";
        EXPECT_FALSE(grid.GetXzMark(grid.Row()));
        f.activateWindow();
        grid.setFocus();
        // The focus moves between the grid and its cell editor while typing, so the target is
        // looked up for every key; the grid stands in when nothing has the focus.
        auto keys = [&] { return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &grid; };
        auto typeRow = [&](const std::vector<QString>& cells) {
            for (const QString& text : cells) {
                for (const QChar ch : text) {
                    // Text as an input method hands it over: a key event that carries it.
                    QKeyEvent press(QEvent::KeyPress, ch.unicode() < 128 ? ch.toUpper().unicode() : 0, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(keys(), &press);
                }
                // Return stores the cell and goes on to the next, which lets one list fill a row
                // from left to right.
                QTest::keyClick(keys(), Qt::Key_Return);
                QCoreApplication::processEvents();
            }
        };

        // Down from the last row opens a row below it, and the keys fill it cell by cell.
        grid.FocusCell(1, 6, true);
        QTest::keyClick(keys(), Qt::Key_Down);
        ASSERT_EQ(grid.RowCount(), 8);
        ASSERT_EQ(grid.Row(), 7);
        ASSERT_EQ(grid.Col(), 1);
        typeRow({QString::fromUtf8("比重"), "1", "1", "f", "10"});
        EXPECT_EQ(Utf8(grid.GetCells(1, 7)), "比重");
        EXPECT_EQ(grid.GetCells(2, 7), "1");
        EXPECT_EQ(grid.GetCells(3, 7), "1");
        // The type was typed as a small f and is stored as a capital.
        EXPECT_EQ(grid.GetCells(4, 7), "F");
        EXPECT_EQ(grid.GetCells(5, 7), "10");
        EXPECT_EQ(f.EditState().Modified(), TFHBDY::kColumnsPage);

        // A row copied and pasted into a row opened the same way.
        grid.FocusCell(1, 6, true);
        QTest::keyClick(keys(), Qt::Key_C, Qt::ControlModifier);
        grid.FocusCell(1, 7, true);
        QTest::keyClick(keys(), Qt::Key_Down);
        ASSERT_EQ(grid.RowCount(), 9);
        QTest::keyClick(keys(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Utf8(grid.GetCells(1, 8)), "户数");
        EXPECT_EQ(grid.GetCells(4, 8), "N");

        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "增减项目,请调整(A)表审核公式"));
    EXPECT_EQ(Record(1).Columns, 5) << "three data columns and two added";
    EXPECT_EQ(Record(2).ValueA, 16) << "B follows A's 3 x 5 cells";
}

// A page whose file is there and did not read, or is damaged, would show nothing to edit, and a
// save would write that over the file: the form does not open. The file is named, a file held
// by another program denying reads as a read that failed, one cut short as damaged (a header
// short of its records, a text inside its last line); nothing is written.
TEST_F(TFHBDYTest, AFormWhosePageFileDidNotReadDoesNotOpen) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: the file as it is, cut by 3 bytes
        bool held;
        std::string said;  // after the path
    } const cases[] = {
        {"FHBRLT.04A", "A(1,1)>0\r\n\r\n\r\n", true, "读文件错!"},
        {"FHBBDS.04A", "NOTE\r\nMO", false, "文件已损坏"},
        {"FHBHBT.04A", "", false, "文件已损坏"},
        {"FHBZBT.04A", "", false, "文件已损坏"},
    };
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Para(c.name);
        const std::string old = Exists(c.name) ? machine.ReadFile(path) : std::string();
        // A case without bytes of its own cuts 3 from the file on disk. Were that file absent or
        // empty, the result would be empty too and the assertion below would stop the test before
        // anything is written.
        const std::string bytes = c.bytes.empty() ? old.substr(0, old.size() - 3) : c.bytes;
        ASSERT_FALSE(bytes.empty());
        WritePara(c.name, bytes);
        int held = -1;
        if (c.held) {
            // The hold is taken after the bytes are written, since it keeps others from reading
            // the file while the form tries to open it.
            held = qv::files::OpenShared(machine.Host(path), qv::files::Access::Read,
                                         qv::files::Disposition::OpenExisting, qv::files::Share::DenyRead);
            ASSERT_GE(held, 0);
        }
        const std::size_t before = Said().size();
        bool shown = false;
        // Registered for a form that should not come: if it does, the script closes it and the
        // flag fails the test instead of leaving the form open.
        dialogs.OnFormIfShown("TFHBDY", [&](qv::ui::TForm& f) {
            shown = true;
            f.Close();
        });
        record = Record(1);
        qv::ui::NewForm<TFHBDY>()->EditTable(1, record);
        // Released before the file is read back below, which the hold would otherwise deny.
        if (held >= 0) EXPECT_EQ(qv::files::CloseShared(held), 0);
        EXPECT_FALSE(shown);
        // A failed read is reported as the path followed by the text, damage as the path in
        // brackets followed by the text.
        const std::string named = c.said == "读文件错!" ? Utf8(path) + c.said : "(" + Utf8(path) + ")" + c.said;
        const std::vector<std::string> said = Said();
        EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(before), said.end()),
                  std::vector<std::string>{named});
        EXPECT_EQ(machine.ReadFile(path), bytes);
        EXPECT_FALSE(Exists("FHBRLTJG.04A"));
        // Puts the folder back as it was, removing a file the case created. A damaged file left
        // behind would also stop the form in the next case, which could no longer tell its own
        // file's message.
        if (old.empty()) {
            std::filesystem::remove(machine.Host(path));
        } else {
            WritePara(c.name, old);
        }
    }
}

// Goes through the registered entry instead of Run, so it covers the link between the main window
// and the form. The entry makes the form itself, which is why only a script for it is set up here.
TEST_F(TFHBDYTest, TheMainWindowsEntryOpensTheForm) {
    RegisterBaseTableDefinition();
    // Stops the test if registration left the entry unset, before it is called below.
    ASSERT_TRUE(static_cast<bool>(qv::orvenda::Forms().EditBaseTable));
    bool shown = false;
    dialogs.OnForm("TFHBDY", [&](TForm& f) {
        shown = true;
        EXPECT_EQ(Utf8(f.Caption()), "基层报表定义--B.人员");
        f.Close();
    });
    qv::TableParamRecord b = Record(2);
    qv::orvenda::Forms().EditBaseTable(2, b);
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace orvenda

// The simple-table manager driven offscreen with scripted dialogs, from the main window's
// 简表管理: a task without tables held on 简表定义 (" 001.") until one is defined there, results
// produced from two databases, "没有选择" without a database, and two tables printed for two
// databases as one job with continuous page numbers read back from the PDF.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QTabBar>

#include "analysis/simpleform/TJBBDY.h"
#include "analysis/simpleform/TJBBGL.h"
#include "analysis/simpleform/tests/SimpleFormFixture.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/shell/FormEntries.h"
#include "printing/preview/TPreForm.h"
#include "testing/PdfText.h"
#include "testing/RefusedFiles.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;
using ::testing::ElementsAre;

// The manager is opened through the same entry the main window calls, so its registration is
// exercised too. Scripts work on the live form, and forms that it opens in turn need their own
// script registered before the click that brings them up.
class TJBBGLTest : public test::SimpleFormFixture {
protected:
    void Run(const std::function<void(TJBBGL&)>& script) {
        Drive<TJBBGL>("TJBBGL", script);
        // Fills the SimpleTables entry that is checked and called next. The ASSERT leaves only Run
        // if the entry is empty; the calling test goes on.
        RegisterSimpleTableManager();
        ASSERT_TRUE(qv::orvenda::Forms().SimpleTables);
        qv::orvenda::Forms().SimpleTables();
    }
    static void ChooseTab(TJBBGL& f, int tab) {
        Find<qv::TCEOTabControl>(f, "JbGlTab").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    // The tabs that show the current-tab image.
    static std::vector<int> MarkedTabs(TJBBGL& f) { return qv::test::TabsShowing<qv::TCEOTabControl>(f, "JbGlTab", 1); }
    // Row 0 holds the headings, so reading starts at 1 and ends at AvRow. A list with nothing in
    // it gives an empty vector, which a test below relies on.
    static std::vector<std::string> Column(qv::TMyStringGrid& grid, int col) {
        std::vector<std::string> texts;
        for (int r = 1; r <= grid.AvRow(); ++r) texts.push_back(Utf8(grid.GetCells(col, r)));
        return texts;
    }
};

TEST_F(TJBBGLTest, ATaskWithoutTablesOpensOnDefinitionUntilOneIsDefined) {
    Run([&](TJBBGL& f) {
        EXPECT_EQ(Utf8(f.Caption()), "检索简表管理");
        EXPECT_EQ(f.CurrentTab(), TJBBGL::kDefineTab);
        EXPECT_EQ(f.HelpContext(), 13440);
        // The single row is the free slot for a new table, a number with no title behind it.
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001."));
        EXPECT_THAT(Column(f.Parts(), 1),
                    ElementsAre(" 1.简表标题", " 2.简表横表头", " 3.简表合计行", " 4.简表表底说明", " 5.简表提取公式"));
        // The form's current tab and the image on the tab bar are checked separately, because a
        // refused change could put back the page and still leave the mark on the wrong tab.
        for (int tab : {TJBBGL::kProduceTab, TJBBGL::kEditTab, TJBBGL::kPrintTab}) {
            ChooseTab(f, tab);
            EXPECT_EQ(f.CurrentTab(), TJBBGL::kDefineTab) << "nothing to work on yet";
            EXPECT_THAT(MarkedTabs(f), ElementsAre(TJBBGL::kDefineTab));
        }
        // Registered from inside the manager's script, ahead of Start, since Start opens the
        // definition form and does not return until that form has closed.
        Drive<TJBBDY>("TJBBDY", [&](TJBBDY& d) {
            EXPECT_EQ(d.CurrentTab(), TJBBDY::kTitleTab);
            qv::test::SetText(d, "BtZbt", Gb("新简表"));
            qv::test::SetText(d, "BtBbbh", Gb("J1"));
            dialogs.Answer(qv::ui::mrYes);
            Click(d, "Save");
        });
        Click(f, "Start");
        // The list is read again when the definition form closes: the row now shows number, table
        // code and title, and the next free slot, 002, has appeared below it.
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001.J1 新简表", " 002."));
        ChooseTab(f, TJBBGL::kEditTab);
        EXPECT_EQ(f.CurrentTab(), TJBBGL::kEditTab);
        EXPECT_THAT(MarkedTabs(f), ElementsAre(TJBBGL::kEditTab)) << "the image moves with the tab";
        // Saves a picture of the form when QV_LOOK names a folder; without that variable nothing
        // is written and the test is unaffected.
        if (const char* look = std::getenv("QV_LOOK")) f.grab().save(QString(look) + "/TJBBGL.png");
        EXPECT_EQ(f.HelpContext(), 13420);
        EXPECT_THAT(Column(f.Tables(), 1), ElementsAre(" 001.J1 新简表")) << "the new-table row goes with the tab";
    });
}

TEST_F(TJBBGLTest, ResultsAreProducedFromTheMarkedDatabases) {
    WriteTables({SimpleRecord("甲"), SimpleRecord("乙")});
    WriteTable(1);
    WriteTable(2);
    WriteDatabase("QY", 2);
    WriteDatabase("QZ", 3);
    Run([&](TJBBGL& f) {
        EXPECT_EQ(f.CurrentTab(), TJBBGL::kEditTab) << "tables exist: editing first";
        ChooseTab(f, TJBBGL::kProduceTab);
        EXPECT_EQ(f.HelpContext(), 13410);
        // On this tab the list shows databases. On the editing tab the same list shows produced
        // results, whose last part is the table number, as in QY 001.
        EXPECT_THAT(Column(f.Files(), 1), ElementsAre("QY       043", "QZ       043"));
        // Marks the first table only. With no database marked, Start must stop with its message;
        // marking the files afterwards makes the same click produce results.
        f.Tables().SetXzMark(0, 1);
        Click(f, "Start");
        EXPECT_THAT(Said(), ElementsAre("没有选择"));
        f.Files().SetMark();
        Click(f, "Start");
        ChooseTab(f, TJBBGL::kEditTab);
        EXPECT_THAT(Column(f.Files(), 1), ElementsAre("QY       001", "QZ       001"));
        f.Tables().SetRow(2);
        // Lists the results anew for the table now chosen. Table 2 was not marked when producing,
        // so nothing may appear for it.
        f.XZJBClick();
        EXPECT_TRUE(Column(f.Files(), 1).empty()) << "only table 1 was marked";
    });
    EXPECT_TRUE(Exists("QY.001"));
    EXPECT_TRUE(Exists("QZ.001"));
}

// 编辑 over a table whose header file is there but damaged, or does not open: the file is named
// and no editor opens (not "报表参数不全", which sends the person to define a table that is whole).
TEST_F(TJBBGLTest, EditingATableWhoseHeaderIsDamagedOrUnreadNamesIt) {
    WriteTables({SimpleRecord("甲")});
    WriteTable(1);
    WriteDatabase("QY", 2);
    const std::string header = qv::SimpleTableFileName(qv::kSimpleHeaderStem, 1);
    // The first pass damages the header's content, the second makes the file impossible to open.
    // Both have to end in a message naming the file.
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged);
        const std::size_t before = dialogs.Messages().size();
        bool editorShown = false;
        // The editor must not open, but if it does the handler notes it and closes it, so the test
        // fails on the flag and does not wait in an open form.
        dialogs.OnFormIfShown("TJBBBJ", [&](qv::ui::TForm& e) {
            editorShown = true;
            e.Close();
        });
        Run([&](TJBBGL& f) {
            // The results are produced while the header is still whole; the editing tab would
            // otherwise have no result to mark.
            ChooseTab(f, TJBBGL::kProduceTab);
            f.Tables().SetXzMark(0, 1);
            f.Files().SetMark();
            Click(f, "Start");
            ChooseTab(f, TJBBGL::kEditTab);
            ASSERT_THAT(Column(f.Files(), 1), ElementsAre("QY       001"));
            f.Files().SetMark();
            // The header is spoiled after the result has been listed and marked, so it is the
            // Start click that meets the bad file.
            const std::filesystem::path host = machine.Host(qv::Context().JstjFolder + header);
            if (damaged) {
                // Opening for both reading and writing keeps the existing content; opening for
                // writing alone would empty the file, which is another kind of damage. Ten bytes
                // from offset 2 are replaced and the length stays the same.
                std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
                file.seekp(2);
                file.write("XXXXXXXXXX", 10);  // its signature
            } else {
                // A name that does not read as a file: its open or read fails.
                std::filesystem::remove(host);
                std::filesystem::create_directory(host);
            }
            Click(f, "Start");
        });
        // In the second pass the name belongs to a directory, so remove_all is used, and the
        // table's files are written again at the end for the next pass.
        std::filesystem::remove_all(machine.Host(qv::Context().JstjFolder + header));
        EXPECT_FALSE(editorShown);
        const std::vector<std::string> said = Said();
        ASSERT_GT(said.size(), before);
        // The last message has to name the header file, and must not be the one about incomplete
        // table parameters.
        EXPECT_NE(said.back().find(header), std::string::npos) << said.back();
        EXPECT_EQ(said.back().find("参数不全"), std::string::npos) << said.back();
        WriteTable(1);
    }
}

// 简表定义 over a table directory that is there but refused when the tab lists it anew: it is
// named and the manager closes, rather than offering the slots of what did not read (defining in
// one would write over a table that is there).
TEST_F(TJBBGLTest, TheDefinitionTabOverADirectoryThatDidNotReadNamesItAndCloses) {
    WriteTables({SimpleRecord("甲"), SimpleRecord("乙")});
    WriteTable(1);
    WriteTable(2);
    const std::string directory = qv::Context().JstjFolder + "BT.JBB";
    // The good content is kept to build the refused variants from, and to restore the directory at
    // the end of each pass.
    const std::string whole = machine.ReadFile(directory);
    for (const qv::test::RefusedFileCase& refused : qv::test::RefusedFileCases(whole, qv::kTableParamLength)) {
        SCOPED_TRACE(refused.what);
        const std::size_t before = dialogs.Messages().size();
        bool definitionShown = false;
        dialogs.OnFormIfShown("TJBBDY", [&](qv::ui::TForm& d) {
            definitionShown = true;
            d.Close();
        });
        // Starts as true, the failing value, so a script that stops early at its ASSERT cannot
        // pass as a manager that closed.
        bool stayed = true;
        Run([&](TJBBGL& f) {
            ASSERT_EQ(f.CurrentTab(), TJBBGL::kEditTab);
            // Spoiled only after the manager has opened on its editing tab. The failure then comes
            // from the listing made for the definition tab and not from opening the manager.
            machine.WriteFile(directory, refused.bytes);
            {
                // Reads fail only within this block, where the tab is changed, and only for the
                // cases that ask for it. Checking the form and reading the file afterwards work
                // normally.
                const qv::test::ReadsFailing failing(refused.failReads);
                ChooseTab(f, TJBBGL::kDefineTab);
            }
            stayed = f.isVisible();
            // If the manager did stay open, this click shows whether a definition could be started
            // over the unread directory; the flag set by the handler records it.
            if (stayed) Click(f, "Start");
        });
        EXPECT_FALSE(stayed);
        EXPECT_FALSE(definitionShown);
        const std::vector<std::string> said = Said();
        ASSERT_EQ(said.size(), before + 1);
        EXPECT_NE(said.back().find("BT.JBB"), std::string::npos) << said.back();
        EXPECT_EQ(machine.ReadFile(directory), refused.bytes) << "nothing written over it";
        machine.WriteFile(directory, whole);
    }
}

// 编辑 and 简表定义 of a table whose directory record does not read: the directory is named and
// nothing opens (not "报表参数不全" for a table that is whole, nor a blank definition that would
// be saved over it).
TEST_F(TJBBGLTest, EditingOrDefiningATableWhoseRecordDidNotReadNamesTheDirectory) {
    WriteTables({SimpleRecord("甲")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 2)});
    for (const int tab : {TJBBGL::kEditTab, TJBBGL::kDefineTab}) {
        SCOPED_TRACE(tab);
        const std::size_t before = dialogs.Messages().size();
        bool opened = false;
        // Editing opens one form and defining the other, so both are watched in both passes and
        // neither may appear.
        for (const char* form : {"TJBBBJ", "TJBBDY"}) {
            dialogs.OnFormIfShown(form, [&](qv::ui::TForm& e) {
                opened = true;
                e.Close();
            });
        }
        Run([&](TJBBGL& f) {
            ChooseTab(f, tab);
            ASSERT_EQ(f.CurrentTab(), tab);
            if (tab == TJBBGL::kEditTab) ASSERT_THAT(Column(f.Files(), 1), ElementsAre("QY       001"));
            // Set after the lists have been filled, so the tab and its rows are in order and only
            // what Start itself reads can fail.
            const qv::test::ReadsFailing failing(true);
            Click(f, "Start");
        });
        EXPECT_FALSE(opened);
        const std::vector<std::string> said = Said();
        // Exactly one more message: the directory is named and no second complaint about the table
        // follows.
        ASSERT_EQ(said.size(), before + 1);
        EXPECT_NE(said.back().find("BT.JBB"), std::string::npos) << said.back();
    }
}

TEST_F(TJBBGLTest, TwoTablesOfTwoDatabasesPrintAsOneJobNumberedOn) {
    WriteTables({SimpleRecord("甲表"), SimpleRecord("乙表")});
    WriteTable(1);
    WriteTable(2);
    // Two tables over two databases give four results, the four pages looked for below.
    Generate({1, 2}, {WriteDatabase("QY", 2), WriteDatabase("QZ", 3)});
    Run([&](TJBBGL& f) {
        ChooseTab(f, TJBBGL::kPrintTab);
        EXPECT_EQ(f.HelpContext(), 13430);
        f.Tables().SetMark();
        // The result list depends on the tables marked, so it is brought up to date before its
        // rows are marked; marking first would act on the list for the earlier choice.
        f.XZJBClick();
        f.Files().SetMark();
        // Printing several results goes through this settings dialog, whereas a single result is
        // previewed instead. YMLX is checked here for the numbering that runs on through the job.
        dialogs.OnForm("TDYJCHJ2", [](TForm& p) {
            qv::test::Check(p, "YMLX", true);
            Click(p, "OK");
        });
        Click(f, "Start");
    });
    const std::string all = qv::test::PdfText(pdf);
    // Numbering that began again for each result could not reach the fourth page number.
    for (const char* page : {"第1页", "第2页", "第3页", "第4页"}) EXPECT_NE(all.find(page), std::string::npos) << page;
    EXPECT_NE(all.find("甲表"), std::string::npos);
    EXPECT_NE(all.find("乙表"), std::string::npos);
    // QY has two units and QZ three, so the third unit's name can only come from the second
    // database.
    EXPECT_NE(all.find("单位3"), std::string::npos) << "QZ's units";
    EXPECT_NE(all.find("32.00"), std::string::npos) << "QY's total line: 11 + 21";
}

TEST_F(TJBBGLTest, OneTableAndOneResultArePreviewed) {
    WriteTables({SimpleRecord("甲表")});
    WriteTable(1);
    Generate({1}, {WriteDatabase("QY", 2)});
    bool previewed = false;
    Run([&](TJBBGL& f) {
        ChooseTab(f, TJBBGL::kPrintTab);
        f.Tables().SetXzMark(0, 1);
        f.XZJBClick();
        f.Files().SetXzMark(0, 1);
        // The flag is needed because the script runs only if the preview appears; without it a
        // missing preview would go unnoticed here. OKClick sends the result to print, and the form
        // is closed afterwards.
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            previewed = true;
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "Start");
    });
    EXPECT_TRUE(previewed) << "no settings dialog: the result is previewed";
    EXPECT_NE(qv::test::PdfText(pdf).find("单位2"), std::string::npos);
}

}  // namespace
}  // namespace orvenda

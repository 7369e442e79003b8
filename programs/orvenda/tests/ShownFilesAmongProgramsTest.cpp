// Orvenda's forms that show a file and write it back at 存盘 (the result editors of the
// estimation, simple and statistics tables, the code library editor), beside another program of
// the machine (a forked child): the other program's save between the show and the save, in place
// or whole, is refused and said in use at its side, never lost under the form's; a file the other
// program removed meanwhile is said removed and not made again, the typed content kept; and a
// file the other program holds for writing is said in use and not shown.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationedit/TCSBBJ.h"
#include "analysis/estimationfloat/TCSCBJ.h"
#include "analysis/estimationfloat/TCSFBJ.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "analysis/simpleform/TJBBBJ.h"
#include "analysis/statistics/StatisticsRun.h"
#include "analysis/statisticsform/TTJBBJ.h"
#include "codelib/editor/TDMBJ.h"
#include "codelib/tests/CodeLibraryFixture.h"
#include "controls/lists/TKvlAutoStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/progress/Progress.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;
using qv::test::MachineRoot;
using qv::test::ChangeMeanwhile;
using qv::test::WriterSave;

// Runs the forms listed in kForms through three stories of two programs meeting on one file. A row
// builds its file with make, opens the form with show and edits it with type, so the tests hold no
// form's details. The form's script is handed to dialogs before show is called, because show is
// modal and the script runs inside it. The grid's edited flag tells whether a save went in, and
// kMarker, written by the other program, tells whose bytes the file holds.
const std::string kMarker = "<saved by another program>";

// A form that shows a file and saves it: the machine it needs (returning the file's Windows
// path), its modal show, and the person's change (the grid left modified).
struct ShownForm {
    const char* what;
    const char* form;
    std::function<std::string(const MachineRoot&)> make;
    std::function<void()> show;
    // Has to leave the edited flag set and the content different from what make wrote, since a
    // test compares the bytes before and after the save.
    std::function<void(qv::ui::TForm&)> type;
};

// Each form in kForms needs a child grid named SzTable: the pointer is dereferenced without a test
// for null.
qv::TKvlAutoStringGrid& GridOf(qv::ui::TForm& f) { return *f.findChild<qv::TKvlAutoStringGrid*>("SzTable"); }

void TypeInto(qv::ui::TForm& f, int col, int row, const char* text) {
    GridOf(f).SetCells(col, row, text);
    // Marks the grid as edited. After OK a false flag is read as saved and a true one as still
    // unsaved.
    GridOf(f).SetMyModify(true);
}

// Produces the result by a real run: table list, header columns, compiled table and database have
// to be in place before GenerateSimpleTables. The database value is 10 * unit + field, so unit 2,
// field 3 holds 23.
std::string MakeSimpleResult(const MachineRoot& root) {
    const qv::test::EstimationTasks tasks = qv::test::MakeEstimationTasks(3);
    const std::string& jstj = qv::Context().JstjFolder;
    qv::test::WriteItemFile(jstj, "BT.JBB", qv::kTableParamLength,
                            std::vector<qv::TableParamRecord>{qv::test::BaseTable("甲表", 0, 3, 'Y')});
    qv::test::WriteItemFile(jstj, qv::SimpleTableFileName(qv::kSimpleHeaderStem, 1), qv::kHeaderColumnItemLength,
                            std::vector<qv::HeaderColumnItem>{qv::test::ColumnItem("名称", 1, 'W', 10),
                                                              qv::test::ColumnItem("收入", 1, 'F', 12, 2)});
    root.WriteFile(jstj + qv::SimpleTableFileName(qv::kSimpleCompiledStem, 1), "[Z2]\r\n[#001]\r\n");
    const std::string database = qv::test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A1", "A2", "A3"},
                                                               [](int unit, int field) { return 10.0 * unit + field; });
    qv::SimpleTableRun run;
    qv::test::RecordingProgress progress;
    run.GenerateSimpleTables({1}, {database}, progress);
    // The name is put together here, not given back by the run: database QY and table 1 make
    // QY.001.
    return jstj + "QY.001";
}

std::string MakeStatisticsResult(const MachineRoot&) {
    qv::test::MakeUnitTaskCurrent(3);
    qv::test::WriteSampleUnitTask();
    qv::StatisticsProduction run;
    run.Databases = {qv::test::WriteUnitDatabase("QA", 3, [](int u, int k) { return 10.0 * u + k; })};
    run.DataFolder = qv::Context().DataFolder;
    run.ResultFile = "R.TJB";
    run.ResultFolder = qv::Context().JstjFolder;
    qv::NoProgress none;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(qv::ProduceStatistics(run, none).Status, qv::StatisticsStatus::Written);
    return qv::Context().JstjFolder + "R.TJB";
}

std::string MakeFloatingResult(const MachineRoot& root, char type) {
    qv::test::MakeEstimationTasks(0);
    std::filesystem::create_directories(root.Host(qv::Context().TempFolder));
    qv::test::WriteFloatingEstimationTable(1, type);
    qv::test::WriteFloatingFixtureResult(1, type);
    return qv::Context().AnalFolder + "CSJG.001";
}

std::string MakeCodeLibrary(const MachineRoot&) {
    qv::test::MakeUnitTaskCurrent(3);
    // The structure goes first, since the library's layout is then taken from the current task.
    qv::test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 20, 0}, {"类型", 2, 2}});
    qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "LIB.04C", qv::CodeLibraryLayout::OfCurrentTask(),
                               qv::test::NumberedUnits(5));
    return qv::Context().CodeFolder + "LIB.04C";
}

// At namespace scope because the TDMBJ row hands its address to a form from a lambda without
// captures.
qv::NoProgress quiet;

// A row added here goes through all three tests. Its fields stand in the order what, form, make,
// show, type.
const ShownForm kForms[] = {
    {"测算表编辑", "TCSBBJ",
     [](const MachineRoot&) {
         qv::test::MakeEstimationTasks(3);
         qv::test::WriteEditorTable(1, 'X');
         qv::FixedResult r;
         r.Rows = 3;
         r.Columns = 3;
         r.Values = {1.25, 2, 3, 4, 5, 6, 7, 8, 9};
         EXPECT_TRUE(qv::WriteFixedResult("A.001", qv::Context().AnalFolder, r));
         return qv::Context().AnalFolder + "A.001";
     },
     [] { qv::ui::NewForm<TCSBBJ>()->EditTable(30, 1, "A.001"); },
     [](qv::ui::TForm& f) { TypeInto(f, 3, 5, "77"); }},
    {"测算表编辑 F", "TCSFBJ", [](const MachineRoot& root) { return MakeFloatingResult(root, 'F'); },
     [] { qv::ui::NewForm<TCSFBJ>()->EditTable(30, 1, "CSJG.001"); },
     [](qv::ui::TForm& f) { TypeInto(f, 3, GridOf(f).RowCount() - 1, "77"); }},
    {"测算表编辑 C", "TCSCBJ", [](const MachineRoot& root) { return MakeFloatingResult(root, 'C'); },
     [] { qv::ui::NewForm<TCSCBJ>()->EditTable(30, 1, "CSJG.001"); },
     [](qv::ui::TForm& f) { TypeInto(f, GridOf(f).ColCount() - 1, 3, "77"); }},
    {"简表编辑", "TJBBBJ", MakeSimpleResult, [] { qv::ui::NewForm<TJBBBJ>()->Execute(20, 1, "QY.001"); },
     [](qv::ui::TForm& f) { TypeInto(f, 2, GridOf(f).FixedRows(), "777"); }},
    {"统计表编辑", "TTJBBJ", MakeStatisticsResult, [] { qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "R.TJB"); },
     [](qv::ui::TForm& f) { TypeInto(f, 2, 2, "4321.5"); }},
    {"代码修改", "TDMBJ", MakeCodeLibrary,
     [] {
         auto form = qv::ui::NewForm<TDMBJ>();
         form->SetProgress(&quiet);
         form->Execute("LIB.04C");
     },
     [](qv::ui::TForm& f) { TypeInto(f, 1, 2, "V1"); }},
};

class ShownFilesAmongProgramsTest : public qv::test::FormTest {
protected:
    // One dialogs object serves the whole loop, so messages of earlier forms are still in it. A
    // count taken earlier and passed as from leaves them out: with 3 messages and from 2, just the
    // third comes back.
    std::vector<std::string> Said(std::size_t from = 0) const {
        std::vector<std::string> texts;
        const auto& messages = dialogs.Messages();
        for (std::size_t k = from; k < messages.size(); ++k) texts.push_back(Utf8(messages[k].Trimmed()));
        return texts;
    }
    // Closes the form without a save question.
    static void Leave(qv::ui::TForm& f) {
        GridOf(f).SetMyModify(false);
        f.Close();
    }
};

TEST_F(ShownFilesAmongProgramsTest, AnotherProgramsSaveBetweenTheShowAndTheSaveIsNeverLost) {
    for (const ShownForm& form : kForms) {
        for (const ChangeMeanwhile way : {ChangeMeanwhile::SavedInPlace, ChangeMeanwhile::SavedWhole}) {
            SCOPED_TRACE(std::string(form.what) + (way == ChangeMeanwhile::SavedInPlace ? " in place" : " whole"));
            // A new machine for each round, so that files of an earlier form or way are not found.
            MachineRoot root;
            const std::string path = form.make(root);
            const std::filesystem::path host = root.Host(path);
            const std::string before = root.ReadFile(path);
            // Starts as Failed so that a script that did not run fails the check after show.
            WriterSave other = WriterSave::Failed;
            bool saved = false;
            dialogs.AnswerEveryMessage(qv::ui::mrOk);
            dialogs.OnForm(form.form, [&](qv::ui::TForm& f) {
                // The form has read the file by now and OK is not yet pressed, which is the gap
                // under test.
                other = qv::test::ChangeInAnotherProgram(way, path, host, kMarker);
                form.type(f);
                Click(f, "OK");
                // Read before Leave, which clears the same flag.
                saved = !GridOf(f).MyModify();
                Leave(f);
            });
            form.show();
            EXPECT_NE(other, WriterSave::Failed);
            // Either side may win. If the other program saved, its marker has to outlast OK;
            // otherwise the form's save must have gone in and changed the bytes.
            if (other == WriterSave::Saved) {
                EXPECT_NE(root.ReadFile(path).find(kMarker), std::string::npos) << "the other program's save is gone";
            } else {
                EXPECT_TRUE(saved) << "the form's own save went in";
                EXPECT_NE(root.ReadFile(path), before);
            }
        }
    }
}

TEST_F(ShownFilesAmongProgramsTest, AFileAnotherProgramRemovedMeanwhileIsSaidRemovedAndTheEditsStay) {
    for (const ShownForm& form : kForms) {
        SCOPED_TRACE(form.what);
        MachineRoot root;
        const std::string path = form.make(root);
        bool kept = false;
        std::size_t from = 0;
        dialogs.AnswerEveryMessage(qv::ui::mrOk);
        dialogs.OnForm(form.form, [&](qv::ui::TForm& f) {
            EXPECT_EQ(qv::test::ChangeInAnotherProgram(ChangeMeanwhile::Removed, path, root.Host(path), kMarker),
                      WriterSave::Saved);
            form.type(f);
            // Counted just before OK, so that the first text in said is the answer to the save.
            from = dialogs.Messages().size();
            Click(f, "OK");
            kept = GridOf(f).MyModify();
            Leave(f);
        });
        form.show();
        EXPECT_TRUE(kept) << "the edits stay, unsaved";
        EXPECT_TRUE(qv::files::LookUpPath(path).Missing()) << "not made again";
        const std::vector<std::string> said = Said(from);
        // The placeholder keeps said[0] from being read on an empty list and makes a missing
        // message a readable failure.
        EXPECT_EQ(said.empty() ? "nothing said" : said[0], qv::test::RefusedMeanwhileText(ChangeMeanwhile::Removed, path));
    }
}

TEST_F(ShownFilesAmongProgramsTest, AFileAnotherProgramHoldsForWritingIsSaidInUseAndNotShown) {
    for (const ShownForm& form : kForms) {
        SCOPED_TRACE(form.what);
        MachineRoot root;
        const std::string path = form.make(root);
        const std::string before = root.ReadFile(path);
        qv::test::OtherProgram other([host = root.Host(path)] { (void)qv::test::OpenAsWriter(host); });
        // Waits until the child is ready, or the form could open the file first. The rest would
        // prove nothing without it, hence ASSERT.
        ASSERT_TRUE(other.WaitReady());
        bool shown = false;
        const std::size_t from = dialogs.Messages().size();
        dialogs.AnswerEveryMessage(qv::ui::mrOk);
        // OnFormIfShown because the form is expected not to come. Should it come, the script notes
        // it and closes it, so the modal show still returns.
        dialogs.OnFormIfShown(form.form, [&](qv::ui::TForm& f) {
            shown = true;
            Leave(f);
        });
        form.show();
        other.Release();
        EXPECT_FALSE(shown);
        EXPECT_EQ(root.ReadFile(path), before);
        const std::vector<std::string> said = Said(from);
        EXPECT_EQ(said.empty() ? "nothing said" : said[0], qv::test::InUseAtOpenUtf8(path));
    }
}

}  // namespace
}  // namespace orvenda

// The main window's commands run from its menus, tool bar and shortcuts with recording stand-ins
// for the other subsystems' forms: which commands are live, the task rule, what each form is
// given, code library extraction and creation, and the base-table definition loop.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/DatabaseLayout.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/shell/FormEntries.h"
#include "core/shell/MainCommands.h"
#include "core/shell/TQVF.h"
#include "core/shell/tests/ShellFixture.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileIo.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "testing/SaveWays.h"

namespace qv::orvenda {
namespace {

using ::testing::ElementsAre;
using namespace ui;

// Both folders belong to the task with folder id A1 on drive C that CurrentTask writes. They end
// in a backslash so that a file name can be appended directly.
constexpr const char* kData = "C:\\A1.QF3\\DATA\\";
constexpr const char* kCodeFolder = "C:\\A1.QF3\\CODE\\";

// Fixture for commands run through the real main window. A test writes a task list, fills Forms()
// with entries that record their calls, scripts the dialogs it expects, builds the window and
// triggers menu entries. The results are read from calls, captions, the messages shown and the
// files on the test machine. Dialog answers must be scripted before the command runs, because the
// command shows its dialogs while it is being triggered.
class MainWindowCommandsTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Forms() is shared by the whole program and decides which commands are live, so each test
        // starts from a table with no entries.
        Forms() = FormEntries{};
    }
    // The window goes before the state it works with. GET_FILE_NAME is a plain pointer to the
    // prompt owned here and would dangle if it were not cleared. The entries in Forms() capture
    // this fixture or locals of the test, so they must not outlive it.
    void TearDown() override {
        window.reset();
        prompt.reset();
        GET_FILE_NAME = nullptr;
        Forms() = FormEntries{};
    }

    // A current task A1 on drive C with its folders (monthly 2003 in period 1 unless told).
    void CurrentTask(char kind = 'Y', const char* year = "2003", int period = 1) {
        const TaskRecord task = test::Task("A", 'C', "A1", kind, year);
        // The 1 makes this single task the current one; passing 0 in that place, as another test
        // does, leaves the list without a current task.
        WriteTasks({task}, 1, period);
        CreateTaskFolders(task);
    }

    // Every entry a stand-in that records its call as text.
    void RecordEveryForm() {
        FormEntries& f = Forms();
        // The helpers below copy say into the functions they return, so the entries stay usable
        // after RecordEveryForm has returned. They still hold the fixture's this pointer, which is
        // why TearDown empties the table.
        auto say = [this](std::string what) { calls.push_back(std::move(what)); };
        // The name is recorded after a space exactly as it was handed over, for example
        // "CollectData A.031".
        auto named = [say](const char* what) { return [say, what](const std::string& n) { say(std::string(what) + " " + n); }; };
        auto plain = [say](const char* what) { return [say, what] { say(what); }; };
        auto moded = [say](const char* what) { return [say, what](int m) { say(std::string(what) + " " + std::to_string(m)); }; };
        // All names go into one text in the order given, so a merge of two libraries would read as
        // the command followed by both names.
        auto listed = [say](const char* what) {
            return [say, what](const std::vector<std::string>& names) {
                std::string text = what;
                for (const std::string& n : names) text += " " + n;
                say(text);
            };
        };
        f.CollectData = named("CollectData");
        f.ManageDatabases = plain("ManageDatabases");
        f.MakeEmptyDatabase = named("MakeEmptyDatabase");
        f.ChangeIndicators = plain("ChangeIndicators");
        f.EditCodeLibrary = named("EditCodeLibrary");
        f.AuditCodeLibrary = named("AuditCodeLibrary");
        f.MergeCodeLibraries = listed("MergeCodeLibraries");
        f.PrintCodeLibrary = named("PrintCodeLibrary");
        f.MapBaseCodeLibrary = [say](const TaskRecord& task) { say("MapBaseCodeLibrary " + task.FolderId); };
        f.ProduceRetrieval = [say](const std::vector<std::string>& names, int mode) {
            // at(0) throws on an empty list, so a retrieval started without a picked database
            // cannot pass unnoticed.
            say("ProduceRetrieval " + names.at(0) + " " + std::to_string(mode));
        };
        f.QueryDatabase = named("QueryDatabase");
        f.PrintWorksheets = named("PrintWorksheets");
        f.EstimationTables = plain("EstimationTables");
        f.SimpleTables = plain("SimpleTables");
        f.StatisticsTables = plain("StatisticsTables");
        f.InstallNewTask = plain("InstallNewTask");
        f.MoveBaseParameters = plain("MoveBaseParameters");
        f.MoveFiles = moded("MoveFiles");
        f.MoveAnalysisTables = moded("MoveAnalysisTables");
        f.SendFiles = moded("SendFiles");
        f.EditBaseTable = [say](int table, TableParamRecord& record) {
            // The table's position comes first and its report number second. A table without a
            // number therefore leaves a trailing space, as in "EditBaseTable 4 ".
            say("EditBaseTable " + std::to_string(table) + " " + record.ReportNumber);
        };
        f.DefineCodes = plain("DefineCodes");
        f.NetworkSettings = plain("NetworkSettings");
    }

    // Builds a new window from the task list and the Forms() entries as they stand now. Calling it
    // again after changing them gives a window that reflects the change.
    TQVF& ShowWindow() {
        // The previous window is destroyed before its successor is created, so two main windows do
        // not exist side by side.
        window.reset();
        window = NewForm<TQVF>();
        QVF = window.get();
        window->Show();
        // Key presses reach the window's shortcuts only while it is the active window, so the
        // helper waits for activation before a test sends keys.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // Chooses a command's menu entry as a person does.
    void Run(int menu, int entry) {
        QAction* action = window->CommandAction(menu, entry);
        ASSERT_NE(action, nullptr) << menu << entry;
        ASSERT_TRUE(action->isEnabled()) << menu << entry;
        action->trigger();
        ProcessEvents();
    }
    // The file picker's next showing takes the first file (all of them when several may be
    // chosen) and remembers its caption.
    void PickFirstFile() {
        // Scripts the picker and must be called before the command that opens it. The first file
        // is simply the row the picker opens on, so tests that rely on a name put a single
        // matching file in the folder.
        dialogs.OnForm("TPICK_DB", [this](TForm& form) {
            // The caption is taken before OK closes the form; it tells which kind of file the
            // command asked for.
            captions.push_back(text::ToUtf8(form.Caption()));
            if (test::FindControl(form, "AllChiose").isEnabled()) test::Click(form, "AllChiose");
            test::Click(form, "OK");
        });
    }
    // Gives the current task a code structure of one field, CODE, four wide. New libraries and the
    // base code library depend on this file.
    void WriteCodeStructure() {
        CodeStructureRecord field;
        field.Name = "CODE";
        field.Width = 4;
        // Encode writes into the string's own storage, so the buffer is made the full record
        // length beforehand and starts as zeros.
        std::string bytes(kCodeStructureLength, '\0');
        field.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
        test::WriteRecords("C:\\A1.QF3\\PARA\\", kCodeStructureFile, kCodeStructureLength, {bytes});
    }
    // Texts of the messages shown since the test began, in order and as UTF-8 so that they compare
    // with the literals here. They accumulate, which is why some checks look at back() alone.
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const test::ShownMessage& m : dialogs.Messages()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }
    // The name is in GB bytes, as the program keeps file names; Host turns the drive path into the
    // real path on the machine running the test.
    bool InCode(const std::string& gbName) const {
        return std::filesystem::exists(machine.Host(std::string(kCodeFolder) + gbName));
    }

    std::unique_ptr<TQVF> window;
    std::unique_ptr<TGET_FILE_NAME> prompt;
    // One text per call made to a recording entry, in the order the calls came.
    std::vector<std::string> calls;
    std::vector<std::string> captions;
};

TEST_F(MainWindowCommandsTest, OnlyCommandsWhoseFormIsThereAreLive) {
    CurrentTask();
    ShowWindow();
    std::vector<std::string> live;
    for (const MainCommand& c : MainCommands()) {
        // Menu and entry are folded into one number to make the list readable: menu 2, entry 5
        // becomes "25".
        if (window->CommandAction(c.menu, c.entry)->isEnabled()) live.push_back(std::to_string(c.menu * 10 + c.entry));
    }
    // With an empty Forms() these seven commands remain live, so they do not depend on an entry in
    // the table. Extraction of a code library, 25, is one of them.
    EXPECT_THAT(live, ElementsAre("25", "51", "52", "55", "57", "61", "62"));
    std::vector<int> buttons;
    for (int n = 1; n <= kSpeedButtonCount; ++n) {
        if (test::Find<QToolButton>(*window, "SpeedButton" + std::to_string(n)).isEnabled()) buttons.push_back(n);
    }
    EXPECT_THAT(buttons, ElementsAre(6, 15));

    RecordEveryForm();
    // A second window is built because the entries were filled after the first one had been made.
    ShowWindow();
    for (const MainCommand& c : MainCommands()) EXPECT_TRUE(window->CommandAction(c.menu, c.entry)->isEnabled()) << c.menu << c.entry;
    for (int n = 1; n <= kSpeedButtonCount; ++n) {
        EXPECT_TRUE(test::Find<QToolButton>(*window, "SpeedButton" + std::to_string(n)).isEnabled()) << n;
    }
}

TEST_F(MainWindowCommandsTest, EachFormIsGivenWhatWasPicked) {
    CurrentTask();
    RecordEveryForm();
    // One database and one code library, so that the first file in either picker is known in
    // advance.
    machine.WriteFile(std::string(kData) + "A.031", "x");
    machine.WriteFile(std::string(kCodeFolder) + "L1.03C", "x");
    ShowWindow();
    struct Case {
        int menu, entry;
        // Whether the command shows the file picker before its form; caption is compared only when
        // this is true.
        bool picks;
        const char* call;
        const char* caption;
    };
    // Each row is a menu position, whether a file is picked, the exact text the entry must record
    // and the picker's caption. A command that asks for a database must end with A.031 and one
    // that asks for a library with L1.03C, so opening the wrong folder fails the row.
    const Case cases[] = {
        {1, 1, true, "CollectData A.031", "数据收集--选择数据库"},
        {1, 2, false, "ManageDatabases", ""},
        {1, 3, true, "MakeEmptyDatabase L1.03C", "建空数据库--选择代码库"},
        {1, 4, false, "ChangeIndicators", ""},
        {2, 2, true, "AuditCodeLibrary L1.03C", "代码审核--选择代码库"},
        {2, 3, true, "MergeCodeLibraries L1.03C", "代码库合并--选择代码库"},
        {2, 4, true, "PrintCodeLibrary L1.03C", "代码表打印--选择代码库"},
        {3, 1, true, "ProduceRetrieval A.031 1", "产生检索结果--选择数据库"},
        {3, 2, true, "QueryDatabase A.031", "数据查询--选择数据库"},
        {3, 3, true, "PrintWorksheets A.031", "打印工作表--选择数据库"},
        {3, 4, false, "EstimationTables", ""},
        {3, 5, false, "SimpleTables", ""},
        {3, 6, false, "StatisticsTables", ""},
        {4, 1, false, "InstallNewTask", ""},
        {4, 2, false, "MoveBaseParameters", ""},
        {4, 3, false, "MoveFiles 0", ""},
        {4, 4, false, "MoveFiles 1", ""},
        {4, 5, false, "MoveAnalysisTables 30", ""},
        {4, 6, false, "MoveAnalysisTables 20", ""},
        {4, 7, false, "MoveFiles 60", ""},
        {7, 1, false, "SendFiles 0", ""},
        {7, 2, false, "SendFiles 1", ""},
        {5, 4, false, "DefineCodes", ""},
        {5, 6, false, "NetworkSettings", ""},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so ElementsAre also fails when a command calls its form twice or
        // calls another one as well.
        calls.clear();
        captions.clear();
        if (c.picks) PickFirstFile();
        Run(c.menu, c.entry);
        EXPECT_THAT(calls, ElementsAre(c.call)) << c.menu << c.entry;
        if (c.picks) {
            EXPECT_THAT(captions, ElementsAre(c.caption)) << c.menu << c.entry;
        }
    }

    // A picker left opens nothing.
    calls.clear();
    // Leaving is tried on a command that hands over one name and on the merge, which hands over a
    // list.
    dialogs.OnForm("TPICK_DB", [](TForm& form) { test::Click(form, "Exit"); });
    Run(1, 1);
    Run(2, 3);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Said().empty());
}

// A task list exists here but its current number is 0. Commands marked needsTask stay enabled, as
// Run asserts, yet do nothing: no form, no message and no call.
TEST_F(MainWindowCommandsTest, WithoutACurrentTaskOnlyTheTasklessCommandsRun) {
    RecordEveryForm();
    WriteTasks({test::Task("A", 'C', "A1", 'Y', "2003")}, 0, 0);
    ShowWindow();
    for (const MainCommand& c : MainCommands()) {
        if (c.needsTask) Run(c.menu, c.entry);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_TRUE(Said().empty());

    // These two reach their forms without a current task.
    Run(4, 1);
    Run(5, 6);
    dialogs.OnForm("TBRBC", [](TForm& form) { test::Click(form, "Exit"); });
    Run(5, 5);
    // The data query's picker has no folder to look in and says so.
    dialogs.Answer(mrOk);
    // The query is not held back by the task rule. It gets as far as looking for databases, shows
    // the message and stops, so QueryDatabase is missing from the calls and no picker appears
    // among the forms.
    Run(3, 2);
    EXPECT_THAT(calls, ElementsAre("InstallNewTask", "NetworkSettings"));
    EXPECT_THAT(dialogs.Forms(), ElementsAre("TBRBC"));
    EXPECT_THAT(Said(), ElementsAre("数据库不存在"));
}

TEST_F(MainWindowCommandsTest, ShortcutsAndToolButtonsRunTheirCommands) {
    CurrentTask();
    RecordEveryForm();
    machine.WriteFile(std::string(kData) + "A.031", "x");
    TQVF& main = ShowWindow();
    PickFirstFile();
    // Ctrl+F2 has to give the same result as menu 1, entry 1, picker included; SpeedButton9 the
    // same as menu 3, entry 5.
    QTest::keyClick(&main, Qt::Key_F2, Qt::ControlModifier);
    ProcessEvents();
    test::Click(main, "SpeedButton9");
    EXPECT_THAT(calls, ElementsAre("CollectData A.031", "EstimationTables"));
}

// The command alternates between the table picker and the table editor until the picker is left.
// This follows the row on which the picker opens each time.
TEST_F(MainWindowCommandsTest, BaseTableLoopReopensOnTheTableJustDefined) {
    CurrentTask();
    RecordEveryForm();
    std::vector<std::string> tables;
    // Three stored tables fill rows 1 to 3 of the picker, so row 4 is the place for a new one.
    for (const char* number : {"1", "2", "3"}) {
        TableParamRecord table;
        table.ReportNumber = number;
        table.Structure = 'Y';
        std::string bytes(kTableParamLength, '\0');
        table.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
        tables.push_back(bytes);
    }
    test::WriteRecords("C:\\A1.QF3\\PARA\\", kBaseTableDirectory, kTableParamLength, tables);
    ShowWindow();

    // Choose table B, take it again as opened, choose the new table D, then leave.
    std::vector<int> opened;
    // Counts the picker's showings. Showing 0 opens on row 1 and moves to 2; showing 1 opens on 2
    // and accepts it; showing 2 opens on 2 and moves to 4; showing 3 opens on 4 and is left.
    int showing = 0;
    dialogs.OnForm("TPICK_BB", [&](TForm& form) {
        auto& grid = test::Find<TMyStringGrid>(form, "XZBB");
        opened.push_back(grid.Row());
        EXPECT_EQ(text::ToUtf8(form.Caption()), "基层报表定义--选择报表");
        switch (showing++) {
            case 0: grid.SetRow(2); break;
            case 2: grid.SetRow(4); break;
            // Returns before the Return key below is sent, since Escape has already ended the
            // picker and with it the loop.
            case 3: test::SendKey(grid, Qt::Key_Escape); return;
            default: break;
        }
        test::SendKey(grid, Qt::Key_Return);
    });
    Run(5, 3);
    EXPECT_THAT(opened, ElementsAre(1, 2, 2, 4));
    // Table 4 is new and has no report number yet, hence the text that ends in a space.
    EXPECT_THAT(calls, ElementsAre("EditBaseTable 2 2", "EditBaseTable 2 2", "EditBaseTable 4 "));
}

TEST_F(MainWindowCommandsTest, ExtractingTheCodeLibraryFromTheMenu) {
    CurrentTask();
    ShowWindow();  // the task's year keys the database
    {
        // The database has one code field, Z1, and one value field, V1. The block ends the
        // database object's life before the command opens the same file.
        FieldDescriptor code;
        code.SetName("Z1");
        code.Type = kFieldText;
        code.Width = 3;
        code.First = 1;
        code.Last = 4;
        FieldDescriptor value = code;
        value.SetName("V1");
        value.Width = 5;
        FieldDescriptor fields[] = {code, value};
        // Ten bytes per record: three characters of code and a zero, then six bytes for the value.
        r_open database("ABC.031", kModeCreate, kRecordVersion, kTypePlain, 10, kData);
        ASSERT_TRUE(database.IsOpen());
        ASSERT_GT(database.WriteFields(2, fields), 0);
        // Declares that one leading field is code. Extraction keeps that part, so Z1 goes into the
        // library and V1 does not.
        database.SetUserInt(kDatabaseCodeFieldsUserInt, 1);
        database.WriteRecord(1, "123\0VVVVVV");
        database.WriteRecord(2, "456\0VVVVVV");
    }
    PickFirstFile();
    Run(2, 5);
    EXPECT_THAT(captions, ElementsAre("代码库提取--选择数据库"));
    {
        r_open library("ABC.03C", kCodeFolder, kAccessRead);
        ASSERT_TRUE(library.IsOpen());
        EXPECT_EQ(library.RecordCount(), 2);
        // Four bytes are the three characters of Z1 and their closing zero.
        EXPECT_EQ(library.RecordLength(), 4);
        EXPECT_EQ(library.Key(), 0);
    }
    const std::string extracted = machine.ReadFile(std::string(kCodeFolder) + "ABC.03C");
    // The literal is split because "\0456" would be read as the octal escape \045 followed by 6.
    // The length 8 is given because a string built from the pointer alone would stop at the first
    // zero.
    EXPECT_NE(extracted.find(std::string("123\0" "456\0", 8)), std::string::npos);

    // No to overwriting leaves the library untouched; Yes replaces it.
    machine.WriteFile(std::string(kCodeFolder) + "ABC.03C", "mine");
    PickFirstFile();
    dialogs.Answer(mrNo);
    Run(2, 5);
    EXPECT_EQ(machine.ReadFile(std::string(kCodeFolder) + "ABC.03C"), "mine");
    PickFirstFile();
    dialogs.Answer(mrYes);
    Run(2, 5);
    // The whole file must match the first extraction byte for byte, so nothing of the old content
    // is left behind.
    EXPECT_EQ(machine.ReadFile(std::string(kCodeFolder) + "ABC.03C"), extracted);
    EXPECT_THAT(Said(), ElementsAre("(ABC.03C)代码库已存在,覆盖吗?", "(ABC.03C)代码库已存在,覆盖吗?"));

    // A library whose look-up fails may be there: said as unread, never offered for overwriting.
    files::FilePlace place;
    place.file = machine.Host(std::string(kCodeFolder) + "ABC.03C");
    place.resolving = true;
    PickFirstFile();
    // The failure is set after the picker is scripted and cleared straight after the command, so
    // that the checks below read the file undisturbed.
    files::FaultInjector::FailAt(files::FileOp::Info, place);
    dialogs.Answer(mrOk);
    Run(2, 5);
    files::FaultInjector::Clear();
    EXPECT_EQ(Said().back(), std::string(kCodeFolder) + "ABC.03C读文件错!");
    EXPECT_EQ(machine.ReadFile(std::string(kCodeFolder) + "ABC.03C"), extracted);

    // The library asked about is held from the question to the extraction's commit: another
    // program that saves it while the question stands (in place, or whole) is refused and told
    // it is in use, or its save is still there afterwards.
    const std::string library = std::string(kCodeFolder) + "ABC.03C";
    for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole}) {
        SCOPED_TRACE(test::SaveWayName(way));
        machine.WriteFile(library, "mine");
        PickFirstFile();
        // Starts as Failed and is set by the save attempted while the question is open.
        test::WayEnd end = test::WayEnd::Failed;
        // The other program's save runs while the question is on screen, and Yes is given after
        // it. That places the save between the look-up of the library and its replacement.
        dialogs.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, library, machine.Host(library)); }, mrYes);
        Run(2, 5);
        if (test::OtherWasRefused(way, end, library, machine.Host(library))) {
            // Compared only if the other save was refused; if it went through, the file may
            // rightly hold that program's content.
            EXPECT_EQ(machine.ReadFile(library), extracted);
        }
    }
}

TEST_F(MainWindowCommandsTest, NewCodeLibraryFromTheTemplate) {
    // An annual task has period 0. Its year 2004 gives the libraries the extension .04C, where
    // 2003 gave .03C.
    CurrentTask('N', "2004", 0);
    WriteCodeStructure();
    machine.WriteFile(std::string(kCodeFolder) + "OLD.04C", "x");
    // The command asks for the new name through the global prompt, so it has to exist before the
    // command runs.
    prompt = NewForm<TGET_FILE_NAME>();
    GET_FILE_NAME = prompt.get();
    // File names are kept in GB bytes, so the template's name is converted before it is compared
    // with grid cells or looked up on disk.
    const std::string templ = Gb("新代码库.04C");
    // What the prompt's script enters. The script reads it when the prompt shows, so changing it
    // between runs is enough.
    std::string typed;
    std::vector<std::string> offered;
    // The picker takes the template (or another library); the prompt gets `typed`.
    auto pick = [&](const std::string& gbName) {
        // gbName is copied because the script runs after pick has returned; the captured
        // references point to locals of the test, which live long enough.
        dialogs.OnForm("TPICK_DB", [&, gbName](TForm& form) {
            auto& grid = test::Find<TMyStringGrid>(form, "XZDB");
            offered.clear();
            for (int r = 1; r <= grid.AvRow(); ++r) offered.push_back(grid.GetCells(1, r));
            for (int r = 1; r <= grid.AvRow(); ++r) {
                const std::string shown = grid.GetCells(1, r);
                // Compares only the part before the dot, as a prefix of the cell, so the rest of
                // the cell does not matter. If several rows matched, the last would be chosen.
                if (shown.substr(0, gbName.find('.')) == gbName.substr(0, gbName.find('.'))) grid.SetRow(r);
            }
            test::Click(form, "OK");
        });
    };
    dialogs.OnForm("TGET_FILE_NAME", [&](TForm& form) {
        EXPECT_EQ(text::ToUtf8(form.Caption()), "新建代码库");
        test::SetText(form, "Edit", typed);
        // Empty text stands for a person who gives up, so the prompt is cancelled instead of
        // confirmed.
        test::Click(form, typed.empty() ? "Cancel" : "OK");
    });
    // Tells the editor entry below whether to add a record: 0 leaves the library empty, 1 writes
    // one.
    int added = 0;
    Forms().EditCodeLibrary = [&](const std::string& name) {
        calls.push_back(text::ToUtf8(name));
        if (added > 0) {
            // Opening the library by the name received also shows that the file exists by the time
            // the editor is called.
            r_open library(name, kCodeFolder, kAccessUpdateShared);
            std::string record(library.RecordLength(), '\0');
            library.WriteRecord(1, record.data());
        }
    };
    ShowWindow();

    // Nothing typed: the template goes and no editor opens.
    pick(templ);
    Run(2, 1);
    // OLD and the template: the template is put in the folder before the picker lists it, which is
    // why every way out has to clear it away again.
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_FALSE(InCode(templ));
    EXPECT_TRUE(calls.empty());

    // A name that exists, or one the shared check refuses: said, and the template goes.
    for (const char* name : {"OLD", "A<B"}) {
        typed = name;
        pick(templ);
        dialogs.Answer(mrOk);
        Run(2, 1);
        EXPECT_FALSE(InCode(templ)) << name;
    }
    EXPECT_THAT(Said(), ElementsAre("(OLD.04C)代码库已存在,不能新建", "指定错"));
    EXPECT_TRUE(calls.empty());

    // A name whose look-up fails may be a library: said as unread, nothing made over it.
    typed = "LOST";
    files::FilePlace lost;
    lost.file = machine.Host(std::string(kCodeFolder) + "LOST.04C");
    lost.resolving = true;
    pick(templ);
    // Without this failure LOST would be an ordinary new name. The check is that a failed look-up
    // is not taken to mean that the name is free.
    files::FaultInjector::FailAt(files::FileOp::Info, lost);
    dialogs.Answer(mrOk);
    Run(2, 1);
    files::FaultInjector::Clear();
    EXPECT_EQ(Said().back(), std::string(kCodeFolder) + "LOST.04C读文件错!");
    EXPECT_FALSE(InCode(templ));
    EXPECT_FALSE(InCode("LOST.04C"));
    EXPECT_TRUE(calls.empty());

    // A new name: the editor opens on it; left empty the library is not kept.
    typed = "NEW";
    pick(templ);
    // The editor adds nothing on this run, so the library made for it is removed again. That also
    // frees the name for the second run, which adds a record and keeps the file.
    Run(2, 1);
    EXPECT_FALSE(InCode("NEW.04C"));
    added = 1;
    pick(templ);
    Run(2, 1);
    EXPECT_TRUE(InCode("NEW.04C"));
    EXPECT_THAT(calls, ElementsAre("NEW.04C", "NEW.04C"));

    // Another library chosen: the template goes, the editor opens on that one.
    calls.clear();
    // The typed name is still NEW, so a call for OLD.04C alone shows that the prompt's text played
    // no part.
    pick("OLD.04C");
    Run(2, 1);
    EXPECT_THAT(calls, ElementsAre("OLD.04C"));
    EXPECT_FALSE(InCode(templ));

    // A library of the template's name that is someone's own is neither replaced nor removed.
    machine.WriteFile(std::string(kCodeFolder) + templ, "own");
    calls.clear();
    pick("OLD.04C");
    Run(2, 1);
    pick(templ);
    Run(2, 1);
    EXPECT_EQ(machine.ReadFile(std::string(kCodeFolder) + templ), "own");
    EXPECT_THAT(calls, ElementsAre("OLD.04C", text::ToUtf8(templ)));
}

TEST_F(MainWindowCommandsTest, BaseCodeLibraryNeedsACodeStructure) {
    CurrentTask();
    RecordEveryForm();
    ShowWindow();
    dialogs.Answer(mrOk);
    Run(2, 6);
    EXPECT_THAT(Said(), ElementsAre("当前任务没有代码库结构"));
    // The window is not rebuilt, so the command has to look for the structure each time it runs.
    WriteCodeStructure();
    dialogs.OnForm("TXZLYRW", [](TForm& form) { test::SendKey(test::FindControl(form, "XZRW"), Qt::Key_Escape); });
    Run(2, 6);
    // One form in all: the first run ended with its message and did not reach the task picker.
    // Leaving that picker starts no mapping.
    EXPECT_THAT(dialogs.Forms(), ElementsAre("TXZLYRW"));
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace qv::orvenda

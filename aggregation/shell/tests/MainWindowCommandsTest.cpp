// Sumbrant's main-window commands with recording stand-ins in the entry table: which commands
// are live, the task rule (silence without a task), what each form is given, and the repeated
// picks of 三维表编辑, 打印明细表 (with its refusals) and 汇总报表定义.

#include <deque>

#include <QtWidgets/QToolButton>

#include "aggregation/shell/MainCommands.h"
#include "aggregation/shell/tests/SumbrantFixture.h"

namespace qv::sumbrant {
namespace {

using namespace ui;
using test::MakeTask;

// What a picker stand-in gives for one call: the table (0 cancels), its type and a result name.
struct Pick {
    // Not explicit, so the tests can write picks as {2} or {3, 'F', "01-03"}. The default 'X' is a
    // type that detail printing accepts, unlike 'F' and 'C'.
    Pick(int table, char type = 'X', std::string result = {}) : table(table), type(type), result(std::move(result)) {}
    int table;
    char type;
    std::string result;
};

// Fills just the fields these tests depend on. The number comes back in the recorded
// DefineAggTable and PrintDetailTable calls, which shows that the picked record was handed on.
TableParamRecord Record(char type, const char* number) {
    TableParamRecord record;
    record.Structure = 'N';
    record.Type = type;
    record.ReportNumber = number;
    return record;
}

class MainWindowCommandsTest : public test::SumbrantTest {
protected:
    // One task, selected as number 1, with folder identifier A1; the value files that the tests
    // write therefore go under C:\A1.QH3\DATA.
    void CurrentTask(char kind = 'Y', int period = 3) { WriteAggTasks({MakeTask("A", 'C', "A1", kind, "2003")}, 1, period); }

    // Every entry a stand-in that records its call as text; the pickers give `picks` in turn
    // (and 0 when none is left) and record what they were given.
    void RecordEveryForm() {
        // The stored functions keep a pointer to this fixture, so they may be called only while it
        // lives. Tests call this before making the window they then drive.
        FormEntries& f = Forms();
        auto say = [this](std::string what) { calls.push_back(std::move(what)); };
        // Keeps the bare pointer, which is fine for the string literals passed below because they
        // last as long as the program.
        auto plain = [say](const char* what) { return [say, what] { say(what); }; };
        f.PickAggReportAndPeriod = [this, say](int previous, TableParamRecord& record, std::string& result, int& period,
                                               const std::string& caption) {
            // The arguments are recorded before NextPick overwrites period, so the text shows what
            // the command passed in and not what the picker gives back.
            say("PickAggReportAndPeriod " + std::to_string(previous) + " " + std::to_string(period) + " " +
                text::ToUtf8(caption));
            return NextPick(record, result, period);
        };
        f.PickOneAggReport = [this, say](int previous, TableParamRecord& record, int kind, bool newRow,
                                         const std::string& caption) {
            say("PickOneAggReport " + std::to_string(previous) + " " + std::to_string(kind) + " " +
                std::to_string(newRow) + " " + text::ToUtf8(caption));
            // This picker has no result name or period to return, so both go into locals that are
            // dropped; a result name in the queued pick has no effect here.
            std::string result;
            int period = 0;
            return NextPick(record, result, period);
        };
        f.AggTableManager = plain("AggTableManager");
        f.DefineAggTable = [say](int table, TableParamRecord& record) {
            say("DefineAggTable " + std::to_string(table) + " " + record.ReportNumber);
        };
        f.AggregationRun = plain("AggregationRun");
        f.UploadFiles = plain("UploadFiles");
        f.FormatConversion = plain("FormatConversion");
        f.Show3DTableEditor = [say](int table, const std::string& result) {
            say("Show3DTableEditor " + std::to_string(table) + " " + result);
        };
        f.WorksheetPrint = plain("WorksheetPrint");
        f.PrintDetailTable = [say](int table, const TableParamRecord& record, const std::string& file) {
            say("PrintDetailTable " + std::to_string(table) + " " + record.ReportNumber + " " + file);
        };
        f.SingleTableManager = plain("SingleTableManager");
        f.WordProcessor = plain("WordProcessor");
        f.CombinationOrder = plain("CombinationOrder");
        f.RunningUnits = plain("RunningUnits");
        f.InstallNewTask = plain("InstallNewTask");
        f.MoveAggParameters = plain("MoveAggParameters");
        f.MoveAggData = plain("MoveAggData");
        f.MoveSingleTables = plain("MoveSingleTables");
        f.SendData = [say](int mode) { say("SendData " + std::to_string(mode)); };
        f.NetworkSettings = plain("NetworkSettings");
    }
    // Plays one queued choice. With the queue empty it returns 0 and leaves the outputs untouched,
    // which ends a command that keeps picking. Otherwise table 2 gives record number R2 and period
    // 12; the added 10 keeps the period distinct from the table number in the recorded text.
    int NextPick(TableParamRecord& record, std::string& result, int& period) {
        if (picks.empty()) return 0;
        // Copied, not referenced, because pop_front destroys the queued element before its fields
        // are read.
        const Pick pick = picks.front();
        picks.pop_front();
        record = Record(pick.type, ("R" + std::to_string(pick.table)).c_str());
        result = pick.result;
        period = pick.table + 10;  // the entry the person chose, handed back next time
        return pick.table;
    }

    void Run(int menu, int entry) {
        QAction* action = window->CommandAction(menu, entry);
        // A failed assertion leaves only this helper, so a missing action is reported without
        // being dereferenced and the calling test goes on.
        ASSERT_NE(action, nullptr) << menu << entry;
        action->trigger();
    }
    // Empties the record as it returns it, so each check sees just the calls made since the
    // previous one.
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::deque<Pick> picks;
};

TEST_F(MainWindowCommandsTest, CommandsWithoutTheirFormsAreDisabled) {
    CurrentTask();
    TQVH& main = MakeWindow();
    std::vector<std::string> live;
    for (const MainCommand& c : MainCommands()) {
        // Menu and entry are packed into one number, so menu 6, entry 7 reads "67"; the expected
        // list follows the order of MainCommands().
        if (main.CommandAction(c.menu, c.entry)->isEnabled()) live.push_back(std::to_string(c.menu * 10 + c.entry));
    }
    EXPECT_EQ(live, (std::vector<std::string>{"61", "62", "65", "67", "71", "72"}));
    for (const MainCommand& c : MainCommands()) {
        // A button number of 0 marks a command without a tool button. The others must be enabled
        // exactly when their menu entry is.
        if (c.button == 0) continue;
        const auto& button = test::Find<QToolButton>(main, "SpeedButton" + std::to_string(c.button));
        EXPECT_EQ(button.isEnabled(), main.CommandAction(c.menu, c.entry)->isEnabled()) << c.button;
    }

    // With every form there, every command but the word processor is live.
    RecordEveryForm();
    // The checks below go through window, since main was bound to the window made before the
    // entries were filled.
    MakeWindow();
    for (const MainCommand& c : MainCommands()) {
        // Menu 4, entry 2 stays disabled even though its WordProcessor entry has been filled as
        // well.
        EXPECT_EQ(window->CommandAction(c.menu, c.entry)->isEnabled(), !(c.menu == 4 && c.entry == 2)) << c.menu << c.entry;
    }
}

// Covers commands that open their form directly; those that first ask for a table have their own
// tests below.
TEST_F(MainWindowCommandsTest, EachCommandReachesItsForm) {
    CurrentTask();
    RecordEveryForm();
    ShowWindow();
    const struct {
        int menu, entry;
        const char* call;
    } cases[] = {
        {1, 1, "AggTableManager"},   {2, 1, "AggregationRun"},    {2, 2, "UploadFiles"},
        {2, 3, "FormatConversion"},  {3, 1, "WorksheetPrint"},    {3, 3, "CombinationOrder"},
        {4, 1, "SingleTableManager"}, {5, 1, "InstallNewTask"},   {5, 2, "MoveAggParameters"},
        {5, 3, "MoveAggData"},       {5, 4, "MoveSingleTables"},  {5, 5, "SendData 0"},
        {6, 4, "RunningUnits"},      {6, 6, "NetworkSettings"},
    };
    for (const auto& c : cases) {
        Run(c.menu, c.entry);
        // Comparing the whole list also catches a command that runs twice or opens a second form.
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{c.call}) << c.menu << c.entry;
    }
    // The tool buttons run the same commands.
    test::Click(*window, "SpeedButton7");
    test::Click(*window, "SpeedButton17");
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"SendData 0", "RunningUnits"}));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainWindowCommandsTest, WithoutATaskOnlyTheCommandsThatNeedNoneRun) {
    // The list holds a task, but the current number 0 selects none: having a task on file is not
    // enough for these commands.
    WriteAggTasks({MakeTask("A", 'C', "A1", 'Y', "2003")}, 0, 0);
    RecordEveryForm();
    // Three picks are queued so that a picking command that ignored the missing task would go on
    // to its form and show up in the calls.
    picks = {{1}, {1}, {1}};
    ShowWindow();
    for (const MainCommand& c : MainCommands()) {
        if (c.needsTask) Run(c.menu, c.entry);
    }
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(dialogs.Forms().empty());
    Run(5, 1);
    Run(6, 6);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"InstallNewTask", "NetworkSettings"}));
}

TEST_F(MainWindowCommandsTest, ThreeDimensionalEditingPicksAgainUntilLeft) {
    CurrentTask();
    RecordEveryForm();
    // The second pick is of type 'F', which this editor accepts although detail printing refuses
    // it.
    picks = {{2}, {3, 'F', "01-03"}};
    ShowWindow();
    Run(1, 2);
    // Picking starts at table 1, entry 1, although the task's period is 3. Each choice is then
    // handed to the next picker: table 2 comes back as "2 12", table 3 as "3 13". The empty queue
    // gives 0 and ends the loop.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                               "PickAggReportAndPeriod 1 1 三维表编辑--选择报表", "Show3DTableEditor 2 ",
                               "PickAggReportAndPeriod 2 12 三维表编辑--选择报表", "Show3DTableEditor 3 01-03",
                               "PickAggReportAndPeriod 3 13 三维表编辑--选择报表"}));
}

TEST_F(MainWindowCommandsTest, DetailTablesOnlyOfFixedTablesWithTheirValues) {
    CurrentTask('Y', 3);
    machine.WriteFile("C:\\A1.QH3\\DATA\\HZBDATA.03B", "values");
    machine.WriteFile("C:\\A1.QH3\\DATA\\01-03.HZB", "values");
    RecordEveryForm();
    // In turn: two refused types, table 3 without a value file, table 2 from HZBDATA.03B, table 2
    // from the named result 01-03.HZB, and the result 01-02, which has no file.
    picks = {{1, 'F'}, {1, 'C'}, {3}, {2}, {2, 'X', "01-03"}, {2, 'X', "01-02"}};
    ShowWindow();
    // One answer for each of the four refusals; the two picks that print show no message.
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    Run(3, 2);
    const std::string pick = " 打印明细表--选择报表";
    // A refusal returns to the picker and still passes the refused choice on, as "3 13" after
    // table 3 shows. Six picks therefore make seven picker calls, the last one cancelled.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                               "PickAggReportAndPeriod 1 1" + pick, "PickAggReportAndPeriod 1 11" + pick,
                               "PickAggReportAndPeriod 1 11" + pick, "PickAggReportAndPeriod 3 13" + pick,
                               "PrintDetailTable 2 R2 HZBDATA.03B", "PickAggReportAndPeriod 2 12" + pick,
                               "PrintDetailTable 2 R2 01-03.HZB", "PickAggReportAndPeriod 2 12" + pick,
                               "PickAggReportAndPeriod 2 12" + pick}));
    EXPECT_EQ(Said(), (std::vector<std::string>{"浮动表不能使用该功能", "浮动表不能使用该功能", "报表数据不存在",
                                                "报表数据不存在"}));
    for (const test::ShownMessage& shown : dialogs.Messages()) EXPECT_EQ(shown.icon, MessageIcon::Stop);

    // An annual task's value file has no period.
    CurrentTask('N', 0);
    // The window is already open, so the rewritten list is loaded here to make the annual task
    // current before the command runs.
    LoadAggregationTask();
    machine.WriteFile("C:\\A1.QH3\\DATA\\HZBDATA.B", "values");
    picks = {{2}};
    Run(3, 2);
    // Call 0 is the picker, call 1 the print. For table 2 the file name keeps its letter B but
    // loses the 03 it had in the monthly task.
    EXPECT_EQ(TakeCalls()[1], "PrintDetailTable 2 R2 HZBDATA.B");
}

TEST_F(MainWindowCommandsTest, TableDefinitionPicksAgainWithANewTableRow) {
    CurrentTask();
    RecordEveryForm();
    picks = {{4}, {5}};
    ShowWindow();
    Run(6, 3);
    const std::string caption = " 汇总报表定义--选择报表";
    // The last 1 in each picker call is newRow being true. The previous table moves from 1 to 4 to
    // 5 as the picks are used, and the third picker call, finding none left, ends the command.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"PickOneAggReport 1 40 1" + caption, "DefineAggTable 4 R4",
                                                     "PickOneAggReport 4 40 1" + caption, "DefineAggTable 5 R5",
                                                     "PickOneAggReport 5 40 1" + caption}));
}

}  // namespace
}  // namespace qv::sumbrant

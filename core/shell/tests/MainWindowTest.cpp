// The main window: caption and period button for each kind of current task, the program's
// drive, the month and quarter menus, the menus and tool bar built from the command table,
// help, the about box, and closing.

#include <memory>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "core/shell/MainCommands.h"
#include "core/shell/OrvendaStartUp.h"
#include "core/shell/FormEntries.h"
#include "core/shell/TQVF.h"
#include "core/shell/tests/ShellFixture.h"
#include "platform/files/FileIo.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "testing/ReadFaultSweep.h"

namespace qv::orvenda {
namespace {

using namespace ui;
using test::Set;
using test::Task;

// Turns the program's GB text into UTF-8 so that it can be compared with the literals in this
// file.
std::string Utf8(const std::string& gb) { return ToQString(gb).toStdString(); }

// Fixture for the window itself. A test writes the task list, builds or shows the window, operates
// it by clicks and keys, and compares three places that must agree: the caption, the shared
// Context() and the list stored on disk. Context() outlives a window, so tests that check loading
// reset it first.
class MainWindowTest : public test::ShellTest {
protected:
    void TearDown() override {
        window.reset();
        // The connection test sets these hooks to functions that refer to its own locals. They are
        // removed here so that no later window calls them.
        Forms().DialUpConnected = nullptr;
        Forms().HangUpDialUp = nullptr;
        Forms().ModemConnected = nullptr;
        Forms().ResetModemLine = nullptr;
    }

    // Builds the window without showing it, which is enough for what construction does: loading
    // the task list, setting the folders and creating the menus.
    TQVF& MakeWindow() {
        window.reset();
        window = NewForm<TQVF>();
        QVF = window.get();
        return *window;
    }
    TQVF& ShowWindow() {
        MakeWindow().Show();
        // Esc and F1 are sent as key presses, so the window has to be active before a test
        // continues.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    // Chooses an item of a pop-up menu as a person does: the menu closes, then the item runs.
    static QMenu& Menu(TQVF& main, const char* name) {
        auto* menu = main.findChild<QMenu*>(name);
        // Throws because the function returns a reference and so has no way to report a missing
        // menu through a gtest assert.
        if (menu == nullptr) throw test::ScriptError(name);
        return *menu;
    }
    static void Choose(QMenu& menu, const char* item) {
        QAction* action = menu.findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        // The item may be chosen only from a menu that is open, so a test has to click the button
        // that opens it first.
        ASSERT_TRUE(menu.isVisible()) << item;
        menu.hide();
        action->trigger();
    }

    std::unique_ptr<TQVF> window;
};

TEST_F(MainWindowTest, CaptionAndPeriodButtonForEachKindOfCurrentTask) {
    struct Case {
        const char* what;
        // False leaves no task list on disk, which differs from a list whose current number is 0
        // and has its own caption, without the space before the bracket.
        bool list;
        char kind;
        const char* setId;
        std::int32_t current;
        std::int32_t period;
        const char* caption;
        // Whether the period button can be pressed. It is off for an annual task and when there is
        // no current task, yet it keeps the caption for months.
        bool periodButton;
        const char* periodCaption;
    };
    const Case cases[] = {
        {"monthly in a set", true, 'Y', "MA", 1, 5, "zozurazo [月报集::A(2003年5月)]", true, "月份"},
        {"monthly in no set", true, 'Y', "", 1, 5, "zozurazo [没有入集的其他任务::A(2003年5月)]", true, "月份"},
        {"quarterly", true, 'J', "", 1, 2, "zozurazo [没有入集的其他任务::A(2003年2季度)]", true, "季度"},
        {"annual", true, 'N', "", 1, 0, "zozurazo [没有入集的其他任务::A(2003年)]", false, "月份"},
        {"no current task", true, 'Y', "", 0, 0, "zozurazo [当前任务未选择]", false, "月份"},
        {"no task list", false, 'Y', "", 0, 0, "zozurazo[没有任务,请设置]", false, "月份"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous row's list; otherwise the last row, which writes none, would still
        // find one.
        std::filesystem::remove(machine.Host("C:\\QV3\\CONFIG.QVF"));
        WriteSets({Set("月报集", "MA", 'Y')});
        if (c.list) WriteTasks({Task("A", 'C', "A1", c.kind, "2003", c.setId)}, c.current, c.period);
        // Empties what the last window loaded, so the caption comes from this row's files.
        Context() = TaskContext{};
        TQVF& main = ShowWindow();
        EXPECT_EQ(Utf8(main.Caption()), c.caption);
        EXPECT_EQ(test::Find<QToolButton>(main, "Gbyf").isEnabled(), c.periodButton);
        EXPECT_EQ(Utf8(FromQString(test::Find<QToolButton>(main, "Gbyf").text())), c.periodCaption);
        main.Close();
    }
}

TEST_F(MainWindowTest, ProgramDriveGivesTheInstallRootAndTempFolder) {
    // The program's drive is set to E, away from the drive C used by the other tests.
    machine.WriteDrivesIni("program=E\n");
    std::filesystem::create_directories(machine.Drive('E') / "QV3");
    const TaskRecord task = Task("乙", 'E', "B1", 'J', "2004");
    MakeTaskFolder(task);
    // WriteTaskList takes no folder, so the install root is set by hand to get the list written on
    // drive E.
    Context().InstallRoot = "E:\\QV3\\";
    TaskList list;
    list.Tasks = {task};
    list.CurrentTaskNumber = 1;
    list.CurrentPeriod = 4;
    ASSERT_TRUE(WriteTaskList(kUnitTaskList, list));
    // Wiped again so that the values checked below can only come from the window finding its drive
    // by itself.
    Context() = TaskContext{};

    MakeWindow();
    EXPECT_EQ(Context().InstallRoot, "E:\\QV3\\");
    EXPECT_EQ(Context().TempFolder, "E:\\QV3\\TEMP\\");
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(Context().DataFolder, "E:\\B1.QF3\\DATA\\");
    // Building the window also sets the application's tooltip delay, 50 milliseconds.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
}

TEST_F(MainWindowTest, ChoosingAQuarterStoresItAndReloads) {
    WriteTasks({Task("A", 'C', "A1", 'J', "2003")}, 1, 1);
    TQVF& main = ShowWindow();
    test::Click(main, "Gbyf");
    ASSERT_TRUE(Menu(main, "JD").isVisible());
    // One button serves both menus; the kind of the current task, J here, decides which one opens.
    EXPECT_FALSE(Menu(main, "YF").isVisible());
    Choose(Menu(main, "JD"), "JD3");
    EXPECT_EQ(Context().CurrentPeriod, 3);
    // The choice has to reach the file as well as memory, and storing it must not disturb the
    // current task's number.
    EXPECT_EQ(StoredList().CurrentPeriod, 3);
    EXPECT_EQ(StoredList().CurrentTaskNumber, 1);
    EXPECT_EQ(Utf8(main.Caption()), "zozurazo [没有入集的其他任务::A(2003年3季度)]");
}

TEST_F(MainWindowTest, ChoosingAMonthStoresIt) {
    WriteTasks({Task("A", 'C', "A1", 'Y', "2003")}, 1, 1);
    TQVF& main = ShowWindow();
    test::Click(main, "Gbyf");
    ASSERT_TRUE(Menu(main, "YF").isVisible());
    // The last month, whose number has two digits, has to come through whole as 12.
    Choose(Menu(main, "YF"), "YF12");
    EXPECT_EQ(StoredList().CurrentPeriod, 12);
    EXPECT_EQ(Utf8(main.Caption()), "zozurazo [没有入集的其他任务::A(2003年12月)]");
}

// A month the list could not take is said, naming the list, and the window stays in the
// period the list holds.
TEST_F(MainWindowTest, AMonthThatCouldNotBeStoredIsSaidAndThePeriodStays) {
    WriteTasks({Task("A", 'C', "A1", 'Y', "2003")}, 1, 2);
    TQVF& main = ShowWindow();
    test::Click(main, "Gbyf");
    ASSERT_TRUE(Menu(main, "YF").isVisible());
    dialogs.AnswerEveryMessage(mrOk);
    // Set after the menu is open, so that only the storing of the month is hit. Being persistent,
    // it makes a second attempt to open the file fail too.
    files::FaultInjector::FailNth(files::FileOp::Open, 1, /*persistent=*/true);
    Choose(Menu(main, "YF"), "YF12");
    // Cleared before StoredList reads the list back; that read would fail as well.
    files::FaultInjector::Clear();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].TextUtf8().find("CONFIG.QVF"), std::string::npos);
    // Memory, file and caption must all still say month 2. A window that showed 12 would disagree
    // with the list at the next start.
    EXPECT_EQ(Context().CurrentPeriod, 2);
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(StoredList().CurrentPeriod, 2);
    EXPECT_EQ(Utf8(main.Caption()), "zozurazo [没有入集的其他任务::A(2003年2月)]");
}

TEST_F(MainWindowTest, MenuDismissedWithoutAChoiceMakesAPeriodOfNoneOneInMemoryOnly) {
    WriteTasks({Task("A", 'C', "A1", 'Y', "2003")}, 1, 2);
    TQVF& main = ShowWindow();
    // No list holds a monthly task in period 0 (one that does is damaged, said at load): the
    // period in memory is left unset here.
    Context().CurrentPeriod = 0;
    test::Click(main, "Gbyf");
    ASSERT_TRUE(Menu(main, "YF").isVisible());
    Menu(main, "YF").hide();
    // Opening the menu or closing it turns an unset period into 1, but without a choice nothing is
    // written, so the file keeps its 2.
    EXPECT_EQ(Context().CurrentPeriod, 1);
    EXPECT_EQ(StoredList().CurrentPeriod, 2);
}

TEST_F(MainWindowTest, HelpAsksForTheTopicOfTheWindowMenuOrEntry) {
    // The requests carry the help file's name, so it is set before help is first asked for.
    Application->SetHelpFile(kHelpFile);
    TQVF& main = ShowWindow();
    QTest::keyClick(&main, Qt::Key_F1);
    ASSERT_EQ(dialogs.HelpRequests().size(), 1u);
    EXPECT_EQ(dialogs.HelpRequests()[0], (HelpRequest{kHelpFile, TQVF::kHelpContents}));

    // F1 on an open menu asks for the highlighted entry's topic, else the menu's, else the
    // window's; 系统目录索引 asks for the contents.
    auto f1 = [&](const char* menuName, QAction* entry) {
        auto* menu = main.findChild<QMenu*>(menuName);
        ASSERT_NE(menu, nullptr) << menuName;
        // popup returns at once, unlike exec, so the test can go on to highlight an entry and send
        // the key.
        menu->popup(QPoint(10, 30));
        ProcessEvents();
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_F1);
        menu->hide();
    };
    f1("Menu5", main.CommandAction(5, 1));
    f1("Menu2", main.CommandAction(2, 5));
    f1("Menu5", main.CommandAction(5, 5));
    f1("Menu3", nullptr);
    // This entry has no topic of its own to offer, so the request ends at the contents.
    f1("Menu6", main.CommandAction(6, 2));
    main.CommandAction(6, 1)->trigger();
    std::vector<int> asked;
    for (const HelpRequest& request : dialogs.HelpRequests()) asked.push_back(request.context);
    // The topics follow the position: menu 5, entry 1 gives 15100, menu 2, entry 5 gives 12500,
    // and menu 3 with nothing highlighted gives 13000. The first request came from the window and
    // the last from the index command.
    EXPECT_EQ(asked, (std::vector<int>{TQVF::kHelpContents, 15100, 12500, 15500, 13000, TQVF::kHelpContents,
                                       TQVF::kHelpContents}));
    EXPECT_EQ(dialogs.HelpRequests().back().helpFile, kHelpFile);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainWindowTest, AboutBoxShowsAndCloses) {
    TQVF& main = MakeWindow();
    std::vector<std::string> texts;
    // The texts are read while the box is open, because the box is gone once its button has been
    // clicked.
    dialogs.OnForm("TAboutBox", [&](TForm& box) {
        texts = {Utf8(test::Text(box, "ProductName")), Utf8(test::Text(box, "Title")),
                 Utf8(test::Text(box, "VersionLabel")), Utf8(test::Text(box, "Version"))};
        EXPECT_EQ(box.ClientWidth(), 440);
        EXPECT_EQ(box.ClientHeight(), 265);
        test::Click(box, "OKButton");
    });
    // The box runs within this call, so texts is filled when it returns.
    main.CommandAction(6, 2)->trigger();
    EXPECT_EQ(texts, (std::vector<std::string>{"岫枢管理系统", "radodirav", "版        本", "2.2(正式版)"}));
    EXPECT_EQ(dialogs.Forms(), std::vector<std::string>{"TAboutBox"});
}

TEST_F(MainWindowTest, EscClosesTheWindowAfterEndingACallThatIsUp) {
    WriteTasks({Task("A", 'C', "A1", 'Y', "2003")}, 1, 3);
    bool netConnection = true;
    int netHangUps = 0;
    Forms().DialUpConnected = [&] { return netConnection; };
    Forms().HangUpDialUp = [&] {
        ++netHangUps;
        // Ending the call also changes the answer to the next question about it, as a real line
        // would. A close that asked again would then find nothing to hang up.
        netConnection = false;
    };
    bool modemCall = true;
    std::vector<bool> modemResets;
    Forms().ModemConnected = [&] { return modemCall; };
    Forms().ResetModemLine = [&](bool close) {
        // Records the argument, which says whether the line is to be closed as well as reset.
        modemResets.push_back(close);
        modemCall = false;
        return true;
    };
    TQVF& main = ShowWindow();
    bool finished = false;
    // Shows that the dialog really finished and was not merely hidden.
    QObject::connect(&main, &QDialog::finished, [&] { finished = true; });

    QTest::keyClick(&main, Qt::Key_Escape);

    EXPECT_TRUE(finished);
    EXPECT_FALSE(main.isVisible());
    // Closing must end the call once, not once for each step of closing.
    EXPECT_EQ(netHangUps, 1);
    EXPECT_EQ(modemResets, std::vector<bool>{true});  // the modem call hung up, its line closed
}

TEST_F(MainWindowTest, ClosingWithoutAnyConnectionJustCloses) {
    TQVF& main = ShowWindow();
    // No connection hook is set in this test, so closing has to cope with their absence and stay
    // silent.
    test::Click(main, "Exit");
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The start with each read failing in turn and with each file of the install root damaged: it
// says which file did not read, or shows the current task as a clean start does.
TEST_F(MainWindowTest, TheStartSaysWhichFileDidNotReadOrShowsTheCurrentTask) {
    WriteSets({Set("月报集", "MA", 'Y')});
    WriteTasks({Task("A", 'C', "A1", 'Y', "2003", "MA"), Task("B", 'C', "B1", 'J', "2004")}, 1, 5);
    const std::filesystem::path root = machine.Host("C:\\QV3\\");
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {root});
    sweep.run = [&] {
        // Each run has its own dialogs, so its messages are not mixed with those of earlier runs,
        // and all are answered so that a run cannot wait for a person.
        test::ScriptedDialogs run;
        run.AnswerEveryMessage(mrOk);
        Context() = TaskContext{};
        TQVF& main = MakeWindow();
        // Caption, period button and data folder together stand for the current task; a start that
        // silently lost part of it would change this text.
        const std::string shown = main.Caption() + "\n" + FromQString(test::Find<QToolButton>(main, "Gbyf").text()) +
                                  "\n" + Context().DataFolder;
        // The window is destroyed while this run's dialogs still exist, and the text was copied
        // out of it beforehand.
        window.reset();
        return test::SweepOutcome{!run.Messages().empty(), test::MessageTexts(run.Messages()), shown};
    };
    sweep.written = {root / "CONFIG.QVF", root / "SET.QVF"};
    // A zero in this header field is also what a list without a chosen task holds. A start that
    // then shows no current task, and says nothing, is therefore accepted.
    test::DeclareLegitimate(sweep, root / "CONFIG.QVF",
                            {test::HeaderField::UserInteger1, 0, "no current task chosen yet, as on a fresh install"});
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv::orvenda

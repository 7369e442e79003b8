// Sumbrant's main window: the caption and period button for each kind of current task, the
// period stored in CONFIG.QVH (and not, with the old list whole, when it cannot be written),
// the menus and tool bar of its command table, help, the about box and closing.

#include <algorithm>
#include <filesystem>

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "aggregation/shell/MainCommands.h"
#include "aggregation/shell/SumbrantStartUp.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"
#include "testing/ReadFaultSweep.h"
#include "platform/ui/QtText.h"

// The build names the task-list corpus; a file compiled on its own finds it from its own place.
#ifndef QV_TASK_LIST_CORPUS
#define QV_TASK_LIST_CORPUS (std::filesystem::path(__FILE__).parent_path() / "../../../core/tasks/tests/corpus/task-list")
#endif

namespace qv::sumbrant {
namespace {

using namespace ui;
using test::MakeSet;
using test::MakeTask;

class MainWindowTest : public test::SumbrantTest {};

TEST_F(MainWindowTest, CaptionAndPeriodButtonForEachKindOfCurrentTask) {
    const struct {
        const char* what;
        bool list;
        char kind;
        const char* setId;
        std::int32_t current;
        std::int32_t period;
        const char* caption;
        bool periodButton;
        const char* periodCaption;
    } cases[] = {
        {"monthly in a set", true, 'Y', "HZ", 1, 5, "汇总报表管理系统 [汇总集::A(2003年5月)]", true, "月份"},
        {"monthly in no set", true, 'Y', "", 1, 5, "汇总报表管理系统 [没有入集的其他任务::A(2003年5月)]", true, "月份"},
        {"quarterly", true, 'J', "", 1, 2, "汇总报表管理系统 [没有入集的其他任务::A(2003年2季度)]", true, "季度"},
        {"annual", true, 'N', "", 1, 0, "汇总报表管理系统 [没有入集的其他任务::A(2003年)]", false, "月份"},
        {"no current task", true, 'Y', "", 0, 0, "汇总报表管理系统 [当前任务未选择]", false, "月份"},
        {"no task list", false, 'Y', "", 0, 0, "汇总报表管理系统[没有任务,请设置]", false, "月份"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Host("C:\\QV3\\CONFIG.QVH"));
        WriteAggSets({MakeSet("汇总集", "HZ", 'Y')});
        if (c.list) WriteAggTasks({MakeTask("A", 'C', "A1", c.kind, "2003", c.setId)}, c.current, c.period);
        Context() = TaskContext{};
        TQVH& main = ShowWindow();
        EXPECT_EQ(Utf8(main.Caption()), c.caption);
        EXPECT_EQ(test::Find<QToolButton>(main, "Gbyf").isEnabled(), c.periodButton);
        EXPECT_EQ(Utf8(FromQString(test::Find<QToolButton>(main, "Gbyf").text())), c.periodCaption);
        main.Close();
    }
    // The per-unit program's list is not this window's.
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\QV3\\CONFIG.QVF")));
}

TEST_F(MainWindowTest, ProgramDriveGivesTheInstallRootAndTempFolder) {
    machine.WriteDrivesIni("program=E\n");
    std::filesystem::create_directories(machine.Drive('E') / "QV3");
    Context().InstallRoot = "E:\\QV3\\";
    const TaskRecord task = MakeTask("乙", 'E', "B1", 'J', "2004");
    CreateAggTaskFolders(task);
    TaskList list;
    list.Tasks = {task};
    list.CurrentTaskNumber = 1;
    list.CurrentPeriod = 4;
    ASSERT_TRUE(WriteTaskList(kAggTaskList, list));
    Context() = TaskContext{};

    MakeWindow();
    EXPECT_EQ(Context().InstallRoot, "E:\\QV3\\");
    EXPECT_EQ(Context().TempFolder, "E:\\QV3\\TEMP\\");
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(Context().DataFolder, "E:\\B1.QH3\\DATA\\");
    EXPECT_EQ(Context().SingFolder, "E:\\B1.QH3\\SING\\");
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
}

TEST_F(MainWindowTest, AChosenPeriodIsStoredAndTheCaptionFollows) {
    WriteAggTasks({MakeTask("A", 'C', "A1", 'J', "2003")}, 1, 1);
    TQVH& main = ShowWindow();
    test::Click(main, "Gbyf");
    ASSERT_TRUE(Menu(main, "JD").isVisible());
    EXPECT_FALSE(Menu(main, "YF").isVisible());
    Choose(Menu(main, "JD"), "JD3");
    EXPECT_EQ(Context().CurrentPeriod, 3);
    EXPECT_EQ(StoredAggList().CurrentPeriod, 3);
    EXPECT_EQ(StoredAggList().CurrentTaskNumber, 1);
    EXPECT_EQ(Utf8(main.Caption()), "汇总报表管理系统 [没有入集的其他任务::A(2003年3季度)]");

    WriteAggTasks({MakeTask("M", 'C', "M1", 'Y', "2004")}, 1, 1);
    LoadAggregationTask();
    main.ShowPeriodKind('Y');
    test::Click(main, "Gbyf");
    ASSERT_TRUE(Menu(main, "YF").isVisible());
    EXPECT_EQ(Utf8(FromQString(Menu(main, "YF").findChild<QAction*>("YF3")->text())), " 三 月份");
    Choose(Menu(main, "YF"), "YF3");
    EXPECT_EQ(StoredAggList().CurrentPeriod, 3);
    EXPECT_EQ(Utf8(main.Caption()), "汇总报表管理系统 [没有入集的其他任务::M(2004年3月)]");
    EXPECT_TRUE(Said().empty());
}

TEST_F(MainWindowTest, AMenuLeftWithoutAChoiceMakesPeriodOneInMemoryOnly) {
    WriteAggTasks({MakeTask("A", 'C', "A1", 'Y', "2003")}, 1, 2);
    TQVH& main = ShowWindow();
    // No list holds a monthly task in period 0 (one that does is damaged, said at load): the
    // period in memory is left unset here.
    Context().CurrentPeriod = 0;
    test::Click(main, "Gbyf");
    ASSERT_TRUE(Menu(main, "YF").isVisible());
    Menu(main, "YF").hide();
    EXPECT_EQ(Context().CurrentPeriod, 1);
    EXPECT_EQ(StoredAggList().CurrentPeriod, 2);
}

// A period that cannot be stored is said; the list keeps its old period whole and the reload
// shows it.
TEST_F(MainWindowTest, APeriodThatCannotBeStoredLeavesTheListWhole) {
    WriteAggTasks({MakeTask("A", 'C', "A1", 'Y', "2003")}, 1, 2);
    const std::string before = FileBytes("C:\\QV3\\CONFIG.QVH");
    TQVH& main = ShowWindow();
    // Opening the list for the store fails on the read of its header (said as a list that did
    // not read, not as one that cannot be written), or rewriting its header does.
    for (const files::FileOp op : {files::FileOp::Read, files::FileOp::Write}) {
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(op, 1);
        dialogs.Answer(mrOk);
        main.YFClick(7);
        files::FaultInjector::Clear();
        EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVH"), before);
        EXPECT_EQ(Context().CurrentPeriod, 2);
        EXPECT_EQ(Utf8(main.Caption()), "汇总报表管理系统 [没有入集的其他任务::A(2003年2月)]");
    }
    EXPECT_EQ(Said(), (std::vector<std::string>{text::ToUtf8(DamagedTaskListText("CONFIG.QVH")), "任务表CONFIG.QVH不能写入"}));
}

// The task library's damaged task lists as CONFIG.QVH at start-up: the window comes up with a
// caption, a current task only when it is a sound one, and the list is left as it was.
TEST_F(MainWindowTest, DamagedTaskListsAtStartUp) {
    machine.Drive('D');
    CreateAggTaskFolders(MakeTask("A", 'D', "A1", 'Y', "2003"));
    CreateAggTaskFolders(MakeTask("B", 'D', "B2", 'J', "2004"));
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const test::DamagedFile& file : test::ReadDamagedFiles(QV_TASK_LIST_CORPUS)) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\QV3\\CONFIG.QVH", file.bytes);
        Context() = TaskContext{};
        TQVH& main = MakeWindow();
        EXPECT_TRUE(Utf8(main.Caption()).starts_with("汇总报表管理系统")) << Utf8(main.Caption());
        if (Context().CurrentTaskNumber != 0) {
            EXPECT_TRUE(IsValidTaskRecord(Context().CurrentTask));
            EXPECT_TRUE(Context().ParaFolder.ends_with(".QH3\\PARA\\"));
        }
        if (!file.name.starts_with("refused-old-layout")) {
            EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVH"), file.bytes);
        }
    }
}

TEST_F(MainWindowTest, MenusAndToolBarComeFromTheCommandTable) {
    TQVH& main = MakeWindow();
    std::vector<std::string> menus;
    for (QAction* action : main.findChild<QMenuBar*>("MainMenu1")->actions()) {
        menus.push_back(FromQString(action->text()).empty() ? "" : Utf8(FromQString(action->text())));
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"数据编辑[&A]", "数据处理[&B]", "打印报表[C]", "单表与字处理[&D]",
                                               "装入与卸出[&E]", "系统设置[&F]", "帮助[H]"}));
    // Entries with separators where the table puts them.
    std::vector<std::string> system;
    for (QAction* action : Menu(main, "Menu6").actions()) {
        system.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
    }
    EXPECT_EQ(system, (std::vector<std::string>{"N61", "N62", "-", "N63", "N64", "N65", "N66", "-", "N67"}));
    EXPECT_EQ(main.CommandAction(6, 7)->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(main.CommandAction(7, 1)->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(main.CommandAction(3, 2)->shortcut(), QKeySequence("Ctrl+M"));
    EXPECT_FALSE(main.CommandAction(4, 2)->isEnabled());  // 字处理

    // The tool buttons left to right, with their hints.
    std::vector<QToolButton*> buttons;
    for (QToolButton* button : main.findChildren<QToolButton*>()) {
        if (button->objectName().startsWith("SpeedButton")) buttons.push_back(button);
    }
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    std::vector<int> order;
    for (QToolButton* button : buttons) order.push_back(button->objectName().mid(11).toInt());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 5, 6, 8, 9, 10, 3, 12, 13, 14, 15, 16, 17, 7}));
    EXPECT_EQ(Utf8(FromQString(buttons.front()->toolTip())), "汇总表编辑、审核、运算");
    EXPECT_EQ(Utf8(FromQString(buttons.back()->toolTip())), "数据传输");
    EXPECT_EQ(buttons.back()->width(), buttons.front()->width() + 5);
    EXPECT_EQ(Utf8(FromQString(test::Find<QToolButton>(main, "Exit").toolTip())), "退出本系统");
    EXPECT_FALSE(test::Find<QToolButton>(main, "Gbyf").isEnabled());
}

TEST_F(MainWindowTest, HelpAsksForTheTopicOfTheWindowMenuOrEntry) {
    Application->SetHelpFile(kHelpFile);
    TQVH& main = ShowWindow();
    QTest::keyClick(&main, Qt::Key_F1);
    auto f1 = [&](const char* menuName, QAction* entry) {
        QMenu& menu = Menu(main, menuName);
        menu.popup(QPoint(10, 30));
        ProcessEvents();
        menu.setActiveAction(entry);
        QTest::keyClick(&menu, Qt::Key_F1);
        menu.hide();
    };
    f1("Menu6", main.CommandAction(6, 2));
    f1("Menu2", nullptr);
    f1("Menu6", main.CommandAction(6, 5));
    f1("Menu7", main.CommandAction(7, 2));
    main.CommandAction(7, 1)->trigger();
    std::vector<int> asked;
    for (const HelpRequest& request : dialogs.HelpRequests()) asked.push_back(request.context);
    EXPECT_EQ(asked, (std::vector<int>{20010, 26200, 22000, 26500, 20010, 20010}));
    EXPECT_EQ(dialogs.HelpRequests().back().helpFile, kHelpFile);
}

TEST_F(MainWindowTest, EscClosesWithoutAQuestionAndTheAboutBoxNamesTheProgram) {
    Application->SetTitle(Gb("岚冈泰汇总报表系统"));
    TQVH& main = ShowWindow();
    bool finished = false;
    QObject::connect(&main, &QDialog::finished, [&] { finished = true; });
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(dialogs.Messages().empty());

    std::string title;
    dialogs.OnForm("TAboutBox", [&](TForm& box) {
        title = Utf8(test::Text(box, "Title"));
        test::Click(box, "OKButton");
    });
    main.CommandAction(7, 2)->trigger();
    EXPECT_EQ(title, "岚冈泰汇总报表系统");
}

// The start with each read failing in turn and with each file of the install root damaged: it
// says which file did not read, or shows the current task as a clean start does.
TEST_F(MainWindowTest, TheStartSaysWhichFileDidNotReadOrShowsTheCurrentTask) {
    WriteAggSets({MakeSet("汇总集", "HZ", 'Y')});
    WriteAggTasks({MakeTask("A", 'C', "A1", 'Y', "2003", "HZ"), MakeTask("B", 'C', "B1", 'J', "2004")}, 1, 5);
    const std::filesystem::path root = Host("C:\\QV3\\");
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {root});
    sweep.run = [&] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessage(mrOk);
        Context() = TaskContext{};
        TQVH& main = MakeWindow();
        const std::string shown = main.Caption() + "\n" + FromQString(test::Find<QToolButton>(main, "Gbyf").text()) +
                                  "\n" + Context().DataFolder;
        window.reset();
        sumbrant::QVH = nullptr;
        return test::SweepOutcome{!run.Messages().empty(), test::MessageTexts(run.Messages()), shown};
    };
    sweep.written = {root / "CONFIG.QVH", root / "SET.QVH", root / "CONFIG.QVF", root / "SET.QVF"};
    test::DeclareLegitimate(sweep, root / "CONFIG.QVH",
                            {test::HeaderField::UserInteger1, 0, "no current task chosen yet, as on a fresh install"});
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv::sumbrant

// Sumbrant's start-up: the application's help file and title, the forms that live for the run
// with the main window first; and the real program as a person uses it on a new machine: the
// first task added, its period chosen, a set made with the task in it.

#include <filesystem>
#include <fstream>

#include <QtCore/QProcess>
#include <QtGui/QAction>

#include "aggregation/shell/FormEntries.h"
#include "aggregation/shell/SumbrantStartUp.h"
#include "aggregation/shell/TDialUpGet.h"
#include "aggregation/shell/TPICK_RW.h"
#include "aggregation/shell/TQVH.h"
#include "core/context/TaskContext.h"
#include "core/errout/TErrOut.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/store/r_open.h"
#include "core/taskops/TaskSetBook.h"
#include "core/tasks/TaskList.h"
#include "exchange/netform/TDialUpNet.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "programs/sumbrant/SumbrantForms.h"
#include "testing/MachineRoot.h"

namespace qv::sumbrant {
namespace {

class SumbrantTest : public test::MachineRootTest {};

TEST_F(SumbrantTest, StartUpMakesTheFormsWithTheMainWindowFirst) {
    machine.WriteDrivesIni("program=E\n");
    std::filesystem::create_directories(machine.Drive('E') / "QV3" / "TEMP");
    // Context() is shared by the whole process, so it is emptied first; otherwise folders set by
    // an earlier test could satisfy the checks below.
    Context() = TaskContext{};

    StartSumbrant();

    EXPECT_EQ(ui::Application->HelpFile(), "C:\\SOUR\\qvhelp\\Duv.hlp");
    EXPECT_EQ(ui::Application->Title(), Gb("岚冈泰汇总报表系统"));
    // An ASSERT and not an EXPECT, since QVH is dereferenced further down.
    ASSERT_NE(QVH, nullptr);
    EXPECT_EQ(ui::Application->MainForm(), QVH);
    // These forms are made once and kept, so they must exist after start-up yet stay hidden until
    // something shows them.
    for (const ui::TForm* form :
         std::initializer_list<const ui::TForm*>{PICK_RW, GET_FILE_NAME, KvlFind, KvlReplace, ErrOut, exchange::DialUpNet, DialUpGet}) {
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->isVisible()) << form->ClassName();
    }
    EXPECT_EQ(Context().InstallRoot, "E:\\QV3\\");
    EXPECT_EQ(Context().TempFolder, "E:\\QV3\\TEMP\\");
    EXPECT_EQ(ui::ToQString(QVH->Caption()).toStdString(), "汇总报表管理系统[没有任务,请设置]");
}

TEST_F(SumbrantTest, TheWordProcessorIsBuiltButItsMenuEntryStaysDisabled) {
    machine.WriteDrivesIni("program=E\n");
    std::filesystem::create_directories(machine.Drive('E') / "QV3" / "TEMP");
    Context() = TaskContext{};
    ::sumbrant::RegisterSumbrantForms();
    StartSumbrant();
    // Filling the entry and enabling the menu action are separate matters: the callback is there,
    // and the action must still be disabled.
    EXPECT_TRUE(Forms().WordProcessor) << "the program fills the entry";
    ASSERT_NE(QVH->CommandAction(4, 2), nullptr);
    EXPECT_FALSE(QVH->CommandAction(4, 2)->isEnabled()) << "字处理 stays disabled";
}

// Runs the real program on the machine root `root` with the scripted person following `script`;
// returns what the person said. The program must end by itself with exit code 0.
std::string RunWithPerson(const std::filesystem::path& root, const std::filesystem::path& script) {
    QProcess sumbrant;
    // The child gets this process's environment with four values replaced; the test's own
    // environment is not touched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QV_MACHINE", QString::fromStdString(root.string()));
    environment.insert("QT_PLUGIN_PATH", PERSON_PLUGINS);
    // Qt loads the plugin named before the colon and hands it the rest as its parameter, here the
    // path of the script to follow.
    environment.insert("QT_QPA_GENERIC_PLUGINS", QString::fromStdString("qvperson:" + script.string()));
    sumbrant.setProcessEnvironment(environment);
    sumbrant.start(SUMBRANT_PROGRAM, {});
    // EXPECT is used throughout because an ASSERT cannot return from a function that has a value
    // to give back.
    EXPECT_TRUE(sumbrant.waitForStarted(10000));
    const bool finished = sumbrant.waitForFinished(90000);
    // What was said is collected before a hanging program is killed, so a timeout after 90 seconds
    // still reports how far the script got.
    const std::string said = sumbrant.readAllStandardError().toStdString();
    if (!finished) sumbrant.kill();
    EXPECT_TRUE(finished) << said;
    EXPECT_EQ(sumbrant.exitCode(), 0) << said;
    return said;
}

TEST_F(SumbrantTest, NewUserAddsATaskChoosesAPeriodAndMakesASet) {
    // No folder is made for this root here, so the program starts on a machine with nothing
    // installed and has to create its own folders.
    const std::filesystem::path root = machine.Root() / "new";
    const std::filesystem::path script = machine.Root() / "person.txt";
    // The stream is a temporary: it is destroyed at the end of this long statement, which flushes
    // and closes the script before the program is started. In the script a window line comes
    // before the steps meant for that window, so the order of the lines matters.
    std::ofstream(script) << "window 汇总报表管理系统[没有任务,请设置]\n"
                             "trigger N62\n"
                             "window 汇总任务管理\n"
                             "click ADD\n"
                             "window 增设新任务\n"
                             "text Rwmc 第一个任务\n"
                             "choose Rwpf C:\n"
                             "text Rwid FIRST\n"
                             "choose Rwlb Y:月份任务\n"
                             "click OK\n"
                             "window 汇总任务管理\n"
                             "click OK\n"
                             "window 汇总报表管理系统\n"
                             "popup YF\n"
                             "trigger YF3\n"
                             "window 第一个任务\n"
                             "window 年3月)]\n"
                             "trigger N61\n"
                             "window 任务集管理\n"
                             "click ADD\n"
                             "window 增加任务集\n"
                             "text Jimc 月报集\n"
                             "text Jiid YB\n"
                             "choose Jilb Y:月份任务集\n"
                             "click OK\n"
                             "window 任务集管理\n"
                             "click Right\n"
                             "click OK\n"
                             "window [月报集::第一个任务(\n"
                             "click Exit\n";
    const std::string said = RunWithPerson(root, script);
    // Message boxes show up in the person's output as "person: box"; finding none means the whole
    // path ran without a warning or question.
    EXPECT_EQ(said.find("person: box"), std::string::npos) << "no message on the way: " << said;

    // Drives are folders under the machine root, so the C: chosen in the script is the folder "C"
    // here.
    const std::filesystem::path installRoot = root / "C" / "QV3";
    EXPECT_TRUE(std::filesystem::is_directory(installRoot / "TEMP"));
    for (const char* sub : {"PARA", "DATA", "SING"}) {
        // The folder name comes from the identifier typed into Rwid, FIRST, and not from the
        // task's Chinese name.
        EXPECT_TRUE(std::filesystem::is_directory(installRoot / "汇总任务" / "FIRST.QH3" / sub)) << sub;
    }
    ::setenv("QV_MACHINE", root.c_str(), 1);
    // The drive table is a single instance in this process. It has to be reloaded after QV_MACHINE
    // changes and before the lists are read, or the paths would still lead to the fixture's own
    // root.
    files::DriveTable::Instance().Reload();
    const auto list = ReadTaskList(kAggTaskList);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->Tasks.size(), 1u);
    EXPECT_EQ(list->Tasks[0].Name, Gb("第一个任务"));
    EXPECT_EQ(list->Tasks[0].PeriodKind, 'Y');
    // The task was created before any set existed; it carries "YB" because the script moved it
    // into the set with Right.
    EXPECT_EQ(list->Tasks[0].SetId, "YB");
    EXPECT_EQ(list->CurrentTaskNumber, 1);
    // Period 3 is the March chosen through YF3, and it must survive the making of the set that
    // followed.
    EXPECT_EQ(list->CurrentPeriod, 3);
    const auto sets = ReadTaskSets(kAggTaskList);
    ASSERT_TRUE(sets.has_value());
    ASSERT_EQ(sets->size(), 1u);
    EXPECT_EQ((*sets)[0].SetId, "YB");
    // The per-unit program's lists were never made.
    EXPECT_FALSE(std::filesystem::exists(installRoot / "CONFIG.QVF"));
    EXPECT_FALSE(std::filesystem::exists(installRoot / "SET.QVF"));
}

}  // namespace
}  // namespace qv::sumbrant

// Orvenda's start-up: the application's help file and title, the forms that live for the run
// with the main window first, and the real program started on its drive and ended.

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QtCore/QProcess>
#include <QtGui/QImage>

#include "core/context/TaskContext.h"
#include "core/errout/TErrOut.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/shell/OrvendaStartUp.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/netform/TDialUpNet.h"
#include "programs/orvenda/OrvendaForms.h"
#include "core/shell/TPICK_RW.h"
#include "core/shell/TQVF.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskListConversion.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "testing/MachineRoot.h"
#include "testing/TaskListBuilder.h"

namespace qv::orvenda {
namespace {

// A machine whose program drive is E, with the install root there.
class OrvendaTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        machine.WriteDrivesIni("program=E\n");
        std::filesystem::create_directories(machine.Drive('E') / "QV3" / "TEMP");
        std::filesystem::create_directories(machine.Drive('E') / "OLD1.QF3");
    }

    // A task list of the older 47-byte layout: start-up converts it in place.
    static void WriteOldTaskList() {
        r_open list("CONFIG.QVF", kModeCreate, kRecordVersion, kTypePlain, kOldTaskRecordLength, "E:\\QV3\\");
        ASSERT_TRUE(list.IsOpen());
        const std::string record = test::EncodedOldLayout(test::MakeTask("旧任务", 'E', "OLD1", 'Y', "2003"));
        ASSERT_EQ(list.WriteRecord(1, record.data()), kOldTaskRecordLength);
        list.SetUserInt(1, 1);
        list.SetUserInt(2, 4);
    }
};

TEST_F(OrvendaTest, StartUpMakesTheFormsWithTheMainWindowFirst) {
    {
        Context().InstallRoot = "E:\\QV3\\";
        r_open settings("NETLOG.QV3", kModeCreate, kRecordVersion, kTypePlain, exchange::kNetworkSettingsLength, "E:\\QV3\\");
        std::array<std::uint8_t, exchange::kNetworkSettingsLength> record{};
        ASSERT_EQ(settings.WriteRecord(1, record.data()), exchange::kNetworkSettingsLength);
    }
    WriteOldTaskList();
    Context() = TaskContext{};

    ::orvenda::RegisterOrvendaForms();
    StartOrvenda();

    EXPECT_EQ(ui::Application->HelpFile(), "C:\\SOUR\\qvhelp\\Duv.hlp");
    EXPECT_EQ(ui::Application->Title(), Gb("岚冈泰vizezu"));
    ASSERT_NE(QVF, nullptr);
    EXPECT_EQ(ui::Application->MainForm(), QVF);
    for (const ui::TForm* form : std::initializer_list<const ui::TForm*>{KvlFind, KvlReplace, PICK_RW, GET_FILE_NAME, ErrOut, exchange::DialUpNet, exchange::DialUpGet}) {
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->isVisible()) << form->ClassName();
    }
    EXPECT_EQ(Context().InstallRoot, "E:\\QV3\\");
    EXPECT_EQ(Context().TempFolder, "E:\\QV3\\TEMP\\");
    // The dial-up window read its settings from the install root the main window had fixed.
    EXPECT_TRUE(exchange::DialUpNet->SettingsLoaded());
    EXPECT_EQ(ui::ToQString(QVF->Caption()).toStdString(), "zozurazo [没有入集的其他任务::旧任务(2003年4月)]");
}

TEST_F(OrvendaTest, ProgramStartsOnItsDriveAndEndsCleanlyWhenAskedTo) {
    WriteOldTaskList();
    QProcess orvenda;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QV_MACHINE", QString::fromStdString(machine.Root().string()));
    orvenda.setProcessEnvironment(environment);
    orvenda.start(ORVENDA_PROGRAM, {});
    ASSERT_TRUE(orvenda.waitForStarted(10000));

    // Its main window's creation loads the current task, converting the old list on drive E.
    const auto converted = machine.Drive('E') / "QV3" / "CONFIG.OLF";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(converted) && std::chrono::steady_clock::now() < deadline &&
           orvenda.state() == QProcess::Running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(std::filesystem::exists(converted));
    EXPECT_FALSE(orvenda.waitForFinished(1000)) << "it should be running its message loop";
    ASSERT_EQ(orvenda.state(), QProcess::Running) << orvenda.readAllStandardError().toStdString();

    orvenda.terminate();
    ASSERT_TRUE(orvenda.waitForFinished(10000));
    EXPECT_EQ(orvenda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvenda.exitCode(), 0);
    r_open list("CONFIG.QVF", "E:\\QV3\\", kAccessRead);
    EXPECT_EQ(list.RecordLength(), kTaskRecordLength);
    EXPECT_EQ(list.GetUserInt(2), 4);
}

// The start-up benchmark's request: the program ends by itself, cleanly, once its first window
// is painted, here on a machine root with nothing on it.
TEST_F(OrvendaTest, ProgramEndsAfterItsFirstWindowIsPaintedWhenAsked) {
    QProcess orvenda;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QV_MACHINE", QString::fromStdString(machine.Root().string()));
    environment.insert("QV_END_AFTER_FIRST_PAINT", "1");
    orvenda.setProcessEnvironment(environment);
    orvenda.start(ORVENDA_PROGRAM, {});
    ASSERT_TRUE(orvenda.waitForStarted(10000));
    ASSERT_TRUE(orvenda.waitForFinished(20000)) << "it should have ended after its first window";
    EXPECT_EQ(orvenda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvenda.exitCode(), 0) << orvenda.readAllStandardError().toStdString();
}

// Runs the real program on the machine root `root` with the scripted person following `script`
// (testing/person/ScriptedPerson.h) and `extra` in its environment; returns what the person said.
// The program must end by itself with exit code 0.
std::string RunWithPerson(const std::filesystem::path& root, const std::filesystem::path& script,
                          const QProcessEnvironment& extra = {}) {
    QProcess orvenda;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QV_MACHINE", QString::fromStdString(root.string()));
    environment.insert("QT_PLUGIN_PATH", PERSON_PLUGINS);
    environment.insert("QT_QPA_GENERIC_PLUGINS", QString::fromStdString("qvperson:" + script.string()));
    environment.insert(extra);
    orvenda.setProcessEnvironment(environment);
    orvenda.start(ORVENDA_PROGRAM, {});
    EXPECT_TRUE(orvenda.waitForStarted(10000));
    const bool finished = orvenda.waitForFinished(90000);
    const std::string said = orvenda.readAllStandardError().toStdString();
    if (!finished) orvenda.kill();
    EXPECT_TRUE(finished) << said;
    EXPECT_EQ(orvenda.exitCode(), 0) << said;
    return said;
}

// A new user's first start: no machine root at all. The real program, driven through its forms
// by a scripted person, must offer drive C in "增设新任务" and make the task there.
TEST_F(OrvendaTest, NewUserAddsTheFirstTaskOnAnEmptyMachine) {
    const std::filesystem::path root = machine.Root() / "new";
    const std::filesystem::path script = machine.Root() / "person.txt";
    const std::filesystem::path picture = machine.Root() / "main.png";
    std::ofstream(script) << "window 没有任务\n"
                             "trigger N52\n"
                             "window 分户任务管理\n"
                             "click ADD\n"
                             "window 增设新任务\n"
                             "text Rwmc 第一个任务\n"
                             "choose Rwpf C:\n"
                             "text Rwid FIRST\n"
                             "click OK\n"
                             "window 分户任务管理\n"
                             "click OK\n"
                             "window 第一个任务\n"
                             "grab " << picture.string() << "\n"
                             "click Exit\n";
    const std::string said = RunWithPerson(root, script);
    EXPECT_EQ(said.find("person: box"), std::string::npos) << "no message on the way: " << said;
    EXPECT_TRUE(std::filesystem::exists(picture)) << said;

    const std::filesystem::path installRoot = root / "C" / "QV3";
    EXPECT_TRUE(std::filesystem::is_directory(installRoot / "TEMP"));
    for (const char* sub : {"PARA", "DATA", "CODE", "JSTJ", "ANAL"}) {
        EXPECT_TRUE(std::filesystem::is_directory(installRoot / "分户任务" / "FIRST.QF3" / sub)) << sub;
    }
    ::setenv("QV_MACHINE", root.c_str(), 1);
    files::DriveTable::Instance().Reload();
    const auto list = ReadTaskList(kUnitTaskList);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->Tasks.size(), 1u);
    EXPECT_EQ(list->Tasks[0].Name, Gb("第一个任务"));
    EXPECT_EQ(list->Tasks[0].Drive, 'C');
    EXPECT_EQ(list->Tasks[0].FolderId, "FIRST");
}

// On a screen of twice the density (Qt scaling it), a form keeps its size in the design's pixels
// and is drawn with twice as many: the task manager's 560 x 320 becomes a 1120 x 640 picture.
TEST_F(OrvendaTest, FormsKeepTheirSizesOnADoubleDensityScreen) {
    const std::filesystem::path picture = machine.Root() / "manager.png";
    const std::filesystem::path script = machine.Root() / "person.txt";
    std::ofstream(script) << "window 没有任务\n"
                             "trigger N52\n"
                             "window 分户任务管理\n"
                             "grab " << picture.string() << "\n"
                             "click Exit\n"
                             "window 没有任务\n"
                             "click Exit\n";
    QProcessEnvironment doubled;
    doubled.insert("QT_SCALE_FACTOR", "2");
    const std::string said = RunWithPerson(machine.Root() / "new", script, doubled);
    const QImage image(QString::fromStdString(picture.string()));
    ASSERT_FALSE(image.isNull()) << said;
    EXPECT_EQ(image.size(), QSize(1120, 640));
}

}  // namespace
}  // namespace qv::orvenda

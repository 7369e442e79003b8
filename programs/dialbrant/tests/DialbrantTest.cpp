// Dialbrant's start-up: the title, the install root on the program's drive made on a new machine,
// the answering window first and the received-file list; and the real program, driven by the
// scripted person, answering a call of the per-unit program's sending dialog through the modem
// simulator.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <system_error>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QSystemTrayIcon>

#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "dialserver/DialbrantStartUp.h"
#include "dialserver/TDialUpGet.h"
#include "core/pickers/TPICKFILE.h"
#include "exchange/modem/ModemSettings.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "testing/MachineRoot.h"
#include "testing/ModemSimulator.h"
#include "testing/ScriptedDialogs.h"

namespace qv::dialbrant {
namespace {

namespace fs = std::filesystem;

class DialbrantTest : public test::MachineRootTest {};

TEST_F(DialbrantTest, StartUpMakesTheAnsweringWindowThenTheListOnTheProgramsDrive) {
    machine.WriteDrivesIni("program=E\n");
    Context() = TaskContext{};
    StartDialbrant();
    EXPECT_EQ(ui::Application->Title(), Gb("拨号传输服务器"));
    ASSERT_NE(DialUpGet, nullptr);
    ASSERT_NE(dialserver::PICKFILE, nullptr);
    EXPECT_EQ(ui::Application->MainForm(), DialUpGet);
    EXPECT_FALSE(DialUpGet->isVisible());
    EXPECT_FALSE(dialserver::PICKFILE->isVisible());
    EXPECT_EQ(DialUpGet->Caption(), Gb("拨号传输服务器"));
    EXPECT_EQ(DialUpGet->InstallRoot(), "E:\\QV3\\");
    EXPECT_EQ(DialUpGet->TempFolder(), "E:\\QV3\\TEMP\\");
    // A first start makes the TEMP folder, the receive folder when none is set.
    EXPECT_TRUE(fs::is_directory(machine.Drive('E') / "QV3" / "TEMP"));
}

std::string DialbrantContent(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Runs the event loop until `done` or `ms` passed. The sending line's thread waits on this
// thread for every notification, so the loop wakes for each at once.
bool DialbrantAwait(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    QTimer tick;  // wakes the wait now and then to look at the deadline and at `done`
    tick.start(20);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Names in the 80-byte slots the sending dialog takes.
std::vector<char> DialbrantSlots(const std::vector<std::string>& names) {
    std::vector<char> bytes(names.size() * exchange::kNameSlot, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::copy(names[i].begin(), names[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * exchange::kNameSlot));
    }
    return bytes;
}

TEST_F(DialbrantTest, TheRealProgramReceivesACallFromTheSendingDialogAndListensOn) {
    test::ModemSimulator sim;
    const int sending = sim.AddModem("1001");
    const int receiving = sim.AddModem("2002");
    sim.Start();

    // The sending machine is this test's root; the server has a root of its own.
    std::ofstream(machine.Root() / "modems.ini") << sim.Device(sending) << "\n";
    const fs::path server = machine.Root() / "server";
    fs::create_directories(server / "C" / "QV3");
    std::ofstream(server / "modems.ini") << sim.Device(sending) << "\n" << sim.Device(receiving) << "\n";
    Context() = TaskContext{};
    EXPECT_TRUE(files::MakeFolder("C:\\QV3\\"));
    ASSERT_TRUE(WriteInOutPaths({"C:\\IN\\", "C:\\SECOND\\"}));
    modem::ModemSettingsRecords settings;
    const std::string device = sim.Device(receiving);
    std::copy(device.begin(), device.end(), settings.device.begin());
    settings.number = {'5', '5', '5', '1', '2', '3', '4'};
    settings.number[150] = '#';
    ASSERT_TRUE(modem::WriteModemSettings("C:\\QV3\\", settings));
    for (const char* name : {"BRBULJ.QV3", "BHDEV.QV3"}) fs::copy_file(machine.Drive('C') / "QV3" / name, server / "C" / "QV3" / name);
    const std::string bhdevBefore = machine.ReadFile("C:\\QV3\\BHDEV.QV3");
    fs::create_directories(server / "C" / "IN");

    const std::vector<std::pair<std::string, std::string>> files = {
        {"EMPTY.DAT", ""}, {"HALF.DAT", DialbrantContent(480, 1)}, {"BIG.DAT", DialbrantContent(100 * 1024, 2)}};
    std::uint32_t dos = ((2004u - 1980u) << 25) | (2u << 21) | (29u << 16) | (8u << 11) | (15u << 5);
    for (const auto& [name, bytes] : files) {
        machine.WriteFile("C:\\SEND\\" + name, bytes);
        ASSERT_TRUE(files::SetFileDosDateTime("C:\\SEND\\" + name, dos += 3));
    }

    const fs::path script = machine.Root() / "person.txt";
    {
        std::ofstream out(script);
        out << "window 拨号传输服务器\nclick JSMark1\nclick OK\n";
        if (!QSystemTrayIcon::isSystemTrayAvailable()) out << "box 确定\n";
        out << "see LineTmp 正在监视\nsee LineTmp 接收成功\nsee LineTmp 正在监视\n";
    }
    QProcess dialbrant;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QV_MACHINE", QString::fromStdString(server.string()));
    environment.insert("QT_PLUGIN_PATH", PERSON_PLUGINS);
    environment.insert("QT_QPA_GENERIC_PLUGINS", QString::fromStdString("qvperson:" + script.string()));
    dialbrant.setProcessEnvironment(environment);
    dialbrant.start(DIALBRANT_PROGRAM, {});
    ASSERT_TRUE(dialbrant.waitForStarted(10000));
    std::string said;
    auto saw = [&](const std::string& what, int times) {
        said += dialbrant.readAllStandardError().toStdString();
        int found = 0;
        for (std::size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++found;
        return found >= times;
    };
    ASSERT_TRUE(DialbrantAwait([&] { return saw("did see LineTmp 正在监视", 1); })) << said;

    // The per-unit program's sending dialog dials, sends two files, then one more in the same call.
    test::ScriptedDialogs dialogs;
    std::vector<std::string> outcomes;
    exchange::DialUpGetProfile profile;
    profile.showOutcome = [&](int, const std::string& gbText) { outcomes.push_back(text::ToUtf8(gbText)); };
    auto dialog = ui::NewForm<exchange::TDialUpGet>(nullptr, profile);
    dialog->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
    dialog->TDial->Timings.transfer.senderStartPauseMs = 20;
    dialogs.OnForm("TDialUpGet", [](ui::TForm& f) {
        test::SetText(f, "PhoNumber", "2002");
        test::Click(f, "OK");
        QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 30000);
    });
    ASSERT_TRUE(dialog->ShowDialog());
    ASSERT_TRUE(dialog->Connected());
    const std::vector<char> chosen = DialbrantSlots({"HALF.DAT", "BIG.DAT"});
    ASSERT_TRUE(dialog->SendFiles(2, chosen.data(), "BJ", "C:\\SEND\\"));
    ASSERT_TRUE(DialbrantAwait([&] { return outcomes.size() == 1; }));
    // The dialog passes empty files over; the line sends one all the same, once its thread is done.
    ASSERT_TRUE(DialbrantAwait([&] { return !dialog->TDial->Transferring(); }));
    ASSERT_TRUE(dialog->TDial->SandFile({"EMPTY.DAT"}));
    ASSERT_TRUE(DialbrantAwait([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"传输成功", "传输成功"}));
    ASSERT_TRUE(DialbrantAwait([&] { return saw("did see LineTmp 接收成功", 1); })) << said;
    dialog->ResetLine(true);
    ASSERT_TRUE(DialbrantAwait([&] { return saw("did see LineTmp 正在监视", 2); })) << said;

    for (const auto& [name, bytes] : files) {
        const fs::path got = server / "C" / "IN" / ("BJ" + name);
        const fs::path sent = machine.Drive('C') / "SEND" / name;
        const std::string& expected = bytes;
        auto content = [&] {
            std::ifstream in(got, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        // The server sets a file's time after acknowledging its last block: wait for it.
        std::error_code e;
        ASSERT_TRUE(DialbrantAwait([&] { return fs::exists(got) && content() == expected && fs::last_write_time(got, e) == fs::last_write_time(sent); }))
            << name << "\n" << said;
    }
    EXPECT_FALSE(fs::exists(server / "C" / "SECOND"));

    dialbrant.terminate();
    ASSERT_TRUE(dialbrant.waitForFinished(20000));
    said += dialbrant.readAllStandardError().toStdString();
    EXPECT_EQ(dialbrant.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(dialbrant.exitCode(), 0) << said;
    EXPECT_EQ(said.find("person: could not"), std::string::npos) << said;
    // Closing wrote BHDEV.QV3 back: the device chosen and the senders' number byte for byte.
    std::ifstream in(server / "C" / "QV3" / "BHDEV.QV3", std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(after.size(), 96u + 400u);
    EXPECT_EQ(after.substr(296), bhdevBefore.substr(296));
    EXPECT_EQ(after.substr(96, device.size() + 1), device + std::string(1, '\0'));
}

}  // namespace
}  // namespace qv::dialbrant

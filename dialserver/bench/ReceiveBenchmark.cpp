// The receiving server's window in the way of a call: 1 MB in three files sent through the
// AT-modem simulator (unthrottled) to the answering window listening offscreen, beside the same
// files received by a bare line component with nothing hooked to its notifications, in turn for
// five rounds, each keeping its best. The transfer thread waits for every notification on the
// window thread, so the window's handlers are on the line's path. Goal: the window within 1.2 of
// the bare line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>

#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "core/sources/RadioGroup.h"
#include "dialserver/TDialUpGet.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "testing/AuditBenchData.h"
#include "testing/ModemSimulator.h"

namespace qv {
namespace {

using exchange::TTapiDial;

constexpr int kBenchRounds = 5;
const std::vector<std::pair<std::string, std::size_t>> kBenchFiles = {
    {"FIRST.DAT", 100 * 1024}, {"SECOND.DAT", 400 * 1024}, {"THIRD.DAT", 1024 * 1024 - 500 * 1024}};

std::filesystem::path BenchDriveC() { return files::DriveTable::Instance().MachineRoot() / "C"; }

[[noreturn]] void BenchFail(const char* why) {
    std::fprintf(stderr, "qv_dialserver_bench: %s\n", why);
    std::exit(1);
}

// Runs the event loop until `done`, or fails after a minute.
void BenchAwait(const std::function<bool()>& done, const char* what) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;  // wakes the wait now and then to look at `done`
    tick.start(20);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (timer.elapsed() > 60000) BenchFail(what);
    }
}

bool BenchWait(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(20);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (timer.elapsed() > 20000) return false;
    }
    return true;
}

// A notification area that takes the icon, so that the window hides as on a desktop.
class BenchTray : public TrayShell {
public:
    bool Add(const QIcon&, const QString&) override { return true; }
    void Modify(const QIcon&, const QString&) override {}
    void Remove() override {}
};

struct BenchCall {
    test::ModemSimulator& sim;
    int sending;
    int receiving;

    // Sends the three files in one call; the seconds from the first frame to the last reply.
    double Send() {
        TTapiDial sender;
        sender.Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        sender.Timings.transfer.senderStartPauseMs = 0;
        sender.SetModemName(sim.Device(sending));
        sender.SetFilePath("C:\\SEND\\");
        sender.SetPhoneNumber("2002");
        sender.SetFileNamePrefix("BJ");
        bool stopped = false;
        bool ok = false;
        sender.OnStopComm = [&](TTapiDial*, bool mark) {
            stopped = true;
            ok = mark;
        };
        // The last call has ended at both modems before the next is dialled.
        BenchAwait([&] { return !sim.InCall(sending) && !sim.InCall(receiving); }, "the last call did not end");
        if (!sender.Open() || sender.Dial() != 1) {
            std::fprintf(stderr, "%s\n", text::ToUtf8(sender.LastError()).c_str());
            BenchFail("the sender could not dial");
        }
        if (!BenchWait([&] { return sender.Connected(); })) {
            std::fprintf(stderr, "rings %d, commands of the called modem:", sim.Rings(receiving));
            for (const std::string& c : sim.Commands(receiving)) std::fprintf(stderr, " [%s]", c.c_str());
            std::fprintf(stderr, "\n");
            BenchFail("no connection");
        }
        std::vector<std::string> names;
        for (const auto& [name, size] : kBenchFiles) names.push_back(name);
        const auto start = std::chrono::steady_clock::now();
        if (!sender.SandFile(names)) BenchFail("the sender would not send");
        BenchAwait([&] { return stopped; }, "the sending did not end");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) BenchFail("the sending failed");
        sender.Close();
        return seconds;
    }
};

void Run() {
    std::filesystem::create_directories(BenchDriveC() / "SEND");
    std::filesystem::create_directories(BenchDriveC() / "RECV");
    std::filesystem::create_directories(BenchDriveC() / "QV3" / "TEMP");
    std::vector<std::string> contents;
    std::uint32_t seed = 1;
    for (const auto& [name, size] : kBenchFiles) {
        std::mt19937 random(seed++);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        std::ofstream(BenchDriveC() / "SEND" / name, std::ios::binary) << bytes;
        contents.push_back(std::move(bytes));
    }
    test::ModemSimulator sim;
    // A calling modem of its own for each call.
    std::vector<int> callers;
    for (int i = 0; i < 2 * kBenchRounds; ++i) callers.push_back(sim.AddModem("100" + std::to_string(i)));
    const int receiving = sim.AddModem("2002");
    sim.Start();
    {
        std::ofstream ini(files::DriveTable::Instance().MachineRoot() / "modems.ini");
        for (int caller : callers) ini << sim.Device(caller) << "\n";
        ini << sim.Device(receiving) << "\n";
    }
    Context() = TaskContext{};
    if (!WriteInOutPaths({"C:\\RECV\\"})) BenchFail("no in/out folder list");

    // The window, listening from the notification area.
    auto window = ui::NewForm<dialbrant::TDialUpGet>(nullptr, std::make_unique<BenchTray>());
    window->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
    window->Show();

    auto check = [&] {
        for (std::size_t i = 0; i < kBenchFiles.size(); ++i) {
            std::ifstream in(BenchDriveC() / "RECV" / ("BJ" + kBenchFiles[i].first), std::ios::binary);
            const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (got != contents[i]) BenchFail("a file did not arrive whole");
            std::filesystem::remove(BenchDriveC() / "RECV" / ("BJ" + kBenchFiles[i].first));
        }
    };
    int calls = 0;
    double bareBest = 1e9;
    double windowBest = 1e9;
    for (int round = 0; round < kBenchRounds; ++round) {
        // The bare line: receive mode, nothing hooked; a new one each round.
        TTapiDial bare;
        bare.Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        bare.ReadMark = true;
        bare.AutoAnswer = true;
        bare.SetFilePath("C:\\RECV\\");
        bare.SetModemName(sim.Device(receiving));
        if (!bare.Open()) BenchFail("the bare line would not open");
        const double b = BenchCall{sim, callers[static_cast<std::size_t>(calls++)], receiving}.Send();
        BenchAwait([&] { return bare.LineOpen() && !bare.Transferring() && !bare.Connected(); }, "the bare line did not listen again");
        bare.Close();
        check();

        // Each showing lists the modems afresh with the saved one chosen: choose the line again.
        window->Device->setCurrentIndex(window->Device->count() - 1);
        window->JSMark->SetItemIndex(1);
        window->OKClick();
        if (!window->Listening()) BenchFail("the window would not listen");
        const double w = BenchCall{sim, callers[static_cast<std::size_t>(calls++)], receiving}.Send();
        BenchAwait([&] { return window->TDial->LineOpen() && !window->TDial->Transferring() && !window->TDial->Connected(); },
                   "the window did not listen again");
        window->showNormal();
        window->JSMark->SetItemIndex(0);
        window->LinkClick();
        check();

        std::printf("round %d: bare line %.3f s, window %.3f s\n", round + 1, b, w);
        bareBest = std::min(bareBest, b);
        windowBest = std::min(windowBest, w);
    }
    std::printf("1 MB in three files, best of %d: bare line %.3f s, window %.3f s, window / bare %.2f (goal 1.2)\n",
                kBenchRounds, bareBest, windowBest, windowBest / bareBest);
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qv::bench::BenchRoot root("qv-dialserver-bench");
    qv::ui::TApplication app(argc, argv);
    qv::Run();
    return 0;
}

#include "testing/ModemSendSweep.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <QtTest/QTest>

#include "core/context/TaskContext.h"
#include "exchange/modem/ModemSettings.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/comm/HayesModem.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/ui/TForm.h"
#include "testing/AnsweringLine.h"
#include "testing/ModemSimulator.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/ScriptedDialogs.h"
#include "testing/HostFileBytes.h"

namespace qv::test {

namespace {

namespace fs = std::filesystem;

constexpr int kLong = 20000;

// Every file of `drive` outside `folders`: its path, length and a sum of its bytes.
std::string FilesOutside(const fs::path& drive, const std::vector<fs::path>& folders) {
    const files::UncountedCalls uncounted;
    std::string listed;
    for (const auto& entry : fs::recursive_directory_iterator(drive)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        bool swept = false;
        for (const fs::path& folder : folders) swept = swept || path.starts_with(folder.string());
        if (swept) continue;
        const std::string bytes = HostFileBytesOrNone(entry.path());
        listed += fs::relative(entry.path(), drive).string() + "=" + std::to_string(bytes.size()) + ":" +
                  std::to_string(std::hash<std::string>{}(bytes)) + ";";
    }
    return listed;
}

}  // namespace

void RunModemSendSweep(const ModemSendSweep& send) {
    ReadFaultSweep sweep;
    SweepFolders(sweep, send.folders);
    const fs::path received = files::ToHostPath(send.receiveFolder).path;
    const std::function<void()> restore = sweep.reset;
    sweep.reset = [&] {
        restore();
        fs::remove_all(received);
        fs::create_directories(received);
    };
    sweep.run = [&] {
        ScriptedDialogs run;
        run.AnswerEveryMessageGoingOn();  // 挂断电话吗? on the way out
        std::optional<AnsweringLine> far;
        far.emplace(send.sim->Device(send.receiving), send.receiveFolder);
        EXPECT_TRUE(far->Ready()) << far->Error();
        exchange::TDialUpGet* modem = send.makeModem();
        modem->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        modem->TDial->Timings.transfer.senderStartPauseMs = 20;
        std::string lineSaid;
        run.OnFormIfShown("TSendData", [&](ui::TForm& f) {
            send.choose(f);
            run.OnFormIfShown("TDialUpGet", [&](ui::TForm& d) {
                Click(d, "OK");  // the number stored
                QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible() || !modem->TDial->LineOpen(), kLong);
                if (!d.isVisible()) return;
                lineSaid = Text(d, "LineTmp");
                Click(d, "Exit");
                // A close that stored nothing over settings that did not read keeps it once, said.
                if (d.isVisible()) Click(d, "Exit");
            });
            Click(f, "Bhwl");
            if (modem->Connected()) {
                Click(f, "OK");
                QTRY_VERIFY_WITH_TIMEOUT(!modem->Sending(), kLong);
            }
            Click(f, "Exit");
        });
        send.open();
        send.dropModem();
        far.reset();  // what it received is in place once it has ended
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!send.sim->InCall(send.sending) && !send.sim->InCall(send.receiving), kLong); }();
        SweepOutcome outcome;
        outcome.failed = ErrorShown(run.Messages()) || !lineSaid.empty();
        // Whole: a store of BHDEV.QV3 that failed as the call came up is said naming it.
        outcome.messages = MessageTexts(run.Messages());
        if (!lineSaid.empty()) outcome.messages.push_back(lineSaid);
        outcome.result = FilesOutside(send.drive, send.folders);
        return outcome;
    };
    sweep.written = send.written;
    // The modem dialog stores the modem and number as the call comes up.
    sweep.written.push_back(files::ToHostPath(files::JoinWindowsPath(Context().InstallRoot, modem::kModemSettingsFile)).path);
    RunReadFaultSweep(sweep);
}

}  // namespace qv::test

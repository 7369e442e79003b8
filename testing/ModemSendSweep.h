#pragma once
// A send over a modem call from a program's transfer dialog under the read-fault sweep
// (ReadFaultSweep.h): the dialog opened, what to send chosen, 电话拨号 pressed, 开始 in the modem
// dialog dialling the number stored in BHDEV.QV3, then 开始传输 sending to a line of the modem
// simulator that answers and receives in a process of its own (AnsweringLine.h), and the dialog
// closed, hanging up. Each run says which file did not read (a dial that failed says it in the
// modem dialog, where the person reads it) and sends nothing from it, or ends as the clean run:
// the files of the drive outside the swept folders (the received ones among them, so a received
// name that left its folder shows) as the clean run leaves them.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv::exchange {
class TDialUpGet;
}
namespace qv::ui {
class TForm;
}

namespace qv::test {

class ModemSimulator;

struct ModemSendSweep {
    ModemSimulator* sim = nullptr;
    int sending = 0;    // the program's modem, listed in modems.ini
    int receiving = 0;  // the far end's, whose number BHDEV.QV3 holds
    std::filesystem::path drive;  // host folder of the drive the far end receives on
    std::string receiveFolder;    // where it receives (a DOS path on `drive`), emptied for each run
    std::vector<std::filesystem::path> folders;  // swept (SweepFolders); their files are no part of the result
    std::vector<std::filesystem::path> written;  // besides the folders' files, those a run may write
    // The program's modem dialog made and set as the one its transfer dialog uses, and dropped.
    std::function<exchange::TDialUpGet*()> makeModem;
    std::function<void()> dropModem;
    std::function<void()> open;                 // opens the transfer dialog (modal)
    std::function<void(ui::TForm&)> choose;     // chooses what to send in it
};

void RunModemSendSweep(const ModemSendSweep& send);

}  // namespace qv::test

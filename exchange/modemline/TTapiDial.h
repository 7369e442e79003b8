#pragma once
// The modem line component: opens a data modem, dials a number or answers an offered call,
// reports the call's progress through text events, and runs the transfer thread on the
// connected call. In send mode the owner dials and hands over files; in receive mode (ReadMark)
// the line waits for calls, a connected call starts the receiving thread at once, and the line
// is opened again after each call.
//
// The modem's results reach the window thread from a notifier on the device: RING is an offered
// call, CONNECT connects it, BUSY is busy, NO CARRIER, NO ANSWER, NO DIALTONE and ERROR
// disconnect it, and the device gone closes the line. In receive mode a line that cannot be
// opened again after a call or a loss is reported as an unexpected close, the line left closed. The thread's notifications run on the
// window thread while the thread waits for them. Every public operation catches its own
// failure, keeps its text as the last error text and returns false (0). Texts GB2312.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QObject>

#include "exchange/modem/ModemTimings.h"
#include "platform/comm/HayesModem.h"
#include "platform/comm/SerialPort.h"

class QSocketNotifier;

namespace qv::modem {
class TWriteThread;
}

namespace qv::exchange {

class TTapiDial;

using TDialTextEvent = std::function<void(TTapiDial* sender, const std::string& value)>;
using TDialByteEvent = std::function<void(TTapiDial* sender, std::int32_t byteNum)>;
using TDialTotalEvent = std::function<void(TTapiDial* sender, const std::string& fileName, std::int32_t byteNum)>;
using TDialStopEvent = std::function<void(TTapiDial* sender, bool stopMark)>;

// The times of the line besides the protocol's: how long the modem may take to answer "AT",
// and the hang-up's guard times. Tests shorten them.
struct LineTimings {
    int modemReplyMs = 3000;
    comm::HangUpTimes hangUp;
    modem::ModemTimings transfer;
};

// The telephony error codes whose texts ProcessTelError gives.
inline constexpr std::uint32_t kLineErrAllocated = 0x80000001;
inline constexpr std::uint32_t kLineErrBadDeviceId = 0x80000002;
inline constexpr std::uint32_t kLineErrInUse = 0x8000000F;
inline constexpr std::uint32_t kLineErrInvalLineHandle = 0x8000002B;
inline constexpr std::uint32_t kLineErrInvalParam = 0x80000032;
inline constexpr std::uint32_t kLineErrNoDevice = 0x80000042;
inline constexpr std::uint32_t kLineErrNoMem = 0x80000044;
inline constexpr std::uint32_t kLineErrOperationFailed = 0x80000048;
inline constexpr std::uint32_t kLineErrResourceUnavail = 0x8000004B;

// A host error number as the telephony error code it stands for.
std::uint32_t TelErrorFromErrno(int error);

class TTapiDial : public QObject {
public:
    explicit TTapiDial(QObject* owner = nullptr);
    ~TTapiDial() override;  // HandUp(true); a running transfer is stopped and waited for

    // Properties.
    bool AutoAnswer = true;
    bool ReadMark = false;
    const std::string& ModemName() const { return modemName_; }
    const std::string& PhoneNumber() const { return phoneNumber_; }
    const std::string& FileNamePrefix() const { return fileNamePrefix_; }
    const std::string& FilePath() const { return filePath_; }
    int RingNum() const { return ringNum_; }  // kept; an offered call is answered on its first ring
    void SetModemName(const std::string& value);
    void SetPhoneNumber(const std::string& value);
    void SetFileNamePrefix(const std::string& value);
    void SetFilePath(const std::string& value);
    void SetRingNum(int value);
    LineTimings Timings;

    // Events, each raised on the window thread when assigned.
    TDialTextEvent OnCalling;
    TDialTextEvent OnConnected;
    TDialTextEvent OnDisconnect;
    TDialTextEvent OnBusy;
    TDialTextEvent OnUnexpectedClose;
    TDialByteEvent OnSendByteNum;
    TDialTotalEvent OnTotalByteNum;
    TDialTextEvent OnStartComm;
    TDialStopEvent OnStopComm;

    bool Open();
    bool Close();
    bool HandUp(bool final);
    bool GetModemName(std::vector<std::string>& list);
    int Dial();
    void Answer();
    bool SandFile(const std::vector<std::string>& names);
    int StartSandFile();
    int GetsFile();
    bool StopComm(int mode);
    // No request of the AT modem is answered later: a negative identifier is a refused request
    // (false), any other was done when it returned (true).
    bool WaitForReply(long requestId, unsigned long timeout);
    bool TestAvailLine(int count);
    bool GetCommHandle();
    void FreeCommHandle();
    bool TestModem();
    bool SetModem();
    static void ProcessTelError(std::uint32_t code, std::string& text);

    // State, for owners and tests.
    bool LineOpen() const { return port_.IsOpen(); }
    bool Connected() const { return connected_; }
    bool Transferring() const { return transferring_; }
    bool CallHeld() const { return callHeld_; }
    const std::string& LastError() const { return lastError_; }
    // Why the transfer that ended last failed when a file of it did not read ("(NAME)不能读,没有
    // 发送") or, received, could not be written ("<path>写文件错!"); empty otherwise. Set before
    // OnStopComm.
    const std::string& SendFault() const { return sendFault_; }
    const std::vector<std::string>& FileList() const { return fileList_; }
    const std::string& Device() const { return device_; }

    // The relays the thread runs on the window thread, and its end.
    void StartEvent();
    void EndEvent();
    void SendByteEvent();
    void TotalByteEvent();
    void FTerminateEvent();

private:
    void Fail(const std::string& text);
    std::optional<std::vector<std::string>> Modems();
    void ClearLine();
    void DropCall();
    void WatchLine(bool on);
    void LineReadable();
    void OnResult(comm::ModemResult result);
    void LineClosed();
    void CarrierLost();
    int StartThread(bool sending);
    // Runs `f` on the window thread and waits for it; gives up when the component goes.
    void RunInWindowThread(const std::function<void()>& f);
    void Raise(const TDialTextEvent& event, const char* utf8Text);

    std::string modemName_;
    std::string phoneNumber_;
    std::string fileNamePrefix_;
    std::string filePath_;
    int ringNum_ = 3;

    comm::SerialPort port_;
    comm::HayesModem hayes_{port_};
    comm::ResultReader results_;
    QSocketNotifier* notifier_ = nullptr;
    std::string device_;          // the chosen device; empty when closed
    int deviceId_ = -1;
    bool callHeld_ = false;
    bool connected_ = false;
    bool transferring_ = false;
    bool busy_ = false;
    int stopMode_ = 0;
    std::vector<std::string> fileList_;
    std::string lastError_;
    std::string sendFault_;
    std::unique_ptr<modem::TWriteThread> thread_;

    struct Waiting;
    std::mutex waitMutex_;
    std::shared_ptr<Waiting> waiting_;
    std::atomic<bool> going_{false};
    std::atomic<bool> carrierLost_{false};  // the thread saw the call drop; told after its attempt
};

}  // namespace qv::exchange

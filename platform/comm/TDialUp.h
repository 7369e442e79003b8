#pragma once
// The dial-up networking component: a call through the peer file "qvnet" (PppPeer.h) run as
// "pppd call qvnet nodetach" with the user name and number typed at logon. The password goes to
// pppd through its passwordfd plugin on a pipe, never on the command line. pppd's log comes back
// on a pipe: each line is a status text, its local-address line says the connection is up, and
// an exit before that line is a failed call.
//
// No thread of its own: the owner watches EventHandle() (readable when pppd wrote or ended, as
// a QSocketNotifier does on the window thread) and calls Pump(), which raises the events on the
// caller's thread.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/comm/PppLog.h"

namespace qv::comm {

class TDialUp {
public:
    // Connection states of OnAsyncEvent.
    static constexpr int kStateDialling = 2;        // a status line of the call
    static constexpr int kStateConnected = 8192;
    static constexpr int kStateDisconnected = 8193;
    // Error codes of OnError.
    static constexpr int kErrorBadNumber = 1;
    static constexpr int kErrorBadUser = 2;
    static constexpr int kErrorStart = 3;
    static constexpr int kErrorBusy = 4;

    TDialUp() = default;
    ~TDialUp();  // hangs up
    TDialUp(const TDialUp&) = delete;
    TDialUp& operator=(const TDialUp&) = delete;

    // Starts the call: OnDialing, or OnError and false when pppd could not be started (a number
    // that is not dialable, a call already running, no pppd).
    bool Dial(std::string_view user, std::string_view password, std::string_view number);
    // Ends the call: SIGTERM to pppd, SIGKILL when it has not ended within HangUpWait. Raises no
    // event.
    void HangUp();

    bool Active() const { return pid_ > 0; }
    bool Connected() const { return connected_; }
    pid_t Pid() const { return pid_; }

    // Readable while a call runs and pppd has written or ended; -1 without a call.
    int EventHandle() const { return logFd_; }
    // Reads what pppd wrote and raises the events of its lines; reaps pppd when it ended.
    void Pump();

    std::chrono::milliseconds HangUpWait{3000};

    std::function<void(TDialUp* sender)> OnDialing;
    std::function<void(TDialUp* sender, int errorCode, const std::string& errorMessage)> OnNotConnected;
    std::function<void(TDialUp* sender, int state, int error, const std::string& messageText)> OnAsyncEvent;
    std::function<void(TDialUp* sender, int errorCode, const std::string& errorMessage)> OnError;

private:
    void Error(int code, const std::string& message);
    // Waits up to `wait` for pppd to end; its exit status (-1 when it had to be killed).
    int Reap(std::chrono::milliseconds wait);
    void CloseLog();

    pid_t pid_ = -1;
    int pidFd_ = -1;
    int logFd_ = -1;
    bool connected_ = false;
    PppLogReader reader_;
};

// What pppd's exit status says, in English as pppd's own texts are.
std::string PppdExitText(int status);

}  // namespace qv::comm

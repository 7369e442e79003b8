/*
 * Turns SIGTERM and SIGHUP into a close of the main window through a socket pair: the handler
 * writes a byte to end 1, and the notifier on end 0 reads it in the message loop.
 */
#include "programs/EndOnRequest.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>

#include "platform/ui/TApplication.h"

namespace qv {
namespace {

int terminateSignal[2] = {-1, -1};

// Only write() is called here, as it is async-signal-safe and form calls are not.
void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminateSignal[1], &byte, 1);
}

}  // namespace

void CloseMainWindowOnTerminate() {
    // On failure both signals keep their earlier handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminateSignal) != 0) return;
    auto* notifier = new QSocketNotifier(terminateSignal[0], QSocketNotifier::Read, ui::Application);
    QObject::connect(notifier, &QSocketNotifier::activated, ui::Application, [] {
        char byte = 0;
        // Left unread, the byte would fire the notifier again.
        [[maybe_unused]] const ssize_t read = ::read(terminateSignal[0], &byte, 1);
        if (ui::TForm* main = ui::Application->MainForm()) main->Close();
    });
    // Installed last, so that the handler has an open socket to write to.
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace qv

// Orvenda, the per-unit reporting program.

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>

#include "platform/ui/TApplication.h"
#include "programs/orvenda/OrvendaForms.h"

namespace {

int terminateSignal[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminateSignal[1], &byte, 1);
}

// A request to end the program (the session ending, a kill) closes the main window the way the
// user would, so an open connection is ended first. The signal only wakes the loop; the window
// is closed from there.
void CloseOnTerminate() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminateSignal) != 0) return;
    auto* notifier = new QSocketNotifier(terminateSignal[0], QSocketNotifier::Read, qv::ui::Application);
    QObject::connect(notifier, &QSocketNotifier::activated, qv::ui::Application, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(terminateSignal[0], &byte, 1);
        if (qv::ui::TForm* main = qv::ui::Application->MainForm()) main->Close();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    return qv::ui::RunProgram(argc, argv, [] {
        CloseOnTerminate();
        orvenda::StartOrvendaProgram();
    });
}

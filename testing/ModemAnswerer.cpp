// The far end of a modem call for the tests, in a process of its own: a line in receive mode on
// the modem device given, answering each call and receiving into the folder given (a DOS path of
// the machine root that QV_MACHINE names), as the receiving server's line does. Its own file
// calls stay out of the calls of the test's process, which a read-fault sweep counts and fails.
// It says "ready" on stdout once the line is open, and ends when its stdin closes.
//   qv_modem_answerer <device> <folder>
#include <unistd.h>

#include <cstdio>

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include "exchange/modemline/TTapiDial.h"
#include "platform/comm/HayesModem.h"
#include "platform/text/Gb2312.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv_modem_answerer <device> <folder>\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    qv::exchange::TTapiDial line;
    line.Timings.hangUp = qv::comm::HangUpTimes{50, 50, 500};
    line.ReadMark = true;
    line.SetFilePath(argv[2]);
    line.SetModemName(argv[1]);
    if (!line.Open()) {
        std::fprintf(stderr, "%s\n", qv::text::ToUtf8(line.LastError()).c_str());
        return 2;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char bytes[64];
        if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0) app.quit();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = app.exec();
    line.Close();
    return status;
}

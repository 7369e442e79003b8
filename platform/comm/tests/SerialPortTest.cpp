#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm/HayesModem.h"
#include "platform/comm/SerialPort.h"
#include "testing/ModemSimulator.h"

namespace qv::comm {
namespace {

using test::ModemSimulator;

// Reads results until `wanted` or a long limit (a test about results, not about giving up).
ModemResult Await(SerialPort& port, ModemResult wanted, ResultReader& reader) {
    const std::int64_t until = port.NowMs() + 10000;
    while (port.NowMs() < until) {
        std::uint8_t buffer[256];
        std::size_t got = 0;
        if (port.Read(buffer, sizeof buffer, 200, 10, got) == LineStatus::Failed) return ModemResult::None;
        for (ModemResult r : reader.Feed(buffer, got)) {
            if (r == wanted) return r;
            if (r != ModemResult::Ring) return r;
        }
    }
    return ModemResult::None;
}

// Polls the simulator until `done` or a long limit: it changes its state on its own thread.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadText(SerialPort& port, std::size_t n) {
    std::string text;
    const std::int64_t until = port.NowMs() + 10000;
    while (text.size() < n && port.NowMs() < until) {
        std::uint8_t buffer[256];
        std::size_t got = 0;
        port.Read(buffer, std::min(sizeof buffer, n - text.size()), 200, 10, got);
        text.append(reinterpret_cast<const char*>(buffer), got);
    }
    return text;
}

class SerialPortTest : public ::testing::Test {
protected:
    SerialPortTest() {
        caller = sim.AddModem("1001");
        callee = sim.AddModem("2002");
        third = sim.AddModem("3003");
        sim.Start();
    }
    ModemSimulator sim;
    int caller = 0;
    int callee = 0;
    int third = 0;
};

TEST_F(SerialPortTest, OpensExclusivelyAnswersATAndHasNoStatusLines) {
    SerialPort port;
    ASSERT_EQ(port.Open(sim.Device(caller)), 0);
    SerialPort second;
    EXPECT_EQ(second.Open(sim.Device(caller)), -EBUSY);
    EXPECT_FALSE(port.ModemStatus().has_value());
    HayesModem modem(port);
    EXPECT_TRUE(modem.Test(5000));
    EXPECT_EQ(modem.Command("ATQQ", 5000), ModemResult::Error);
    EXPECT_NE(SerialPort().Open("/nonexistent/tty"), 0);
}

// The line is the port's alone while it is open, and free again once closed: a pseudo-terminal
// keeps its exclusive mark past the close, and an unprivileged user could then never open it again
// (a privileged one opens through the mark, so the mark itself is read here).
TEST_F(SerialPortTest, TheExclusiveMarkGoesWithTheClose) {
    const auto exclusive = [&] {
        const int fd = ::open(sim.Device(caller).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int on = -1;
        const bool read = fd >= 0 && ::ioctl(fd, TIOCGEXCL, &on) == 0;
        if (fd >= 0) ::close(fd);
        return read ? on : -1;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SerialPort port;
        ASSERT_EQ(port.Open(sim.Device(caller)), 0);
        EXPECT_EQ(exclusive(), 1);
        port.Close();
        EXPECT_EQ(exclusive(), 0);
    }
}

TEST_F(SerialPortTest, DialRingAnswerRelayAndHangUpWithTheEscape) {
    SerialPort a;
    SerialPort b;
    ASSERT_EQ(a.Open(sim.Device(caller)), 0);
    ASSERT_EQ(b.Open(sim.Device(callee)), 0);
    HayesModem ma(a);
    HayesModem mb(b);
    ResultReader ra;
    ResultReader rb;
    ASSERT_TRUE(ma.Dial("2002"));
    EXPECT_EQ(Await(b, ModemResult::Ring, rb), ModemResult::Ring);
    ASSERT_TRUE(mb.Answer());
    EXPECT_EQ(Await(b, ModemResult::Connect, rb), ModemResult::Connect);
    EXPECT_EQ(Await(a, ModemResult::Connect, ra), ModemResult::Connect);

    // Data both ways, "+++" without the guard times among it is data.
    const std::string data = "hello+++world\x02\x0B";
    std::size_t written = 0;
    ASSERT_EQ(a.Write(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), 1000, written), LineStatus::Ok);
    EXPECT_EQ(ReadText(b, data.size()), data);

    ma.HangUp(HangUpTimes{100, 100, 5000});
    EXPECT_EQ(Await(b, ModemResult::NoCarrier, rb), ModemResult::NoCarrier);
    EXPECT_TRUE(Eventually([&] { return !sim.InCall(caller); }));
    EXPECT_TRUE(Eventually([&] { return sim.Commands(caller).back() == "H0"; })) << sim.Commands(caller).back();
}

TEST_F(SerialPortTest, ClosingTheDeviceEndsTheCall) {
    SerialPort b;
    ASSERT_EQ(b.Open(sim.Device(callee)), 0);
    ResultReader rb;
    {
        SerialPort a;
        ASSERT_EQ(a.Open(sim.Device(caller)), 0);
        HayesModem(a).Dial("2002");
        EXPECT_EQ(Await(b, ModemResult::Ring, rb), ModemResult::Ring);
        HayesModem(b).Answer();
        EXPECT_EQ(Await(b, ModemResult::Connect, rb), ModemResult::Connect);
    }
    EXPECT_EQ(Await(b, ModemResult::NoCarrier, rb), ModemResult::NoCarrier);
}

TEST_F(SerialPortTest, BusyNoAnswerNoDialtoneAndUnknownNumbers) {
    SerialPort a;
    ASSERT_EQ(a.Open(sim.Device(caller)), 0);
    ResultReader ra;
    // Nobody holds the called modem's device: it rings out.
    HayesModem(a).Dial("2002");
    EXPECT_EQ(Await(a, ModemResult::NoAnswer, ra), ModemResult::NoAnswer);
    HayesModem(a).Dial("9999");
    EXPECT_EQ(Await(a, ModemResult::NoCarrier, ra), ModemResult::NoCarrier);

    SerialPort b;
    ASSERT_EQ(b.Open(sim.Device(callee)), 0);
    ResultReader rb;
    HayesModem(a).Dial("2002");
    EXPECT_EQ(Await(b, ModemResult::Ring, rb), ModemResult::Ring);
    HayesModem(b).Answer();
    EXPECT_EQ(Await(a, ModemResult::Connect, ra), ModemResult::Connect);

    SerialPort c;
    ASSERT_EQ(c.Open(sim.Device(third)), 0);
    ResultReader rc;
    HayesModem(c).Dial("2002");
    EXPECT_EQ(Await(c, ModemResult::Busy, rc), ModemResult::Busy);
    sim.SetNoDialtone(third, true);
    HayesModem(c).Dial("1001");
    EXPECT_EQ(Await(c, ModemResult::NoDialtone, rc), ModemResult::NoDialtone);
    EXPECT_FALSE(HayesModem(c).Dial("12\rATH"));
    EXPECT_EQ(sim.Commands(third), (std::vector<std::string>{"DT2002", "DT1001"}));
}

// A port on each side of a pseudo-terminal: the device as a program opens it, and the master.
struct PtyPorts {
    PtyPorts() {
        int master = -1;
        int device = -1;
        char name[256] = {};
        termios raw {};
        ::cfmakeraw(&raw);
        if (::openpty(&master, &device, name, &raw, nullptr) != 0) return;
        opened = onDevice.Open(name) == 0 && onMaster.Adopt(master, "master") == 0;
        ::close(device);
    }
    SerialPort onDevice;
    SerialPort onMaster;
    bool opened = false;
};

// What waited on a line before it was opened (a modem's result to a program that has gone) is not
// read as the answer to the new open's first command.
TEST(SerialPortLine, WhatTheLineHeldBeforeTheOpenIsNotRead) {
    int master = -1;
    int device = -1;
    char name[256] = {};
    termios raw {};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &device, name, &raw, nullptr), 0);
    const std::string stale = "\r\nNO CARRIER\r\n";
    ASSERT_EQ(::write(master, stale.data(), stale.size()), static_cast<ssize_t>(stale.size()));
    ::close(device);
    SerialPort port;
    ASSERT_EQ(port.Open(name), 0);
    const std::string answer = "\r\nOK\r\n";
    ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    EXPECT_EQ(ReadText(port, answer.size()), answer);
    port.Close();
    ::close(master);
}

// The reads and writes wait inside their calls: what comes ends a read at once, its time ends it
// when nothing comes, and a cancel from another thread ends it at once, on either side.
TEST(SerialPortLine, ReadsAndWritesEndOnDataOnTheirTimeOrOnACancel) {
    PtyPorts pty;
    ASSERT_TRUE(pty.opened);
    for (SerialPort* port : {&pty.onDevice, &pty.onMaster}) {
        SerialPort& other = port == &pty.onDevice ? pty.onMaster : pty.onDevice;
        SCOPED_TRACE(port == &pty.onDevice ? "device side" : "master side");
        std::uint8_t buffer[64];
        std::size_t got = 0;

        // Nothing comes: the read ends when its time is up.
        const std::int64_t start = port->NowMs();
        EXPECT_EQ(port->Read(buffer, sizeof buffer, 300, 50, got), LineStatus::TimedOut);
        EXPECT_GE(port->NowMs() - start, 300);
        EXPECT_EQ(got, 0u);

        // Data waited for inside the read.
        auto reading = std::async(std::launch::async, [&] {
            std::size_t n = 0;
            const LineStatus status = port->Read(buffer, 5, 60000, 250, n);
            return std::make_pair(status, n);
        });
        std::size_t written = 0;
        ASSERT_EQ(other.Write(reinterpret_cast<const std::uint8_t*>("hello"), 5, 1000, written), LineStatus::Ok);
        const auto [status, n] = reading.get();
        EXPECT_EQ(status, LineStatus::Ok);
        ASSERT_EQ(n, 5u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 5), "hello");

        // A cancel ends a read that would wait a minute, and every wait after it until cleared.
        auto waiting = std::async(std::launch::async, [&] {
            std::size_t none = 0;
            return port->Read(buffer, sizeof buffer, 60000, 250, none);
        });
        port->Cancel();
        EXPECT_EQ(waiting.get(), LineStatus::Cancelled);
        EXPECT_EQ(port->Read(buffer, sizeof buffer, 60000, 250, got), LineStatus::Cancelled);
        port->ClearCancel();

        // A write the other side does not take ends on its time, and on a cancel.
        const std::vector<std::uint8_t> lots(1 << 20, 'x');
        EXPECT_EQ(port->Write(lots.data(), lots.size(), 300, written), LineStatus::TimedOut);
        EXPECT_LT(written, lots.size());
        auto blocked = std::async(std::launch::async, [&] {
            std::size_t some = 0;
            return port->Write(lots.data(), lots.size(), 60000, some);
        });
        port->Cancel();
        EXPECT_EQ(blocked.get(), LineStatus::Cancelled);
        port->ClearCancel();
        // What went over is read away before the other side's turn.
        std::vector<std::uint8_t> drain(1 << 16);
        while (other.Read(drain.data(), drain.size(), 200, 20, got) == LineStatus::Ok) {
        }
    }
}

}  // namespace
}  // namespace qv::comm

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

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

}  // namespace
}  // namespace qv::comm

// The modem transfer over pseudo-terminals, timed by hand. First 10 MB over one pty pair with a
// protocol end on each side (the sender on the device, the receiver on the master side), beside
// a raw copy of the same 10 MB and a bare stop-and-wait loop (256 bytes out, 16 back, as many
// frames as the protocol sends), each over a pty pair of its own with plain blocking reads and
// writes, the three ways in turn for a few rounds (the one going first changing from round to
// round): the protocol's throughput as a ratio to the raw copy and to the bare loop, by the best
// and by the median pass of each way (goal: at least 0.9 of the bare loop by the median). Then 256 KB through the AT-modem
// simulator paced at 33,600 bit/s (10 bits a byte): the payload's bytes a second against the
// line's 3,360 (goal: at least 0.85; the frames' overhead alone allows 240/272 = 0.88).
// Run by hand:  qv_modem_bench

#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exchange/modem/TWriteThread.h"
#include "platform/comm/HayesModem.h"
#include "platform/comm/SerialPort.h"
#include "platform/files/DriveTable.h"
#include "testing/AuditBenchData.h"
#include "testing/ModemSimulator.h"

namespace qv {
namespace {

using namespace bench;
using Clock = BenchClock;
using comm::LineStatus;
using comm::SerialPort;

constexpr std::size_t kBig = 10u << 20;
constexpr std::size_t kSlow = 256u << 10;
constexpr int kRounds = 5;
constexpr int kWait = 30000;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "qv_modem_bench: %s\n", what);
    std::exit(1);
}

std::filesystem::path DriveC() { return files::DriveTable::Instance().MachineRoot() / "C"; }

std::string Content(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// The process's processor time (user and system, all threads) so far: the steadier figure of a
// pass on a loaded machine, where the wall time waits on the scheduler twice a frame.
double CpuSeconds() {
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A count that a thread raises and another waits for.
class Signal {
public:
    void Raise() {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    void WaitFor(int count, int ms) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count_ >= count; })) Fail("timed out");
    }
    int Count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// One pty pair: the device as a program opens it, and its master side.
void OpenPair(SerialPort& device, SerialPort& master) {
    int m = -1;
    int s = -1;
    char name[256] = {};
    termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&m, &s, name, &raw, nullptr) != 0) Fail("no pseudo-terminal");
    if (device.Open(name) != 0 || master.Adopt(m, "master") != 0) Fail("the pair would not open");
    ::close(s);
}

// A pty pair as plain descriptors (raw, blocking), the baselines' own line: none of the
// engine's serial port code.
class PlainPair {
public:
    PlainPair() {
        termios raw {};
        ::cfmakeraw(&raw);
        if (::openpty(&master, &device, nullptr, &raw, nullptr) != 0) Fail("no pseudo-terminal");
    }
    ~PlainPair() {
        ::close(device);
        ::close(master);
    }
    PlainPair(const PlainPair&) = delete;
    PlainPair& operator=(const PlainPair&) = delete;

    int master = -1;
    int device = -1;
};

// Plain blocking writes and reads until the whole count has gone or come: a pty hands a frame
// over in pieces when it likes.
void PlainWrite(int fd, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const ssize_t done = ::write(fd, data, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) Fail("a plain write failed");
        data += done;
        count -= static_cast<std::size_t>(done);
    }
}

void PlainRead(int fd, std::uint8_t* buffer, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) Fail("a plain read failed");
        buffer += got;
        count -= static_cast<std::size_t>(got);
    }
}

// The raw copy: the bytes written in 64 KB pieces on one side, read on the other, as they come.
double RawCopy(const std::string& bytes) {
    PlainPair pair;
    const auto start = Clock::now();
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size(); at += 65536) {
            PlainWrite(pair.device, reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                       std::min<std::size_t>(65536, bytes.size() - at));
        }
    });
    std::vector<std::uint8_t> buffer(65536);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(pair.master, buffer.data(), std::min(buffer.size(), bytes.size() - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) Fail("raw read");
        done += static_cast<std::size_t>(got);
    }
    writer.join();
    return Seconds(Clock::now() - start);
}

// The bare loop: `frames` times 256 bytes out and 16 back, nothing else.
double BareLoop(std::size_t frames) {
    PlainPair pair;
    const auto start = Clock::now();
    std::thread answering([&] {
        std::uint8_t frame[256];
        const std::uint8_t reply[16] = {};
        for (std::size_t i = 0; i < frames; ++i) {
            PlainRead(pair.master, frame, sizeof frame);
            PlainWrite(pair.master, reply, sizeof reply);
        }
    });
    std::uint8_t frame[256] = {};
    std::uint8_t reply[16];
    for (std::size_t i = 0; i < frames; ++i) {
        PlainWrite(pair.device, frame, sizeof frame);
        PlainRead(pair.device, reply, sizeof reply);
    }
    answering.join();
    return Seconds(Clock::now() - start);
}

double protocolCpuSeconds = 0;  // of the last Protocol, the same span as its wall time

// One file from `name` in C:\SEND\ to C:\RECV\ with a protocol end on each line; the seconds
// from the sender's start to its end. The received file is checked against the sent one.
double Protocol(comm::ByteLine& sending, comm::ByteLine& receiving, const std::string& name, const std::string& bytes,
                int waitMs) {
    std::filesystem::remove(DriveC() / "RECV" / name);
    modem::ModemTimings timings;
    timings.senderStartPauseMs = 0;
    modem::TWriteThread receiver(receiving, timings);
    receiver.receiveMode = true;
    receiver.folder = "C:\\RECV\\";
    Signal received;
    receiver.onEnd = [&] {
        if (receiver.Result()) received.Raise();
    };
    modem::TWriteThread sender(sending, timings);
    sender.fileList = {name};
    sender.folder = "C:\\SEND\\";
    Signal sent;
    sender.onEnd = [&] { sent.Raise(); };
    receiver.Resume();
    const auto start = Clock::now();
    const double cpu = CpuSeconds();
    sender.Resume();
    sent.WaitFor(1, waitMs);
    const double seconds = Seconds(Clock::now() - start);
    protocolCpuSeconds = CpuSeconds() - cpu;
    if (!sender.Result()) Fail("the sender failed");
    received.WaitFor(1, kWait);
    receiver.Terminate();
    receiver.WaitFor();
    sender.WaitFor();
    if (ReadAll(DriveC() / "RECV" / name) != bytes) Fail("the file did not arrive whole");
    return seconds;
}

// Reads the modem's lines until `wanted` comes.
void AwaitResult(SerialPort& port, comm::ModemResult wanted) {
    comm::ResultReader reader;
    const auto until = Clock::now() + std::chrono::milliseconds(kWait);
    while (Clock::now() < until) {
        std::uint8_t buffer[256];
        std::size_t got = 0;
        const LineStatus status = port.Read(buffer, sizeof buffer, 1000, 20, got);
        if (status == LineStatus::Failed) Fail("the modem went away");
        for (const comm::ModemResult result : reader.Feed(buffer, got)) {
            if (result == wanted) return;
        }
    }
    Fail("no result from the modem");
}

void PtyPair() {
    const std::string bytes = Content(kBig, 1);
    std::ofstream(DriveC() / "SEND" / "BIG.DAT", std::ios::binary) << bytes;
    const std::size_t frames = 1 + (kBig + 239) / 240 + (kBig % 240 == 0 ? 1 : 0);  // the header, the blocks
    std::vector<double> raw, bare, protocol, bareCpu, protocolCpu;
    for (int round = 0; round < kRounds; ++round) {
        // The way that goes first changes from round to round.
        for (int k = 0; k < 3; ++k) {
            const double cpu = CpuSeconds();
            switch ((round + k) % 3) {
            case 0: raw.push_back(RawCopy(bytes)); break;
            case 1:
                bare.push_back(BareLoop(frames));
                bareCpu.push_back(CpuSeconds() - cpu);
                break;
            default: {
                SerialPort device;
                SerialPort master;
                OpenPair(device, master);
                protocol.push_back(Protocol(device, master, "BIG.DAT", bytes, 600000));
                protocolCpu.push_back(protocolCpuSeconds);
            }
            }
        }
    }
    const auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto passes = [](const char* way, const std::vector<double>& v) {
        std::printf("  %s:", way);
        for (const double seconds : v) std::printf(" %.3f", seconds);
        std::printf(" s\n");
    };
    passes("raw", raw);
    passes("bare loop", bare);
    passes("protocol", protocol);
    passes("bare loop, processor", bareCpu);
    passes("protocol, processor", protocolCpu);
    const double mb = static_cast<double>(kBig) / (1 << 20);
    std::printf("10 MB over one pty pair (%d passes each): raw best %.3f s median %.3f s; bare stop-and-wait best %.3f s "
                "median %.3f s (%zu frames); protocol best %.3f s median %.3f s (%.2f MB/s)\n",
                kRounds, best(raw), median(raw), best(bare), median(bare), frames, best(protocol), median(protocol),
                mb / median(protocol));
    std::printf("  protocol / raw %.4f (1/%.0f); protocol / bare loop: best %.3f, median %.3f (goal 0.9 by the median); "
                "processor, median: %.3f\n",
                median(raw) / median(protocol), median(protocol) / median(raw), best(bare) / best(protocol),
                median(bare) / median(protocol), median(bareCpu) / median(protocolCpu));
}

// For profiling: the protocol once over a pty pair ("protocol"; "bare": the bare loop once).
void ProtocolOnly() {
    const std::string bytes = Content(kBig, 1);
    std::ofstream(DriveC() / "SEND" / "BIG.DAT", std::ios::binary) << bytes;
    SerialPort device;
    SerialPort master;
    OpenPair(device, master);
    std::printf("protocol %.3f s\n", Protocol(device, master, "BIG.DAT", bytes, 600000));
}

void Simulated() {
    const std::string bytes = Content(kSlow, 2);
    std::ofstream(DriveC() / "SEND" / "SLOW.DAT", std::ios::binary) << bytes;
    test::ModemSimulator::Options options;
    options.bitRate = 33600;
    test::ModemSimulator sim(options);
    const int calling = sim.AddModem("1001");
    const int called = sim.AddModem("2002");
    sim.Start();
    SerialPort a;
    SerialPort b;
    if (a.Open(sim.Device(calling)) != 0 || b.Open(sim.Device(called)) != 0) Fail("the modems would not open");
    comm::HayesModem modemA(a);
    comm::HayesModem modemB(b);
    if (!modemA.Test(kWait) || !modemB.Test(kWait)) Fail("a modem does not answer");
    if (!modemA.Dial("2002")) Fail("no dial");
    AwaitResult(b, comm::ModemResult::Ring);
    if (!modemB.Answer()) Fail("no answer");
    AwaitResult(a, comm::ModemResult::Connect);
    AwaitResult(b, comm::ModemResult::Connect);
    const double seconds = Protocol(a, b, "SLOW.DAT", bytes, 600000);
    const double rate = static_cast<double>(kSlow) / seconds;
    std::printf("256 KB through the simulator at 33,600 bit/s: %.1f s, %.0f payload bytes/s, %.3f of 3,360 (goal 0.85)\n",
                seconds, rate, rate / 3360.0);
}

}  // namespace
}  // namespace qv

// No argument: both parts; "pty" or "simulator": that part alone.
int main(int argc, char** argv) {
    const std::string part = argc > 1 ? argv[1] : "";
    qv::bench::BenchRoot root("qv-modem-bench");
    std::filesystem::create_directories(qv::DriveC() / "SEND");
    std::filesystem::create_directories(qv::DriveC() / "RECV");
    if (part.empty() || part == "pty") qv::PtyPair();
    if (part.empty() || part == "simulator") qv::Simulated();
    if (part == "protocol") qv::ProtocolOnly();
    if (part == "bare") std::printf("bare loop %.3f s\n", qv::BareLoop(43692));
    return 0;
}

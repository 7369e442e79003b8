#include "testing/ModemSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>

namespace qv::test {

namespace {

namespace fs = std::filesystem;

// A new pty for `m`: the master kept non-blocking, the slave closed (until a program opens it,
// the master sees a hang-up); its device name, or empty when none could be had.
std::string OpenPty(int& master) {
    int slave = -1;
    char name[256] = {};
    termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        master = -1;
        return {};
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::close(slave);
    return name;
}

// Points `link` at `target`, replacing what it named.
void Relink(const std::string& link, const std::string& target) {
    std::error_code ec;
    const std::string fresh = link + ".new";
    fs::remove(fresh, ec);
    fs::create_symlink(target, fresh, ec);
    fs::rename(fresh, link, ec);
}

std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

enum class State { Idle, Dialling, Ringing, Connected, Escaped };

}  // namespace

struct ModemSimulator::Modem {
    std::string number;
    int master = -1;           // -1 while a removable modem is pulled out
    std::string device;
    std::string link;          // of a removable modem: the path programs open
    bool deviceOpen = false;   // a program holds the device (no hang-up seen on the master)
    State state = State::Idle;
    Modem* peer = nullptr;
    bool noDialtone = false;
    std::string line;          // the command being typed
    std::vector<std::string> commands;
    int rings = 0;             // rings sent to this modem
    int callRings = 0;         // of the call now ringing
    int connections = 0;
    std::int64_t nextRingUs = 0;
    // To this modem's program, in order, each byte with the time it may go.
    std::deque<std::pair<std::int64_t, std::uint8_t>> out;
    std::int64_t lineFreeUs = 0;  // pacing of the data this modem receives
    // Escape detection: time of the last byte from the program, pluses held back.
    std::int64_t lastInUs = 0;
    int pluses = 0;
    std::int64_t plusesSinceUs = 0;
    // Faults on what this modem sends to its peer.
    RelayFaults faults;
    std::mt19937 random{1};
    std::size_t relayed = 0;
    // The frame being gathered when frames meet faults, and the frames gone this way so far.
    std::vector<std::uint8_t> frame;
    int frames = 0;
};

ModemSimulator::ModemSimulator(Options options) : options_(options), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ModemSimulator::~ModemSimulator() {
    stop_ = true;
    Wake();
    if (thread_.joinable()) thread_.join();
    for (auto& m : modems_) {
        if (m->master >= 0) ::close(m->master);
    }
    ::close(wake_);
    if (!linkFolder_.empty()) {
        std::error_code ec;
        fs::remove_all(linkFolder_, ec);
    }
}

int ModemSimulator::AddModem(const std::string& number, bool removable) {
    auto modem = std::make_unique<Modem>();
    modem->number = number;
    modem->device = OpenPty(modem->master);
    std::lock_guard lock(mutex_);
    if (removable && !modem->device.empty()) {
        if (linkFolder_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "qvmodemsXXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) linkFolder_ = pattern;
        }
        modem->link = linkFolder_ + "/modem" + std::to_string(modems_.size());
        Relink(modem->link, modem->device);
    }
    modems_.push_back(std::move(modem));
    return static_cast<int>(modems_.size()) - 1;
}

std::string ModemSimulator::Device(int modem) const {
    std::lock_guard lock(mutex_);
    const Modem& m = *modems_.at(static_cast<std::size_t>(modem));
    return m.link.empty() ? m.device : m.link;
}

void ModemSimulator::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void ModemSimulator::SetFaults(int modem, const RelayFaults& faults) {
    std::lock_guard lock(mutex_);
    Modem& m = *modems_.at(static_cast<std::size_t>(modem));
    m.faults = faults;
    m.random.seed(faults.seed);
    m.relayed = 0;
    m.frames = 0;
    m.frame.clear();
}

void ModemSimulator::SetNoDialtone(int modem, bool none) {
    std::lock_guard lock(mutex_);
    modems_.at(static_cast<std::size_t>(modem))->noDialtone = none;
}

std::vector<std::string> ModemSimulator::Commands(int modem) {
    std::lock_guard lock(mutex_);
    return modems_.at(static_cast<std::size_t>(modem))->commands;
}

int ModemSimulator::Rings(int modem) {
    std::lock_guard lock(mutex_);
    return modems_.at(static_cast<std::size_t>(modem))->rings;
}

int ModemSimulator::Connections(int modem) {
    std::lock_guard lock(mutex_);
    return modems_.at(static_cast<std::size_t>(modem))->connections;
}

bool ModemSimulator::InCall(int modem) {
    std::lock_guard lock(mutex_);
    const State s = modems_.at(static_cast<std::size_t>(modem))->state;
    return s == State::Connected || s == State::Escaped;
}

void ModemSimulator::Start() { thread_ = std::thread([this] { Run(); }); }

namespace {

void Say(ModemSimulator::Modem& m, const std::string& text, std::int64_t now) {
    for (char c : "\r\n" + text + "\r\n") m.out.emplace_back(now, static_cast<std::uint8_t>(c));
}

void EndCall(ModemSimulator::Modem& m, std::int64_t now, bool tellPeer) {
    ModemSimulator::Modem* peer = m.peer;
    m.state = State::Idle;
    m.peer = nullptr;
    m.pluses = 0;
    if (peer != nullptr) {
        peer->peer = nullptr;
        const bool wasUp = peer->state == State::Connected || peer->state == State::Escaped || peer->state == State::Dialling;
        peer->state = State::Idle;
        if (tellPeer && wasUp) Say(*peer, "NO CARRIER", now);
    }
}

// Bytes of `data` as they go on: when frames of this direction meet faults, a frame is
// gathered whole first and then lost, doubled or held back; other bytes go at once. Each byte
// comes with the time before which it may not arrive.
std::vector<std::pair<std::uint8_t, std::int64_t>> Framed(ModemSimulator::Modem& m, const std::vector<std::uint8_t>& data,
                                                          std::int64_t now) {
    std::vector<std::pair<std::uint8_t, std::int64_t>> out;
    const RelayFaults& f = m.faults;
    if (f.dropFrames.empty() && f.duplicateFrames.empty() && f.holdFrames.empty()) {
        for (std::uint8_t d : data) out.emplace_back(d, now);
        return out;
    }
    constexpr std::uint8_t kStart = 0x02;
    for (std::uint8_t d : data) {
        std::vector<std::uint8_t>& frame = m.frame;
        if (frame.empty() && d != kStart) {
            out.emplace_back(d, now);
            continue;
        }
        frame.push_back(d);
        if (frame.size() <= 4) {
            if (d != kStart) {  // not a marker after all
                for (std::uint8_t b : frame) out.emplace_back(b, now);
                frame.clear();
            }
            continue;
        }
        if (frame.size() == 5 && d == kStart) {  // a longer run: the marker is its last four
            out.emplace_back(frame.front(), now);
            frame.erase(frame.begin());
            continue;
        }
        const std::size_t size = (frame[4] == 6 || frame[4] == 21) ? 16 : 256;
        if (frame.size() < size) continue;
        const int n = m.frames++;
        if (!f.dropFrames.contains(n)) {
            const auto held = f.holdFrames.find(n);
            const std::int64_t at = held == f.holdFrames.end() ? now : now + held->second * 1000LL;
            for (int copy = f.duplicateFrames.contains(n) ? 2 : 1; copy > 0; --copy) {
                for (std::uint8_t b : frame) out.emplace_back(b, at);
            }
        }
        frame.clear();
    }
    return out;
}

}  // namespace

void ModemSimulator::PullOut(int modem) {
    {
        std::lock_guard lock(mutex_);
        Modem& m = *modems_.at(static_cast<std::size_t>(modem));
        if (m.link.empty() || m.master < 0) return;
        const std::int64_t now = NowUs();
        if (m.state != State::Idle) EndCall(m, now, true);
        m.state = State::Idle;
        // The program's device is left without its other side: reads fail, the path goes.
        ::close(m.master);
        m.master = -1;
        m.deviceOpen = false;
        m.out.clear();
        m.line.clear();
        m.pluses = 0;
        std::error_code ec;
        fs::remove(m.link, ec);
    }
    Wake();  // the poll in flight still holds the old descriptor
}

bool ModemSimulator::PlugIn(int modem) {
    {
        std::lock_guard lock(mutex_);
        Modem& m = *modems_.at(static_cast<std::size_t>(modem));
        if (m.link.empty() || m.master >= 0) return !m.link.empty();
        m.device = OpenPty(m.master);
        if (m.master < 0) return false;
        Relink(m.link, m.device);
    }
    Wake();
    return true;
}

// One byte from `m` to its peer through the byte faults and the pacing; false when the call
// ended on it.
bool ModemSimulator::Relay(Modem& m, Modem& peer, std::uint8_t d, std::int64_t notBeforeUs, std::int64_t now) {
    RelayFaults& f = m.faults;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const std::size_t pos = m.relayed++;
    if (f.hangUpAtByte != 0 && pos >= f.hangUpAtByte) {
        Say(m, "NO CARRIER", now);
        EndCall(m, now, true);
        return false;
    }
    if (f.silenceCount != 0 && pos >= f.silenceFrom && pos < f.silenceFrom + f.silenceCount) return true;
    if (f.dropByte > 0 && chance(m.random) < f.dropByte) return true;
    if (f.flipBit > 0 && chance(m.random) < f.flipBit) d ^= static_cast<std::uint8_t>(1u << (m.random() % 8));
    const int copies = (f.duplicateByte > 0 && chance(m.random) < f.duplicateByte) ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        std::int64_t at = std::max(now, notBeforeUs);
        if (options_.bitRate > 0) {
            peer.lineFreeUs = std::max(peer.lineFreeUs, at) + 10'000'000 / options_.bitRate;
            at = peer.lineFreeUs;
        }
        // What is held back holds back what follows it: the queue stays in order.
        if (!peer.out.empty()) at = std::max(at, peer.out.back().first);
        peer.out.emplace_back(at, d);
    }
    return true;
}

void ModemSimulator::Run() {
    std::vector<std::uint8_t> buffer(4096);
    while (!stop_) {
        std::vector<pollfd> fds;
        std::int64_t now = NowUs();
        int timeoutMs = 20;  // also how often a closed device is looked at again
        {
            std::lock_guard lock(mutex_);
            for (auto& mp : modems_) {
                Modem& m = *mp;
                short events = POLLIN;
                if (!m.out.empty()) {
                    if (m.out.front().first <= now) {
                        events |= POLLOUT;
                    } else {
                        timeoutMs = std::min<int>(timeoutMs, static_cast<int>((m.out.front().first - now) / 1000) + 1);
                    }
                }
                // A device no program holds hangs up the master's poll at once; it is looked at
                // only when the poll times out.
                fds.push_back({m.deviceOpen ? m.master : -1, events, 0});
            }
        }
        fds.push_back({wake_, POLLIN, 0});
        ::poll(fds.data(), fds.size(), timeoutMs);
        if (stop_) break;
        if (fds.back().revents & POLLIN) {
            std::uint64_t woken = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake_, &woken, sizeof woken);
        }
        now = NowUs();
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < modems_.size(); ++i) {
            Modem& m = *modems_[i];
            const short re = fds[i].revents;
            if (m.master >= 0 && fds[i].fd != (m.deviceOpen ? m.master : -1)) continue;  // plugged in again meanwhile
            if (!m.deviceOpen) {
                pollfd probe{m.master, POLLIN, 0};
                if (m.master >= 0) ::poll(&probe, 1, 0);  // a modem pulled out has no device to open
                if (m.master >= 0 && !(probe.revents & POLLHUP)) {
                    m.deviceOpen = true;  // a program opened the device
                    m.out.clear();
                    m.line.clear();
                }
                if (m.state == State::Ringing && now >= m.nextRingUs) {
                    // Nobody there to answer: the rings go on regardless.
                    ++m.rings;
                    ++m.callRings;
                    m.nextRingUs = now + options_.ringIntervalMs * 1000;
                    if (m.callRings >= options_.maxRings && m.peer != nullptr) {
                        Say(*m.peer, "NO ANSWER", now);
                        m.peer->state = State::Idle;
                        m.peer->peer = nullptr;
                        m.peer = nullptr;
                        m.state = State::Idle;
                    }
                }
                continue;
            }
            if (re & POLLHUP) {  // the program closed its device: DTR dropped
                m.deviceOpen = false;
                if (m.state != State::Idle) EndCall(m, now, true);
                if (m.state == State::Ringing) m.state = State::Idle;
                continue;
            }
            if (re & POLLIN) {
                const ssize_t n = ::read(m.master, buffer.data(), buffer.size());
                for (ssize_t k = 0; k < n; ++k) {
                    const std::uint8_t b = buffer[static_cast<std::size_t>(k)];
                    if (m.state == State::Connected) {
                        // "+++" after a guard time: held back until the guard after it passes.
                        if (b == '+' && (m.pluses > 0 || now - m.lastInUs >= options_.guardMs * 1000) && m.pluses < 3) {
                            if (m.pluses == 0) m.plusesSinceUs = now;
                            ++m.pluses;
                            m.lastInUs = now;
                            continue;
                        }
                        std::vector<std::uint8_t> data(static_cast<std::size_t>(m.pluses), '+');
                        m.pluses = 0;
                        data.push_back(b);
                        m.lastInUs = now;
                        Modem* peer = m.peer;
                        if (peer == nullptr) continue;
                        RelayFaults& f = m.faults;
                        std::uniform_real_distribution<double> chance(0.0, 1.0);
                        if (f.garbage > 0 && chance(m.random) < f.garbage / 64) {
                            const int junk = 1 + static_cast<int>(m.random() % 12);
                            for (int j = 0; j < junk; ++j) data.insert(data.begin(), m.random() % 2 ? 0x02 : static_cast<std::uint8_t>(m.random()));
                        }
                        for (const auto& [d, notBeforeUs] : Framed(m, data, now)) {
                            if (!Relay(m, *peer, d, notBeforeUs, now)) break;
                        }
                        continue;
                    }
                    if (m.state == State::Escaped || m.state == State::Idle || m.state == State::Ringing || m.state == State::Dialling) {
                        if (b == '\r' || b == '\n') {
                            std::string cmd = m.line;
                            m.line.clear();
                            for (char& c : cmd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                            if (cmd.empty()) continue;
                            // A modem looks for "AT"; what comes before it (a stray escape) is passed over.
                            const std::size_t at = cmd.find("AT");
                            if (at == std::string::npos) {
                                Say(m, "ERROR", now);
                                continue;
                            }
                            cmd = cmd.substr(at + 2);
                            m.commands.push_back(cmd);
                            if (cmd.empty() || cmd == "Z" || cmd == "E0" || cmd == "V1" || cmd == "&F") {
                                Say(m, "OK", now);
                            } else if (cmd == "H" || cmd == "H0") {
                                if (m.state != State::Idle && m.state != State::Ringing) EndCall(m, now, true);
                                Say(m, "OK", now);
                            } else if (cmd == "O" && m.state == State::Escaped) {
                                m.state = State::Connected;
                                Say(m, "CONNECT 33600", now);
                            } else if (cmd == "A") {
                                if (m.state == State::Ringing && m.peer != nullptr) {
                                    m.state = m.peer->state = State::Connected;
                                    // Frames are counted from the start of each call.
                                    for (Modem* end : {&m, m.peer}) {
                                        end->frames = 0;
                                        end->frame.clear();
                                    }
                                    ++m.connections;
                                    ++m.peer->connections;
                                    m.lastInUs = m.peer->lastInUs = now;
                                    Say(m, "CONNECT 33600", now);
                                    Say(*m.peer, "CONNECT 33600", now);
                                } else {
                                    Say(m, "NO CARRIER", now);
                                }
                            } else if (cmd[0] == 'D' && m.state == State::Idle) {
                                std::string number = cmd.substr(1);
                                if (!number.empty() && (number[0] == 'T' || number[0] == 'P')) number = number.substr(1);
                                Modem* callee = nullptr;
                                for (auto& other : modems_) {
                                    if (other.get() != &m && other->number == number) callee = other.get();
                                }
                                if (m.noDialtone) {
                                    Say(m, "NO DIALTONE", now);
                                } else if (callee == nullptr) {
                                    Say(m, "NO CARRIER", now);
                                } else if (callee->state != State::Idle) {
                                    Say(m, "BUSY", now);
                                } else {
                                    m.state = State::Dialling;
                                    m.peer = callee;
                                    callee->peer = &m;
                                    callee->state = State::Ringing;
                                    callee->nextRingUs = now;
                                    callee->callRings = 0;
                                }
                            } else {
                                Say(m, "ERROR", now);
                            }
                        } else if (m.line.size() < 80) {
                            m.line += static_cast<char>(b);
                        }
                    }
                }
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    m.deviceOpen = false;
                    if (m.state != State::Idle) EndCall(m, now, true);
                }
            }
            // The guard after "+++": back to command mode.
            if (m.state == State::Connected && m.pluses == 3 && now - m.lastInUs >= options_.guardMs * 1000) {
                m.pluses = 0;
                m.state = State::Escaped;
                Say(m, "OK", now);
            }
            if (m.state == State::Ringing && now >= m.nextRingUs) {
                ++m.rings;
                ++m.callRings;
                Say(m, "RING", now);
                m.nextRingUs = now + options_.ringIntervalMs * 1000;
                if (m.callRings > options_.maxRings && m.peer != nullptr) {
                    Say(*m.peer, "NO ANSWER", now);
                    m.peer->state = State::Idle;
                    m.peer->peer = nullptr;
                    m.peer = nullptr;
                    m.state = State::Idle;
                }
            }
            // What may go to the program now.
            std::vector<std::uint8_t> due;
            while (!m.out.empty() && m.out.front().first <= now && due.size() < buffer.size()) {
                due.push_back(m.out.front().second);
                m.out.pop_front();
            }
            if (!due.empty()) {
                const ssize_t w = ::write(m.master, due.data(), due.size());
                const std::size_t done = w > 0 ? static_cast<std::size_t>(w) : 0;
                for (std::size_t k = due.size(); k > done; --k) m.out.emplace_front(now, due[k - 1]);
            }
        }
    }
}

}  // namespace qv::test

#pragma once
// AT modems on pseudo-terminals for tests: each modem is a pty pair whose device (the slave)
// a program opens as its serial port; the simulator holds the masters and plays the modems and
// the telephone network between them on a thread of its own. It answers AT commands (no echo),
// dials by a phone book, rings the called modem (RING until ATA or a limit, then NO ANSWER),
// connects both (CONNECT 33600), relays the data unthrottled or paced at a bit rate (10 bits a
// byte), returns to command mode on "+++" between guard times, and ends a call on ATH or when a
// program closes its device (DTR dropped): the peer gets NO CARRIER. Faults of the relay are
// drawn per direction from a seed, or fall on chosen frames of the transfer protocol (lost,
// repeated, held back). A removable modem is reached through a link that names its pty; pulling
// it out takes the pty away under the program (its reads fail, the device path goes) and
// plugging it in again puts a new pty behind the same link. Every loop is bounded by a poll
// with a time-out.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

struct RelayFaults {
    std::uint32_t seed = 1;
    double flipBit = 0;        // per byte
    double dropByte = 0;       // per byte
    double duplicateByte = 0;  // per byte
    double garbage = 0;        // per read chunk: up to 12 bytes, runs of 0x02 among them
    std::size_t hangUpAtByte = 0;   // the call ends when this many bytes went this way (0: never)
    std::size_t silenceFrom = 0;    // from this byte on, `silenceCount` bytes are lost (0: none)
    std::size_t silenceCount = 0;
    // Whole frames of the transfer protocol going this way, counted from 0; a frame is known by
    // its start marker (02 02 02 02) and type: 16 bytes for a reply (ACK, NAK), else 256.
    std::set<int> dropFrames;       // lost
    std::set<int> duplicateFrames;  // come twice
    std::map<int, int> holdFrames;  // come this many ms late; what follows them waits behind
};

class ModemSimulator {
public:
    struct Options {
        int bitRate = 0;          // 0: unthrottled
        int ringIntervalMs = 100;
        int maxRings = 4;         // then NO ANSWER
        int guardMs = 50;         // the quiet around "+++"
    };

    explicit ModemSimulator(Options options);
    ModemSimulator() : ModemSimulator(Options{}) {}
    ~ModemSimulator();
    ModemSimulator(const ModemSimulator&) = delete;
    ModemSimulator& operator=(const ModemSimulator&) = delete;

    // A modem reached at `number`; returns its index. Its device path is Device(index): the pty
    // itself, or for a removable modem a link to it that stays while the modem is pulled out.
    int AddModem(const std::string& number, bool removable = false);
    std::string Device(int modem) const;
    // Faults on what `modem` sends to its peer while connected.
    void SetFaults(int modem, const RelayFaults& faults);
    void SetNoDialtone(int modem, bool none);
    // The simulator's thread; modems are added before it starts.
    void Start();
    // What a modem has seen: its commands (without "AT"), rings sent to it, calls connected.
    std::vector<std::string> Commands(int modem);
    int Rings(int modem);
    int Connections(int modem);
    bool InCall(int modem);
    // A removable modem pulled out: a call on it ends (the peer gets NO CARRIER), the program's
    // open device fails and the device path is gone until PlugIn.
    void PullOut(int modem);
    // Back under the same device path, idle; false when no pty could be had.
    bool PlugIn(int modem);

    struct Modem;

private:
    void Run();
    void Wake();
    bool Relay(Modem& m, Modem& peer, std::uint8_t d, std::int64_t notBeforeUs, std::int64_t now);

    Options options_;
    std::vector<std::unique_ptr<Modem>> modems_;
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int wake_ = -1;  // an event descriptor that ends the thread's poll
    std::string linkFolder_;  // the links of removable modems; made with the first
};

}  // namespace qv::test

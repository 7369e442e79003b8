#pragma once
// A Hayes (AT command) modem on a serial port: the result codes it answers with, the commands
// that test it, dial, answer and hang up. "AT" answered "OK" stands for the modem's signals on a
// device that has no status lines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comm/SerialPort.h"

namespace qv::comm {

enum class ModemResult { None, Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

// The result code of one line the modem sent ("CONNECT 33600" is Connect); None for any other.
ModemResult ParseResultLine(std::string_view line);

// Splits what the modem sends into lines (CR or LF ends one) and reads their result codes.
// A line longer than a result can be is cut, so the reader's memory stays bounded.
class ResultReader {
public:
    std::vector<ModemResult> Feed(const std::uint8_t* data, std::size_t count);
    void Clear() { line_.clear(); }

private:
    std::string line_;
};

// Only the characters a dial string may hold: digits, * # + , and the dial modifiers W P T,
// spaces, dashes and brackets. Anything else could change what the command does.
bool IsDialableNumber(std::string_view number);

struct HangUpTimes {
    int dtrDropMs = 500;
    int guardMs = 1000;   // quiet before and after "+++"
    int replyMs = 3000;   // the wait for "OK" after "+++" and after ATH0
};

class HayesModem {
public:
    explicit HayesModem(SerialPort& port) : port_(port) {}

    // Sends a command line (CR added) and waits up to `timeoutMs` for a final result; results
    // that are not final (RING) are passed over. None when nothing came in time.
    ModemResult Command(std::string_view command, int timeoutMs);
    bool Test(int timeoutMs) { return Command("AT", timeoutMs) == ModemResult::Ok; }
    // "ATDT<number>" written; the outcome comes later as a result line. False when the number
    // holds other characters or the write fails.
    bool Dial(std::string_view number);
    bool Answer();
    // Ends a call: drops DTR where the device has it, else "+++" between guard times and ATH0.
    void HangUp(const HangUpTimes& times);

private:
    bool Send(std::string_view text);

    SerialPort& port_;
    ResultReader reader_;
};

}  // namespace qv::comm

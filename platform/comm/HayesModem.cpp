/*
 * Drives a modem by writing AT command lines and turning the bytes that come back into result
 * codes. Bytes go from port_ through ResultReader::Feed, which builds lines, to ParseResultLine,
 * which classifies them. Command waits for its answer within the call, while Dial and Answer
 * return once their line is written. Command and HangUp share one reader and clear it first, so
 * half a line left from earlier cannot join a new answer.
 */
#include "platform/comm/HayesModem.h"

#include <algorithm>
#include <array>

namespace qv::comm {

namespace {

constexpr std::size_t kMaxLine = 64;

// The word must end at the line's end, a blank or a slash: "CONNECT 33600" matches CONNECT,
// "CONNECTED" does not.
bool StartsWithWord(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word && (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '/');
}

}  // namespace

// Accepts both the worded and the numeric form of a result. Apart from CONNECT, the whole trimmed
// line must match, so an echoed command such as "ATH0" gives None.
ModemResult ParseResultLine(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line == "OK" || line == "0") return ModemResult::Ok;
    if (StartsWithWord(line, "CONNECT") || line == "1") return ModemResult::Connect;
    if (line == "RING" || line == "2") return ModemResult::Ring;
    if (line == "NO CARRIER" || line == "3") return ModemResult::NoCarrier;
    if (line == "ERROR" || line == "4") return ModemResult::Error;
    if (line == "NO DIALTONE" || line == "NO DIAL TONE" || line == "6") return ModemResult::NoDialtone;
    if (line == "BUSY" || line == "7") return ModemResult::Busy;
    if (line == "NO ANSWER" || line == "8") return ModemResult::NoAnswer;
    return ModemResult::None;
}

// An unfinished line stays in line_ for the next call, so a result may arrive split over several
// reads. With CR LF, the LF finds an empty line and adds nothing.
std::vector<ModemResult> ResultReader::Feed(const std::uint8_t* data, std::size_t count) {
    std::vector<ModemResult> results;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r' || c == '\n') {
            if (!line_.empty()) {
                const ModemResult r = ParseResultLine(line_);
                if (r != ModemResult::None) results.push_back(r);
            }
            line_.clear();
        } else if (line_.size() < kMaxLine) {
            line_ += c;
        }
    }
    return results;
}

bool IsDialableNumber(std::string_view number) {
    if (number.empty()) return false;
    return std::all_of(number.begin(), number.end(), [](char c) {
        return (c >= '0' && c <= '9') || std::string_view("*#+,WwPpTt -()").find(c) != std::string_view::npos;
    });
}

bool HayesModem::Send(std::string_view text) {
    std::size_t written = 0;
    return port_.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 2000, written) == LineStatus::Ok &&
           written == text.size();
}

ModemResult HayesModem::Command(std::string_view command, int timeoutMs) {
    reader_.Clear();
    if (!Send(std::string(command) + "\r")) return ModemResult::None;
    // One deadline covers the whole wait: echoes and RING lines use up the time and do not extend
    // it.
    const std::int64_t until = port_.NowMs() + timeoutMs;
    for (;;) {
        const std::int64_t left = until - port_.NowMs();
        if (left <= 0) return ModemResult::None;
        std::array<std::uint8_t, 128> buffer;
        std::size_t got = 0;
        // A gap of 20 ms ends the read, so a short answer is parsed without waiting for the buffer
        // to fill.
        if (port_.Read(buffer.data(), buffer.size(), static_cast<int>(left), 20, got) != LineStatus::Ok) {
            if (port_.NowMs() >= until) return ModemResult::None;
            return ModemResult::None;
        }
        for (ModemResult r : reader_.Feed(buffer.data(), got)) {
            if (r != ModemResult::Ring) return r;
        }
    }
}

bool HayesModem::Dial(std::string_view number) {
    return IsDialableNumber(number) && Send("ATDT" + std::string(number) + "\r");
}

bool HayesModem::Answer() { return Send("ATA\r"); }

void HayesModem::HangUp(const HangUpTimes& times) {
    if (port_.PulseDtr(times.dtrDropMs)) return;
    // The call may be over already: the modem said so among what is still unread.
    reader_.Clear();
    // A NO CARRIER found here means the modem has already left the call, so the escape is skipped
    // and ATH0 follows directly.
    bool over = false;
    std::array<std::uint8_t, 256> pending;
    std::size_t got = 0;
    while (port_.Read(pending.data(), pending.size(), 0, 0, got) == LineStatus::Ok && got > 0) {
        for (ModemResult r : reader_.Feed(pending.data(), got)) over = over || r == ModemResult::NoCarrier;
    }
    port_.Pause(times.guardMs);
    // The escape goes out without a CR, after the quiet time that lets the modem tell it from call
    // data.
    if (!over && Send("+++")) {
        // The modem says OK once the guard after the escape has passed.
        const std::int64_t until = port_.NowMs() + times.guardMs + times.replyMs;
        bool ok = false;
        while (!ok && port_.NowMs() < until) {
            std::array<std::uint8_t, 128> buffer;
            std::size_t got = 0;
            if (port_.Read(buffer.data(), buffer.size(), static_cast<int>(until - port_.NowMs()), 20, got) == LineStatus::Failed) return;
            for (ModemResult r : reader_.Feed(buffer.data(), got)) ok = ok || r == ModemResult::Ok || r == ModemResult::NoCarrier;
        }
    }
    Command("ATH0", times.replyMs);
}

}  // namespace qv::comm

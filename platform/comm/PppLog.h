#pragma once
// pppd's log as it comes down a pipe: bytes in, whole lines out. A line is cut at kMaxLine bytes
// (the rest of it, however long, is dropped), control bytes and bytes outside ASCII (pppd
// writes none) are dropped, and a last line without
// its end still counts when the pipe closes.

#include <string>
#include <string_view>
#include <vector>

namespace qv::comm {

class PppLogReader {
public:
    static constexpr std::size_t kMaxLine = 256;

    // Appends the lines that `bytes` completes to `lines`.
    void Feed(std::string_view bytes, std::vector<std::string>& lines);
    // The pipe closed: a line in hand is the last one.
    void Finish(std::vector<std::string>& lines);

private:
    void EndLine(std::vector<std::string>& lines);

    std::string line_;
};

// pppd's line of a connection that is up: "local  IP address 10.0.0.5".
bool IsLocalAddressLine(std::string_view line);

}  // namespace qv::comm

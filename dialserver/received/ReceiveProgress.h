#pragma once
// The percentage of the file being received. The line reports a file's size once and then 240
// bytes for every block, the short last block too, so the count can run past the size; the text
// shown stops at 100%.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::dialserver {

class ReceiveProgress {
public:
    // A file of `size` bytes begins: "0%".
    std::string Start(std::int32_t size);
    // A block of `count` bytes: the new text, or nothing when the shown value stays.
    std::optional<std::string> Block(std::int32_t count);
    // The file ended: blocks change nothing until the next start.
    void Stop();

    std::int32_t Step() const { return step_; }
    std::int32_t Percent() const { return percent_; }
    std::int32_t Carried() const { return carried_; }

private:
    std::int32_t step_ = 0;     // bytes per percent; 0 while no file is received
    std::int32_t percent_ = 0;  // may pass 100; shown no higher
    std::int32_t carried_ = 0;  // bytes not yet counted as a percent
};

}  // namespace qv::dialserver

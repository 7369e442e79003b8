/*
 * Turns block sizes into whole percents, carrying the remainder between blocks.
 */
#include "dialserver/received/ReceiveProgress.h"

#include <algorithm>

namespace qv::dialserver {

std::string ReceiveProgress::Start(std::int32_t size) {
    // The 1 keeps the step above zero, even for an empty file.
    step_ = std::max<std::int32_t>(size, 0) / 100 + 1;
    percent_ = 0;
    carried_ = 0;
    return "0%";
}

std::optional<std::string> ReceiveProgress::Block(std::int32_t count) {
    if (step_ <= 0 || count <= 0) return std::nullopt;
    carried_ += count;
    if (carried_ <= step_) return std::nullopt;
    // With step 11, a first block of 240 adds 21 and leaves 9.
    percent_ = std::min<std::int32_t>(percent_ + carried_ / step_, 1000);
    carried_ %= step_;
    return std::to_string(std::min<std::int32_t>(percent_, 100)) + "%";
}

void ReceiveProgress::Stop() {
    step_ = 0;
    percent_ = 0;
    carried_ = 0;
}

}  // namespace qv::dialserver

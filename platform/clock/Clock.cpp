/*
 * Reads the local time unless a process-wide override is set. The override is one function-local
 * static that Now() consults and FixedClock swaps, so nested FixedClock objects must end in
 * reverse order of creation.
 */
#include "platform/clock/Clock.h"

#include <ctime>

namespace qv {
namespace {

std::optional<DateTime>& Fixed() {
    static std::optional<DateTime> fixed;
    return fixed;
}

}  // namespace

DateTime Now() {
    if (Fixed()) return *Fixed();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string ShortDate(const DateTime& when) {
    return std::to_string(when.year) + "-" + std::to_string(when.month) + "-" + std::to_string(when.day);
}

FixedClock::FixedClock(const DateTime& when) : previous_(Fixed()) { Fixed() = when; }

FixedClock::~FixedClock() { Fixed() = previous_; }

// A year before 1980 counts as 1980, and seconds are halved to fit five bits: 59 is stored as 29.
std::uint32_t DosStamp(const DateTime& when) {
    const auto part = [](int value) { return static_cast<std::uint32_t>(value < 0 ? 0 : value); };
    return part(when.year - 1980) << 25 | part(when.month) << 21 | part(when.day) << 16 | part(when.hour) << 11 |
           part(when.minute) << 5 | part(when.second / 2);
}

}  // namespace qv

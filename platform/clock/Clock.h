#pragma once
// The one clock of the programs: every date or time that reaches a file or a page is read here,
// so a test can fix it and compare what was printed or written.

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

struct DateTime {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The local date and time, or the fixed one while a test holds it.
DateTime Now();

// The DOS date and time of a moment (date in the high 16 bits), as file lists show it.
[[nodiscard]] std::uint32_t DosStamp(const DateTime& when);

// The date as the system's short date format shows it: "2004-3-7".
std::string ShortDate(const DateTime& when);

// While alive, Now() returns `when`; the previous setting comes back on destruction.
class FixedClock {
public:
    explicit FixedClock(const DateTime& when);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    std::optional<DateTime> previous_;
};

}  // namespace qv

#pragma once
// The moment every test runs at: the test mains fix the programs' clock to it, so a report, page
// or file whose text carries a date reads the same on every run. A test that needs another
// moment fixes its own for its length.

#include "platform/clock/Clock.h"

namespace qv::test {

inline constexpr DateTime kTestNow{2004, 3, 7, 9, 5, 0};

}  // namespace qv::test

#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ClockTest, AFixedClockHoldsUntilItEndsAndNests) {
    const DateTime real = Now();
    EXPECT_GE(real.year, 2000);
    {
        FixedClock outer({2004, 3, 7, 9, 5, 0});
        EXPECT_EQ(Now(), (DateTime{2004, 3, 7, 9, 5, 0}));
        {
            FixedClock inner({1999, 12, 31});
            EXPECT_EQ(Now().year, 1999);
        }
        EXPECT_EQ(Now().year, 2004) << "the outer setting comes back";
    }
    EXPECT_GE(Now().year, real.year) << "the real clock once no test holds it";
}

TEST(ClockTest, ShortDateHasNoLeadingZeros) {
    EXPECT_EQ(ShortDate({2004, 3, 7}), "2004-3-7");
    EXPECT_EQ(ShortDate({2026, 12, 13}), "2026-12-13");
}

}  // namespace
}  // namespace qv

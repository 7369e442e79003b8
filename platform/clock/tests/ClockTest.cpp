/*
 * Checks that the clock override nests: a fixed moment is expected before the first test, and the
 * end of a scope must bring back the setting it replaced. ShortDate is checked for unpadded months
 * and days.
 */
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include "testing/TestClock.h"

namespace qv {
namespace {

TEST(ClockTest, EveryTestRunsAtTheTestMoment) {
    EXPECT_EQ(Now(), test::kTestNow) << "the test main fixes the clock";
}

TEST(ClockTest, AFixedClockHoldsUntilItEndsAndNests) {
    {
        FixedClock outer({2010, 11, 22, 23, 59, 58});
        EXPECT_EQ(Now(), (DateTime{2010, 11, 22, 23, 59, 58}));
        {
            // The time fields left out stay zero.
            FixedClock inner({1999, 12, 31});
            EXPECT_EQ(Now().year, 1999);
        }
        EXPECT_EQ(Now().year, 2010) << "the outer setting comes back";
    }
    EXPECT_EQ(Now(), test::kTestNow) << "and the test moment after it";
}

TEST(ClockTest, ShortDateHasNoLeadingZeros) {
    EXPECT_EQ(ShortDate({2004, 3, 7}), "2004-3-7");
    EXPECT_EQ(ShortDate({2026, 12, 13}), "2026-12-13");
}

}  // namespace
}  // namespace qv

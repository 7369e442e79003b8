// The main of the tests of code without windows: a message script with no answers stands for
// the person, so any message a test did not expect fails it; the clock is fixed (TestClock.h).

#include <gtest/gtest.h>

#include "testing/MessageScript.h"
#include "testing/TestClock.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qv::test::MessageScript unexpected;
    qv::FixedClock clock(qv::test::kTestNow);
    return RUN_ALL_TESTS();
}

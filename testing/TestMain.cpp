// The main of the tests of code without windows: a message script with no answers stands for
// the person, so any message a test did not expect fails it.

#include <gtest/gtest.h>

#include "testing/MessageScript.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qv::test::MessageScript unexpected;
    return RUN_ALL_TESTS();
}

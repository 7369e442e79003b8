/*
 * Turns a sweep's failures into a count and fails the test when that count is zero.
 */
#include "testing/ExpectedSweepFailure.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace qv::test {

void ExpectSweepStillFinds(std::string_view note, const std::function<void()>& sweep) {
    ::testing::TestPartResultArray found;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &found);
        // The reporter lives only in this block, so the check below reports to the test itself;
        // failures on other threads are not collected.
        sweep();
    }
    EXPECT_GT(found.size(), 0) << "the sweep no longer finds what its note says (" << note
                               << "): mended, so the note goes";
    std::cout << "the sweep still finds " << found.size() << " faults: " << note << '\n';
}

}  // namespace qv::test

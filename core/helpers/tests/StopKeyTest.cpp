/*
 * Polling asks only the progress window registered by a live StopWindowScope, and gives 0 when
 * there is none.
 */
#include "core/helpers/StopKey.h"

#include <gtest/gtest.h>

#include "testing/RecordingProgress.h"

namespace qv {
namespace {

TEST(StopKeyTest, ReportsTheRegisteredWindowOnly) {
    EXPECT_EQ(PollStopKey(), 0);
    test::RecordingProgress window;
    window.Start("", 10, true);
    {
        StopWindowScope scope(window);
        EXPECT_EQ(PollStopKey(), 0);
        window.Step(2);
        // Two steps are already counted, so the next poll reports the stop.
        window.StopAfter(2);
        EXPECT_EQ(PollStopKey(), 1);
        EXPECT_EQ(window.steps, 2);  // polling counts no step
    }
    EXPECT_EQ(StopWindowHandle, nullptr);
    EXPECT_EQ(PollStopKey(), 0);
}

}  // namespace
}  // namespace qv

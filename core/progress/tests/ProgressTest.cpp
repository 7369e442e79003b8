#include "core/progress/Progress.h"

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

// An engine-like operation: copies `n` items, reporting each; returns how many it copied.
int CopyItems(Progress& progress, int n, bool canStop) {
    progress.Start(Gb("正在复制"), n, canStop);
    int copied = 0;
    for (int i = 0; i < n; ++i) {
        ++copied;
        if (!progress.Step()) break;
    }
    progress.End();
    return copied;
}

TEST(ProgressTest, RecordingProgressRecordsAndStopsWhereTheTestSays) {
    test::RecordingProgress progress;
    progress.StopAfter(4);
    EXPECT_EQ(CopyItems(progress, 10, true), 4);
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].text, Gb("正在复制"));
    EXPECT_EQ(progress.starts[0].total, 10);
    EXPECT_TRUE(progress.stopped);
    EXPECT_EQ(progress.ends, 1);
    // An operation that offers no stop cannot be stopped.
    EXPECT_EQ(CopyItems(progress, 10, false), 10);
    EXPECT_FALSE(progress.stopped);
    EXPECT_EQ(progress.steps, 10);
}

TEST(ProgressTest, NoProgressNeverStops) {
    NoProgress none;
    EXPECT_EQ(CopyItems(none, 1000, true), 1000);
}

}  // namespace
}  // namespace qv

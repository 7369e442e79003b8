// The receive percentage: a step per percent from the size, 240 bytes a block, carried bytes
// counted only past the step, and never shown above 100%.

#include <gtest/gtest.h>

#include "dialserver/received/ReceiveProgress.h"

namespace qv::dialserver {
namespace {

TEST(ReceiveProgressTest, PercentagesOfWholeFiles) {
    struct Case {
        const char* what;
        std::int32_t size;
        std::int32_t step;
        std::vector<std::string> shown;  // after each block, "" when nothing changes
    };
    const std::vector<Case> cases = {
        {"100 bytes, one block", 100, 2, {"100%"}},
        {"empty file, its one block", 0, 1, {"100%"}},
        {"480 bytes", 480, 5, {"48%", "96%"}},
        {"1000 bytes", 1000, 11, {"21%", "43%", "65%", "87%", "100%"}},
        {"100 KB, first blocks", 102400, 1025, {"", "", "", "", "1%", "", "", "", "2%"}},
    };
    for (const Case& c : cases) {
        ReceiveProgress progress;
        EXPECT_EQ(progress.Start(c.size), "0%") << c.what;
        EXPECT_EQ(progress.Step(), c.step) << c.what;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const std::optional<std::string> text = progress.Block(240);
            EXPECT_EQ(text.value_or(""), c.shown[i]) << c.what << " block " << i + 1;
        }
    }
}

TEST(ReceiveProgressTest, CarriedBytesAndTheEndOfAFile) {
    ReceiveProgress progress;
    EXPECT_FALSE(progress.Block(240).has_value());  // no file yet
    progress.Start(1000);                           // step 11
    EXPECT_FALSE(progress.Block(11).has_value());   // not past the step
    EXPECT_EQ(progress.Block(1).value_or(""), "1%");
    EXPECT_EQ(progress.Carried(), 1);
    progress.Stop();
    EXPECT_EQ(progress.Step(), 0);
    EXPECT_FALSE(progress.Block(240).has_value());
    // A size the line cannot have still gives a step.
    EXPECT_EQ(progress.Start(-5), "0%");
    EXPECT_EQ(progress.Step(), 1);
    progress.Start(2147483647);
    EXPECT_EQ(progress.Step(), 21474837);
}

}  // namespace
}  // namespace qv::dialserver

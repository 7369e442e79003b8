// Floating results as they may arrive from a floppy: bytes of a good result flipped, cut short
// or overwritten with extreme group numbers and counts. Opening one never crashes or reads
// outside; a refused file is left byte for byte; an accepted one saves and opens again.

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/FloatingResultModel.h"
#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "platform/files/HostPath.h"
#include "platform/files/WholeFile.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

class FloatingResultFuzzTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeEstimationTasks(0); }
};

TEST_F(FloatingResultFuzzTest, DamagedResultsNeverCrashAndRefusedOnesStayAsTheyWere) {
    const std::string anal = Context().AnalFolder;
    for (const char type : {'F', 'C'}) {
        test::WriteFloatingEstimationTable(1, type);
        test::WriteFloatingFixtureResult(1, type, "GOOD");
        std::string good;
        ASSERT_TRUE(files::ReadWholeFile(anal + "GOOD.001", good));
        const std::vector<FloatingGroup> groups = ReadFloatingGroups(1, type);
        std::mt19937 random(type == 'F' ? 20261214u : 1214u);
        constexpr std::int32_t kExtremes[] = {0, -1, -6, 1, INT32_MIN, INT32_MAX, 65535, -32768, 1 << 20};
        int accepted = 0;
        for (int round = 0; round < 150; ++round) {
            std::string bytes = good;
            const int kind = static_cast<int>(random() % 4);
            const std::size_t at = random() % bytes.size();
            if (kind == 0) {
                for (int k = 0; k < 4; ++k) bytes[(at + k * 7) % bytes.size()] = static_cast<char>(random());
            } else if (kind == 1) {
                bytes.resize(at);
            } else {
                // A 32-bit field anywhere (header counts and user integers, group numbers) set to an extreme.
                if (at + 4 > bytes.size()) continue;
                le::PutInt32(reinterpret_cast<std::uint8_t*>(bytes.data() + at), kExtremes[random() % std::size(kExtremes)]);
            }
            {
                std::ofstream out(files::ToHostPath(anal + "CSJG.001").path, std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            FloatingResultModel model(type);
            const FloatingResultModel::Load load = model.Open("CSJG.001", 3, groups);
            if (load != FloatingResultModel::Load::Loaded) {
                std::string after;
                EXPECT_TRUE(files::ReadWholeFile(anal + "CSJG.001", after));
                ASSERT_EQ(after, bytes) << "round " << round;
                continue;
            }
            for (int k = 0; k < model.Count(); ++k) ASSERT_EQ(model.Values(k).size(), 3u);
            if (++accepted % 8 != 0) continue;  // a save now and then: each one flushes to disk
            ASSERT_TRUE(model.Save("CSJG.001")) << "round " << round;
            FloatingResultModel again(type);
            model.Close();
            ASSERT_EQ(again.Open("CSJG.001", 3, groups), FloatingResultModel::Load::Loaded) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace qv

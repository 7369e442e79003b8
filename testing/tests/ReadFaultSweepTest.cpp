#include "testing/ReadFaultSweep.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeader = 8, kRecord = 16, kRecords = 5;

// How the operation under the sweep handles a read that did not come back whole.
enum class Habit { Sound, TakesZeros, SaysNoName, WritesFirst, DamageUnnamed };

class ReadFaultSweepTest : public MachineRootTest {
protected:
    void Reset() {
        std::string bytes("QVSUM\x1a\0\0", kHeader);
        for (std::size_t r = 0; r < kRecords; ++r) {
            const double pair[2] = {2.0 * r + 1, 2.0 * r + 2};
            bytes.append(reinterpret_cast<const char*>(pair), sizeof pair);
        }
        machine.WriteFile("C:\\DATA.DAT", bytes);
        fs::remove(machine.Host("C:\\SUM.TXT"));
    }

    // Sums the records of DATA.DAT, a read each, into SUM.TXT.
    SweepOutcome Sum(Habit habit) {
        messages.Clear();
        const auto fail = [&](const std::string& text) {
            ui::MessageBox(text, "", ui::MessageButtons::Ok, ui::MessageIcon::Stop);
            return SweepOutcome{true, MessageTexts(messages.Shown()), ""};
        };
        const std::string unread = habit == Habit::SaysNoName ? qv::Gb("读文件错!") : qv::Gb("C:\\DATA.DAT读文件错!");
        const int fd = ::open(machine.Host("C:\\DATA.DAT").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail(unread);
        char header[kHeader];
        const bool headerRead = files::ReadAt(fd, header, kHeader, 0) == static_cast<ssize_t>(kHeader);
        if (habit != Habit::TakesZeros && !headerRead) {
            ::close(fd);
            return fail(unread);
        }
        if (headerRead && std::memcmp(header, "QVSUM\x1a", 6) != 0) {
            ::close(fd);
            return fail(habit == Habit::DamageUnnamed ? qv::Gb("文件已损坏") : qv::Gb("C:\\DATA.DAT已损坏"));
        }
        double sum = 0;
        for (std::size_t r = 0; r < kRecords; ++r) {
            double pair[2] = {0, 0};
            if (files::ReadAt(fd, pair, kRecord, static_cast<off_t>(kHeader + r * kRecord)) != static_cast<ssize_t>(kRecord) &&
                habit != Habit::TakesZeros) {
                ::close(fd);
                if (habit == Habit::WritesFirst) std::ofstream(machine.Host("C:\\SUM.TXT")) << sum;
                return fail(unread);
            }
            sum += pair[0] + pair[1];
        }
        ::close(fd);
        std::ofstream(machine.Host("C:\\SUM.TXT")) << sum;
        return SweepOutcome{false, MessageTexts(messages.Shown()), std::to_string(sum)};
    }

    ReadFaultSweep Sweep(Habit habit) {
        ReadFaultSweep sweep;
        sweep.reset = [this] { Reset(); };
        sweep.run = [this, habit] { return Sum(habit); };
        sweep.written = {machine.Host("C:\\SUM.TXT")};
        sweep.inputs = {{machine.Host("C:\\DATA.DAT"), kHeader, kRecord, 0, 6}};
        return sweep;
    }

    MessageScript messages;
    void SetUp() override { messages.AcceptNotices(); }
};

TEST_F(ReadFaultSweepTest, AnOperationThatSaysEachFailureNamingTheFilePasses) {
    const SweepSummary summary = RunReadFaultSweep(Sweep(Habit::Sound));
    EXPECT_EQ(summary.cleanReads, 1 + static_cast<int>(kRecords));
    EXPECT_EQ(summary.runs, summary.cleanReads + 3) << "two cuts and the signature";
    EXPECT_EQ(summary.saidFailed, summary.runs);
}

TEST_F(ReadFaultSweepTest, EachWayOfTakingAFailureForDataIsCaughtAndNamed) {
    const struct {
        Habit habit;
        std::vector<std::string> said;  // in the failures, in order of the runs
    } cases[] = {
        {Habit::TakesZeros, {"read #2 of 6 failing (in DATA.DAT): went on as if nothing failed", "read #6 of 6",
                             "DATA.DAT cut to 16 of 88 bytes: went on"}},
        {Habit::SaysNoName, {"read #1 of 6 failing (in DATA.DAT): said it failed, but\n  no message names DATA.DAT"}},
        {Habit::WritesFirst, {"read #2 of 6 failing (in DATA.DAT): said it failed, but\n  files written though it failed:"}},
        {Habit::DamageUnnamed, {"DATA.DAT with its signature overwritten: said it failed, but\n  no message names DATA.DAT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.habit));
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            RunReadFaultSweep(Sweep(c.habit));
        }
        std::string all;
        for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
        ASSERT_GT(failures.size(), 0) << "nothing caught";
        for (const std::string& part : c.said) EXPECT_NE(all.find(part), std::string::npos) << part << "\nin:\n" << all;
    }
}

TEST_F(ReadFaultSweepTest, ManyReadsAreSampledFromTheFirstToTheLast) {
    ReadFaultSweep sweep = Sweep(Habit::Sound);
    sweep.maxReadRuns = 4;
    const SweepSummary summary = RunReadFaultSweep(sweep);
    EXPECT_EQ(summary.runs, 4 + 3);
}

}  // namespace
}  // namespace qv::test

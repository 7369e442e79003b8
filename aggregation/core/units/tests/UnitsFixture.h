/*
 * Gives each test a freshly reset task context, the folders it needs and a message script that
 * accepts notices. Helpers build unit records from UTF-8 literals, and others read back the stored
 * list and the recorded messages for comparison.
 */
#pragma once
// The running-unit engine's tests: a machine root with an aggregation task's PARA and the
// install root's TEMP, messages recorded, and the list file written and read back.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "aggregation/core/units/RunningUnitFile.h"
#include "core/context/TaskContext.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"

namespace qv::test {

inline constexpr const char* kUnitsPara = "C:\\T.QH3\\PARA\\";
inline constexpr const char* kUnitsList = "C:\\T.QH3\\PARA\\YXDW.QVH";

class UnitsFixture : public MachineRootTest {
protected:
    void SetUp() override {
        // The reset comes first because the temp folder created below is read from this context,
        // which outlives a single test.
        Context() = TaskContext{};
        ASSERT_TRUE(files::MakeFolder(kUnitsPara));
        ASSERT_TRUE(files::MakeFolder(Context().TempFolder));
        messages.AcceptNotices();
    }
    // An injected file fault left set would also hit the next test.
    void TearDown() override { files::FaultInjector::Clear(); }

    static RunningUnitRecord Unit(std::string_view utf8Name, std::string code, int order = 0) {
        return {Gb(utf8Name), std::move(code), static_cast<std::int16_t>(order)};
    }
    // Numbers start at 1, so Numbered(2) gives codes U1 and U2, and 0 gives an empty list.
    static std::vector<RunningUnitRecord> Numbered(int n) {
        std::vector<RunningUnitRecord> units;
        for (int i = 1; i <= n; ++i) units.push_back({Gb("单位") + std::to_string(i), "U" + std::to_string(i), 0});
        return units;
    }
    static std::vector<RunningUnitRecord> Stored() {
        const RunningUnitList list = ReadRunningUnitFile(kUnitsPara);
        EXPECT_EQ(list.State, UnitFileState::Read);
        return list.Units;
    }
    std::vector<std::string> Said() const { return messages.TrimmedTextsUtf8(); }

    MessageScript messages;
};

}  // namespace qv::test

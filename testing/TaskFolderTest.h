#pragma once
// Base for tests of files in the install root's TEMP folder and in a task's DATA folder: both
// made under the machine root, the year 2004 current, and no file fault left injected before or
// after the test.

#include <string_view>

#include "testing/MachineRoot.h"

namespace qv::test {

inline constexpr std::string_view kTempFolder = "C:\\QV3\\TEMP\\";
inline constexpr std::string_view kDataFolder = "C:\\ABC.QF3\\DATA\\";

class TaskFolderTest : public MachineRootTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace qv::test

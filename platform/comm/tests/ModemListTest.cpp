// The modem list: modems.ini's lines when it is there, and a list that did not read is none.

#include "platform/comm/ModemList.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"

namespace qv::comm {
namespace {


class ModemListTest : public test::MachineRootTest {};

TEST_F(ModemListTest, TheListedModemsOrNoneWhenTheListDoesNotRead) {
    std::ofstream(machine.Root() / "modems.ini") << "# modems\r\n/dev/ttyS0\r\n\r\n  ; off\n  /dev/ttyUSB0  \n";
    const int reads = test::FailEachReadInTurn(
        [] { EXPECT_EQ(ListModems(), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"})); },
        [](int) { EXPECT_EQ(ListModems(), std::nullopt); });
    EXPECT_GT(reads, 0);
    std::ofstream(machine.Root() / "modems.ini", std::ios::trunc);
    EXPECT_EQ(ListModems(), std::vector<std::string>{}) << "an empty list holds";
    EXPECT_EQ(ModemListPath(), machine.Root() / "modems.ini");
}

}  // namespace
}  // namespace qv::comm

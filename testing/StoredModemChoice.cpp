#include "testing/StoredModemChoice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/context/TaskContext.h"
#include "exchange/modem/ModemSettings.h"
#include "platform/comm/ModemList.h"

namespace qv::test {

void StoreModemChoice() {
    constexpr const char* kModem = "/dev/ttyQV9";
    {
        // The list of the machine, not the serial ports of the host running the test.
        std::ofstream list(comm::ModemListPath());
        list << kModem << "\n";
        EXPECT_TRUE(list.good());
    }
    modem::ModemSettingsRecords records;
    records.device = modem::RecordOf(kModem);
    records.number = modem::RecordOf("2633");
    EXPECT_TRUE(modem::WriteModemSettings(Context().InstallRoot, records));
}

}  // namespace qv::test

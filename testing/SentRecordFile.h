#pragma once
// A record file of seeded bytes, for tests of what is sent or unloaded: the senders look at a
// file as its readers take it, so what they carry must be a record file, not loose bytes.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "testing/MachineRoot.h"

namespace qv::test {

// Writes `name` in `folder` as a record file of `records` records of `length` seeded bytes
// (stored as r_open stores them: scrambled in a task's DATA) and returns its bytes on disk.
inline std::string WriteSentRecordFile(const MachineRoot& machine, std::string_view folder, std::string_view name,
                                       int records, int length, std::uint32_t seed) {
    {
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, folder);
        EXPECT_TRUE(file.IsOpen()) << files::JoinWindowsPath(folder, name);
        std::mt19937 random(seed);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
        for (int n = 1; n <= records; ++n) {
            for (std::uint8_t& b : record) b = static_cast<std::uint8_t>(1 + random() % 255);
            EXPECT_EQ(file.WriteRecord(n, record.data()), length);
        }
        EXPECT_EQ(file.Close(), 0);
    }
    return machine.ReadFile(files::JoinWindowsPath(folder, name));
}

// The damage a sender must refuse, made from a whole file's bytes (longer than 560): cut short
// of its records as a broken copy leaves it, and its signature overwritten.
struct DamagedRecordFile {
    const char* what;
    std::string bytes;
};
inline std::vector<DamagedRecordFile> DamagedRecordFiles(const std::string& whole) {
    EXPECT_GT(whole.size(), 560u) << "a file of records past 560 bytes";
    return {{"cut to 560 bytes", whole.substr(0, 560)}, {"signature overwritten", std::string(whole).replace(2, 10, "XXXXXXXXXX")}};
}

}  // namespace qv::test

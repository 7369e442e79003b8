#pragma once
// Bytes a table directory's records hold that no field carries, as another program may keep
// there: a test writes them after each record's subtitle and asks that a save keeps them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"

namespace qv::test {

inline constexpr int kAfterSubtitle = 51 + 1;  // past the subtitle's end of a record of blank subtitle
inline constexpr std::string_view kBytesAfterSubtitle = "<after the subtitle>";

// Record n of an open directory, its bytes as stored ("" when it did not read).
inline std::string DirectoryRecordBytes(r_open& directory, int n) {
    std::string bytes(kTableParamLength, '\0');
    return directory.ReadRecord(n, reinterpret_cast<std::uint8_t*>(bytes.data())) == kTableParamLength ? bytes : std::string();
}

// Writes kBytesAfterSubtitle into records 1 .. count of the directory open for update; each
// record's bytes as then stored.
inline std::vector<std::string> MarkBytesAfterSubtitle(r_open& directory, int count) {
    std::vector<std::string> records;
    for (int n = 1; n <= count; ++n) {
        std::string bytes = DirectoryRecordBytes(directory, n);
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kTableParamLength)) << "record " << n;
        if (bytes.empty()) return records;
        bytes.replace(kAfterSubtitle, kBytesAfterSubtitle.size(), kBytesAfterSubtitle);
        EXPECT_EQ(directory.WriteRecord(n, reinterpret_cast<const std::uint8_t*>(bytes.data())), kTableParamLength);
        records.push_back(bytes);
    }
    return records;
}

}  // namespace qv::test

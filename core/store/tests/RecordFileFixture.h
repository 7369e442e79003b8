#pragma once
// Shared by the record-file tests: a machine root with a TEMP folder and a task DATA folder,
// the year 2004 current, patterned records and raw access to the bytes on disk.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "testing/TaskFolderTest.h"

namespace qv::test {

// A record whose bytes depend on `seed` (the record number, usually); never all zero.
inline std::vector<std::uint8_t> Pattern(int length, int seed) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed * 37 + i * 11 + 1);
    }
    return bytes;
}

// Little-endian images for patching headers.
inline std::string Le16(int value) {
    const auto v = static_cast<std::uint16_t>(value);
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string Le32(std::int64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return bytes;
}

inline std::int32_t Get32(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes.at(offset + i));
    }
    return static_cast<std::int32_t>(v);
}

class RecordFileFixture : public TaskFolderTest {
protected:
    static std::string PathOf(std::string_view folder, std::string_view name) {
        return files::JoinWindowsPath(folder, name);
    }

    // Creates folder + name holding records 1..count, record n = Pattern(length, n); flagged
    // files get every record present.
    void MakeFile(std::string_view folder, std::string_view name, int length, int count,
                  int typeCode = kTypePlain) {
        r_open file(name, kModeCreate, kRecordVersion, typeCode, length, folder);
        ASSERT_TRUE(file.IsOpen()) << PathOf(folder, name);
        for (int n = 1; n <= count; ++n) {
            ASSERT_EQ(file.WriteRecord(n, Pattern(length, n).data()), length);
        }
        ASSERT_EQ(file.Close(), 0);
    }

    // Record n as ReadRecord gives it (empty when it reads nothing).
    static std::vector<std::uint8_t> Read(r_open& file, int n) {
        std::vector<std::uint8_t> bytes(file.RecordLength());
        if (file.ReadRecord(n, bytes.data()) != static_cast<int>(bytes.size())) {
            bytes.clear();
        }
        return bytes;
    }

    std::string Raw(std::string_view folder, std::string_view name) const {
        return machine.ReadFile(PathOf(folder, name));
    }
    void PutRaw(std::string_view folder, std::string_view name, const std::string& bytes) const {
        machine.WriteFile(PathOf(folder, name), bytes);
    }
    void Patch(std::string_view folder, std::string_view name, std::size_t offset,
               const std::string& bytes) const {
        std::string all = Raw(folder, name);
        if (all.size() < offset + bytes.size()) {
            all.resize(offset + bytes.size());
        }
        all.replace(offset, bytes.size(), bytes);
        PutRaw(folder, name, all);
    }
};

}  // namespace qv::test

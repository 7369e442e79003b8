#pragma once
// A task's DATA folder on drive D and the raw bytes of the files the aggregation data live in, so
// a test can look at a field where it lies or damage it.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"

namespace qv::test {

inline constexpr std::string_view kAggData = "D:\\T1.QH3\\DATA\\";

class AggDataFixture : public MachineRootTest {
protected:
    void SetUp() override {
        machine.Drive('D');
        std::filesystem::create_directories(machine.Host(kAggData));
    }

    std::string Path(std::string_view name) const { return std::string(kAggData) + std::string(name); }
    std::string Bytes(std::string_view name) const { return machine.ReadFile(Path(name)); }
    void PutBytes(std::string_view name, std::string_view bytes) const { machine.WriteFile(Path(name), bytes); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(machine.Host(Path(name))); }

    // Header fields of a record file's image.
    static std::int32_t UserInt(const std::string& file, int n) { return Int32At(file, kRecordHeaderSize - 4 * n); }
    static std::int32_t Int32At(const std::string& file, std::size_t at) {
        return le::GetInt32(reinterpret_cast<const std::uint8_t*>(file.data() + at));
    }
    static double DoubleAt(const std::string& file, std::size_t at) {
        return le::GetDouble(reinterpret_cast<const std::uint8_t*>(file.data() + at));
    }
    static void PutInt32At(std::string& file, std::size_t at, std::int32_t value) {
        le::PutInt32(reinterpret_cast<std::uint8_t*>(file.data() + at), value);
    }
    static void PutDoubleAt(std::string& file, std::size_t at, double value) {
        le::PutDouble(reinterpret_cast<std::uint8_t*>(file.data() + at), value);
    }
    static void PutUserInt(std::string& file, int n, std::int32_t value) { PutInt32At(file, kRecordHeaderSize - 4 * n, value); }
    // The record length in both of its header fields.
    static void PutRecordLength(std::string& file, int length) {
        le::PutU16(reinterpret_cast<std::uint8_t*>(file.data() + 17), static_cast<std::uint16_t>(length));
        PutInt32At(file, 68, length);
    }
    static void PutRecordCount(std::string& file, std::int32_t count) { PutInt32At(file, 13, count); }

    MessageScript messages;
};

}  // namespace qv::test

#pragma once
// A machine root with the install root C:\QV3\, task lists written record by record, and the
// task library's messages recorded instead of shown.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/context/TaskRecord.h"
#include "core/store/r_open.h"
#include "testing/MessageScript.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv::test {

inline constexpr std::string_view kInstallRoot = "C:\\QV3\\";

inline TaskRecord MakeTask(std::string_view utf8Name, char drive, std::string_view id, char kind,
                           std::string_view year, std::string_view setId = "",
                           std::int16_t location = kLocationDriveRoot) {
    TaskRecord task;
    task.Name = Gb(utf8Name);
    task.Drive = drive;
    task.FolderId = std::string(id);
    task.PeriodKind = kind;
    task.Year = std::string(year);
    task.SetId = std::string(setId);
    task.Location = location;
    return task;
}

class TaskFixture : public MachineRootTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        messages.AcceptNotices();
    }

    // Writes a record file of `length`-byte records in the install root, each record the bytes
    // given (cut or zero-filled to the length).
    void WriteRecordFile(std::string_view name, int length, const std::vector<std::string>& records,
                         std::int32_t userInt1 = 0, std::int32_t userInt2 = 0) {
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, kInstallRoot);
        ASSERT_TRUE(file.IsOpen());
        for (std::size_t n = 0; n < records.size(); ++n) {
            std::string bytes = records[n];
            bytes.resize(static_cast<std::size_t>(length), '\0');
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(n + 1), bytes.data()), length);
        }
        file.SetUserInt(1, userInt1);
        file.SetUserInt(2, userInt2);
    }

    static std::string Encoded(const TaskRecord& task) {
        std::array<std::uint8_t, kTaskRecordLength> bytes;
        task.Encode(bytes.data());
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string Encoded(const TaskSetRecord& set) {
        std::array<std::uint8_t, kTaskSetRecordLength> bytes;
        set.Encode(bytes.data());
        return std::string(bytes.begin(), bytes.end());
    }

    void WriteList(std::string_view name, const std::vector<TaskRecord>& tasks, std::int32_t current,
                   std::int32_t period) {
        std::vector<std::string> records;
        for (const TaskRecord& task : tasks) records.push_back(Encoded(task));
        WriteRecordFile(name, kTaskRecordLength, records, current, period);
    }

    void WriteSets(const std::vector<TaskSetRecord>& sets) {
        std::vector<std::string> records;
        for (const TaskSetRecord& set : sets) records.push_back(Encoded(set));
        WriteRecordFile("SET.QVF", kTaskSetRecordLength, records);
    }

    // The records and user integers 1 and 2 of a record file.
    struct Listed {
        int length = 0;
        std::vector<TaskRecord> tasks;
        std::int32_t userInt1 = 0;
        std::int32_t userInt2 = 0;
    };
    static Listed ReadList(std::string_view folder, std::string_view name) {
        Listed listed;
        r_open file(name, folder, kAccessRead);
        if (!file.IsOpen()) return listed;
        listed.length = file.RecordLength();
        listed.userInt1 = file.GetUserInt(1);
        listed.userInt2 = file.GetUserInt(2);
        std::vector<std::uint8_t> bytes(file.RecordLength());
        for (std::int32_t n = 1; n <= file.RecordCount() && listed.length == kTaskRecordLength; ++n) {
            EXPECT_EQ(file.ReadRecord(n, bytes.data()), kTaskRecordLength);
            listed.tasks.push_back(TaskRecord::Decode(bytes.data()));
        }
        return listed;
    }

    std::filesystem::path MakeTaskFolder(char drive, std::string_view folder) {
        const auto path = machine.Drive(drive) / std::string(folder);
        std::filesystem::create_directories(path);
        return path;
    }

    MessageScript messages;
};

}  // namespace qv::test

#pragma once
// A machine root with the install root C:\QV3\, task lists written record by record, and the
// task library's messages recorded instead of shown.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/context/TaskRecord.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

inline constexpr std::string_view kInstallRoot = "C:\\QV3\\";

class TaskFixture : public MachineRootTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        messages.AcceptNotices();
    }

    // Writes a record file of `length`-byte records in the install root, each record the bytes
    // given (cut or zero-filled to the length).
    static void WriteRecordFile(std::string_view name, int length, const std::vector<std::string>& records,
                                std::int32_t userInt1 = 0, std::int32_t userInt2 = 0) {
        WriteRecords(kInstallRoot, name, length, records, userInt1, userInt2);
    }

    void WriteList(std::string_view name, const std::vector<TaskRecord>& tasks, std::int32_t current,
                   std::int32_t period) {
        std::vector<std::string> records;
        for (const TaskRecord& task : tasks) records.push_back(Encoded(task));
        WriteRecordFile(name, kTaskRecordLength, records, current, period);
    }

    static void WriteSets(const std::vector<TaskSetRecord>& sets) { WriteTaskSets(kInstallRoot, sets); }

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

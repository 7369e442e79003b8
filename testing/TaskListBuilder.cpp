/*
 * Turns plain values into task and set records, the records into byte strings, and the strings
 * into a record file. WriteTaskSets passes through all of the last steps: it encodes each set and
 * hands the strings to WriteRecords, which does the writing.
 */
#include "testing/TaskListBuilder.h"

#include <array>

#include <gtest/gtest.h>

#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv::test {

TaskRecord MakeTask(std::string_view utf8Name, char drive, std::string_view id, char kind, std::string_view year,
                    std::string_view setId, std::int16_t location) {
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

TaskSetRecord MakeSet(std::string_view utf8Name, std::string_view id, char kind, char mark) {
    TaskSetRecord set;
    set.Name = Gb(utf8Name);
    set.SetId = std::string(id);
    set.PeriodKind = kind;
    set.Mark = mark;
    return set;
}

std::string Encoded(const TaskRecord& task) {
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    task.Encode(bytes.data());
    return std::string(bytes.begin(), bytes.end());
}

// Drops byte 0 of today's record and keeps bytes 1 to 47, so what stood at offset 1 lands at 0.
std::string EncodedOldLayout(const TaskRecord& task) {
    return Encoded(task).substr(1, 47);
}

std::string Encoded(const TaskSetRecord& set) {
    std::array<std::uint8_t, kTaskSetRecordLength> bytes;
    set.Encode(bytes.data());
    return std::string(bytes.begin(), bytes.end());
}

// A failed ASSERT leaves only this function: the caller runs on, with later records and the user
// integers unwritten.
void WriteRecords(std::string_view folder, std::string_view name, int length, const std::vector<std::string>& records,
                  std::int32_t userInt1, std::int32_t userInt2) {
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, folder);
    ASSERT_TRUE(file.IsOpen());
    for (std::size_t n = 0; n < records.size(); ++n) {
        std::string bytes = records[n];
        // With a length of 60, a 47-byte string gains 13 zeros and a 70-byte one loses its last
        // 10.
        bytes.resize(static_cast<std::size_t>(length), '\0');
        // Record numbers start at 1, so records[0] becomes record 1.
        ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(n + 1), bytes.data()), length);
    }
    file.SetUserInt(1, userInt1);
    file.SetUserInt(2, userInt2);
}

void WriteTaskSets(std::string_view folder, const std::vector<TaskSetRecord>& sets) {
    std::vector<std::string> records;
    for (const TaskSetRecord& set : sets) records.push_back(Encoded(set));
    WriteRecords(folder, "SET.QVF", kTaskSetRecordLength, records);
}

}  // namespace qv::test

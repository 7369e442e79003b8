#pragma once
// Builds what the task tests put on disk: task and task-set records from UTF-8 names, and record
// files written record by record into a folder of the machine root.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"

namespace qv::test {

TaskRecord MakeTask(std::string_view utf8Name, char drive, std::string_view id, char kind, std::string_view year,
                    std::string_view setId = "", std::int16_t location = kLocationDriveRoot);

TaskSetRecord MakeSet(std::string_view utf8Name, std::string_view id, char kind,
                      char mark = TaskSetRecord::kOnePerYear);

// The record's bytes on disk.
std::string Encoded(const TaskRecord& task);
std::string Encoded(const TaskSetRecord& set);
// The task's record in the older 47-byte layout of task lists: name, drive, identifier, period
// kind and year, each one byte earlier than in the record of today.
std::string EncodedOldLayout(const TaskRecord& task);

// Creates folder + name holding `length`-byte records, each record the bytes given (cut or
// zero-filled to the length), with user integers 1 and 2.
void WriteRecords(std::string_view folder, std::string_view name, int length, const std::vector<std::string>& records,
                  std::int32_t userInt1 = 0, std::int32_t userInt2 = 0);

// Creates folder + name holding one `length`-byte record per item, each the bytes of the item's
// Encode (zero-filled first), with user integers 1 and 2.
template <typename Item>
void WriteItems(std::string_view folder, std::string_view name, int length, const std::vector<Item>& items,
                std::int32_t userInt1 = 0, std::int32_t userInt2 = 0) {
    std::vector<std::string> records;
    for (const Item& item : items) {
        std::string bytes(static_cast<std::size_t>(length), '\0');
        item.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
        records.push_back(std::move(bytes));
    }
    WriteRecords(folder, name, length, records, userInt1, userInt2);
}

// Writes the set list SET.QVF into `folder`.
void WriteTaskSets(std::string_view folder, const std::vector<TaskSetRecord>& sets);

}  // namespace qv::test

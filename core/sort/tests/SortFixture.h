/*
 * Builds record files with known contents for the sort tests and reads them back as plain values.
 * Write and Read go through the same field offsets, so a test can write records, run a sort and
 * compare what Read or Numbers returns with the order it expects. Names, Raw and Inode look at the
 * result from outside the record layer: the folder's listing, the file's bytes and its identity on
 * disk. The key constants describe the same layout, so a change to one field's offset has to be
 * made in Write, Read and its key together.
 */
#pragma once
// Shared by the sort tests: record files of 16-byte records in TEMP (or a task DATA folder):
//   1  6  text key, width 5
//   7  2  int16
//   9  8  double

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileIo.h"
#include "testing/TaskFolderTest.h"

namespace qv::test {

inline constexpr int kSortRecordLength = 16;

struct SortRecord {
    std::string text;
    std::int16_t number = 0;
    double value = 0;
};

// The first two numbers are the first and last byte of the field, counted from 1 and both
// included: 7 to 8 is what Write stores at bytes + 6 and bytes + 7.
inline constexpr SortKey kTextKey{1, 6, 1};
inline constexpr SortKey kNumberKey{7, 8, 4};
inline constexpr SortKey kValueKey{9, 16, 6};

// A stop source that never stops, for sorts that show no window.
inline Progress& NoStop() {
    static NoProgress none;
    return none;
}

// A progress window whose stop button is pressed at its nth poll; counts the polls.
class ScriptedStop : public Progress {
public:
    explicit ScriptedStop(int stopAt) : stopAt_(stopAt) {}
    void Start(std::string_view, int, bool) override {}
    // Counts before comparing: with stopAt 3, polls 1 and 2 return true, poll 3 returns false, and
    // a fourth would return true again. With stopAt 0 the count never matches, so the object just
    // counts.
    bool Step(int) override { return ++polls != stopAt_; }
    void End() override {}
    int polls = 0;

private:
    int stopAt_;
};

class SortFixture : public TaskFolderTest {
protected:
    // A failed ASSERT returns from this function alone, so the calling test runs on unless it
    // checks for the failure itself.
    static void Write(std::string_view folder, std::string_view name, const std::vector<SortRecord>& records,
                      int protectedFlag = 0) {
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, kSortRecordLength, folder);
        ASSERT_TRUE(file.IsOpen());
        std::uint8_t bytes[kSortRecordLength];
        for (std::size_t i = 0; i < records.size(); ++i) {
            le::PutText(bytes, 6, records[i].text);
            le::PutInt16(bytes + 6, records[i].number);
            le::PutDouble(bytes + 8, records[i].value);
            // Record numbers start at 1, so records[0] becomes record 1.
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(i + 1), bytes), kSortRecordLength);
        }
        file.SetUserInt(1, protectedFlag);
        ASSERT_EQ(file.Close(), 0);
    }

    static std::vector<SortRecord> Read(std::string_view folder, std::string_view name) {
        r_open file(name, folder, kAccessRead);
        // EXPECT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(file.IsOpen());
        std::vector<SortRecord> records;
        std::uint8_t bytes[kSortRecordLength];
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, bytes), kSortRecordLength);
            records.push_back({le::GetText(bytes, 6), le::GetInt16(bytes + 6), le::GetDouble(bytes + 8)});
        }
        return records;
    }

    static std::vector<std::int16_t> Numbers(const std::vector<SortRecord>& records) {
        std::vector<std::int16_t> numbers;
        for (const auto& r : records) {
            numbers.push_back(r.number);
        }
        return numbers;
    }

    static std::vector<std::string> Names(std::string_view folder) {
        std::vector<std::string> names;
        for (const auto& entry : files::SearchDirectory(std::string(folder) + "*.*")) {
            names.push_back(entry.name);
        }
        return names;
    }

    std::string Raw(std::string_view folder, std::string_view name) const {
        // The two parts are joined as they stand, so the folder must end in its own separator.
        return machine.ReadFile(std::string(folder) + std::string(name));
    }

    ino_t Inode(std::string_view folder, std::string_view name) const {
        // Zeroed first, so that a path stat cannot find gives 0. The same number before and after
        // a sort points to a file written in place, a different one to a file that was replaced.
        struct stat st {};
        ::stat(machine.Host(std::string(folder) + std::string(name)).c_str(), &st);
        return st.st_ino;
    }
};

}  // namespace qv::test

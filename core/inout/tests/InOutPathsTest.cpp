// The in/out folder list: stored and read back, removed when empty, another record length or a
// damaged record read safely (also the files of tests/corpus/inout-paths), and a failing disk at any write leaves the old list whole.

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/inout/InOutPaths.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"
#include "testing/TaskFolderTest.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

class InOutPathsTest : public test::TaskFolderTest {
protected:
    bool Stored() const { return std::filesystem::exists(machine.Host("C:\\QV3\\BRBULJ.QV3")); }
};

TEST_F(InOutPathsTest, StoredListReadsBackAndAnEmptyOneRemovesTheFile) {
    EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre()));
    ASSERT_TRUE(WriteInOutPaths({"D:\\OUT\\", "\\\\SERVER\\SHARE\\"}));
    EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("D:\\OUT\\", "\\\\SERVER\\SHARE\\")));
    const std::string bytes = machine.ReadFile("C:\\QV3\\BRBULJ.QV3");
    EXPECT_EQ(bytes.size(), 96u + 2u * 80u);
    EXPECT_EQ(bytes.substr(96 + 80, 16), std::string("\\\\SERVER\\SHARE\\\0", 16));

    ASSERT_TRUE(WriteInOutPaths({}));
    EXPECT_FALSE(Stored());
    EXPECT_TRUE(WriteInOutPaths({}));
}

TEST_F(InOutPathsTest, DamagedOrForeignFilesGiveNoList) {
    test::WriteRecords("C:\\QV3\\", "BRBULJ.QV3", 60, {"A:\\"});
    EXPECT_EQ(ReadInOutPaths(), std::nullopt);
    machine.WriteFile("C:\\QV3\\BRBULJ.QV3", "not a record file");
    EXPECT_EQ(ReadInOutPaths(), std::nullopt);

    // A record without its terminating zero, and more than ten records.
    std::vector<std::string> records(12, "E:\\IN\\");
    records[0] = std::string(80, 'X');
    test::WriteRecords("C:\\QV3\\", "BRBULJ.QV3", 80, records);
    const auto paths = ReadInOutPaths();
    ASSERT_TRUE(paths.has_value());
    ASSERT_EQ(paths->size(), 10u);
    EXPECT_EQ((*paths)[0], std::string(79, 'X'));
    EXPECT_EQ((*paths)[9], "E:\\IN\\");
}

// A file short of the records its header counts, or with a record marked absent, is damaged
// however many of its records would read: one judgement of it on every road.
TEST_F(InOutPathsTest, AFileShortOfItsCountOrWithARecordMarkedAbsentIsDamaged) {
    const std::filesystem::path host = machine.Host("C:\\QV3\\BRBULJ.QV3");
    const std::vector<std::function<void()>> damage = {
        // Twelve records counted, eleven there: the ten read would all read.
        [&] {
            test::WriteRecords("C:\\QV3\\", "BRBULJ.QV3", 80, std::vector<std::string>(12, "E:\\IN\\"));
            std::filesystem::resize_file(host, std::filesystem::file_size(host) - 80);
        },
        // Three counted, the second marked absent.
        [&] {
            std::filesystem::remove(host);
            r_open file("BRBULJ.QV3", kModeCreate, kRecordVersion, 20, kInOutPathLength, "C:\\QV3\\");
            ASSERT_TRUE(file.IsOpen());
            ASSERT_TRUE(file.IsFlagged());
            std::array<char, kInOutPathLength> record{'D', ':', '\\'};
            ASSERT_EQ(file.WriteRecord(1, record.data()), kInOutPathLength);
            ASSERT_EQ(file.WriteRecord(3, record.data()), kInOutPathLength);
            ASSERT_EQ(file.Close(), 0);
        },
    };
    for (std::size_t k = 0; k < damage.size(); ++k) {
        SCOPED_TRACE(k);
        damage[k]();
        const InOutPathsRead read = ReadInOutPathsSayingWhy();
        EXPECT_EQ(read.Paths, std::nullopt);
        EXPECT_TRUE(read.Damaged);
        EXPECT_EQ(read.Fault, Gb("(C:\\QV3\\BRBULJ.QV3)文件已损坏"));
    }
}

// opens-: a list of at most ten paths, each cut at its terminator or the record's end;
// refused-: no list at all.
TEST_F(InOutPathsTest, DamagedFilesOnDisk) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"opens-valid.QV3", {"D:\\OUT\\", "\\\\SERVER\\SHARE\\"}},
        {"opens-bytes-after-the-records.QV3", {"D:\\OUT\\", "\\\\SERVER\\SHARE\\"}},
        {"opens-path-without-terminator.QV3", {std::string(79, 'X'), "E:\\IN\\"}},
    };
    for (const test::DamagedFile& file : test::DamagedFiles("inout-paths")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\QV3\\BRBULJ.QV3", file.bytes);
        const auto paths = ReadInOutPaths();
        if (file.name.starts_with("refused-")) {
            EXPECT_EQ(paths, std::nullopt);
            continue;
        }
        ASSERT_TRUE(paths.has_value());
        EXPECT_LE(paths->size(), 10u);
        for (const std::string& path : *paths) EXPECT_LT(path.size(), 80u);
        if (const auto it = expected.find(file.name); it != expected.end()) {
            EXPECT_EQ(*paths, it->second);
        }
        if (file.name == "opens-twelve-records.QV3") {
            EXPECT_EQ(paths->size(), 10u);
        }
    }
}

TEST_F(InOutPathsTest, SeededDamageGivesNoListOrAShortOne) {
    ASSERT_TRUE(WriteInOutPaths({"D:\\OUT\\", "E:\\IN\\", "\\\\SERVER\\SHARE\\"}));
    const std::string whole = machine.ReadFile("C:\\QV3\\BRBULJ.QV3");
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = whole;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        if (round % 5 == 0) bytes.resize(random() % bytes.size());
        machine.WriteFile("C:\\QV3\\BRBULJ.QV3", bytes);
        const auto paths = ReadInOutPaths();
        if (!paths) continue;
        EXPECT_LE(paths->size(), 10u) << round;
        for (const std::string& path : *paths) EXPECT_LT(path.size(), 80u) << round;
    }
}

TEST_F(InOutPathsTest, RefusesWhatDoesNotFitARecord) {
    EXPECT_FALSE(WriteInOutPaths({std::string(80, 'A')}));
    EXPECT_FALSE(WriteInOutPaths(std::vector<std::string>(11, "A:\\")));
    EXPECT_FALSE(Stored());
}

// With the list there and with none, each look-up, open and read failing in turn: a list that
// is not surely absent is never taken for none, and what did not read is named.
TEST_F(InOutPathsTest, ACallThatFailsIsSaidNeverTakenForNoList) {
    for (const bool there : {false, true}) {
        if (there) ASSERT_TRUE(WriteInOutPaths({"D:\\OUT\\"}));
        for (const files::FileOp op : {files::FileOp::Info, files::FileOp::Open, files::FileOp::Read}) {
            for (int nth = 1;; ++nth) {
                files::FaultInjector::Clear();
                files::FaultInjector::FailNth(op, nth);
                const InOutPathsRead read = ReadInOutPathsSayingWhy();
                const bool fired = files::FaultInjector::Count(op) >= nth;
                files::FaultInjector::Clear();
                if (!fired) break;
                SCOPED_TRACE(testing::Message() << "list there " << there << ", op " << static_cast<int>(op) << " #" << nth);
                EXPECT_EQ(read.Paths, std::nullopt);
                EXPECT_FALSE(read.Damaged);
                EXPECT_NE(read.Fault.find("C:\\QV3\\BRBULJ.QV3"), std::string::npos);
            }
        }
        EXPECT_THAT(ReadInOutPaths(), Optional(there ? std::vector<std::string>{"D:\\OUT\\"} : std::vector<std::string>{}));
    }
}

TEST_F(InOutPathsTest, AFailingDiskLeavesTheOldListWhole) {
    ASSERT_TRUE(WriteInOutPaths({"D:\\OUT\\"}));
    const std::vector<std::string> next{"E:\\IN\\", "F:\\X\\", "G:\\Y\\"};
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const bool stored = WriteInOutPaths(next);
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) {
                EXPECT_TRUE(stored);
                ASSERT_TRUE(WriteInOutPaths({"D:\\OUT\\"}));
                break;
            }
            EXPECT_FALSE(stored) << static_cast<int>(op) << " " << nth;
            EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("D:\\OUT\\"))) << static_cast<int>(op) << " " << nth;
        }
    }
    files::FaultInjector::DiskFullAfter(100);
    EXPECT_FALSE(WriteInOutPaths(next));
    files::FaultInjector::Clear();
    EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("D:\\OUT\\")));
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host("C:\\QV3\\"))) {
        EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
}

}  // namespace
}  // namespace qv

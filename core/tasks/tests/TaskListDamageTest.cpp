// Damaged task lists and set lists, made here from valid ones and kept on disk in
// tests/corpus/task-list, replayed through every reader: nothing may crash, read out of bounds
// (the sanitizer build watches), or write anywhere but the install root and the task folders
// that exist.

#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "core/tasks/CurrentTask.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskListConversion.h"
#include "core/tasks/tests/TaskFixture.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

using test::MakeTask;

// Builds valid images of a current list, an old-layout list and a set list, damages copies of
// them, and feeds the results to the readers. SetUp keeps the images and a snapshot of the
// directory tree. The tests then damage chosen header fields and records, take files from the
// corpus, or change random bytes, and hand each result to Replay, which runs the start-up reads
// and compares the tree with the snapshot. The offsets below have to match the header that the
// record files are written with.
constexpr int kHeaderSize = 96;
// The count takes 4 bytes and the length and field count 2 each, so the three adjoin: 13 + 4 = 17
// and 17 + 2 = 19.
constexpr int kCountOffset = 13;
constexpr int kLengthOffset = 17;
constexpr int kFieldCountOffset = 19;
constexpr int kUserInt1Offset = 92;

// Writes the low byte first: 1000 with width 4 becomes E8 03 00 00. The width may be at most 4,
// and the caller must make sure that offset + width lies within the string.
void PutLe(std::string& bytes, std::size_t offset, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

class TaskListDamageTest : public test::TaskFixture {
protected:
    void SetUp() override {
        // Has to come first: it creates the install root that the lists are written into.
        TaskFixture::SetUp();
        MakeTaskFolder('D', "A1.QF3");
        MakeTaskFolder('D', "B2.QF3");
        MakeTaskFolder('D', "A1.QH3");
        WriteSets({{"S", "SET1", 'Y', 'K'}, {"T", "SET2", 'J', 'K'}});
        sets_ = machine.ReadFile("C:\\QV3\\SET.QVF");
        WriteList("CONFIG.QVF",
                  {MakeTask("A", 'D', "A1", 'Y', "2003", "SET1"), MakeTask("B", 'D', "B2", 'J', "2004", "SET2"),
                   MakeTask("C", 'E', "C3", 'N', "2002", "", kLocationInstallRoot)},
                  2, 3);
        list_ = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
        const std::string old = test::EncodedOldLayout(MakeTask("A", 'D', "A1", 'Y', "2003"));
        // The old-layout file exists just long enough to have its bytes read back, and is removed
        // so that no reader meets it.
        WriteRecordFile("OLD.QVF", kOldTaskRecordLength, {old, old}, 1, 5);
        oldList_ = machine.ReadFile("C:\\QV3\\OLD.QVF");
        std::filesystem::remove(machine.Host("C:\\QV3\\OLD.QVF"));
        // Must stay last: whatever appears after this snapshot counts as written by the readers.
        before_ = Tree();
    }

    // Every entry under the machine root.
    std::set<std::filesystem::path> Tree() const {
        std::set<std::filesystem::path> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Root())) {
            tree.insert(entry.path());
        }
        return tree;
    }

    // Writes the damaged files, runs every reader, and checks what was written.
    void Replay(const std::string& list, const std::string& sets, const std::string& what) {
        // Both lists get the same bytes, so the per-unit and the aggregation reads each meet the
        // damage.
        for (const char* name : {"CONFIG.QVF", "CONFIG.QVH"}) machine.WriteFile(std::string("C:\\QV3\\") + name, list);
        machine.WriteFile("C:\\QV3\\SET.QVF", sets);
        messages.Clear();
        // Without a fresh context, a task loaded by an earlier replay could satisfy the checks
        // below.
        Context() = TaskContext{};

        (void)ReadTaskList(kUnitTaskList);
        const int loaded = LoadCurrentTask();
        EXPECT_TRUE(loaded == 0 || loaded == 1) << what;
        // The caption must be filled even when no task could be loaded.
        EXPECT_FALSE(Context().MainCaption.empty()) << what;
        (void)BuildMainTitle();
        (void)ReadTaskList(kAggTaskList);
        // Whatever was loaded is a task whose folder exists, or none.
        if (Context().CurrentTaskNumber != 0) {
            EXPECT_TRUE(IsValidTaskRecord(Context().CurrentTask)) << what;
        }

        const std::filesystem::path qv3 = machine.Drive('C') / "QV3";
        for (const auto& path : Tree()) {
            // Exempts only direct entries of the install root; a new file in its TEMP folder would
            // still be checked.
            if (before_.count(path) || path.parent_path() == qv3) continue;
            EXPECT_EQ(path.filename(), "CONFIG.OLD") << what << ": " << path;
            // A CONFIG.OLD is accepted only in a folder that was there before, so a path taken
            // from a damaged record may not bring a new folder into being.
            EXPECT_TRUE(before_.count(path.parent_path())) << what << ": " << path;
        }
        for (const auto& entry : std::filesystem::directory_iterator(qv3)) {
            EXPECT_NE(entry.path().extension(), ".$$$") << what;
        }
    }

    std::string list_, oldList_, sets_;
    std::set<std::filesystem::path> before_;
};

TEST_F(TaskListDamageTest, MadeDamage) {
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (const std::string* source : {&list_, &oldList_}) {
        // The first four sizes end inside the header and 96 ends right after it. In the new layout
        // 168 leaves one whole record and 239 stops a byte short of the second; in the old one 168
        // lands 25 bytes into record 2.
        for (std::size_t size : {0, 1, 50, 95, 96, 96 + 10, 96 + 72, 96 + 72 + 71}) {
            // The old list has 96 + 2 * 47 = 190 bytes, so size 239 is skipped there instead of
            // replaying an uncut file as truncated.
            if (size <= source->size()) {
                cases.push_back({"truncated " + std::to_string(size), source->substr(0, size)});
            }
        }
        // As signed 32-bit numbers the first two are the largest value and -1. The largest times a
        // record length no longer fits 32 bits, and 4 is just one more than the new list holds.
        for (std::uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 1000u, 4u}) {
            std::string bytes = *source;
            PutLe(bytes, kCountOffset, count, 4);
            cases.push_back({"count " + std::to_string(count), bytes});
        }
        // 0 would break a division or a loop that steps by the length. 47 and 72 make each list
        // claim the other's layout, and the one that is its own length leaves it unharmed.
        for (std::uint32_t length : {0u, 1u, 36u, 72u, 47u, 65535u}) {
            std::string bytes = *source;
            PutLe(bytes, kLengthOffset, length, 2);
            cases.push_back({"length " + std::to_string(length), bytes});
        }
        for (std::uint32_t fields : {1u, 0xFFFFu, 3u}) {
            std::string bytes = *source;
            PutLe(bytes, kFieldCountOffset, fields, 2);
            cases.push_back({"fields " + std::to_string(fields), bytes});
        }
        // 0x80000000 is the lowest signed value. 3 is the last task of the new list but one past
        // the end of the two-record old list, and 4 is past the end of both.
        for (std::uint32_t current : {0x7FFFFFFFu, 0x80000000u, 3u, 4u}) {
            std::string bytes = *source;
            PutLe(bytes, kUserInt1Offset, current, 4);
            cases.push_back({"current " + std::to_string(current), bytes});
        }
        std::string garbage = *source;
        std::mt19937 random(7);
        // The header stays valid, so the reader gets as far as decoding the garbage; the fixed
        // seed gives the same bytes on every run.
        for (std::size_t i = kHeaderSize; i < garbage.size(); ++i) garbage[i] = static_cast<char>(random());
        cases.push_back({"garbage records", garbage});
        std::string noTerminators = *source;
        // No field contains a zero byte, so code that looks for a terminator instead of stopping
        // at the field's width would run on.
        std::memset(noTerminators.data() + kHeaderSize, 'Z', noTerminators.size() - kHeaderSize);
        cases.push_back({"no terminators", noTerminators});
    }
    for (const Case& c : cases) {
        Replay(c.bytes, sets_, c.what);
        std::string sets = sets_;
        // The second and third replays pair the same list with a damaged set list: first a huge
        // count, then a file cut 40 bytes after its header.
        PutLe(sets, kCountOffset, 0x7FFFFFFF, 4);
        Replay(c.bytes, sets, c.what + ", set count");
        Replay(c.bytes, sets_.substr(0, 96 + 40), c.what + ", sets truncated");
    }
}

// refused-: no list and nothing said. reads-N-: a list of the N records that pass the check,
// with a message for the ones left out or a list that ends before its count; the current task
// follows its record. Then the whole start-up reads the same file.
TEST_F(TaskListDamageTest, DamagedFilesOnDisk) {
    struct Expected {
        std::int32_t current;
        std::vector<std::string> messages;  // UTF-8
    };
    // The beginnings of two messages: the list is damaged and only the first N tasks were read,
    // and N tasks with a wrong drive, folder name or year were left out.
    const std::string cut = "任务表CONFIG.QVF已损坏,只读出了前";
    const std::string leftOut = "任务表CONFIG.QVF中有";
    const std::map<std::string, Expected> expected = {
        {"reads-3-valid.QVF", {2, {}}},
        {"reads-3-bytes-after-the-records.QVF", {2, {}}},
        {"reads-3-count-beyond-the-file.QVF", {2, {cut + "3个任务"}}},
        {"reads-3-count-huge.QVF", {2, {cut + "3个任务"}}},
        {"reads-2-record-cut.QVF", {2, {cut + "2个任务"}}},
        {"reads-2-drive-digit.QVF", {0, {leftOut + "1个任务的盘符、目录名或年度有错,已略去"}}},
        {"reads-2-location-2.QVF", {0, {leftOut + "1个任务的盘符、目录名或年度有错,已略去"}}},
        {"reads-2-location-negative.QVF", {2, {leftOut + "1个任务的盘符、目录名或年度有错,已略去"}}},
        {"reads-0-records-of-zeros.QVF", {0, {leftOut + "3个任务的盘符、目录名或年度有错,已略去"}}},
        {"reads-1-records-of-ff.QVF", {0, {leftOut + "2个任务的盘符、目录名或年度有错,已略去"}}},
        {"reads-3-current-beyond-the-list.QVF", {0, {}}},
        {"reads-3-current-negative.QVF", {0, {}}},
        {"reads-0-no-records.QVF", {0, {}}},
    };
    for (const test::DamagedFile& file : test::DamagedFiles("task-list")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\QV3\\CONFIG.QVF", file.bytes);
        messages.Clear();
        // Read on its own first, because Replay clears the messages that are compared here.
        const std::optional<TaskList> list = ReadTaskList(kUnitTaskList);
        if (file.name.starts_with("refused-")) {
            EXPECT_FALSE(list.has_value());
            EXPECT_TRUE(messages.Shown().empty());
        } else {
            ASSERT_TRUE(list.has_value());
            ASSERT_TRUE(file.name.starts_with("reads-"));
            // Skips the six characters of "reads-"; stoul stops at the next dash, so
            // reads-3-valid.QVF gives 3.
            EXPECT_EQ(list->Tasks.size(), std::stoul(file.name.substr(6)));
            for (const TaskRecord& task : list->Tasks) {
                EXPECT_TRUE(IsValidTaskRecord(task));
                EXPECT_LE(task.Name.size(), 30u);
                EXPECT_LE(task.FolderId.size(), 8u);
                EXPECT_LE(task.SetId.size(), 14u);
            }
            // 0 stands for no current task, otherwise the number counts from 1 and so may equal
            // the size.
            EXPECT_GE(list->CurrentTaskNumber, 0);
            EXPECT_LE(list->CurrentTaskNumber, static_cast<std::int32_t>(list->Tasks.size()));
            if (const auto it = expected.find(file.name); it != expected.end()) {
                EXPECT_EQ(list->CurrentTaskNumber, it->second.current);
                std::vector<std::string> said;
                for (const test::ShownMessage& shown : messages.Shown()) said.push_back(text::ToUtf8(shown.Trimmed()));
                EXPECT_EQ(said, it->second.messages);
            } else {
                // A corpus file without an entry in the table still has to keep to one message at
                // most.
                EXPECT_LE(messages.Shown().size(), 1u);
            }
        }
        Replay(file.bytes, sets_, file.name);
    }
}

TEST_F(TaskListDamageTest, RandomDamage) {
    // A fixed seed repeats the same 300 rounds, so the round number in a failure is enough to find
    // it again.
    std::mt19937 random(20240601);
    for (int round = 0; round < 300; ++round) {
        std::string list = round % 3 == 0 ? oldList_ : list_;
        std::string sets = sets_;
        const int flips = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < flips; ++i) {
            // About one change in four goes to the set list, the rest to the task list.
            std::string& target = random() % 4 == 0 ? sets : list;
            target[random() % target.size()] = static_cast<char>(random());
        }
        // Cut only after the changes, since picking a byte needs a size above zero. The + 1 lets
        // the result be anything from empty to uncut.
        if (random() % 5 == 0) list.resize(random() % (list.size() + 1));
        Replay(list, sets, "round " + std::to_string(round));
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace qv

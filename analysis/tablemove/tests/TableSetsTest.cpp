// Analysis tables on floppy sets: the marked tables numbered 1..k on the disks with their
// directory on disk 1, definitions alone or with results, more than 220 files spread over disks,
// and a load that appends the set after the task's own tables; a load that is refused, given up
// or hit by a fault anywhere, or ended at any step, leaves the task as it was.

#include "analysis/tablemove/TableSets.h"

#include <gtest/gtest.h>

#include "analysis/tablemove/tests/TableMoveFixture.h"
#include "core/messages/CodedMessage.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/FolderCrashSweep.h"
#include "testing/PromptAnswers.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SaveWays.h"
#include "testing/SentRecordFile.h"

namespace qv {
namespace {

using test::FilesOf;
using test::Folder;
using test::TableSpec;

constexpr std::int64_t kFloppyBytes = 1457664;

class TableSetsTest : public test::TableMoveFixture {
protected:
    // Unloads `marked` onto `count` disks of `capacity` bytes.
    int RunUnload(const std::vector<int>& marked, int count, bool withResults = true, int mode = kMoveEstimationTables,
                  std::int64_t capacity = kFloppyBytes) {
        ScriptUnload(count, capacity);
        const int result = UnloadTables(Mode(mode), 1, true, withResults, marked, progress);
        TakeOut(count);
        return result;
    }
    // Answers a load of `count` disks: disk 1, the confirmation (Yes), then the later disks.
    void ScriptConfirmedLoad(int count) {
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.Answer(ui::mrYes);
        for (int n = 2; n <= count; ++n) messages.AnswerAfter([this, n] { Insert(n); }, ui::mrYes);
    }
    std::string Header() const { return Gb("测试任务") + "\r\nT\r\nY\r\n2004\r\n"; }
};

TEST_F(TableSetsTest, TablesTwoAndFiveGoAsOneAndTwoAndComeBackAsFourAndFive) {
    PutTables({{"T1"}, {"T2"}, {"T3"}, {"T4"}, {"T5", 2}});
    const Folder before = TableFiles();
    ASSERT_EQ(RunUnload({2, 5}, 1), 1);
    EXPECT_EQ(disks[1]["QF3ANAL.001"], Header() + "CSBHBT.001\r\nCSBZBT.001\r\nR1.001\r\nCSBHBT.002\r\nCSBZBT.002\r\n"
                                                  "R1.002\r\nR2.002\r\n0\r\n");
    EXPECT_EQ(TagsOnDisk(disks[1]), (std::vector<std::string>{"T2", "T5"}));
    Folder expectedDisk = FilesOf("T2", 1);
    for (const auto& [name, bytes] : FilesOf("T5", 2, 2)) expectedDisk[name] = bytes;
    Folder onDisk = disks[1];
    onDisk.erase("QF3ANAL.001");
    onDisk.erase("BT.CSB");
    EXPECT_EQ(onDisk, expectedDisk);
    EXPECT_EQ(TableFiles(), before) << "the task is only read; its work folder is gone";
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().TempFolder))) {
        EXPECT_FALSE(files::IsWorkFileName(entry.path().filename().string())) << "the directory's work file is gone";
    }

    PutTables({{"X1"}, {"X2"}, {"X3"}});
    Folder expected = TableFiles();
    for (const auto& [name, bytes] : FilesOf("T2", 4)) expected[name] = bytes;
    for (const auto& [name, bytes] : FilesOf("T5", 5, 2)) expected[name] = bytes;
    ScriptConfirmedLoad(1);
    EXPECT_EQ(LoadTables(Mode(), 1, progress), 1);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"X1", "X2", "X3", "T2", "T5"}));
    EXPECT_EQ(TableFiles(), expected);
    ASSERT_EQ(messages.Shown().size(), 3u);  // the unload's disk, the load's disk, the set's task
    EXPECT_EQ(messages.Shown()[2].Trimmed(), Gb("软盘上测算的任务名为: 测试任务") + std::string(20, ' ') +
                                                 "\n" + Gb("装入到当前任务对吗?"));
}

// The task's directory is read before the set's question and written with the set's records
// added at the commit: another program that saves it meanwhile (a table of its own added, in
// place or whole) is refused and told it is in use, or its save is still there after the load.
TEST_F(TableSetsTest, ADirectorySavedByAnotherProgramDuringTheLoadIsRefusedOrKept) {
    PutTables({{"T1"}, {"T2"}});
    ASSERT_EQ(RunUnload({2}, 1), 1);
    const std::string directory = Context().AnalFolder + "BT.CSB";
    for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole}) {
        SCOPED_TRACE(test::SaveWayName(way));
        PutTables({{"X1"}, {"X2"}});
        messages.Clear();
        messages.AcceptNotices();
        test::WayEnd end = test::WayEnd::Failed;
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, directory, machine.Host(directory)); }, ui::mrYes);
        const int loaded = LoadTables(Mode(), 1, progress);
        if (test::OtherWasRefused(way, end, directory, machine.Host(directory))) {
            EXPECT_EQ(loaded, 1);
            EXPECT_EQ(Tags(), (std::vector<std::string>{"X1", "X2", "T2"}));
        }
    }
}

// The load writes the directory over its bytes as read: what no field of a record carries, the
// header's user integers and what follows the counted records (records another program appended
// and has not counted yet) stay, the set's records going after the counted ones.
TEST_F(TableSetsTest, ALoadKeepsWhatNoFieldOfTheDirectoryCarries) {
    PutTables({{"T1"}, {"T2"}});
    ASSERT_EQ(RunUnload({2}, 1), 1);
    PutTables({{"X1"}, {"X2"}});
    test::PutBytesNoFieldCarries(machine, 2, "<mark>", "<after the records>", 40);
    const test::DirectoryOnDisk before = test::ReadDirectoryOnDisk(machine);
    ScriptConfirmedLoad(1);
    ASSERT_EQ(LoadTables(Mode(), 1, progress), 1);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"X1", "X2", "T2"}));
    const test::DirectoryOnDisk after = test::ReadDirectoryOnDisk(machine);
    ASSERT_EQ(after.records.size(), 3u);
    EXPECT_EQ(std::vector(after.records.begin(), after.records.begin() + 2), before.records);
    EXPECT_EQ(after.after, "<after the records>");
    EXPECT_EQ(after.header.UserInts[1], 40);
}

TEST_F(TableSetsTest, ResultsTravelOnlyWhenAskedInEitherMode) {
    struct Case {
        const char* what;
        int mode;
        bool withResults;
        const char* control;  // the names on disk 1
        const char* directory;
    };
    const Case cases[] = {
        {"estimation, definitions", kMoveEstimationTables, false, "CSBHBT.001\r\nCSBZBT.001\r\n", "BT.CSB"},
        {"estimation, with results", kMoveEstimationTables, true, "CSBHBT.001\r\nCSBZBT.001\r\nR1.001\r\nR2.001\r\n",
         "BT.CSB"},
        {"simple, definitions", kMoveSimpleTables, false, "JBBGETJG.001\r\nJBBHBT.001\r\n", "BT.JBB"},
        {"simple, with results", kMoveSimpleTables, true, "JBBGETJG.001\r\nJBBHBT.001\r\nR1.001\r\nR2.001\r\n", "BT.JBB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disks.clear();
        ClearDrive();
        PutTables({{"T1"}, {"T2", 2}}, c.mode);
        ASSERT_EQ(RunUnload({2}, 1, c.withResults, c.mode), 1);
        const std::string prefix = c.mode == kMoveSimpleTables ? "QF3JSTJ.001" : "QF3ANAL.001";
        EXPECT_EQ(disks[1][prefix], Header() + c.control + "0\r\n");
        EXPECT_EQ(TagsOnDisk(disks[1], c.directory), std::vector<std::string>{"T2"});
    }
}

TEST_F(TableSetsTest, NothingToWriteAsksForNoDisk) {
    PutTables({{"T1"}, {"T2", 1, false}});
    const Folder before = TableFiles();
    EXPECT_EQ(UnloadTables(Mode(), 1, true, true, {}, progress), 0) << "nothing marked";
    EXPECT_EQ(UnloadTables(Mode(), 1, true, true, {2}, progress), 0) << "a marked table without files";
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(TableFiles(), before);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(Context().AnalFolder) / "ANAL"));
}

// A table folder that did not list is no table without files: the set stops before any disk,
// naming the folder.
TEST_F(TableSetsTest, AFolderThatDidNotListUnloadsNothing) {
    messages.AcceptNotices();
    PutTables({{"T1"}, {"T2"}});
    files::FaultInjector::FailNth(files::FileOp::List, 1);
    EXPECT_EQ(UnloadTables(Mode(), 1, true, true, {2}, progress), 0);
    const std::filesystem::path failed = files::FaultInjector::FailedFile();
    files::FaultInjector::Clear();
    EXPECT_EQ(failed, machine.Host(Context().AnalFolder).parent_path() / "ANAL") << "the tables' folder did not list";
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{text::ToUtf8(Context().AnalFolder) + "读文件错!"});
    EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
}

// A result is a record file the other side reads whole: one cut short or whose signature is
// overwritten stops the set before any disk, named, in either mode.
TEST_F(TableSetsTest, ADamagedResultIsNotUnloaded) {
    messages.AcceptNotices();
    for (const int mode : {kMoveEstimationTables, kMoveSimpleTables}) {
        PutTables({{"T1"}, {"T2"}}, mode);
        const std::string whole = test::WriteSentRecordFile(machine, Mode(mode).Folder, "R1.002", 4, 200, 3);
        for (const test::DamagedRecordFile& c : test::DamagedRecordFiles(whole)) {
            SCOPED_TRACE(std::to_string(mode) + " " + c.what);
            machine.WriteFile(Mode(mode).Folder + "R1.002", c.bytes);
            ClearDrive();
            messages.Clear();
            EXPECT_EQ(UnloadTables(Mode(mode), 1, true, true, {2}, progress), 0);
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(R1.002)文件已损坏,没有卸出任何文件"});
            EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
        }
        machine.WriteFile(Mode(mode).Folder + "R1.002", whole);
        disks.clear();
        ClearDrive();
        messages.Clear();
        EXPECT_EQ(RunUnload({2}, 1, true, mode), 1) << "whole, it goes";
    }
}

TEST_F(TableSetsTest, MoreThan220FilesSpreadOverDisks) {
    PutTables({{"T1", 229}});
    ASSERT_EQ(RunUnload({1}, 2), 1);
    const std::string& disk1 = disks[1]["QF3ANAL.001"];
    const std::string& disk2 = disks[2]["QF3ANAL.002"];
    EXPECT_EQ(std::count(disk1.begin(), disk1.end(), '\n'), 4 + 220 + 1);
    EXPECT_TRUE(disk1.ends_with(".001\r\n1\r\n"));
    EXPECT_EQ(std::count(disk2.begin(), disk2.end(), '\n'), 11 + 1) << "231 files: 220 and 11";
    EXPECT_TRUE(disk2.ends_with(".001\r\n0\r\n"));
    EXPECT_EQ(disks[2].count("BT.CSB"), 0u);
    Folder onDisks = disks[1];
    for (const auto& [name, bytes] : disks[2]) onDisks[name] = bytes;
    for (const std::string name : {"QF3ANAL.001", "QF3ANAL.002", "BT.CSB"}) onDisks.erase(name);
    EXPECT_EQ(onDisks, FilesOf("T1", 1, 229));
}

// The three kinds of table the form moves (测算分析装卸, 简表装卸, 单表装卸).
constexpr int kEveryMode[] = {kMoveEstimationTables, kMoveSimpleTables, kMoveSingleTables};

// The files of A: by name and size, as a sweep run ends.
std::string DiskFiles(const std::filesystem::path& drive) {
    std::string files;
    for (const auto& [name, bytes] : test::ReadFolder(drive)) files += name + "=" + std::to_string(bytes.size()) + ";";
    return files;
}

// Table 2 of a task whose tables are record files, as a task holds them (damage in them shows),
// in the mode's folder.
void PutRecordTables(const test::MachineRoot& machine, int mode) {
    test::PutTables(machine, {{"T1"}, {"T2", 2}}, mode);
    std::uint32_t seed = 1;
    for (const auto& [name, bytes] : test::FilesOf("T2", 2, 2, true, mode)) {
        (void)test::WriteSentRecordFile(machine, TableMoveModeOf(mode).Folder, name, 3, 40, seed++);
    }
}

// Table 2 unloaded as a set on the disk in A:, in each mode, each read failing in turn and each
// of its files and the directory damaged: the unload says what did not read, naming it, and the
// disk holds no set; or it holds what a clean unload writes.
TEST_F(TableSetsTest, UnloadReadFaultSweep) {
    files::SetDriveCapacityForTests('A', kFloppyBytes);
    for (const int mode : kEveryMode) {
        SCOPED_TRACE(mode);
        PutRecordTables(machine, mode);
        const std::filesystem::path folder = machine.Host(Mode(mode).Folder);
        const test::FolderImage tables(folder);
        test::PromptAnswers answers(1);
        // What a clean unload puts on the disk: the files the sweep holds.
        ASSERT_EQ(UnloadTables(Mode(mode), 1, true, true, {2}, progress), 1);
        test::ReadFaultSweep sweep;
        for (const auto& [name, bytes] : test::ReadFolder(DriveA())) sweep.written.push_back(DriveA() / name);
        sweep.reset = [&] {
            tables.Restore();
            ClearDrive();
        };
        for (const auto& [name, bytes] : test::ReadFolder(folder)) {
            if (name == Mode(mode).Directory || name.ends_with(".002")) sweep.inputs.push_back(test::RecordFileInput(folder / name));
        }
        sweep.run = [&] {
            answers.Clear();
            const int unloaded = UnloadTables(Mode(mode), 1, true, true, {2}, progress);
            return test::SweepOutcome{unloaded != 1, answers.said, DiskFiles(DriveA())};
        };
        const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
        EXPECT_GT(summary.cleanReads, 0);
        EXPECT_GT(summary.saidFailed, 0);
    }
}

// A set of table 2 loaded from the disk in A: after the task's own table, in each mode, each
// read failing in turn and each file of the disk damaged: the load says what did not read,
// naming it, and the task's tables stay as they were; or it loads what a clean load does.
TEST_F(TableSetsTest, LoadReadFaultSweep) {
    files::SetDriveCapacityForTests('A', kFloppyBytes);
    for (const int mode : kEveryMode) {
        SCOPED_TRACE(mode);
        PutRecordTables(machine, mode);
        ClearDrive();
        {
            test::PromptAnswers answers(1);
            ASSERT_EQ(UnloadTables(Mode(mode), 1, true, true, {2}, progress), 1);
        }
        test::PutTables(machine, {{"X1"}}, mode);
        const std::filesystem::path folder = machine.Host(Mode(mode).Folder);
        const test::FolderImage tables(folder);
        const test::FolderImage disk(DriveA());
        // The disk prompt and the set's task answered Yes; a prompt for a disk again, No.
        test::PromptAnswers answers(2);
        test::ReadFaultSweep sweep;
        sweep.reset = [&] {
            tables.Restore();
            disk.Restore();
        };
        sweep.inputs = test::InputsIn(DriveA());
        sweep.run = [&] {
            answers.Clear();
            const int loaded = LoadTables(Mode(mode), 1, progress);
            return test::SweepOutcome{loaded != 1, answers.said, DiskFiles(folder)};
        };
        sweep.reset();
        answers.Clear();
        ASSERT_EQ(LoadTables(Mode(mode), 1, progress), 1);
        for (const auto& [name, bytes] : test::ReadFolder(folder)) sweep.written.push_back(folder / name);
        // The folder itself, which the load flushes after its moves.
        sweep.written.push_back(folder);
        const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
        EXPECT_GT(summary.cleanReads, 0);
        EXPECT_GT(summary.saidFailed, 0);
    }
}

// A set of two disks (table 5's second result cut across them) refused or given up in every way
// the load knows: the task keeps its three tables, files and records alike.
class RefusedLoadTest : public TableSetsTest {
protected:
    void SetUp() override {
        PutTables({{"T1"}, {"T2"}, {"T3"}, {"T4"}, {"T5", 2}});
        machine.WriteFile(Context().AnalFolder + "R2.005", test::Pattern(15000, 9));
        ASSERT_EQ(RunUnload({2, 5}, 2, true, kMoveEstimationTables, 12288), 1);
        ASSERT_EQ(disks[1]["QF3ANAL.001"].substr(disks[1]["QF3ANAL.001"].size() - 11), "R2.002\r\n2\r\n");
        PutTables({{"X1"}, {"X2"}, {"X3"}});
        before_ = test::ReadFolder(machine.Host(Context().AnalFolder));
        messages.Clear();
    }
    void ExpectTaskUnchanged() {
        EXPECT_EQ(test::ReadFolder(machine.Host(Context().AnalFolder)), before_);
        EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "T.QF3" / "ANAL.$$$")) << "the work folder is removed";
    }
    Folder before_;
};

TEST_F(RefusedLoadTest, EveryRefusalSaysWhyAndChangesNothing) {
    const auto recordFileOf = [this](int length) {
        std::filesystem::create_directories(machine.Drive('C') / "DISKDIR");
        test::WriteRecordBytes("C:\\DISKDIR\\", "ODD.CSB", length, {std::vector<std::uint8_t>(length, 'x')});
        return test::ReadFolder(machine.Drive('C') / "DISKDIR")["ODD.CSB"];
    };
    const auto renameOnDisk = [this](const std::string& from, const std::string& to) {
        std::string& control = disks[1]["QF3ANAL.001"];
        control.replace(control.find(from), from.size(), to);
        disks[1][to] = disks[1][from];
        disks[1].erase(from);
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool confirmed;  // the confirmation comes and is answered Yes
        int later;       // later disk prompts answered: -1 none, 0 No
        const char* said;
    };
    const Case cases[] = {
        {"another period kind", [] { Context().CurrentTask.PeriodKind = kPeriodQuarterly; }, false, -1,
         "任务类别不对,不能装入"},
        {"a directory of 47-byte records", [&] { disks[1]["BT.CSB"] = recordFileOf(47); }, true, -1,
         "软盘内容不对,不能装入"},
        {"no directory", [this] { disks[1].erase("BT.CSB"); }, true, -1, "软盘内容不对,不能装入"},
        {"a name numbered beyond the set", [&] { renameOnDisk("R1.001", "R1.003"); }, true, -1,
         "(QF3ANAL.001)文件已损坏,不能装入\n装入没有完成,原有文件没有改变"},
        {"a name without a number", [&] { renameOnDisk("R1.001", "R1.ABC"); }, true, -1,
         "(QF3ANAL.001)文件已损坏,不能装入\n装入没有完成,原有文件没有改变"},
        {"a name numbered 0", [&] { renameOnDisk("R1.001", "R1.000"); }, true, -1,
         "(QF3ANAL.001)文件已损坏,不能装入\n装入没有完成,原有文件没有改变"},
        {"given up at disk 2", [] {}, true, 0, "装入没有完成,原有文件没有改变"},
    };
    const std::map<int, Folder> set = disks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disks = set;
        Context().CurrentTask.PeriodKind = kPeriodMonthly;
        c.arrange();
        messages.Clear();
        messages.AcceptNotices();
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        if (c.confirmed) messages.Answer(ui::mrYes);
        if (c.later == 0) messages.Answer(ui::mrNo);
        EXPECT_EQ(LoadTables(Mode(), 1, progress), 0);
        ExpectTaskUnchanged();
        EXPECT_EQ(messages.TrimmedTextsUtf8().back(), c.said);
    }
    Context().CurrentTask.PeriodKind = kPeriodMonthly;
    messages.Clear();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrNo);
    EXPECT_EQ(LoadTables(Mode(), 1, progress), 0) << "No at the confirmation";
    ExpectTaskUnchanged();
}

// The file fault seam over the whole load: whatever fails, the task has its three tables or all
// five, never files without records or records without files.
TEST_F(RefusedLoadTest, FaultAnywhereLeavesTheTaskAsItWasOrWhole) {
    const int loaded = [&] {
        ScriptConfirmedLoad(2);
        const int result = LoadTables(Mode(), 1, progress);
        return result;
    }();
    ASSERT_EQ(loaded, 1);
    const Folder whole = test::ReadFolder(machine.Host(Context().AnalFolder));
    for (const files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Rename,
                                   files::FileOp::Sync, files::FileOp::Remove}) {
        for (int nth = 1; nth < 80; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            PutTables({{"X1"}, {"X2"}, {"X3"}});
            int asked = 0;
            const ui::MessageHandler previous = ui::SetMessageHandler([&](const ui::MessageSpec& spec) {
                if (spec.buttons != ui::MessageButtons::YesNo) return static_cast<int>(ui::mrOk);
                ++asked;
                if (spec.text.find(Gb("号盘插入驱动器")) != std::string::npos) {
                    const int disk = asked == 1 ? 1 : asked - 1;
                    if (disk > 2) return static_cast<int>(ui::mrNo);
                    Insert(disk);
                }
                return static_cast<int>(ui::mrYes);
            });
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const int result = LoadTables(Mode(), 1, progress);
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            ui::SetMessageHandler(previous);
            const Folder now = test::ReadFolder(machine.Host(Context().AnalFolder));
            EXPECT_EQ(now, result == 1 ? whole : before_);
            if (seen < nth) break;
        }
    }
}

// A load ended before each write, flush, second name and rename: the task has its three tables or
// all five, never the set's files without their records.
TEST_F(RefusedLoadTest, ACutAnywhereLeavesTheTaskAsItWasOrWhole) {
    const std::string anal = Context().AnalFolder;
    const test::FolderImage image(machine.Host(anal));
    test::CrashSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        int asked = 0;
        const ui::MessageHandler previous = ui::SetMessageHandler([&](const ui::MessageSpec& spec) {
            if (spec.buttons != ui::MessageButtons::YesNo) return static_cast<int>(ui::mrOk);
            if (spec.text.find(Gb("号盘插入驱动器")) != std::string::npos) Insert(++asked);
            return static_cast<int>(ui::mrYes);
        });
        (void)LoadTables(Mode(), 1, progress);
        ui::SetMessageHandler(previous);
    };
    sweep.files = [&] { return test::RecordFolderBytes(machine, anal); };
    sweep.folders = {anal};
    const int cuts = test::RunCrashSweep(sweep);
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 8);
}

}  // namespace
}  // namespace qv

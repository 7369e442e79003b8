// Floppy sets written and read back: where files are cut, what each disk's control file says,
// a set of three disks rejoined byte for byte, and the disk prompt's answers to a drive without
// a disk, a protected disk, a full one and the wrong disk. A load changes nothing of the task
// unless the whole set came in.

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "exchange/floppy/PromptDisk.h"
#include "exchange/floppy/UnloadToFloppies.h"
#include "testing/CrashSweep.h"
#include "testing/FloppyDisks.h"
#include "testing/FolderBytes.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/SentRecordFile.h"
#include "testing/Unprivileged.h"

namespace qv {
namespace {

using test::Folder;
using test::kTaskData;
using test::Pattern;

TaskRecord Task() {
    TaskRecord task;
    task.Name = Gb("月报");
    task.FolderId = "T";
    task.PeriodKind = kPeriodMonthly;
    task.Year = "2004";
    task.TransferMark = "XY";
    return task;
}

// The header as a set without the transfer mark carries it.
TaskRecord HeaderWithoutMark() {
    TaskRecord task = Task();
    task.TransferMark.clear();
    return task;
}

// The control file of disk n of the kept disks, as its lines.
std::string ControlText(const Folder& disk, int n, std::string_view prefix = "QF3DATA") {
    char name[32];
    std::snprintf(name, sizeof name, "%s.%03d", std::string(prefix).c_str(), n);
    const auto it = disk.find(name);
    return it == disk.end() ? std::string("<none>") : it->second;
}

class FloppySetTest : public test::FloppyFixture {
protected:
    UnloadRequest Unload(std::vector<std::string> names, bool wipe = true) const {
        UnloadRequest request;
        request.Prompt.Set = {1, std::string(kDataSetPrefix)};
        request.Prompt.Wipe = wipe;
        request.SourceFolder = std::string(kTaskData);
        request.Files = std::move(names);
        request.Header = Task();
        return request;
    }
    LoadRequest Load(std::string target, bool overwrite = true) const {
        LoadRequest request;
        request.Prompt.Set = {1, std::string(kDataSetPrefix)};
        request.TargetFolder = std::move(target);
        request.Overwrite = overwrite;
        return request;
    }
    // Unloads `names` onto disks of `capacity` bytes, expecting `count` disks.
    UnloadResult RunUnload(std::vector<std::string> names, std::int64_t capacity, int count) {
        ScriptUnload(count, capacity);
        test::RecordingProgress progress;
        const UnloadResult result = UnloadToFloppies(Unload(std::move(names)), progress);
        TakeOut(count);
        return result;
    }
    test::RecordingProgress progress;
};

constexpr std::int64_t kNineThousandRounded = 9216;  // 9000 bytes in 512-byte units
constexpr std::int64_t kExactFill = kFloppyReserve + kNineThousandRounded;

TEST_F(FloppySetTest, RoomDecidesWholeFileCutOrNextDisk) {
    struct Case {
        const char* what;
        std::int64_t capacity;
        int disks;
        std::string disk1;  // the control file after the header
        std::string disk2;
        std::size_t partOnDisk1;  // bytes of B.04D on disk 1
    };
    const Case cases[] = {
        {"exactly full: A whole, B starts disk 2", kExactFill, 2, "A.04D\r\n1\r\n", "B.04D\r\n0\r\n", 0},
        {"99 bytes left: B moves whole", kExactFill + 99, 2, "A.04D\r\n1\r\n", "B.04D\r\n0\r\n", 0},
        {"100 bytes left: a 100-byte part", kExactFill + 100, 2, "A.04D\r\nB.04D\r\n2\r\n", "B.04D\r\n0\r\n", 100},
        {"room for both", kExactFill + 1024, 1, "A.04D\r\nB.04D\r\n0\r\n", "<none>", 1000},
    };
    Put("A.04D", Pattern(9000, 1));
    Put("B.04D", Pattern(1000, 2));
    const std::string header = Gb("月报") + "\r\nT\r\nY\r\n2004\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disks.clear();
        ClearDrive();
        const UnloadResult result = RunUnload({"A.04D", "B.04D"}, c.capacity, c.disks);
        EXPECT_EQ(result.Outcome, FloppyOutcome::Done);
        EXPECT_EQ(result.Disks, c.disks);
        EXPECT_EQ(ControlText(disks[1], 1), header + c.disk1);
        EXPECT_EQ(ControlText(disks[2], 2), c.disk2);
        EXPECT_EQ(disks[1]["A.04D"], Pattern(9000, 1));
        if (c.partOnDisk1 > 0) {
            EXPECT_EQ(disks[1]["B.04D"], Pattern(1000, 2).substr(0, c.partOnDisk1));
        }
        EXPECT_FALSE(std::filesystem::exists(Data() / "DATA")) << "the work folder is removed";

        // Back into an empty folder, byte for byte.
        std::filesystem::remove_all(machine.Drive('C') / "NEW");
        std::filesystem::create_directories(machine.Drive('C') / "NEW");
        ScriptLoad(c.disks);
        const LoadResult loaded = LoadFromFloppies(Load("C:\\NEW\\"), progress);
        EXPECT_EQ(loaded.Outcome, FloppyOutcome::Done);
        EXPECT_EQ(loaded.Header, HeaderWithoutMark());
        EXPECT_EQ(test::ReadFolder(machine.Drive('C') / "NEW"),
                  (Folder{{"A.04D", Pattern(9000, 1)}, {"B.04D", Pattern(1000, 2)}}));
    }
}

TEST_F(FloppySetTest, FileCutTwiceComesBackWhole) {
    Put("BIG.04D", Pattern(25000, 3));
    Put("Z.JTJ", Pattern(10, 4));
    const UnloadResult result = RunUnload({"BIG.04D", "Z.JTJ"}, kExactFill, 3);
    ASSERT_EQ(result.Outcome, FloppyOutcome::Done);
    EXPECT_EQ(ControlText(disks[2], 2), "BIG.04D\r\n2\r\n") << "disk 2 holds only the middle part";
    EXPECT_EQ(disks[2]["BIG.04D"].size(), static_cast<std::size_t>(kNineThousandRounded));
    EXPECT_EQ(ControlText(disks[3], 3), "BIG.04D\r\nZ.JTJ\r\n0\r\n");

    ScriptLoad(3);
    const LoadResult loaded = LoadFromFloppies(Load(std::string(kTaskData)), progress);
    EXPECT_EQ(loaded.Outcome, FloppyOutcome::Done);
    EXPECT_EQ(test::ReadFolder(Data()), (Folder{{"BIG.04D", Pattern(25000, 3)}, {"Z.JTJ", Pattern(10, 4)}}));
}

TEST_F(FloppySetTest, SmallDiskWithoutWipeTakesOnlyItsControlFile) {
    Put("A.04D", Pattern(3000, 5));
    files::SetDriveCapacityForTests('A', 1500);
    messages.Answer(ui::mrYes);
    messages.AnswerAfter([this] {
        TakeOut(1);
        files::SetDriveCapacityForTests('A', 20000);
    }, ui::mrYes);
    const UnloadResult result = UnloadToFloppies(Unload({"A.04D"}, false), progress);
    TakeOut(2);
    EXPECT_EQ(result.Outcome, FloppyOutcome::Done);
    EXPECT_EQ(disks[1].size(), 1u);
    EXPECT_EQ(ControlText(disks[1], 1), Gb("月报") + "\r\nT\r\nY\r\n2004\r\n1\r\n");
    EXPECT_EQ(ControlText(disks[2], 2), "A.04D\r\n0\r\n");
}

// A folder inside the one unloaded, named as it is (the aggregation program stages its upload
// sets in DATA\DATA\), is the person's: the unload leaves it and its files alone.
TEST_F(FloppySetTest, AnUnloadLeavesAFolderOfItsFolderAlone) {
    Put("A.04D", Pattern(100, 1));
    Put("DATA\\STAGED.04D", "staged");
    ASSERT_EQ(RunUnload({"A.04D"}, 20000, 1).Outcome, FloppyOutcome::Done);
    EXPECT_EQ(machine.ReadFile(std::string(kTaskData) + "DATA\\STAGED.04D"), "staged");
}

TEST_F(FloppySetTest, ParameterSetsCarryTheTransferMark) {
    Put("BT.FHB", Pattern(100, 6));
    UnloadRequest request = Unload({"BT.FHB"});
    request.Prompt.Set.Prefix = std::string(kParaSetPrefix);
    ScriptUnload(1, 20000);
    ASSERT_EQ(UnloadToFloppies(request, progress).Outcome, FloppyOutcome::Done);
    EXPECT_EQ(test::ReadFolder(DriveA())["QF3PARA.001"], Gb("月报") + "\r\nT\r\nY/XY\r\n2004\r\nBT.FHB\r\n0\r\n");
}

// A set may give its files other names on the disks, list at most so many a disk, and carry an
// unlisted file on disk 1 with room kept for it.
TEST_F(FloppySetTest, RenamedFilesListLimitAndUnlistedFileOnDiskOne) {
    Put("A.04D", Pattern(9000, 1));
    Put("B.04D", Pattern(1000, 2));
    Put("C.04D", Pattern(10, 3));
    machine.WriteFile("C:\\LIST.$$$", "directory");
    const std::string header = Gb("月报") + "\r\nT\r\nY\r\n2004\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> names;  // on the disks
        std::size_t limit;
        std::int64_t extra;  // bytes kept on disk 1 for the unlisted file
        std::int64_t capacity;
        std::vector<std::string> controls;
    };
    const Case cases[] = {
        {"renamed", {"X.001", "Y.002", "Z.002"}, 0, 0, 20000, {header + "X.001\r\nY.002\r\nZ.002\r\n0\r\n"}},
        {"two a disk", {}, 2, 0, 20000, {header + "A.04D\r\nB.04D\r\n1\r\n", "C.04D\r\n0\r\n"}},
        {"a full last disk ends the set", {}, 1, 0, 20000,
         {header + "A.04D\r\n1\r\n", "B.04D\r\n1\r\n", "C.04D\r\n0\r\n"}},
        // 2048 + 470 kept is 2560 in whole units: 8704 bytes of room cut A.04D.
        {"room kept on disk 1", {}, 0, 470, kExactFill, {header + "A.04D\r\n2\r\n", "A.04D\r\nB.04D\r\nC.04D\r\n0\r\n"}},
        {"room kept fits", {}, 0, 470, kExactFill + 512, {header + "A.04D\r\n1\r\n", "B.04D\r\nC.04D\r\n0\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disks.clear();
        ClearDrive();
        UnloadRequest request = Unload({"A.04D", "B.04D", "C.04D"});
        request.DiskNames = c.names;
        request.MaxFilesPerDisk = c.limit;
        request.FirstDiskUnlisted = {{"C:\\LIST.$$$", "BT.CSB"}};
        request.FirstDiskExtraReserve = c.extra;
        const int count = static_cast<int>(c.controls.size());
        ScriptUnload(count, c.capacity);
        const UnloadResult result = UnloadToFloppies(request, progress);
        TakeOut(count);
        EXPECT_EQ(result.Outcome, FloppyOutcome::Done);
        EXPECT_EQ(result.Disks, count);
        for (int n = 1; n <= count; ++n) EXPECT_EQ(ControlText(disks[n], n), c.controls[static_cast<std::size_t>(n - 1)]) << n;
        EXPECT_EQ(disks[1]["BT.CSB"], "directory");
        EXPECT_EQ(disks.count(2) ? disks[2].count("BT.CSB") : 0u, 0u) << "only disk 1 carries it";
        if (!c.names.empty()) {
            EXPECT_EQ(disks[1]["X.001"], Pattern(9000, 1));
            EXPECT_EQ(disks[1]["Z.002"], Pattern(10, 3));
            EXPECT_EQ(disks[1].count("A.04D"), 0u);
        }
        EXPECT_EQ(test::ReadFolder(Data(), false).size(), 3u) << "the task's files are only read";
    }
}

TEST_F(FloppySetTest, UnreadableFileIsNamedAfterTheSet) {
    Put("A.04D", Pattern(10, 7));
    messages.AcceptNotices();
    ScriptUnload(1, 20000);
    const UnloadResult result = UnloadToFloppies(Unload({"GONE.04D", "A.04D"}), progress);
    EXPECT_EQ(result.Outcome, FloppyOutcome::Done);
    EXPECT_EQ(result.Unreadable, std::vector<std::string>{"GONE.04D"});
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[1], "(GONE.04D)不能读,没有卸出");
}

TEST_F(FloppySetTest, AnUnreadableFileStopsASetThatTravelsWholeBeforeAnyDisk) {
    Put("A.04D", Pattern(10, 7));
    UnloadRequest request = Unload({"A.04D", "GONE.04D"});
    request.StopOnUnreadable = true;
    messages.AcceptNotices();
    const UnloadResult result = UnloadToFloppies(request, progress);
    EXPECT_EQ(result.Outcome, FloppyOutcome::NotStarted);
    EXPECT_EQ(result.Unreadable, std::vector<std::string>{"GONE.04D"});
    ASSERT_EQ(messages.Shown().size(), 1u) << "no disk asked for";
    EXPECT_EQ(messages.TrimmedTextsUtf8()[0], "(GONE.04D)不能读,没有卸出任何文件");
    EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
}

// A set none of whose files can be read asks for no disk and writes nothing: a control file on
// the disk would describe an empty set as a whole one.
TEST_F(FloppySetTest, AnUnloadOfNothingReadableWritesNothing) {
    messages.AcceptNotices();
    const UnloadResult result = UnloadToFloppies(Unload({"GONE.04D"}), progress);
    EXPECT_EQ(result.Outcome, FloppyOutcome::NotStarted);
    ASSERT_EQ(messages.Shown().size(), 1u) << "no disk asked for";
    EXPECT_EQ(messages.TrimmedTextsUtf8()[0], "(GONE.04D)不能读,没有卸出任何文件");
    EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
}

// A record file that its readers refuse stops the set before the first disk, named; one that
// is whole beside it goes as before.
TEST_F(FloppySetTest, ADamagedRecordFileStopsTheSetBeforeAnyDisk) {
    const std::string whole = test::WriteSentRecordFile(machine, kTaskData, "B.04D", 10, 100, 3);
    (void)test::WriteSentRecordFile(machine, kTaskData, "A.04D", 2, 50, 4);  // stays whole
    messages.AcceptNotices();
    for (const test::DamagedRecordFile& c : test::DamagedRecordFiles(whole)) {
        SCOPED_TRACE(c.what);
        Put("B.04D", c.bytes);
        messages.Clear();
        UnloadRequest request = Unload({"A.04D", "B.04D", "B.JTJ"});
        request.RecordFiles = {"A.04D", "B.04D"};
        const UnloadResult result = UnloadToFloppies(request, progress);
        EXPECT_EQ(result.Outcome, FloppyOutcome::NotStarted);
        ASSERT_EQ(messages.Shown().size(), 1u) << "no disk asked for";
        EXPECT_EQ(messages.TrimmedTextsUtf8()[0], "(B.04D)文件已损坏,没有卸出任何文件");
        EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
    }
    Put("B.04D", whole);
    Put("B.JTJ", "settings");
    messages.Clear();
    ScriptUnload(1, 200000);
    UnloadRequest request = Unload({"A.04D", "B.04D", "B.JTJ"});
    request.RecordFiles = {"A.04D", "B.04D"};
    EXPECT_EQ(UnloadToFloppies(request, progress).Outcome, FloppyOutcome::Done);
    TakeOut(1);
    EXPECT_EQ(disks[1]["B.04D"], whole);
}

TEST_F(FloppySetTest, PromptSaysWhatIsWrongAndAsksAgain) {
    DiskPrompt load;
    load.Set = {1, std::string(kDataSetPrefix)};
    DiskPrompt unload = load;
    unload.Unload = true;
    unload.Wipe = true;
    struct Case {
        const char* what;
        DiskPrompt prompt;
        int disk;
        std::function<void()> arrange;
        const char* said;
    };
    const auto noDisk = [this] { std::filesystem::remove_all(DriveA()); };
    const Case cases[] = {
        {"no disk, load", load, 1, noDisk, "软盘没有装好,请重新安装"},
        {"no disk, unload", unload, 1, noDisk, "软盘没有装好,请重新安装"},
        {"full after the wipe", unload, 1, [] { files::SetDriveCapacityForTests('A', 10239); }, "软盘满,请换软盘"},
        // A probe that does not open is named, never guessed to be an unformatted disk.
        {"the write probe does not open", unload, 1, [this] { std::filesystem::create_directories(DriveA() / "$$$.$$$"); },
         "(A:\\$$$.$$$)打不开,软盘读写错误,请换软盘"},
        {"disk 1 without its control file", load, 1, [] {}, "软盘内容不对,不能装入"},
        {"a later disk without its control file", load, 2,
         [this] { std::ofstream(DriveA() / "QF3DATA.001") << "X\r\n"; }, "盘号错,请换软盘"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        machine.Drive('A');
        ClearDrive();
        files::SetDriveCapacityForTests('A', 50000);
        messages.AnswerAfter(c.arrange, ui::mrYes);
        messages.Answer(ui::mrOk);
        messages.Answer(ui::mrNo);
        EXPECT_EQ(PromptDisk(c.prompt, c.disk), -1);
        const auto texts = messages.TrimmedTextsUtf8();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], "请将(" + std::to_string(c.disk) + ")号盘插入驱动器");
        EXPECT_EQ(texts[1], c.said);
    }
    // A wipe takes the root's files, never a folder.
    machine.Drive('A');
    ClearDrive();
    std::ofstream(DriveA() / "OLD.TXT") << "x";
    std::filesystem::create_directories(DriveA() / "KEEP");
    std::ofstream(DriveA() / "KEEP" / "IN.TXT") << "x";
    files::SetDriveCapacityForTests('A', 50000);
    messages.Clear();
    messages.Answer(ui::mrYes);
    EXPECT_EQ(PromptDisk(unload, 1), 50000 - 512);
    EXPECT_EQ(test::ReadFolder(DriveA()), (Folder{{"KEEP/IN.TXT", "x"}}));
}

// What did not read on an unload is said as such: a drive whose disk does not read, not as a
// write-protected one; a task's file whose read failed during the copy, not as a copy that did
// not write.
TEST_F(FloppySetTest, AnUnloadSaysWhatDidNotReadAsNotRead) {
    messages.AcceptNotices();
    messages.Answer(ui::mrYes);
    messages.Answer(ui::mrOk);
    messages.Answer(ui::mrNo);
    DiskPrompt unload;
    unload.Set = {1, std::string(kDataSetPrefix)};
    unload.Unload = true;
    files::FaultInjector::FailNth(files::FileOp::Open, 1);  // the drive's folder
    EXPECT_EQ(PromptDisk(unload, 1), -1);
    files::FaultInjector::Clear();
    ASSERT_EQ(messages.Shown().size(), 3u);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[1], "(A:)读盘失败,软盘错误,请换软盘");

    Put("A.04D", Pattern(10, 7));
    messages.Clear();
    ScriptUnload(1, 20000);
    files::FaultInjector::FailNth(files::FileOp::Read, 1);  // A.04D, as it is copied
    const UnloadResult result = UnloadToFloppies(Unload({"A.04D"}), progress);
    files::FaultInjector::Clear();
    EXPECT_EQ(result.Outcome, FloppyOutcome::CopyFailed);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "(C:\\T.QF3\\DATA\\A.04D)不能读,卸出没有完成");
}

TEST_F(FloppySetTest, WriteProtectedDiskIsSaidSo) {
    std::filesystem::permissions(DriveA(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
    test::RunUnprivileged(machine, [] {
        test::MessageScript script;
        script.Answer(ui::mrYes);
        script.Answer(ui::mrOk);
        script.Answer(ui::mrNo);
        DiskPrompt unload;
        unload.Set = {1, std::string(kDataSetPrefix)};
        unload.Unload = true;
        EXPECT_EQ(PromptDisk(unload, 1), -1);
        ASSERT_EQ(script.Shown().size(), 3u);
        EXPECT_EQ(script.TrimmedTextsUtf8()[1], "软盘写保护,请换软盘");
    });
    std::filesystem::permissions(DriveA(), std::filesystem::perms::owner_all);
}

class FloppyLoadTest : public FloppySetTest {
protected:
    // A set of three disks: BIG.04D cut over all of them, then Z.JTJ.
    void SetUp() override {
        Put("BIG.04D", Pattern(25000, 3));
        Put("Z.JTJ", Pattern(10, 4));
        ASSERT_EQ(RunUnload({"BIG.04D", "Z.JTJ"}, kExactFill, 3).Outcome, FloppyOutcome::Done);
        std::filesystem::remove_all(Data());
        std::filesystem::create_directories(Data());
        Put("BIG.04D", "old big");
        Put("KEEP.04D", "kept");
        before_ = test::ReadFolder(Data());
        messages.Clear();
    }
    // The task's files as before the load.
    void PutBack() {
        std::filesystem::remove_all(Data());
        std::filesystem::create_directories(Data());
        for (const auto& [name, bytes] : before_) Put(name, bytes);
    }
    // A load whose prompts put disk n in on each question (`asked` counts them) and answer No
    // after the set; other messages go to `say`. A failure ends the load early and leaves
    // answers unused, so they are given by a message function of our own.
    LoadRequest Swapping(int& asked, FloppyMessages say) {
        LoadRequest request = Load(std::string(kTaskData));
        asked = 0;
        request.Prompt.Say = [this, &asked, say](int kind, const std::string& text) {
            if (kind != kMessageYesNo) return say(kind, text);
            if (++asked > 3) return static_cast<int>('N');
            Insert(asked);
            return static_cast<int>('Y');
        };
        return request;
    }
    // The task's files after the whole set came in.
    Folder Loaded() const {
        Folder loaded = before_;
        loaded["BIG.04D"] = Pattern(25000, 3);
        loaded["Z.JTJ"] = Pattern(10, 4);
        return loaded;
    }
    void ExpectTaskUnchanged() {
        EXPECT_EQ(test::ReadFolder(Data()), before_);
        EXPECT_TRUE(WorkEntries().empty()) << "the work folder is removed";
    }
    // Work files and folders in DATA and beside it.
    std::vector<std::string> WorkEntries() const {
        std::vector<std::string> names;
        for (const std::filesystem::path& folder : {Data(), machine.Drive('C') / "T.QF3"}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (files::IsWorkFileName(name) || name.find("$$$") != std::string::npos) names.push_back(name);
            }
        }
        return names;
    }
    Folder before_;
};

TEST_F(FloppyLoadTest, GivingUpAtDiskTwoLeavesTheTaskAsItWas) {
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrNo);
    messages.AcceptNotices();
    EXPECT_EQ(LoadFromFloppies(Load(std::string(kTaskData)), progress).Outcome, FloppyOutcome::GaveUp);
    ExpectTaskUnchanged();
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "装入没有完成,原有文件没有改变");
}

TEST_F(FloppyLoadTest, WrongLaterDiskIsAskedForAgain) {
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.AnswerAfter([this] { Insert(3); }, ui::mrYes);  // disk 3 where disk 2 belongs
    messages.Answer(ui::mrOk);
    messages.AnswerAfter([this] { Insert(2); }, ui::mrYes);
    messages.AnswerAfter([this] { Insert(3); }, ui::mrYes);
    EXPECT_EQ(LoadFromFloppies(Load(std::string(kTaskData)), progress).Outcome, FloppyOutcome::Done);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[2], "盘号错,请换软盘");
    EXPECT_EQ(test::ReadFolder(Data())["BIG.04D"], Pattern(25000, 3));
}

TEST_F(FloppyLoadTest, ExistingCutFileIsSkippedWithAllItsParts) {
    ScriptLoad(3);
    const LoadResult result = LoadFromFloppies(Load(std::string(kTaskData), false), progress);
    EXPECT_EQ(result.Outcome, FloppyOutcome::Done);
    EXPECT_EQ(result.Skipped, std::vector<std::string>{"BIG.04D"});
    Folder expected = before_;
    expected["Z.JTJ"] = Pattern(10, 4);
    EXPECT_EQ(test::ReadFolder(Data()), expected);
}

TEST_F(FloppyLoadTest, RefusedDestinationIsNamedAndKept) {
    ScriptLoad(3);
    messages.AcceptNotices();
    LoadRequest request = Load(std::string(kTaskData));
    request.MayReplace = [](const std::string& name) { return name != "BIG.04D"; };
    const LoadResult result = LoadFromFloppies(request, progress);
    EXPECT_EQ(result.Outcome, FloppyOutcome::Done);
    EXPECT_EQ(test::ReadFolder(Data())["BIG.04D"], "old big");
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "(BIG.04D)数据库已保护,没有装入");
}

TEST_F(FloppyLoadTest, RefusedHeaderChangesNothing) {
    ScriptLoad(1);
    LoadRequest request = Load(std::string(kTaskData));
    TaskRecord seen;
    request.AcceptHeader = [&](const TaskRecord& header, std::string&) {
        seen = header;
        return false;
    };
    EXPECT_EQ(LoadFromFloppies(request, progress).Outcome, FloppyOutcome::NotStarted);
    EXPECT_EQ(seen, HeaderWithoutMark());
    ExpectTaskUnchanged();
}

TEST_F(FloppyLoadTest, StopLeavesTheTaskAsItWas) {
    ScriptLoad(3);
    messages.AcceptNotices();
    test::RecordingProgress stopping;
    stopping.StopAfter(1);  // disk 3 holds two files: the stop comes between them
    EXPECT_EQ(LoadFromFloppies(Load(std::string(kTaskData)), stopping).Outcome, FloppyOutcome::Stopped);
    ExpectTaskUnchanged();
}

// The load says it is done only when what it placed is on disk: the copies of the disks, the
// joined file with all its pieces, each placed file, and the commit's record before the moves
// (the commit flushes the folder after them, and the record finishes it should that be lost).
// Each of those flushes gates the load: one that fails leaves the old files and says so.
TEST_F(FloppyLoadTest, EveryPlacedFileAndTheFolderAreFlushedBeforeItIsDone) {
    ScriptLoad(3);
    files::FaultInjector::Clear();
    ASSERT_EQ(LoadFromFloppies(Load(std::string(kTaskData)), progress).Outcome, FloppyOutcome::Done);
    const int flushes = files::FaultInjector::Count(files::FileOp::Sync);
    files::FaultInjector::Clear();
    EXPECT_EQ(test::ReadFolder(Data()), Loaded());
    // Disk 1's part of BIG.04D and Z.JTJ as copied; BIG.04D joined and Z.JTJ as placed; the
    // record, the machine root once the commit folder is made, the commit folder, the task folder.
    EXPECT_EQ(flushes, 8);
    for (int nth = 1; nth <= flushes; ++nth) {
        SCOPED_TRACE(testing::Message() << "flush " << nth << " fails");
        PutBack();
        messages.Clear();
        messages.AcceptNotices();
        int asked = 0;
        const LoadRequest request = Swapping(asked, CodedMessages());
        files::FaultInjector::FailNth(files::FileOp::Sync, nth);
        const LoadResult result = LoadFromFloppies(request, progress);
        files::FaultInjector::Clear();
        EXPECT_NE(result.Outcome, FloppyOutcome::Done);
        ExpectTaskUnchanged();
        ASSERT_FALSE(messages.TrimmedTextsUtf8().empty());
        EXPECT_TRUE(messages.TrimmedTextsUtf8().back().ends_with("装入没有完成,原有文件没有改变"))
            << messages.TrimmedTextsUtf8().back();
    }
}

// What stopped a load is named as what it was: a file on the disk that did not read, the drive
// that did not read, the task's file whose copy could not be made (not a bare failed copy).
TEST_F(FloppyLoadTest, WhatDidNotReadOrWriteIsNamedAsSuch) {
    struct Case {
        files::FileOp op;
        std::function<bool(const std::filesystem::path&)> failing;
        const char* said;  // the start of the first error shown
    };
    const std::filesystem::path data = (Data() / "").parent_path();
    // A copy into the load's work folder inside DATA.
    const auto inWork = [data](const std::filesystem::path& p) {
        return p.parent_path().parent_path() == data && files::IsWorkFileName(p.parent_path().filename().string());
    };
    const Case cases[] = {
        {files::FileOp::Read, [&](const auto& p) { return p == DriveA() / "BIG.04D"; }, "A:\\BIG.04D读文件错!"},
        {files::FileOp::Open, [&](const auto& p) { return p == DriveA(); }, "(A:)读盘失败,软盘错误,请换软盘"},
        {files::FileOp::Open,
         [&](const auto& p) { return inWork(p) && p.filename().string().ends_with("$$$.JTJ"); },
         "C:\\T.QF3\\DATA\\Z.JTJ写文件错!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        bool met = false;
        for (int nth = 1; nth < 40 && !met; ++nth) {
            PutBack();
            messages.Clear();
            messages.AcceptNotices();
            int asked = 0;
            const LoadRequest request = Swapping(asked, CodedMessages());
            files::FaultInjector::FailNth(c.op, nth);
            const LoadResult result = LoadFromFloppies(request, progress);
            const std::filesystem::path failed = files::FaultInjector::FailedFile();
            files::FaultInjector::Clear();
            if (!c.failing(failed)) continue;
            met = true;
            ASSERT_FALSE(messages.TrimmedTextsUtf8().empty());
            EXPECT_TRUE(messages.TrimmedTextsUtf8()[0].starts_with(c.said)) << messages.TrimmedTextsUtf8()[0];
            if (result.Outcome != FloppyOutcome::Done) ExpectTaskUnchanged();
        }
        EXPECT_TRUE(met) << "the fault never fell on the file";
    }
}

// Each read of a load failing in turn, and each control file damaged: the load says what did not
// read, naming it, and the task's files stay as they were; or it loads what a clean load does.
// The disks lie in folders of their own that the prompt copies into A: as a person swaps them.
// (A data part cut short on a disk is not among the damages: the control files give no sizes,
// so a short part cannot be told from a whole one.)
TEST_F(FloppyLoadTest, ReadFaultSweep) {
    const std::filesystem::path volumes = machine.Drive('C') / "VOLUMES";
    std::vector<test::SweepInput> inputs;
    for (const auto& [n, disk] : disks) {
        std::filesystem::create_directories(volumes / std::to_string(n));
        for (const auto& [name, bytes] : disk) {
            std::ofstream(volumes / std::to_string(n) / name, std::ios::binary) << bytes;
            if (name.starts_with("QF3DATA")) inputs.push_back({volumes / std::to_string(n) / name});
        }
    }
    const test::FolderImage task(Data());
    const test::FolderImage sets(volumes);
    messages.AcceptNotices();
    test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        task.Restore();
        sets.Restore();
        ClearDrive();
    };
    sweep.run = [&] {
        messages.Clear();
        LoadRequest request = Load(std::string(kTaskData));
        int asked = 0;
        request.Prompt.Say = [&](int kind, const std::string& text) {
            if (kind != kMessageYesNo) return CodedMessages()(kind, text);
            if (++asked > 3) return static_cast<int>('N');
            ClearDrive();
            for (const auto& entry : std::filesystem::directory_iterator(volumes / std::to_string(asked))) {
                std::filesystem::copy_file(entry.path(), DriveA() / entry.path().filename());
            }
            return static_cast<int>('Y');
        };
        const LoadResult result = LoadFromFloppies(request, progress);
        std::string files;
        for (const auto& [name, bytes] : test::ReadFolder(Data())) files += name + "=" + std::to_string(bytes.size()) + ";";
        return test::SweepOutcome{result.Outcome != FloppyOutcome::Done, test::MessageTexts(messages.Shown()), files};
    };
    for (const std::string name : {"BIG.04D", "KEEP.04D", "Z.JTJ"}) sweep.written.push_back(Data() / name);
    // The load writes its copies into a work folder inside DATA, which the sweep takes for the
    // operation's own: a copy there that did not open is a failed write of the task's file.
    // DATA itself, which the load flushes after its moves.
    sweep.written.push_back(Data());
    sweep.inputs = inputs;
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.cleanReads, 3);
}

// The file fault seam over a whole load: whatever operation fails, the task's files are either
// as they were or the whole set, never a mixture.
TEST_F(FloppyLoadTest, FaultAnywhereLeavesTheTaskWholeOrLoaded) {
    const Folder loaded = Loaded();
    for (const files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Rename,
                                   files::FileOp::Sync, files::FileOp::Remove}) {
        for (int nth = 1; nth < 60; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            PutBack();
            messages.Clear();
            messages.AcceptNotices();
            int asked = 0;
            const LoadRequest request = Swapping(asked, [](int, const std::string&) { return 1; });
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const LoadResult result = LoadFromFloppies(request, progress);
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            // A work folder a failed removal left is no file of the task's (the next start removes it).
            const Folder now = test::ReadFolder(Data(), false);
            if (result.Outcome == FloppyOutcome::Done) {
                EXPECT_EQ(now, loaded);
            } else {
                EXPECT_EQ(now, before_);
            }
            if (seen < nth) break;  // the fault never came: every later nth is the same
        }
    }
}

// A load ended by a power cut at any write, flush, second name or rename: the next start
// finds the task's files as before the load or as the whole set left them, never the old
// BIG.04D gone with the new one not yet in place, and no work folder left in DATA.
TEST_F(FloppyLoadTest, ACutAnywhereLeavesTheTaskOldOrLoaded) {
    test::CrashSweep sweep;
    sweep.reset = [&] {
        PutBack();
        ClearDrive();
    };
    sweep.run = [&] {
        int asked = 0;
        (void)LoadFromFloppies(Swapping(asked, [](int, const std::string&) { return 1; }), progress);
    };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(kTaskData)); };
    sweep.folders = {std::string(kTaskData)};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 10);
    std::printf("floppy load: %d cut points\n", cuts);
    EXPECT_EQ(test::ReadFolder(Data()), Loaded());
}

TEST_F(FloppySetTest, FaultDuringUnloadNeverTouchesTheTask) {
    Put("BIG.04D", Pattern(25000, 3));
    Put("Z.JTJ", Pattern(10, 4));
    // The task's own files; a work folder a failed removal left inside is not one of them.
    const Folder before = test::ReadFolder(Data(), false);
    for (const files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Rename, files::FileOp::Remove}) {
        for (int nth = 1; nth < 60; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            ClearDrive();
            files::SetDriveCapacityForTests('A', kExactFill);
            UnloadRequest request = Unload({"BIG.04D", "Z.JTJ"});
            int asked = 0;
            request.Prompt.Say = [&](int kind, const std::string&) {
                if (kind != kMessageYesNo) return 1;
                if (++asked > 1) ClearDrive();
                return static_cast<int>(asked > 3 ? 'N' : 'Y');
            };
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            UnloadToFloppies(request, progress);
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            EXPECT_EQ(test::ReadFolder(Data(), false), before);
            if (seen < nth) break;
        }
    }
}

// A disk's files are written beside their names and put in place together. Whatever fails,
// the disk holds only whole files, no work file, and no control file unless every file it lists
// is there: a disk without one is never taken for part of the set.
TEST_F(FloppySetTest, FaultWhileWritingADiskLeavesOnlyWholeFiles) {
    const Folder sources = {{"A.04D", Pattern(300000, 1)}, {"B.04D", Pattern(9000, 2)}, {"C.JTJ", Pattern(10, 3)}};
    for (const auto& [name, bytes] : sources) Put(name, bytes);
    for (const files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1; nth < 40; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            ClearDrive();
            files::SetDriveCapacityForTests('A', 1'457'664);
            UnloadRequest request = Unload({"A.04D", "B.04D", "C.JTJ"});
            request.Prompt.Say = [](int kind, const std::string&) { return kind == kMessageYesNo ? static_cast<int>('Y') : 1; };
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const UnloadResult result = UnloadToFloppies(request, progress);
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            const Folder disk = test::ReadFolder(DriveA());
            const bool fired = seen >= nth;
            EXPECT_EQ(result.Outcome, fired ? FloppyOutcome::CopyFailed : FloppyOutcome::Done);
            if (!fired) {
                EXPECT_EQ(result.Disks, 1);
                EXPECT_EQ(disk.size(), 4u);
            } else {
                EXPECT_EQ(result.Disks, 0);
                EXPECT_FALSE(disk.contains("QF3DATA.001")) << "a control file on a disk that is not whole";
            }
            for (const auto& [name, bytes] : disk) {
                if (name == "QF3DATA.001") continue;
                ASSERT_TRUE(sources.contains(name)) << "left on the disk: " << name;
                EXPECT_EQ(bytes, sources.at(name)) << name;
            }
            if (!fired) break;
        }
    }
}

// An unload ended by a power cut at any write, flush, second name or rename: the next start
// finds the disk blank or holding the whole disk with its control file, never some of its files
// without the control file that makes them a set.
TEST_F(FloppySetTest, ACutAnywhereLeavesTheDiskBlankOrWhole) {
    Put("BIG.04D", Pattern(25000, 3));
    Put("Z.JTJ", Pattern(10, 4));
    test::CrashSweep sweep;
    sweep.reset = [&] {
        ClearDrive();
        files::SetDriveCapacityForTests('A', 1'457'664);
    };
    sweep.run = [&] {
        UnloadRequest request = Unload({"BIG.04D", "Z.JTJ"});
        request.Prompt.Say = [](int kind, const std::string&) { return kind == kMessageYesNo ? static_cast<int>('Y') : 1; };
        (void)UnloadToFloppies(request, progress);
    };
    sweep.files = [&] { return test::FolderBytes(machine, "A:\\"); };
    sweep.folders = {"A:\\"};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 4);
    std::printf("floppy unload: %d cut points\n", cuts);
    EXPECT_EQ(test::ReadFolder(DriveA()).size(), 3u);
}

}  // namespace
}  // namespace qv

// The loads of parameters and data ended by a power cut at any write, flush, second name or
// rename: the next start finds the task's folder as before the load or as the whole load left
// it, never some files new and others old, and no work folder left in it.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "exchange/transfer/AggDataTransfer.h"
#include "exchange/transfer/FileTransfer.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/FolderCrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SentRecordFile.h"
#include "testing/TrashInMachineRoot.h"

namespace qv {
namespace {

using test::Folder;
using test::kOut;

class TransferCrashTest : public test::TransferFixture {
protected:
    // Sweeps `run` over the task's folder `winFolder` as it is now; the cut points.
    int Sweep(const std::string& winFolder, const std::function<void()>& run) {
        const test::FolderImage image(Host(winFolder));
        messages.AcceptNotices();
        test::CrashSweep sweep;
        sweep.reset = [&] {
            image.Restore();
            ClearDrive();
            messages.Clear();
        };
        sweep.run = run;
        sweep.files = [&] { return test::FolderBytes(machine, winFolder); };
        sweep.folders = {winFolder};
        return test::RunCrashSweep(sweep);
    }
    test::TrashInMachineRoot trash{machine};
};

TEST_F(TransferCrashTest, APackageLoadIntoAnotherYear) {
    PutDirectory("BT.FHB");
    PutIn(Context().ParaFolder, "FHBHBT.04A", "header");
    PutIn(Context().ParaFolder, "FHBGS.04A", "formulas");
    ASSERT_EQ(PackParameters(std::string(kOut)), 1);
    Context().CurrentTask.Year = "2005";
    PutIn(Context().ParaFolder, "FHBHBT.05A", "older");
    const int cuts = Sweep(Context().ParaFolder, [&] {
        messages.Answer(ui::mrYes);
        (void)LoadParameterPackage(std::string(kOut), "T.FPR", " X");
    });
    std::printf("package load: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
    EXPECT_EQ(machine.ReadFile(Context().ParaFolder + "FHBHBT.05A"), "header");
}

TEST_F(TransferCrashTest, AParameterSetFromAFloppyIntoAnotherYear) {
    MakeSet("QF3PARA", Context().CurrentTask.PeriodKind, "2003", {{"BT.FHB", "dir"}, {"FHBHBT.03A", "header 03"}, {"FHBBDS.02A", "formulas 02"}});
    PutIn(Context().ParaFolder, "FHBHBT.04A", "old header");
    PutIn(Context().ParaFolder, "BT.FHB", "old dir");
    const int cuts = Sweep(Context().ParaFolder, [&] {
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.Answer(ui::mrYes);
        (void)LoadParameters(1, true, progress);
    });
    std::printf("parameter set load: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
    EXPECT_EQ(machine.ReadFile(Context().ParaFolder + "FHBHBT.04A"), "header 03");
}

TEST_F(TransferCrashTest, DatabasesFromASharedFolder) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    // The folder's databases as an unload leaves them there.
    for (const char* name : {"XYA.043", "XYB.043"}) {
        (void)test::WriteSentRecordFile(machine, Context().DataFolder, name, 2, 10, name[2]);
        std::filesystem::rename(Host(Context().DataFolder) / name, Host(kOut) / name);
    }
    PutIn(kOut, "XYA.JTJ", "new a settings");
    PutIn(Context().DataFolder, "A.043", "old a");
    PutIn(Context().DataFolder, "A.JTJ", "old a settings");
    const int cuts = Sweep(Context().DataFolder,
                           [&] { (void)CopyFilesFromFolder(mode, {"XYA.043", "XYB.043"}, std::string(kOut), true); });
    std::printf("folder load: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
    EXPECT_EQ(machine.ReadFile(Context().DataFolder + "A.JTJ"), "new a settings");
}

TEST_F(TransferCrashTest, DatabasesFromAFloppy) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    // The set as the unload writes it: BIG.043 with its settings.
    test::WriteSentRecordFile(machine, Context().DataFolder, "BIG.043", 20, 100, 1);
    PutIn(Context().DataFolder, "BIG.JTJ", "settings");
    ScriptUnload(1, 1 << 20);
    ASSERT_EQ(UnloadFilesToFloppies(mode, 1, true, {"BIG.043"}, progress), 1);
    TakeOut(1);
    PutIn(Context().DataFolder, "BIG.043", "old");
    PutIn(Context().DataFolder, "BIG.JTJ", "old settings");
    const int cuts = Sweep(Context().DataFolder, [&] {
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.Answer(ui::mrYes);  // the set's task is right
        (void)LoadFilesFromFloppies(mode, 1, true, progress);
    });
    std::printf("database set load: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
    EXPECT_EQ(machine.ReadFile(Context().DataFolder + "BIG.JTJ"), "settings");
}

TEST_F(TransferCrashTest, AggregationDataFromAFloppy) {
    const std::string table = test::WriteSentRecordFile(machine, test::kTaskData, "HZBDATA.03A", 2, 10, 1);
    MakeSet("QH3DATA", Context().CurrentTask.PeriodKind, "2004", {{"HZBDATA.03A", table}, {"R1.HZA", "new r"}});
    Put("HZBDATA.03A", "old data");
    Put("R1.HZA", "old r");
    const int cuts = Sweep(std::string(test::kTaskData), [&] {
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.Answer(ui::mrYes);
        (void)LoadAggData(1, true, progress);
    });
    std::printf("aggregation data load: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
    EXPECT_EQ(test::ReadFolder(Data()).at("R1.HZA"), "new r");
}

// The chosen files (a database with its settings, and another) all there or all gone, removed
// or put into the trash.
TEST_F(TransferCrashTest, DeletingChosenDatabases) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    for (const bool toTrash : {false, true}) {
        SCOPED_TRACE(testing::Message() << "trash " << toTrash);
        for (const char* name : {"A.043", "A.JTJ", "B.043", "C.043"}) PutIn(Context().DataFolder, name, name);
        const int cuts = Sweep(Context().DataFolder, [&] {
            messages.Answer(ui::mrYes);
            (void)DeleteTransferFiles(mode, {"A.043", "B.043"}, toTrash);
        });
        std::printf("database delete%s: %d cut points\n", toTrash ? " into the trash" : "", cuts);
        EXPECT_GT(cuts, 4);
        EXPECT_EQ(test::ReadFolder(Host(Context().DataFolder)), (Folder{{"C.043", "C.043"}}));
    }
}

// 汇总数据删除 into the trash: every file of DATA removed and in the trash, or every file where it
// was and none in the trash (an entry of a file still in DATA would be a second name of it, and
// putting it back would write over the task's data).
TEST_F(TransferCrashTest, DeletingAggregationDataIntoTheTrash) {
    for (const char* name : {"HZBDATA.03A", "R1.HZA", "R2.HZA"}) Put(name, name);
    const int cuts = test::SweepFolders(machine, {std::string(test::kTaskData)}, [] { (void)DeleteAggData(true); }, true);
    std::printf("aggregation data delete into the trash: %d cut points\n", cuts);
    EXPECT_GT(cuts, 4);
    EXPECT_TRUE(test::ReadFolder(Data()).empty());
    EXPECT_EQ(test::ReadFolder(test::TrashInMachineRoot::Folder(machine) / "files"),
              (Folder{{"HZBDATA.03A", "HZBDATA.03A"}, {"R1.HZA", "R1.HZA"}, {"R2.HZA", "R2.HZA"}}));
}

}  // namespace
}  // namespace qv

// The file fault seam looped over a package load and a shared-folder load: whichever read,
// write, flush, rename or removal fails, the task's files afterwards are either exactly as
// before (the load said it failed) or exactly as loaded (it said it succeeded), and a protected
// database is never replaced.

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/messages/PageMessages.h"
#include "exchange/transfer/AggDataTransfer.h"
#include "exchange/transfer/FileTransfer.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/files/DriveSpace.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/PromptAnswers.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SentRecordFile.h"

namespace qv {
namespace {

using test::Folder;
using test::kOut;

constexpr files::FileOp kOps[] = {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync,
                                  files::FileOp::Rename, files::FileOp::Remove};

class TransferFaultTest : public test::TransferFixture {
protected:
    void TearDown() override { files::FaultInjector::Clear(); }

    // Puts `folder` back to `files` exactly (nothing else left in it).
    void Restore(const std::filesystem::path& folder, const Folder& files) const {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    // Runs `load` with the nth operation of each kind failing, for every n until the load no
    // longer reaches the nth: each run ends with `folder` as `before` (0) or `loaded` (1).
    void Loop(const std::filesystem::path& folder, const Folder& before, const Folder& loaded,
              const std::function<int()>& load) {
        int failures = 0;
        for (const files::FileOp op : kOps) {
            for (int nth = 1; nth < 200; ++nth) {
                SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
                Restore(folder, before);
                messages.Clear();
                files::FaultInjector::Clear();
                files::FaultInjector::FailNth(op, nth);
                const int result = load();
                const int seen = files::FaultInjector::Count(op);
                files::FaultInjector::Clear();
                const Folder now = test::ReadFolder(folder);
                if (result == 1) {
                    EXPECT_EQ(now, loaded);
                } else {
                    EXPECT_EQ(now, before);
                    ++failures;
                }
                if (seen < nth) break;  // the fault never came: every later nth is the same
            }
        }
        EXPECT_GT(failures, 0) << "no fault made the load fail";
    }

    // A package of the task's parameters in C:\OUT\ (of the program `carriers` names, its table
    // directory `directory`), and the task moved to its next year, whose parameter files are
    // `before`: the folder to load into.
    std::filesystem::path PackageForNextYear(const Folder& before, const ParameterCarriers& carriers = UnitParameterCarriers(),
                                             std::string_view directory = "BT.FHB") {
        const std::filesystem::path para = Host(Context().ParaFolder);
        const std::string prefix(carriers.YearPrefix);
        packedDirectory = PutDirectory(directory);
        PutIn(Context().ParaFolder, prefix + "HBT.04A", test::Pattern(3000, 1));
        PutIn(Context().ParaFolder, prefix + "GS.04A", "formulas");
        EXPECT_EQ(PackParameters(std::string(kOut), carriers), 1);
        // Loaded into the task's next year: the table files are renamed on the way in.
        Context().CurrentTask.Year = "2005";
        Restore(para, before);
        return para;
    }
    // The package load of `carriers`' program under the read-fault sweep (below).
    void PackageLoadSweep(const ParameterCarriers& carriers, const std::string& directory, const std::string& package) {
        const std::string prefix(carriers.YearPrefix);
        const std::filesystem::path para =
            PackageForNextYear({{directory, "old dir"}, {prefix + "HBT.05A", "old header"}, {"KEEP.TXT", "kept"}}, carriers, directory);
        const test::FolderImage parameters(para);
        const test::FolderImage packages(Host(std::string(kOut)));
        messages.AcceptNotices();
        test::ReadFaultSweep sweep;
        sweep.reset = [&] {
            parameters.Restore();
            packages.Restore();
        };
        sweep.run = [&] {
            messages.Clear();
            messages.Answer(ui::mrYes);
            const int loaded = LoadParameterPackage(std::string(kOut), package, " X", carriers);
            std::string files;
            for (const auto& [name, bytes] : test::ReadFolder(para)) files += name + "=" + std::to_string(bytes.size()) + ";";
            return test::SweepOutcome{loaded != 1, test::MessageTexts(messages.Shown(), 1), files};
        };
        for (const std::string& name : {directory, prefix + "HBT.05A", prefix + "GS.05A", std::string("KEEP.TXT")}) {
            sweep.written.push_back(para / name);
        }
        // The load writes its copies into a work folder inside PARA, which the sweep takes for the
        // operation's own: a copy there that did not open is a failed write of the task's file.
        // The members are unpacked into a work folder of that one first, by their names in the
        // package: a copy there is the task's file it becomes, named so.
        const std::filesystem::path any(test::kAnyWorkFolder);
        for (const auto& [member, target] : {std::pair{directory, directory}, {prefix + "HBT.04A", prefix + "HBT.05A"},
                                             {prefix + "GS.04A", prefix + "GS.05A"}}) {
            sweep.becomes.emplace_back(para / any / any / member, para / target);
        }
        sweep.inputs = test::InputsIn(Host(std::string(kOut)));
        const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
        EXPECT_GT(summary.cleanReads, 0);
        EXPECT_GT(summary.saidFailed, 0);
    }
    std::string packedDirectory;  // BT.FHB as the package holds it
};

TEST_F(TransferFaultTest, PackageLoadLeavesTheParametersAsTheyWereOrLoaded) {
    const Folder before{{"BT.FHB", "old dir"}, {"FHBHBT.05A", "old header"}, {"KEEP.TXT", "kept"}};
    const std::filesystem::path para = PackageForNextYear(before);
    const Folder loaded{{"BT.FHB", packedDirectory},
                        {"FHBHBT.05A", test::Pattern(3000, 1)},
                        {"FHBGS.05A", "formulas"},
                        {"KEEP.TXT", "kept"}};
    messages.AcceptNotices();
    Loop(para, before, loaded, [&] {
        messages.Answer(ui::mrYes);
        return LoadParameterPackage(std::string(kOut), "T.FPR", " X");
    });
}

// Each read of a package load failing in turn, and the package cut or its signature overwritten:
// the load says the package did not read, naming it, and the parameters stay as they were; or it
// loads what a clean load does. Both programs' packages (基层参数装卸, 汇总参数装卸).
TEST_F(TransferFaultTest, PackageLoadReadFaultSweep) { PackageLoadSweep(UnitParameterCarriers(), "BT.FHB", "T.FPR"); }

TEST_F(TransferFaultTest, AggPackageLoadReadFaultSweep) { PackageLoadSweep(AggParameterCarriers(), "BT.HZB", "T.HPR"); }

// A member of a whole package whose copy could not be made is the task's file that did not
// write, named by the name it takes in the task: the package is not called damaged.
TEST_F(TransferFaultTest, AMemberThatDoesNotWriteIsNamedNotThePackage) {
    const Folder before{{"BT.FHB", "old dir"}, {"FHBHBT.05A", "old header"}, {"KEEP.TXT", "kept"}};
    const std::filesystem::path para = PackageForNextYear(before);
    messages.AcceptNotices();
    bool met = false;
    for (int nth = 1; nth < 40 && !met; ++nth) {
        Restore(para, before);
        messages.Clear();
        messages.Answer(ui::mrYes);
        files::FaultInjector::FailNth(files::FileOp::Open, nth);
        const int loaded = LoadParameterPackage(std::string(kOut), "T.FPR", " X");
        const std::filesystem::path failed = files::FaultInjector::FailedFile();
        files::FaultInjector::Clear();
        // The member's copy in the unpack folder of the load's work folder.
        if (failed.filename() != "FHBGS.04A" ||
            !files::IsWorkFileName(failed.parent_path().parent_path().filename().string())) {
            continue;
        }
        met = true;
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(test::ReadFolder(para), before);
        ASSERT_EQ(messages.Shown().size(), 2u);
        EXPECT_EQ(messages.Shown()[1].Trimmed(),
                  FileWriteFaultText(Context().ParaFolder + "FHBGS.05A") + "\n" + Gb("装入没有完成,原有文件没有改变"));
    }
    EXPECT_TRUE(met) << "the fault never fell on the member";
}

TEST_F(TransferFaultTest, FolderLoadLeavesTheDatabasesAsTheyWereOrLoaded) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    const std::filesystem::path data = Host(Context().DataFolder);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    // The databases as they lie in the shared folder, and the task's own: P is protected.
    PutDatabase("A.043", false);
    PutDatabase("P.043", true);
    const Folder databases = test::ReadFolder(data);
    PutIn(kOut, "XYA.043", "new a");
    PutIn(kOut, "XYA.JTJ", "new a settings");
    PutIn(kOut, "XYB.043", test::Pattern(700, 2));
    PutIn(kOut, "XYP.043", "new p");
    const Folder before{{"A.043", databases.at("A.043")}, {"P.043", databases.at("P.043")}, {"K.043", "kept"}};
    const Folder loaded{{"A.043", "new a"},
                        {"A.JTJ", "new a settings"},
                        {"B.043", test::Pattern(700, 2)},
                        {"P.043", databases.at("P.043")},
                        {"K.043", "kept"}};
    messages.AcceptNotices();
    Loop(data, before, loaded, [&] { return CopyFilesFromFolder(mode, {"XYA.043", "XYB.043", "XYP.043"}, std::string(kOut), true); });
}

// The files of `folders` by name and size, as a sweep run ends: a run that took damage for data
// shows.
std::string FilesOf(const std::vector<std::filesystem::path>& folders) {
    std::string files;
    for (const std::filesystem::path& folder : folders) {
        for (const auto& [name, bytes] : test::ReadFolder(folder)) files += name + "=" + std::to_string(bytes.size()) + ";";
    }
    return files;
}

// A database and its settings unloaded into a shared folder, each read failing in turn and each
// input damaged: the unload says what did not read, naming it, and the folder is as before; or
// the folder holds what a clean unload puts there.
TEST_F(TransferFaultTest, DatabaseUnloadToAFolderReadFaultSweep) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    test::WriteSentRecordFile(machine, Context().DataFolder, "A.043", 2, 3, 5);
    PutIn(Context().DataFolder, "A.JTJ", "a settings");
    PutIn(kOut, "XYA.JTJ", "old settings");
    const std::filesystem::path data = Host(Context().DataFolder);
    const std::filesystem::path out = Host(kOut);
    const test::FolderImage task(data);
    const test::FolderImage shared(out);
    test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        task.Restore();
        shared.Restore();
    };
    // The settings are no record file: a cut one cannot be told from a whole one.
    sweep.inputs = {test::RecordFileInput(data / "A.043")};
    sweep.run = [&] {
        messages.Clear();
        const int unloaded = CopyFilesToFolder(mode, {"A.043"}, std::string(kOut));
        return test::SweepOutcome{unloaded != 1, test::MessageTexts(messages.Shown()), FilesOf({out})};
    };
    for (const char* name : {"XYA.043", "XYA.JTJ"}) sweep.written.push_back(out / name);
    // The shared folder, which the unload flushes after its moves.
    sweep.written.push_back(out);
    messages.AcceptNotices();
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.cleanReads, 0);
    EXPECT_GT(summary.saidFailed, 0);
}

// Code libraries loaded from a shared folder, each read failing in turn and each input damaged:
// the load says what did not read, naming it, and the task's libraries stay as they were; or it
// loads what a clean load does.
TEST_F(TransferFaultTest, CodeLibraryLoadFromAFolderReadFaultSweep) {
    const TransferMode mode = TransferModeOf(kTransferCodeLibraries);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    test::WriteSentRecordFile(machine, kOut, "XYK.04C", 2, 3, 5);
    PutIn(Context().CodeFolder, "K.04C", "old k");
    PutIn(Context().CodeFolder, "L.04C", "kept");
    const std::filesystem::path code = Host(Context().CodeFolder);
    const std::filesystem::path out = Host(kOut);
    const test::FolderImage task(code);
    const test::FolderImage shared(out);
    test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        task.Restore();
        shared.Restore();
    };
    sweep.inputs = {test::RecordFileInput(out / "XYK.04C")};
    sweep.run = [&] {
        messages.Clear();
        const int loaded = CopyFilesFromFolder(mode, {"XYK.04C"}, std::string(kOut), true);
        return test::SweepOutcome{loaded != 1, test::MessageTexts(messages.Shown()), FilesOf({code})};
    };
    for (const char* name : {"K.04C", "L.04C"}) sweep.written.push_back(code / name);
    sweep.written.push_back(code);
    const std::filesystem::path any(test::kAnyWorkFolder);
    sweep.becomes.emplace_back(code / any / "K.04C", code / "K.04C");
    messages.AcceptNotices();
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.cleanReads, 0);
    EXPECT_GT(summary.saidFailed, 0);
}

// The aggregation data set (汇总数据装卸) loaded from the disk in A:, each read failing in turn and
// each file of the disk damaged: the load says what did not read, naming it, and DATA stays as it
// was; or it loads what a clean load does.
TEST_F(TransferFaultTest, AggDataLoadReadFaultSweep) {
    const std::string table = test::WriteSentRecordFile(machine, test::kTaskData, "HZBDATA.04A", 3, 20, 1);
    std::filesystem::remove(Data() / "HZBDATA.04A");
    MakeSet("QH3DATA", kPeriodMonthly, "2004", {{"HZBDATA.04A", table}, {"R1.HZA", "new r"}});
    Insert(1);
    Put("R1.HZA", "old r");
    Put("OLD.HZA", "kept");
    const std::filesystem::path data = Data();
    const test::FolderImage task(data);
    const test::FolderImage disk(DriveA());
    test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        task.Restore();
        disk.Restore();
    };
    // R1.HZA is no record file: a cut one cannot be told from a whole one.
    sweep.inputs = {test::RecordFileInput(DriveA() / "HZBDATA.04A"), {DriveA() / "QH3DATA.001"}};
    // The disk prompt and the set's task are answered Yes; a prompt for a disk again, No.
    test::PromptAnswers answers(2);
    sweep.run = [&] {
        answers.Clear();
        const int loaded = LoadAggData(1, true, progress);
        return test::SweepOutcome{loaded != 1, answers.said, FilesOf({data})};
    };
    for (const char* name : {"HZBDATA.04A", "R1.HZA", "OLD.HZA"}) sweep.written.push_back(data / name);
    // DATA itself, which the load flushes after its moves.
    sweep.written.push_back(data);
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.cleanReads, 0);
    EXPECT_GT(summary.saidFailed, 0);
}

// The aggregation data set (汇总数据装卸) unloaded onto the disk in A:, each read failing in turn
// and the table file damaged: the unload says what did not read, naming it, and the disk holds no
// set; or it holds what a clean unload writes.
TEST_F(TransferFaultTest, AggDataUnloadReadFaultSweep) {
    (void)test::WriteSentRecordFile(machine, test::kTaskData, "HZBDATA.04A", 3, 20, 1);
    Put("R1.HZA", "r one");
    files::SetDriveCapacityForTests('A', 1 << 20);
    const std::filesystem::path data = Data();
    const test::FolderImage task(data);
    // The disk prompt is answered Yes; a prompt for a disk again, No.
    test::PromptAnswers answers(1);
    ASSERT_EQ(UnloadAggData(1, true, progress), 1);
    test::ReadFaultSweep sweep;
    for (const auto& [name, bytes] : test::ReadFolder(DriveA())) sweep.written.push_back(DriveA() / name);
    sweep.reset = [&] {
        task.Restore();
        ClearDrive();
    };
    // R1.HZA is no record file: a cut one cannot be told from a whole one.
    sweep.inputs = {test::RecordFileInput(data / "HZBDATA.04A")};
    sweep.run = [&] {
        answers.Clear();
        const int unloaded = UnloadAggData(1, true, progress);
        return test::SweepOutcome{unloaded != 1, answers.said, FilesOf({DriveA()})};
    };
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.cleanReads, 0);
    EXPECT_GT(summary.saidFailed, 0);
}

// A statistics result unloaded as a set on the disk in A: (统计结果装卸), each read failing in
// turn and the result damaged: the unload says what did not read, naming it, and writes no set;
// or it writes what a clean unload does.
TEST_F(TransferFaultTest, StatisticsUnloadReadFaultSweep) {
    const TransferMode mode = TransferModeOf(kTransferStatistics);
    const std::filesystem::path jstj = Host(Context().JstjFolder);
    test::WriteSentRecordFile(machine, Context().JstjFolder, "S.TJB", 3, 20, 4);
    files::SetDriveCapacityForTests('A', 1 << 20);
    const test::FolderImage results(jstj);
    test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        results.Restore();
        ClearDrive();
    };
    sweep.inputs = {test::RecordFileInput(jstj / "S.TJB")};
    // The disk prompt is answered Yes; a prompt for a disk again, No.
    test::PromptAnswers answers(1);
    sweep.run = [&] {
        answers.Clear();
        const int unloaded = UnloadFilesToFloppies(mode, 1, true, {"S.TJB"}, progress);
        return test::SweepOutcome{unloaded != 1, answers.said, FilesOf({DriveA()})};
    };
    for (const char* name : {"QF3JSTJ.001", "S.TJB"}) sweep.written.push_back(DriveA() / name);
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.cleanReads, 0);
    EXPECT_GT(summary.saidFailed, 0);
}

// A statistics result loaded from a set on the disk in A: (统计结果装卸), each read failing in turn
// and each file of the disk damaged: the load says what did not read, naming it, and JSTJ stays
// as it was; or it loads what a clean load does.
TEST_F(TransferFaultTest, StatisticsLoadReadFaultSweep) {
    const TransferMode mode = TransferModeOf(kTransferStatistics);
    const std::filesystem::path jstj = Host(Context().JstjFolder);
    (void)PutDirectory("BT.FHB");  // a task with base tables takes results
    (void)test::WriteSentRecordFile(machine, Context().JstjFolder, "S.TJB", 3, 20, 4);
    files::SetDriveCapacityForTests('A', 1 << 20);
    {
        test::PromptAnswers answers(1);
        ASSERT_EQ(UnloadFilesToFloppies(mode, 1, true, {"S.TJB"}, progress), 1);
    }
    std::filesystem::remove(jstj / "S.TJB");
    (void)test::WriteSentRecordFile(machine, Context().JstjFolder, "KEPT.TJB", 2, 20, 9);
    const test::FolderImage results(jstj);
    const test::FolderImage disk(DriveA());
    // The disk prompt and the set's task are answered Yes; a prompt for a disk again, No.
    test::PromptAnswers answers(2);
    test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        results.Restore();
        disk.Restore();
    };
    sweep.inputs = test::InputsIn(DriveA());
    sweep.run = [&] {
        answers.Clear();
        const int loaded = LoadFilesFromFloppies(mode, 1, true, progress);
        return test::SweepOutcome{loaded != 1, answers.said, FilesOf({jstj})};
    };
    sweep.reset();
    answers.Clear();
    ASSERT_EQ(LoadFilesFromFloppies(mode, 1, true, progress), 1);
    for (const auto& [name, bytes] : test::ReadFolder(jstj)) sweep.written.push_back(jstj / name);
    // JSTJ itself, which the load flushes after its moves.
    sweep.written.push_back(jstj);
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.cleanReads, 0);
    EXPECT_GT(summary.saidFailed, 0);
}

}  // namespace
}  // namespace qv

// Upload files made, carried and read back: a fixed table's unit cut into rows, a floating file
// copied byte for byte, the staging folder gone after every run, the names checked before any
// file is made, and what an input refuses of files from elsewhere.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "aggregation/tables/data/UploadFile.h"
#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "aggregation/tables/upload/tests/UploadFixture.h"
#include "platform/files/FileIo.h"
#include "testing/AllOrNoneSweep.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SaveWays.h"

namespace qv {
namespace {

using test::kRunData;
using test::kUploadOut;

class UploadSetTest : public test::UploadFixture {
protected:
    UploadOutcome Produce(const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                          std::string_view result = {}, bool copy = true) {
        return ProduceUploadFiles(units, tables, result, kUploadOut, [copy] { return copy; }, progress);
    }
    UploadInput Input(const std::vector<UploadUnit>& units, const std::vector<int>& tables, int unitCount = 3) {
        return ReadUploadSet(kUploadOut, units, tables, {}, unitCount, progress);
    }
    // The all-or-none sweep of `run` over the files of `folder`, put back from `image`.
    std::map<std::string, std::string> EveryFileOrNone(const test::FolderImage& image, std::string_view folder,
                                                       const std::function<bool()>& run) {
        test::AllOrNoneSweep sweep;
        sweep.reset = [&image] { image.Restore(); };
        sweep.run = [this, &run] {
            messages.Clear();
            messages.AcceptNotices();
            return std::optional<bool>(run());
        };
        sweep.files = [this, folder] { return test::FolderBytes(machine, std::string(folder)); };
        return test::RunAllOrNoneSweep(sweep);
    }
    // The power-cut sweep of `run` over the files of `folder`, put back from `image`; the cut points.
    int CutAnywhere(const test::FolderImage& image, std::string_view folder, const std::function<void()>& run) {
        test::CrashSweep sweep;
        sweep.reset = [&image] { image.Restore(); };
        sweep.run = run;
        sweep.files = [this, folder] { return test::FolderBytes(machine, std::string(folder)); };
        sweep.folders = {std::string(folder)};
        return test::RunCrashSweep(sweep);
    }
};

TEST_F(UploadSetTest, ProducedFilesCarryTheUnitsTablesAndReadBackIntoAnotherTask) {
    ASSERT_EQ(Produce(Units({1, 2}), {1, 2, 3, 4}), UploadOutcome::Done);
    // A: one record per row; B: each unit's F file; C: only unit 2 has one; D is not defined.
    for (const char* name : {"U1.03A", "U2.03A", "U1.03B", "U2.03B", "U2.03C"}) EXPECT_TRUE(OutExists(name)) << name;
    EXPECT_FALSE(OutExists("U1.03C"));
    EXPECT_FALSE(OutExists("U1.03D"));
    EXPECT_EQ(Out("U2.03B"), Bytes("HZBF002.03B"));
    EXPECT_EQ(Out("U2.03C"), Bytes("HZBC002.03C"));
    std::vector<double> cells;
    ASSERT_EQ(UploadFile::ReadFixed("U2.03A", kUploadOut, 2, 3, cells), UploadFile::State::Read);
    EXPECT_EQ(cells, UnitCells(2));
    EXPECT_FALSE(StagingExists());
    EXPECT_EQ(progress.starts.back().text, Gb("产生上报文件"));
    EXPECT_EQ(progress.steps, 5);

    // The receiving task: other values and files, replaced by what came.
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 9.0); });
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "X", {0, 0}}});
    std::filesystem::remove(machine.Host(std::string(kRunData) + "HZBF002.03B"));
    const UploadInput input = Input(Units({1, 2, 3}), {1, 2, 3});
    EXPECT_EQ(input.Outcome, UploadOutcome::Done);
    EXPECT_EQ(input.Read, 5);
    EXPECT_TRUE(input.Refused.empty());
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), UnitCells(1));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), UnitCells(2));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), std::vector<double>(6, 9.0));  // unit 3 sent nothing
    EXPECT_EQ(Bytes("HZBF001.03B"), Out("U1.03B"));
    EXPECT_EQ(Bytes("HZBF002.03B"), Out("U2.03B"));
    EXPECT_EQ(progress.starts.back().text, Gb("数据上报"));
    EXPECT_EQ(progress.starts.back().total, 9);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(UploadSetTest, NamesAreCheckedBeforeAnyFileIsMade) {
    messages.AcceptNotices();
    const struct {
        const char* what;
        std::vector<UploadUnit> units;
        const char* said;
    } cases[] = {
        {"two units on the task identifier", {{1, "a", "T2001"}, {3, "c", "T2001"}}, "第1、3运行单位报出文件名相同,不能同时选择"},
        {"codes that differ only in case", {{2, "b", "a01"}, {3, "c", "A01"}}, "第2、3运行单位报出文件名相同,不能同时选择"},
        {"a code that makes no file name", {{1, "a", "D."}}, "(D..03A)文件名错"},
        {"a code that leaves the folder", {{1, "a", "..\\X"}}, "(..\\X.03A)文件名错"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        EXPECT_EQ(Produce(c.units, {1, 2}), UploadOutcome::Stopped);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{c.said});
        EXPECT_FALSE(StagingExists());
    }
    EXPECT_TRUE(std::filesystem::is_empty(machine.Host(kUploadOut)));

    // The task identifier and the annual names.
    EXPECT_EQ(Produce({{1, "a", "T2001"}, {2, "b", "A01"}}, {1}), UploadOutcome::Done);
    EXPECT_TRUE(OutExists("T2001.03A"));
    EXPECT_TRUE(OutExists("A01.03A"));
    Context().CurrentPeriod = 0;
    WriteFixed("HZBDATA.A", 2, 3, 3, [](int n) { return UnitCells(n); });
    EXPECT_EQ(Produce({{2, "b", "A01"}}, {1}), UploadOutcome::Done);
    EXPECT_TRUE(OutExists("A01.A"));
}

TEST_F(UploadSetTest, AResultIsProducedUnderTheCurrentPeriodsName) {
    WriteFixed("01-03.HZA", 2, 3, 3, [](int n) { return std::vector<double>(6, n * 100.0); });
    ASSERT_EQ(Produce(Units({2}), {1}, "01-03"), UploadOutcome::Done);
    std::vector<double> cells;
    ASSERT_EQ(UploadFile::ReadFixed("U2.03A", kUploadOut, 2, 3, cells), UploadFile::State::Read);
    EXPECT_EQ(cells, std::vector<double>(6, 200.0));
}

// A unit's file that its readers refuse is named and nothing is produced: a floating file is
// copied byte for byte, so its signature and its records are looked at first; a damaged value
// file is not left out without a word.
TEST_F(UploadSetTest, ADamagedFileIsNamedAndNothingIsProduced) {
    messages.AcceptNotices();
    const std::string floating = Bytes("HZBF002.03B");
    const std::string fixed = Bytes("HZBDATA.03A");
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        const char* said;
    } cases[] = {
        {"floating signature overwritten", "HZBF002.03B", std::string(floating).replace(2, 10, "XXXXXXXXXX"),
         "(D:\\T1.QH3\\DATA\\HZBF002.03B)文件已损坏"},
        {"floating cut short", "HZBF002.03B", floating.substr(0, floating.size() - 10), "(D:\\T1.QH3\\DATA\\HZBF002.03B)文件已损坏"},
        {"value file signature overwritten", "HZBDATA.03A", std::string(fixed).replace(2, 10, "XXXXXXXXXX"),
         "(D:\\T1.QH3\\DATA\\HZBDATA.03A)文件已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(std::string(kRunData) + c.name, c.bytes);
        messages.Clear();
        EXPECT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Stopped);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{c.said});
        EXPECT_TRUE(std::filesystem::is_empty(machine.Host(kUploadOut)));
        EXPECT_FALSE(StagingExists());
        machine.WriteFile(std::string(kRunData) + "HZBF002.03B", floating);
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", fixed);
    }
    // A fixed table's record of no size over a value file of units was said as a full disk.
    const std::string directory = std::string(test::kRunPara) + std::string(kAggregationTableDirectory);
    const std::string said = "(" + directory + ")文件已损坏";
    const std::string tables = machine.ReadFile(directory);
    WriteTables({{'X', 0, 3}, {'F', 1, 2}, {'C', 3, 1}, {0, 0, 0}});
    messages.Clear();
    EXPECT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Stopped);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{said});
    EXPECT_TRUE(std::filesystem::is_empty(machine.Host(kUploadOut)));
    EXPECT_FALSE(StagingExists());
    machine.WriteFile(directory, tables);
    // The table directory refused at its signature: named, nothing produced nor read in.
    std::string bytes = machine.ReadFile(directory);
    bytes.replace(2, 10, "XXXXXXXXXX");
    machine.WriteFile(directory, bytes);
    messages.Clear();
    EXPECT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Stopped);
    EXPECT_EQ(Input(Units({1, 2}), {1, 2}).Outcome, UploadOutcome::Stopped);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), (std::vector<std::string>{said, said}));
    EXPECT_TRUE(std::filesystem::is_empty(machine.Host(kUploadOut)));
    EXPECT_EQ(Bytes("HZBDATA.03A"), fixed);
}

TEST_F(UploadSetTest, NothingMadeOrAGivenUpDiskCopiesNothingAndTheStagingFolderGoes) {
    messages.AcceptNotices();
    // Table C has no file for unit 1, D is not defined.
    EXPECT_EQ(Produce(Units({1}), {3, 4}), UploadOutcome::Nothing);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"上报文件没有数据"});
    EXPECT_FALSE(StagingExists());
    messages.Clear();
    EXPECT_EQ(Produce(Units({1}), {1}, {}, false), UploadOutcome::Stopped);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(OutExists("U1.03A"));
    EXPECT_FALSE(StagingExists());
}

// What a cut left in the staging folder is never sent: a file of a table that has no data now
// stays out of the set, and one the set makes again is made afresh. Producing stages in a work
// folder of its own and leaves that folder to the send that made it.
TEST_F(UploadSetTest, FilesACutLeftInTheStagingFolderAreNotSent) {
    machine.WriteFile(UploadStagingFolder() + "U1.03C", "stale C");
    machine.WriteFile(UploadStagingFolder() + "U1.03A", "stale A");
    const UploadSet set = BuildUploadSet(UploadStagingFolder(), Units({1}), {1, 3}, {});
    EXPECT_FALSE(set.Stopped);
    EXPECT_EQ(set.Names, std::vector<std::string>{"U1.03A"});
    ASSERT_EQ(Produce(Units({1}), {1, 3}), UploadOutcome::Done);
    EXPECT_FALSE(OutExists("U1.03C"));
    std::vector<double> cells;
    ASSERT_EQ(UploadFile::ReadFixed("U1.03A", kUploadOut, 2, 3, cells), UploadFile::State::Read);
    EXPECT_EQ(cells, UnitCells(1));
    EXPECT_EQ(machine.ReadFile(UploadStagingFolder() + "U1.03C"), "stale C");
    EXPECT_TRUE(test::WorkFilesIn(machine, std::string(kRunData)).empty());
}

TEST_F(UploadSetTest, FailuresAtAnyFileOperationLeaveTargetsWholeAndTheStagingFolderGone) {
    messages.AcceptNotices();
    ASSERT_EQ(Produce(Units({1}), {1, 2}), UploadOutcome::Done);
    const std::string oldA = Out("U1.03A");
    const std::string oldB = Out("U1.03B");
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 7.0); });
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "NEW", {5, 5}}});
    const std::string newB = Bytes("HZBF001.03B");
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1; nth < 40; ++nth) {
            SCOPED_TRACE(nth);
            files::FaultInjector::FailNth(op, nth);
            const UploadOutcome outcome = Produce(Units({1}), {1, 2});
            const int done = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            EXPECT_FALSE(StagingExists());
            std::vector<double> cells;
            ASSERT_EQ(UploadFile::ReadFixed("U1.03A", kUploadOut, 2, 3, cells), UploadFile::State::Read);
            EXPECT_TRUE(cells == std::vector<double>(6, 7.0) || Out("U1.03A") == oldA);
            EXPECT_TRUE(Out("U1.03B") == oldB || Out("U1.03B") == newB);
            if (done < nth) {
                EXPECT_EQ(outcome, UploadOutcome::Done);
                break;
            }
            EXPECT_NE(outcome, UploadOutcome::Done);
        }
    }

    // Input: the unit's record and file are the old or the new ones, never a part.
    const std::string valuesBefore = Bytes("HZBDATA.03A");
    ASSERT_EQ(Produce(Units({1}), {1, 2}), UploadOutcome::Done);
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 1.0); });
    WriteFloating("HZBF001.03B", 'F', 2, {{-1, "OLD", {1, 1}}});
    const std::string floatingBefore = Bytes("HZBF001.03B");
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1; nth < 40; ++nth) {
            SCOPED_TRACE(nth);
            WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 1.0); });
            machine.WriteFile(std::string(kRunData) + "HZBF001.03B", floatingBefore);
            files::FaultInjector::FailNth(op, nth);
            const UploadInput input = Input(Units({1}), {1, 2});
            const int done = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            const std::vector<double> unit1 = ReadFixed("HZBDATA.03A", 1);
            EXPECT_TRUE(unit1 == std::vector<double>(6, 1.0) || unit1 == std::vector<double>(6, 7.0));
            EXPECT_TRUE(Bytes("HZBF001.03B") == floatingBefore || Bytes("HZBF001.03B") == Out("U1.03B"));
            if (done < nth) {
                EXPECT_EQ(input.Outcome, UploadOutcome::Done);
                break;
            }
        }
    }
    (void)valuesBefore;
}

// A read that fails while the staged files are copied out is said as a file that did not read,
// never as a copy that could not be written.
TEST_F(UploadSetTest, AStagedFileThatDoesNotReadIsSaidAsNotRead) {
    messages.AcceptNotices();
    int stopped = 0;
    for (int nth = 1; nth < 200; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const UploadOutcome outcome = Produce(Units({1}), {1, 2});
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        if (done < nth) break;
        if (outcome == UploadOutcome::Done) continue;
        ++stopped;
        for (const std::string& said : messages.TrimmedTextsUtf8()) {
            EXPECT_EQ(said.find("复制失败"), std::string::npos) << said;
        }
    }
    EXPECT_GT(stopped, 0);
}

// Produce and input over two tables and two units, each file operation failing in turn: the
// files a run replaces are all old or all new, and the run again after a failure gives the new.
TEST_F(UploadSetTest, ProduceReplacesEveryTargetOrNone) {
    ASSERT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Done);
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int n) { return std::vector<double>(6, n * 7.0); });
    for (int n = 1; n <= 2; ++n) WriteFloating(FloatingTableFile::Name('F', n, 3, 'B'), 'F', 2, {{-1, "NEW", {5, 5}}});
    const test::FolderImage out(machine.Host(kUploadOut));
    (void)EveryFileOrNone(out, kUploadOut, [this] { return Produce(Units({1, 2}), {1, 2}) == UploadOutcome::Done; });
}

TEST_F(UploadSetTest, InputFitsAndStoresEveryFileOrNone) {
    ASSERT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Done);
    // The receiving task: a value file of two units, fitted to three by the input, and other
    // floating files.
    std::filesystem::remove(machine.Host(std::string(kRunData) + "HZBDATA.03A"));
    WriteFixed("HZBDATA.03A", 2, 3, 2, [](int) { return std::vector<double>(6, 9.0); });
    for (int n = 1; n <= 2; ++n) WriteFloating(FloatingTableFile::Name('F', n, 3, 'B'), 'F', 2, {{-1, "OLD", {1, 1}}});
    const test::FolderImage task(machine.Host("D:\\T1.QH3"));
    const auto whole = EveryFileOrNone(task, kRunData, [this] {
        return Input(Units({1, 2}), {1, 2}).Outcome == UploadOutcome::Done;
    });
    EXPECT_EQ(whole.at("HZBF002.03B"), Out("U2.03B"));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), UnitCells(2));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), std::vector<double>(6, 0.0));
}

// Producing ended by a power cut at any write, flush, second name or rename: the next start
// finds the target folder with the old upload files or every new one, never a mix, and nothing
// of the run's staging left in the task's DATA (neither a staged file under its own name nor a
// work folder).
TEST_F(UploadSetTest, ACutAnywhereWhileProducingLeavesTheTargetOldOrWholeAndNothingStaged) {
    ASSERT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Done);
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int n) { return std::vector<double>(6, n * 7.0); });
    for (int n = 1; n <= 2; ++n) WriteFloating(FloatingTableFile::Name('F', n, 3, 'B'), 'F', 2, {{-1, "NEW", {5, 5}}});
    const test::FolderImage out(machine.Host(kUploadOut));
    test::CrashSweep sweep;
    sweep.reset = [&] {
        out.Restore();
        std::filesystem::remove_all(machine.Host(UploadStagingFolder()));
    };
    sweep.run = [&] { (void)Produce(Units({1, 2}), {1, 2}); };
    sweep.files = [&] {
        std::map<std::string, std::string> files;
        for (const auto& [name, bytes] : test::FolderBytes(machine, std::string(kUploadOut))) files["OUT\\" + name] = bytes;
        for (const auto& [name, bytes] : test::FolderBytes(machine, std::string(kRunData))) files["DATA\\" + name] = bytes;
        if (std::filesystem::exists(machine.Host(UploadStagingFolder()))) {
            files["DATA\\DATA\\"] = "<staging folder>";
            for (const auto& [name, bytes] : test::FolderBytes(machine, UploadStagingFolder())) files["DATA\\DATA\\" + name] = bytes;
        }
        return files;
    };
    sweep.folders = {std::string(kUploadOut), std::string(kRunData)};
    const int cuts = test::RunCrashSweep(sweep);
    std::printf("upload production: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
}

// The input ended by a power cut at any write, flush, second name or rename: the next start
// finds the task's data as before or with every upload stored, never part of them.
TEST_F(UploadSetTest, ACutAnywhereInTheInputLeavesTheDataOldOrWhole) {
    ASSERT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Done);
    std::filesystem::remove(machine.Host(std::string(kRunData) + "HZBDATA.03A"));
    WriteFixed("HZBDATA.03A", 2, 3, 2, [](int) { return std::vector<double>(6, 9.0); });
    for (int n = 1; n <= 2; ++n) WriteFloating(FloatingTableFile::Name('F', n, 3, 'B'), 'F', 2, {{-1, "OLD", {1, 1}}});
    const test::FolderImage task(machine.Host("D:\\T1.QH3"));
    messages.AcceptNotices();
    const int cuts = CutAnywhere(task, kRunData, [&] { (void)Input(Units({1, 2}), {1, 2}); });
    std::printf("upload input: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), UnitCells(2));
}

TEST_F(UploadSetTest, InputLeavesOutFilesThatDoNotFitAndNamesThemOnce) {
    messages.AcceptNotices();
    ASSERT_EQ(Produce(Units({1, 2, 3}), {1, 2}), UploadOutcome::Done);
    // U1.03A: a larger table's upload (3 x 4) is cut to the table; U2.03A: not a record file;
    // U3.03B: another record length; U2.03B missing.
    ASSERT_TRUE(UploadFile::WriteFixed("U1.03A", kUploadOut, 3, 4, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    machine.WriteFile(std::string(kUploadOut) + "U2.03A", "not an upload file");
    std::filesystem::remove(machine.Host(std::string(kUploadOut) + "U2.03B"));
    WriteFloating("X.03B", 'F', 3, {{-1, "G", {1, 2, 3}}});
    machine.WriteFile(std::string(kUploadOut) + "U3.03B", Bytes("X.03B"));
    const std::string unit3Floating = Bytes("HZBF003.03B");
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 4.0); });

    const UploadInput input = Input(Units({1, 2, 3}), {1, 2});
    EXPECT_EQ(input.Outcome, UploadOutcome::Done);
    EXPECT_EQ(input.Refused, (std::vector<std::string>{"U2.03A", "U3.03B"}));
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"下列上报文件不对,没有报入:\nU2.03A U3.03B"});
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), (std::vector<double>{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), std::vector<double>(6, 4.0));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), UnitCells(3));
    EXPECT_EQ(Bytes("HZBF003.03B"), unit3Floating);

    // A smaller upload: the cells it lacks become 0.
    ASSERT_TRUE(UploadFile::WriteFixed("U1.03A", kUploadOut, 1, 2, std::vector<double>{8, 9}));
    messages.Clear();
    Input(Units({1}), {1});
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), (std::vector<double>{8, 9, 0, 0, 0, 0}));
    EXPECT_TRUE(messages.Shown().empty());
}

// A second program's save of unit 3 while the input stands between its copy of the value file
// and its commit: refused naming the file as in use, or kept; never lost under the input.
TEST_F(UploadSetTest, AnotherProgramsSaveDuringTheInputIsRefusedNamingTheFileNeverLost) {
    ASSERT_EQ(Produce(Units({1, 2}), {1}), UploadOutcome::Done);
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 9.0); });
    const std::vector<double> typed(6, 4321);
    test::ProgressDuring running;  // the first upload stored: the value file copied
    test::OtherSave other;
    running.during = [&] { other = test::SaveUnitInAnotherProgram("HZBDATA.03A", kRunData, 3, typed); };
    messages.AcceptNotices();
    EXPECT_EQ(ReadUploadSet(kUploadOut, Units({1, 2}), {1}, {}, 3, running).Outcome, UploadOutcome::Done);
    ASSERT_TRUE(other.Ran);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), UnitCells(1));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), UnitCells(2));
    if (other.Written) {
        EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), typed) << "a save told written is kept";
    } else {
        EXPECT_TRUE(other.SaidInUse);
        EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), std::vector<double>(6, 9.0));
    }
}

// Another program makes a file a run is to write where there was none, or saves it whole, as the
// run takes its first step (its first file written, the others not yet): refused as in use, each
// target held or claimed since before the first; a save told done would never be written over.
TEST_F(UploadSetTest, AFileAnotherProgramSavesOrMakesDuringARunIsNeverWrittenOver) {
    using test::SaveWay;
    const auto produce = [](Progress& p) {
        return ProduceUploadFiles(Units({1, 2}), {1}, {}, kUploadOut, [] { return true; }, p);
    };
    const auto input = [](Progress& p) { return ReadUploadSet(kUploadOut, Units({1, 2}), {2}, {}, 3, p).Outcome; };
    struct Case {
        const char* what;
        std::string path;
        SaveWay way;
        std::function<UploadOutcome(Progress&)> run;
    };
    const Case cases[] = {
        {"producing", std::string(kUploadOut) + "U2.03A", SaveWay::New, produce},
        {"producing", std::string(kUploadOut) + "U2.03A", SaveWay::Whole, produce},
        {"the input", std::string(kRunData) + "HZBF002.03B", SaveWay::New, input},
        {"the input", std::string(kRunData) + "HZBF002.03B", SaveWay::Whole, input},
    };
    messages.AcceptNotices();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << test::SaveWayName(c.way));
        ASSERT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Done);
        if (c.way == SaveWay::New) std::filesystem::remove(machine.Host(c.path));
        test::ProgressDuring running;
        test::WayEnd end = test::WayEnd::Failed;
        running.during = [&] { end = test::ChangeInAnotherProgram(c.way, c.path, machine.Host(c.path)); };
        const UploadOutcome outcome = c.run(running);
        ASSERT_TRUE(running.during == nullptr) << "the other program ran";
        EXPECT_EQ(end, test::WayEnd::RefusedInUse) << "held, or claimed, from the run's look";
        if (test::OtherWasRefused(c.way, end, c.path, machine.Host(c.path))) {
            EXPECT_EQ(outcome, UploadOutcome::Done);
            EXPECT_FALSE(test::StillThere(c.way, c.path, machine.Host(c.path)));
        }
    }
}

// A value file another program stands at the commit of (an editor's save) refuses the input
// naming the file as in use: nothing is stored, and that program's save goes in once it goes on.
TEST_F(UploadSetTest, AValueFileAnotherProgramIsSavingRefusesTheInputNamingItAsInUse) {
    ASSERT_EQ(Produce(Units({1, 2}), {1, 2}), UploadOutcome::Done);
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 9.0); });
    const std::vector<double> typed(6, 4321);
    const auto editor = test::EditorAtItsSave("HZBDATA.03A", kRunData, 3, typed);
    const std::map<std::string, std::string> before = test::FolderBytes(machine, std::string(kRunData));
    messages.AcceptNotices();
    const UploadInput input = Input(Units({1, 2}), {1, 2});
    EXPECT_EQ(input.Outcome, UploadOutcome::Stopped);
    EXPECT_EQ(input.Read, 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::InUseUtf8(std::string(kRunData) + "HZBDATA.03A")});
    EXPECT_EQ(test::FolderBytes(machine, std::string(kRunData)), before) << "nothing stored";
    test::FinishSave(*editor);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), typed);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), std::vector<double>(6, 9.0));
}

TEST_F(UploadSetTest, TheUnitRowsUseTheTaskIdentifierForAnEmptyCode) {
    const std::vector<UploadUnit> units =
        UploadUnits({{Gb("第一 机械厂[停产]"), "", 0}, {Gb("东风厂"), " A 1", 0}}, "T2001");
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(text::ToUtf8(text::TrimRight(UploadUnitRow(units[0]))), " 001. 第一机械厂(T2001)");
    EXPECT_EQ(units[1].Code, "A1");
    EXPECT_EQ(units[1].Number, 2);
}

}  // namespace
}  // namespace qv

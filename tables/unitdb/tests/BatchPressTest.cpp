// 本库运算 of one small database, and a press of 多库运算 and 多库审核 over two: every database
// computed into a work copy and all put in place by one commit, the report written beside its
// place and put there whole; a power cut before any write, flush, second name or rename leaves
// the databases (and the report) as before or as the whole run leaves them, and a run again
// computes each unit once. A commit that fails leaves every database as it was and names them.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/database/AuditReportFile.h"
#include "core/messages/PageMessages.h"
#include "tables/unitdb/BatchPress.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/tests/UnitDbFixture.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {

class BatchPressTest : public test::UnitDbTest {
protected:
    void SetUp() override {
        UnitDbTest::SetUp();
        // A(1,1) = 10u, A(1,2) = u + 0.5 (two decimals both).
        for (const char* name : {"QY", "QZ"}) {
            names.push_back(test::WriteUnitDatabase(name, 4, [](int unit, int field) {
                return field == 1 ? 10.0 * unit : field == 2 ? unit + 0.5 : 0.0;
            }));
        }
        data = test::FolderBytes(machine, Context().DataFolder);
    }

    // The press as the form makes it, each database opened plainly.
    DatabasePress Press() {
        DatabasePress press;
        press.Names = names;
        press.Expected = expected_;
        press.ExpectedCodeFields = codeFields_;
        press.Tables = Tables({1});
        press.Database = &database;
        press.Open = [this](const std::string& name) { return database.Open(name, Context().DataFolder, kAccessUpdate); };
        press.RunProgress = [this]() -> Progress& { return progress; };
        press.EndProgress = [] {};
        return press;
    }

    void RestoreData() const {
        for (const auto& [name, bytes] : data) machine.WriteFile(Context().DataFolder + name, bytes);
    }

    // Every file of a folder, keyed by the folder's Windows path and its name.
    std::map<std::string, std::string> Files(const std::vector<std::string>& folders) const {
        std::map<std::string, std::string> all;
        for (const std::string& folder : folders) {
            for (auto& [name, bytes] : test::FolderBytes(machine, folder)) all[folder + name] = std::move(bytes);
        }
        return all;
    }

    FixedClock clock{{2004, 3, 7, 9, 5, 0}};
    std::vector<std::string> names;
    std::map<std::string, std::string> data;
    r_open database;
    test::RecordingProgress progress;
};

// 本库运算 of the first database (its copy put in place by its rename alone) and 多库运算 of both
// (one commit): every cut leaves each database old or computed, and the run again computes each
// unit once.
TEST_F(BatchPressTest, APowerCutLeavesEveryDatabaseOldOrComputedAndARerunComputesEachUnitOnce) {
    WriteCompute(1, {"A(1,1)=A(1,1)+A(1,2)"});
    struct Case {
        const char* what;
        std::size_t computed;  // the databases the run computes, from the first
        int fewestCuts;
    };
    for (const Case& c : {Case{"本库运算", 1, 3}, Case{"多库运算", 2, 10}}) {
        SCOPED_TRACE(c.what);
        test::CrashSweep sweep;
        sweep.reset = [&] { RestoreData(); };
        sweep.run = [&] {
            test::MessageScript messages;
            messages.AcceptNotices();
            if (c.computed == 1) {
                ASSERT_GT(database.Open(names[0], Context().DataFolder, kAccessUpdate), 0);
                EXPECT_EQ(ComputeDatabase(database, Request(names[0], Tables({1})), progress), kRunDone);
            } else {
                EXPECT_EQ(ComputeDatabases(Press()), kRunDone);
            }
            EXPECT_TRUE(messages.Shown().empty());
        };
        sweep.files = [&] { return Files({Context().DataFolder}); };
        sweep.folders = {Context().DataFolder};
        const int cuts = test::RunCrashSweep(sweep);
        EXPECT_GE(cuts, c.fewestCuts);
        std::printf("%s: %d cut points\n", text::ToUtf8(Gb(c.what)).c_str(), cuts);
        for (std::size_t d = 0; d < names.size(); ++d) {
            for (int n = 1; n <= 4; ++n) {
                EXPECT_DOUBLE_EQ(StoredValue(names[d], n, 1), d < c.computed ? 11.0 * n + 0.5 : 10.0 * n)
                    << names[d] << " unit " << n;
            }
        }
    }
}

// The commit's flushes, second names and renames failing in turn: no database changes, and the
// messages name the one that failed and every one left as it was.
TEST_F(BatchPressTest, ACommitThatFailsLeavesEveryDatabaseAndNamesThem) {
    WriteCompute(1, {"A(1,1)=A(1,1)+A(1,2)"});
    const std::map<std::string, std::string> before = Files({Context().DataFolder});
    for (const files::FileOp op : {files::FileOp::Sync, files::FileOp::Link, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            RestoreData();
            test::MessageScript messages;
            messages.AcceptNotices();
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const int result = ComputeDatabases(Press());
            const bool reached = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!reached) break;
            EXPECT_EQ(result, kRunNothing);
            EXPECT_EQ(Files({Context().DataFolder}), before);
            const std::vector<std::string> said = messages.TrimmedTextsUtf8();
            ASSERT_EQ(said.size(), 2U);
            const auto notWritten = [](const std::string& path) { return "(" + path + ")数据库写文件错,没有运算"; };
            // (or the commit's folder of records, when its record could not be written)
            EXPECT_TRUE(said[0] == notWritten(Context().DataFolder + "QY.043") ||
                        said[0] == notWritten(Context().DataFolder + "QZ.043") ||
                        said[0] == notWritten((machine.Root() / ".commits").string()))
                << said[0];
            EXPECT_EQ(said[1], "运算没有完成,这些数据库未改变: QY.043 QZ.043");
        }
    }
}

// The commit's folder of records cannot be made (a file stands at its name): the message names
// that folder whole, and no database changes.
TEST_F(BatchPressTest, ACommitFolderThatCannotBeMadeIsNamedWhole) {
    WriteCompute(1, {"A(1,1)=A(1,1)+A(1,2)"});
    const std::map<std::string, std::string> before = Files({Context().DataFolder});
    const std::filesystem::path folder = machine.Root() / ".commits";
    std::ofstream(folder, std::ios::binary) << "not a folder";
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(ComputeDatabases(Press()), kRunNothing);
    std::filesystem::remove(folder);
    EXPECT_EQ(Files({Context().DataFolder}), before);
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              (std::vector<std::string>{"(" + folder.string() + ")数据库写文件错,没有运算",
                                        "运算没有完成,这些数据库未改变: QY.043 QZ.043"}));
}

// A progress that runs `during` at the first step of a run, while its units are computed.
class ProgressWith : public test::RecordingProgress {
public:
    bool Step(int steps = 1) override {
        if (during) std::exchange(during, nullptr)();
        return RecordingProgress::Step(steps);
    }
    std::function<void()> during;
};

// Another program types 9999 into A(1,2) of unit 1 of QY while 本库运算 or 多库运算 computes it,
// opening the database as the unit editor does: its open meets the press's hold and is refused
// (the file in use), and no figure it wrote is ever lost under the commit.
TEST_F(BatchPressTest, AnotherProgramsFigureTypedDuringThePressIsRefusedNeverLost) {
    WriteCompute(1, {"A(1,1)=A(1,1)+A(1,2)"});
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "多库运算" : "本库运算");
        RestoreData();
        test::MessageScript messages;
        messages.AcceptNotices();
        ProgressWith running;
        int opened = 0;
        running.during = [&] {
            r_open other;
            opened = other.Open(names[0], Context().DataFolder, kAccessUpdate);
            if (opened <= 0) return;
            std::vector<FieldDescriptor> fields(static_cast<std::size_t>(other.FieldCount()));
            std::vector<std::uint8_t> record(other.RecordLength());
            ASSERT_EQ(other.ReadFields(fields.data()), other.FieldCount());
            ASSERT_GT(other.ReadRecord(1, record.data()), 0);
            ASSERT_EQ(SetFieldValue(codeFields_ + 2, 9999.0, fields, record), 1);
            ASSERT_GT(other.WriteRecord(1, record.data()), 0);
            ASSERT_EQ(other.Close(), 0);
        };
        DatabasePress press = Press();
        press.RunProgress = [&]() -> Progress& { return running; };
        if (several) {
            EXPECT_EQ(ComputeDatabases(press), kRunDone);
        } else {
            ASSERT_GT(database.Open(names[0], Context().DataFolder, kAccessUpdate), 0);
            EXPECT_EQ(ComputeDatabase(database, Request(names[0], Tables({1})), running), kRunDone);
            database.Close();
        }
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(opened, -EACCES) << "the other program's open meets the press's hold";
        if (opened > 0) EXPECT_DOUBLE_EQ(StoredValue(names[0], 1, 2), 9999.0) << "the typed figure lost";
        EXPECT_DOUBLE_EQ(StoredValue(names[0], 1, 1), 11.5);
        EXPECT_GT(database.Open(names[0], Context().DataFolder, kAccessUpdate), 0) << "let go after the commit";
        database.Close();
    }
}

// A database another program holds (its unit editor open on it) refuses the press before any
// database is computed, naming it as any open of a held database does; every database stays.
TEST_F(BatchPressTest, ADatabaseHeldElsewhereRefusesThePressBeforeAnythingIsComputed) {
    WriteCompute(1, {"A(1,1)=A(1,1)+A(1,2)"});
    const std::map<std::string, std::string> before = Files({Context().DataFolder});
    r_open other;
    ASSERT_GT(other.Open(names[1], Context().DataFolder, kAccessUpdate), 0);
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(ComputeDatabases(Press()), kRunNothing);
    EXPECT_TRUE(progress.starts.empty()) << "nothing computed";
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              std::vector<std::string>{text::ToUtf8(FileOpenFaultText(names[1], -EACCES) + Gb("\n以上数据库未运算"))});
    other.Close();
    EXPECT_EQ(Files({Context().DataFolder}), before);
    EXPECT_GT(database.Open(names[0], Context().DataFolder, kAccessUpdate), 0) << "the first let go";
}

// The report of a press over two databases, one rule failing on each: a cut leaves the report
// of an earlier press whole or this press's whole, never one without its end.
TEST_F(BatchPressTest, APowerCutLeavesTheOldReportOrTheWholeNewOne) {
    WriteAudit(1, {{"A(1,1)<=20", "主营超限", "A(1,2)"}});
    const std::string old = Gb("  旧的审核报告\r\n");
    test::CrashSweep sweep;
    sweep.reset = [&] {
        ASSERT_TRUE(AuditReportFile::MakeFolder());
        machine.WriteFile(AuditReportFile::Path(), old);
    };
    sweep.run = [&] {
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_EQ(AuditDatabases(Press()), kRunDone);
        EXPECT_TRUE(messages.Shown().empty());
    };
    sweep.files = [&] { return Files({AuditReportFile::Folder(), Context().DataFolder}); };
    sweep.folders = {AuditReportFile::Folder(), Context().DataFolder};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 2);
    std::printf("audit report press: %d cut points\n", cuts);
    const std::vector<std::string> lines = ReportLines(machine);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[1], "  分户数据审核 (QY.043: 4户)[2004年3月7日 09:05]") << "the new report alone";
    EXPECT_EQ(lines.back(), std::string(80, '='));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  QZ.043: 2户有错"), 1);
}

// A report that cannot be put in place leaves the old one and says so; nothing is shown.
TEST_F(BatchPressTest, AReportThatCannotBePutInPlaceLeavesTheOldOne) {
    WriteAudit(1, {{"A(1,1)<=20", "主营超限", ""}});
    const std::string old = Gb("  旧的审核报告\r\n");
    ASSERT_TRUE(AuditReportFile::MakeFolder());
    machine.WriteFile(AuditReportFile::Path(), old);
    test::MessageScript messages;
    messages.AcceptNotices();
    files::FaultInjector::FailNth(files::FileOp::Rename, 1, true);
    EXPECT_EQ(AuditDatabases(Press()), kRunNothing);
    files::FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile(AuditReportFile::Path()), old);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), FileWriteFaultText(AuditReportFile::Path()));
    EXPECT_EQ(Files({AuditReportFile::Folder()}).size(), 1U) << "no work file left";
}

}  // namespace
}  // namespace qv

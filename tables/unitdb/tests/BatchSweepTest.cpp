// Orvenda's batch audit and compute under the shared read-fault sweep: each read failing in
// turn, each input of the task cut or its signature overwritten. Rules every unit breaks, one of
// them over the previous period, and figures that are not zero, so a unit passed over shows.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/database/AuditReportFile.h"
#include "core/messages/PageMessages.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/tests/UnitDbFixture.h"
#include "testing/MessageScript.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"

namespace qv {
namespace {

class BatchSweepTest : public test::UnitDbTest {
protected:
    void SetUp() override {
        UnitDbTest::SetUp();
        test::MakeUnitTaskCurrent(2);
        test::WriteUnitDatabase("QY", 30, [](int unit, int field) { return 1000.0 * unit + field; });
        test::MakeUnitTaskCurrent(3);
        db = test::WriteUnitDatabase("QY", 30, [](int unit, int field) { return 100.0 * unit + field; });
        root = machine.Host(Context().DataFolder).parent_path();
        task = std::make_unique<test::FolderImage>(root);
    }

    test::ReadFaultSweep Sweep() {
        test::ReadFaultSweep sweep;
        sweep.reset = [this] {
            task->Restore();
            std::filesystem::remove(machine.Host(AuditReportFile::Path()));
        };
        for (const std::filesystem::path& folder : {machine.Host(Context().ParaFolder), machine.Host(Context().DataFolder)}) {
            for (test::SweepInput& input : test::InputsIn(folder)) sweep.inputs.push_back(input);
        }
        sweep.openedUnder = {root};
        return sweep;
    }

    // The database as the window holds it open for its batch runs: an open that fails is said
    // there, naming it.
    template <class Batch>
    int Run(const Batch& batch) {
        r_open database(db, Context().DataFolder, kAccessUpdate);
        if (!database.IsOpen()) {
            ShowFileReadFault(Context().DataFolder + db);
            return kRunNothing;
        }
        return batch(database);
    }

    // The compute's outcome as the sweep takes it.
    test::SweepOutcome ComputeOutcome(const BatchRequest& request) {
        messages.Clear();
        messages.AcceptNotices();
        const int outcome = Run([&](r_open& database) { return ComputeDatabase(database, request, progress); });
        std::vector<std::string> said = test::FaultWordingTexts(messages.Shown());
        // The run writes a copy of the database: that it could not be made or put in place is a
        // failed write, said whole.
        const std::string notWritten = "(" + Context().DataFolder + db + ")" + Gb("数据库写文件错,没有运算");
        for (std::size_t i = 0; i < said.size(); ++i) {
            if (messages.Shown()[i].Trimmed() == notWritten) said[i] = messages.Shown()[i].text;
        }
        return test::SweepOutcome{outcome != kRunDone || !said.empty(), said, ""};
    }

    std::string db;
    std::filesystem::path root;
    std::unique_ptr<test::FolderImage> task;
    test::RecordingProgress progress;
    test::MessageScript messages;
};

TEST_F(BatchSweepTest, TheAuditReportsEveryUnitOrNamesTheFileThatDidNotRead) {
    // The last rule's values name a code field: they show only with the code structure read.
    WriteAudit(1, {{"A(1,1)<0", "负数", "A(1,1)"}, {"A-1(1,1)<=500", "上期过大", ""}, {"A(1,1)<=2500", "主营超限", "A(1,1);Z1"}});
    task = std::make_unique<test::FolderImage>(root);
    test::ReadFaultSweep sweep = Sweep();
    const BatchRequest request = Request(db, Tables({1}));
    sweep.run = [&] {
        messages.Clear();
        messages.AcceptNotices();
        const int outcome = Run([&](r_open& database) { return AuditDatabase(database, request, true, progress); });
        const std::string report = machine.ReadFile(AuditReportFile::Path());
        std::vector<std::string> said = test::FaultWordingTexts(messages.Shown());
        // The report is the run's own: that it could not be made is a failed write, said whole.
        for (std::size_t i = 0; i < said.size(); ++i) {
            if (messages.Shown()[i].Trimmed() == FileWriteFaultText(AuditReportFile::Path())) said[i] = messages.Shown()[i].text;
        }
        return test::SweepOutcome{outcome != kRunDone || !said.empty(), said, report};
    };
    sweep.written = {machine.Host(AuditReportFile::Path())};
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
}

TEST_F(BatchSweepTest, TheComputeWritesEveryUnitOrNamesTheFileThatDidNotRead) {
    WriteCompiledCompute(1, {Compile("A(1,1)=A(1,2)+1", kComputeFormula), "[#002]|[#001.-1]|[1]|+|:"});
    task = std::make_unique<test::FolderImage>(root);
    test::ReadFaultSweep sweep = Sweep();
    const BatchRequest request = Request(db, Tables({1}));
    sweep.run = [&] { return ComputeOutcome(request); };
    sweep.written = {machine.Host(Context().DataFolder + db)};
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
}

// The compute over a database of three blocks of records and its previous period: a read that
// failed after some blocks were written used to leave them computed (and the run said done), so a
// second run added A(1,2) to their A(1,1) again. Every unit is now computed once or none is.
class BatchSeveralBlocksSweepTest : public BatchSweepTest {
protected:
    void SetUp() override {
        UnitDbTest::SetUp();
        test::MakeUnitTaskCurrent(3);
        const std::string probe = test::WriteUnitDatabase("QY", 1);
        r_open file(probe, Context().DataFolder, kAccessRead);
        // Blocks of 256 KB: two whole ones and a part.
        units = static_cast<int>(2 * (256 * 1024 / file.RecordLength()) + 7);
        file.Close();
        test::MakeUnitTaskCurrent(2);
        test::WriteUnitDatabase("QY", units, [](int unit, int field) { return 1000.0 * unit + field; });
        test::MakeUnitTaskCurrent(3);
        db = test::WriteUnitDatabase("QY", units, [](int unit, int field) { return 100.0 * unit + field; });
        root = machine.Host(Context().DataFolder).parent_path();
    }

    int units = 0;
};

TEST_F(BatchSeveralBlocksSweepTest, TheComputeChangesEveryUnitOrNoneAndARerunComputesEachOnce) {
    WriteCompute(1, {"A(1,1)=A(1,1)+A(1,2)"});
    WriteCompiledCompute(2, {"[#007]|[#007.-1]|[1]|+|:"});
    task = std::make_unique<test::FolderImage>(root);
    test::ReadFaultSweep sweep;
    sweep.reset = [this] { task->Restore(); };
    // The task's other files are damaged in the sweep above; here the databases.
    sweep.inputs = test::InputsIn(machine.Host(Context().DataFolder));
    const BatchRequest request = Request(db, Tables({1, 2}));
    sweep.run = [&] { return ComputeOutcome(request); };
    sweep.written = {machine.Host(Context().DataFolder + db)};
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);

    // A disk whose reads fail from some point on (a block read alone, retried record by record,
    // passes a single failure): the run said done with the units before it computed.
    task->Restore();
    const std::string old = machine.ReadFile(Context().DataFolder + db);
    files::FaultInjector::Clear();
    ASSERT_EQ(sweep.run().failed, false);
    const std::string computed = machine.ReadFile(Context().DataFolder + db);
    const int reads = files::FaultInjector::Count(files::FileOp::Read);
    for (int nth = 1; nth <= reads; ++nth) {
        SCOPED_TRACE(nth);
        task->Restore();
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(files::FileOp::Read, nth, true);
        const test::SweepOutcome outcome = sweep.run();
        files::FaultInjector::Clear();
        const std::string now = machine.ReadFile(Context().DataFolder + db);
        if (outcome.failed) {
            ASSERT_TRUE(now == old) << "a run that stopped changed the database";
        } else {
            ASSERT_TRUE(now == computed);
        }
    }

    task->Restore();
    ASSERT_EQ(Run([&](r_open& database) { return ComputeDatabase(database, request, progress); }), kRunDone);
    for (const int n : {1, units / 2, units}) {
        SCOPED_TRACE(n);
        EXPECT_DOUBLE_EQ(StoredValue(db, n, 1), 200.0 * n + 3);
        EXPECT_DOUBLE_EQ(StoredValue(db, n, 7), 1000.0 * n + 8);
    }
}

}  // namespace
}  // namespace qv

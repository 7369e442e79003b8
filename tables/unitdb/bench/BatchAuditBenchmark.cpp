// The batch audit of a whole database against the formula evaluator alone: the database of
// 100,000 enterprises of the audit benchmarks' data (testing/AuditBenchData.h) with its previous
// period, its 60 formulas as the compiled rule file of one table (short messages, two-item values
// lines on six rules), audited into SHERR.PRN; in the same run the evaluator benchmark's pass over
// the same records. Also the list's forty rows filled at four places of that database and a code
// found near its end, which must take the same time wherever they are.
// Run by hand:  qv_batch_audit_bench

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/TableParamRecord.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "tables/unitdb/AuditReportFile.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/UnitOperations.h"
#include "testing/AuditBenchData.h"

namespace qv {
namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void Keep(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

double gAudit = 0, gFormulas = 0;
std::int64_t gReportBytes = 0, gRuleLines = 0, gUnitLines = 0, gEvaluatorFailures = 0;

// The task's parameters for the bench database: two code fields of 8 and one table of 400 rows
// of one value column; its audit rules are the data's formulas.
void WriteTask(BenchData& data) {
    {
        r_open codes(kCodeStructureFile, kModeCreate, kRecordVersion, kTypePlain, kCodeStructureLength, kFolder);
        std::vector<std::uint8_t> bytes(kCodeStructureLength);
        for (const char* name : {"CODE", "NAME"}) {
            CodeStructureRecord record;
            record.Name = name;
            record.Width = 8;
            record.Encode(bytes.data());
            codes.WriteRecord(codes.RecordCount() + 1, bytes.data());
        }
    }
    {
        r_open tables(kBaseTableDirectory, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, kFolder);
        TableParamRecord table;
        table.MainTitle = "BENCH";
        table.Structure = 'Y';
        table.Rows = kValueFields;
        table.Columns = 1;
        table.ValueA = 1;
        table.ValueB = kFirstValue;
        WriteTableParams(tables, 1, table);
    }
    std::vector<FormulaParts> rules;
    for (std::size_t i = 0; i < data.audit->texts.size(); ++i) {
        char message[32];
        std::snprintf(message, sizeof message, "R%02zu", i + 1);
        rules.push_back({data.audit->texts[i], message, i % 10 == 0 ? "A(1);A(4)" : ""});
    }
    WriteRuleFile("FHBRLTJG.04A", kFolder, rules);
    std::filesystem::create_directories(files::ToHostPath(Context().TempFolder).path);
    data.WriteCurrentPeriod();
}

BenchData& Prepared() {
    static BenchData& data = [] () -> BenchData& {
        BenchData& d = Data();
        WriteTask(d);
        return d;
    }();
    return data;
}

void BM_BatchAudit(benchmark::State& state) {
    BenchData& data = Prepared();
    BatchRequest request;
    request.Database = std::string(kCurrentName);
    request.Expected = data.fields;
    request.ExpectedCodeFields = kCodeFields;
    ChosenTable table;
    table.Table = 1;
    r_open directory(kBaseTableDirectory, kFolder, kAccessRead);
    ReadTableParams(directory, 1, table.Params);
    request.Tables = {table};
    NoProgress progress;
    for (auto _ : state) {
        const auto start = Clock::now();
        r_open database(kCurrentName, kFolder, kAccessUpdate);
        if (AuditDatabase(database, request, true, progress) != kRunDone) state.SkipWithError("the audit did not run");
        Keep(gAudit, Seconds(Clock::now() - start));
    }
    const std::filesystem::path report = files::ToHostPath(Context().TempFolder + std::string(kAuditReportName)).path;
    gReportBytes = static_cast<std::int64_t>(std::filesystem::file_size(report));
    std::FILE* file = std::fopen(report.c_str(), "rb");
    char line[4096];
    gRuleLines = gUnitLines = 0;
    while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] == 'E') ++gUnitLines;
        if (std::string_view(line).starts_with("    BENCH: R")) ++gRuleLines;
    }
    if (file != nullptr) std::fclose(file);
}

void BM_FormulasAlone(benchmark::State& state) {
    BenchData& data = Prepared();
    const std::vector<FormulaProgram> programs = DecodedFormulas(data);
    for (auto _ : state) {
        const EvaluatorPassTimes pass = EvaluatorPass(data, programs);
        gEvaluatorFailures = pass.failures;
        Keep(gFormulas, pass.whole);
    }
}

void BM_ListPage(benchmark::State& state) {
    Prepared();
    r_open database(kCurrentName, kFolder, kAccessUpdate);
    UnitListBytes bytes;
    ReadUnitListBytes(database, bytes);
    const auto top = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadUnitRows(database, bytes, top, 40));
    }
}

void BM_FindNearTheEnd(benchmark::State& state) {
    Prepared();
    r_open database(kCurrentName, kFolder, kAccessUpdate);
    UnitListBytes bytes;
    ReadUnitListBytes(database, bytes);
    const std::string code = MainCode(kEnterprises - 7);
    for (auto _ : state) {
        if (FindUnit(database, bytes, code) != kEnterprises - 6) state.SkipWithError("not found");
    }
}

BENCHMARK(BM_BatchAudit)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FormulasAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ListPage)->Arg(1)->Arg(30'000)->Arg(60'000)->Arg(99'961)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNearTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (gAudit > 0 && gFormulas > 0) {
        std::printf("\nbest pass over %d enterprises x %d formulas:\n", bench::kEnterprises, bench::kFormulas);
        std::printf("  batch audit into SHERR.PRN  %8.0f ms\n", gAudit * 1000);
        std::printf("  evaluator alone             %8.0f ms\n", gFormulas * 1000);
        std::printf("  ratio                       %8.2f   (goal: 2 or less)\n", gAudit / gFormulas);
        std::printf("  failing rules reported %lld (evaluator pass: %lld failed checks), units with failures %lld\n",
                    static_cast<long long>(gRuleLines), static_cast<long long>(gEvaluatorFailures),
                    static_cast<long long>(gUnitLines));
        std::printf("  report size %lld bytes\n", static_cast<long long>(gReportBytes));
    }
    return 0;
}

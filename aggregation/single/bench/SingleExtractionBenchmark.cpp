// A single table's extraction formulas run as the editor runs them (each line compiled, then
// applied, the lines of the run sharing their opened sources): 200 '@' lines, each filling 50
// rows x 4 columns from a value file of 1,000 units of a 20 x 25 table, beside a hand-written
// loop that opens the file once and, for each line, reads its 50 units' records in one call and
// takes the line's cells from them. The two tables are compared cell for cell before the times
// are taken; the two ways then run in turn, each keeping its best pass (goal: within 2x).
// Run by hand:  qv_single_extraction_bench  (the files live in a temporary machine root).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "aggregation/single/SingleFormulaCompiler.h"
#include "aggregation/single/SingleFormulaRun.h"
#include "core/context/TaskContext.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "testing/AuditBenchData.h"

namespace qv::sumbrant {
namespace {

constexpr int kUnits = 1000;
constexpr int kSourceRows = 20;
constexpr int kSourceColumns = 25;
constexpr int kLines = 200;
constexpr int kTargetRows = 50;
constexpr int kTargetColumns = 4;

double gRun = 0;
double gPlain = 0;

void Keep(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::exit(1);
    }
}

// Line i reads units first(i) .. first(i) + 49, source row row(i), columns column(i) .. + 3.
int FirstUnit(int i) { return i * 37 % (kUnits - kTargetRows) + 1; }
int SourceRow(int i) { return i % kSourceRows + 1; }
int FirstColumn(int i) { return i * 7 % (kSourceColumns - kTargetColumns) + 1; }

std::string Line(int i) {
    return "T1~50.1~4=@A" + std::to_string(FirstUnit(i)) + "~" + std::to_string(FirstUnit(i) + kTargetRows - 1) + "T" +
           std::to_string(SourceRow(i)) + "." + std::to_string(FirstColumn(i)) + "~" +
           std::to_string(FirstColumn(i) + kTargetColumns - 1);
}

class ExtractionBench {
public:
    ExtractionBench() : root_("qv-single-extraction-bench") {
        TaskContext& context = Context();
        context.CurrentTask.PeriodKind = kPeriodMonthly;
        context.CurrentPeriod = 3;
        context.DataFolder = std::string(bench::kFolder);
        context.SingFolder = std::string(bench::kFolder);
        r_open file("HZBDATA.03A", kModeCreate, kRecordVersion, kTypePlain, kSourceRows * kSourceColumns * 8,
                    bench::kFolder);
        Check(file.IsOpen(), "value file made");
        file.SetUserInt(2, kSourceRows);
        file.SetUserInt(3, kSourceColumns);
        std::mt19937 random(122);
        std::uniform_int_distribution<int> value(0, 999'999);
        std::vector<double> record(kSourceRows * kSourceColumns);
        for (int u = 1; u <= kUnits; ++u) {
            for (double& v : record) v = value(random) / 100.0;
            Check(file.WriteRecord(u, record.data()) == static_cast<int>(record.size() * 8), "value file written");
        }
        for (int i = 0; i < kLines; ++i) lines.push_back(Line(i));
    }

    std::vector<std::string> lines;

private:
    bench::BenchRoot root_;
};

ExtractionBench& Bench() {
    static ExtractionBench bench;
    return bench;
}

using Table = std::vector<std::vector<double>>;

Table RunLines(const std::vector<std::string>& lines) {
    Table table(kTargetRows, std::vector<double>(kTargetColumns, 0));
    std::vector<double*> rows;
    for (auto& row : table) rows.push_back(row.data());
    SingleFormulaCompiler cx;
    ResetSingleFormulaCompiler(cx);
    std::string compiled;
    SingleFormulaSources sources;
    for (std::string line : lines) {
        Check(CompileSingleFormula(cx, line, compiled) == 1, "line compiled");
        const SingleFormulaOutcome outcome = ApplySingleFormula(compiled, rows, kTargetColumns, kTargetRows, sources);
        Check(outcome.Usable && outcome.Unread.empty(), "line applied");
    }
    return table;
}

// Each line's 50 units read in one call, the line's four cells taken from each record.
Table PlainLoop() {
    Table table(kTargetRows, std::vector<double>(kTargetColumns, 0));
    r_open file("HZBDATA.03A", bench::kFolder, kAccessRead);
    Check(file.IsOpen(), "value file opened");
    static std::vector<double> records(static_cast<std::size_t>(kTargetRows) * kSourceRows * kSourceColumns);
    for (int i = 0; i < kLines; ++i) {
        Check(file.ReadRecords(FirstUnit(i), records.data(), kTargetRows) == kTargetRows, "units read");
        const std::size_t first = static_cast<std::size_t>((SourceRow(i) - 1) * kSourceColumns + FirstColumn(i) - 1);
        for (int k = 0; k < kTargetRows; ++k) {
            const double* cells = records.data() + static_cast<std::size_t>(k) * kSourceRows * kSourceColumns + first;
            for (int j = 0; j < kTargetColumns; ++j) table[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = cells[j];
        }
    }
    return table;
}

// The lines and the plain loop in turn, a pass of each an iteration, each keeping its best pass.
void BM_InTurn(benchmark::State& state) {
    ExtractionBench& bench = Bench();
    Check(RunLines(bench.lines) == PlainLoop(), "the run reads what the plain loop reads");
    for (auto _ : state) {
        auto start = bench::BenchClock::now();
        benchmark::DoNotOptimize(RunLines(bench.lines));
        Keep(gRun, bench::Seconds(bench::BenchClock::now() - start));
        start = bench::BenchClock::now();
        benchmark::DoNotOptimize(PlainLoop());
        Keep(gPlain, bench::Seconds(bench::BenchClock::now() - start));
    }
}

BENCHMARK(BM_InTurn)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace qv::sumbrant

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv::sumbrant;
    if (gRun > 0 && gPlain > 0) {
        std::printf("\n%d lines of %d x %d cells (best pass):\n", kLines, kTargetRows, kTargetColumns);
        std::printf("  extraction lines   %8.2f ms\n", gRun * 1000);
        std::printf("  plain loop         %8.2f ms\n", gPlain * 1000);
        std::printf("  ratio              %8.2f\n", gRun / gPlain);
    }
    return 0;
}

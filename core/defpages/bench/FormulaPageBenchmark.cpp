// Saving an audit page whose 100 wildcard lines expand over a table of 500 rows to 50,000
// formulas (each compiled, rendered in words with its cells, and written with the source file),
// beside compiling the same 50,000 conditions with the compiler directly, in one run. Two more
// show where the page's time goes: the compilation with words and cells but no files, and the
// words alone.
// Run by hand:  qv_formula_page_bench  (the task lives in a temporary machine root made for the
// run and removed after it).

#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/MemoryLines.h"
#include "core/formula/cffx.h"
#include "core/wildcards/FormulaWords.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 500;
constexpr int kColumns = 100;
constexpr int kLines = 100;
constexpr int kFormulas = kRows * kLines;

double gPage = 0;
double gDirect = 0;

void Keep(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

// Line k compares column k with the next one (the last column with a constant).
std::string Line(int k) {
    const std::string column = std::to_string(k);
    if (k == kColumns) return "A(*," + column + ")>=0";
    return "A(*," + column + ")>=A(*," + std::to_string(k + 1) + ")*0.5";
}

// A temporary machine root with a monthly task of 2004 whose table A is 500 x 100.
class BenchTask {
public:
    BenchTask() {
        std::string pattern = (fs::temp_directory_path() / "qv-formula-page-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        ::setenv("QV_MACHINE", root_.c_str(), 1);
        fs::create_directories(root_ / "C" / "T.QF3" / "PARA");
        fs::create_directories(root_ / "C" / "QV3" / "TEMP");
        files::DriveTable::Instance().Reload();
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        context.CurrentPeriod = 3;
        context.CurrentYearText = "2004";
        context.CurrentTask.Year = "2004";
        context.CurrentTask.PeriodKind = kPeriodMonthly;
        context.ParaFolder = "C:\\T.QF3\\PARA\\";
        table.Structure = 'Y';
        table.Rows = kRows;
        table.Columns = kColumns;
        table.ValueA = 1;
        table.ReportNumber = "B01";
        r_open directory(kBaseTableDirectory, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength,
                         context.ParaFolder);
        if (!directory.IsOpen() || WriteTableParams(directory, 1, table) != 1) std::abort();
        for (int k = 1; k <= kLines; ++k) lines.push_back(Line(k));
        for (int row = 1; row <= kRows; ++row) {
            for (int k = 1; k <= kLines; ++k) {
                std::string condition = lines[static_cast<std::size_t>(k - 1)];
                for (std::size_t at = condition.find("(*"); at != std::string::npos; at = condition.find("(*", at)) {
                    condition.replace(at + 1, 1, std::to_string(row));
                }
                conditions.push_back(std::move(condition));
            }
        }
    }
    ~BenchTask() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    TableParamRecord table;
    std::vector<std::string> lines;
    std::vector<std::string> conditions;

private:
    fs::path root_;
};

BenchTask& Task() {
    static BenchTask task;
    return task;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SaveAuditPage(benchmark::State& state) {
    BenchTask& task = Task();
    for (auto _ : state) {
        const auto start = Clock::now();
        FH_GS page(FormulaBlockKind::BaseAudit);
        page.Load(1, task.table);
        MemoryLines editor;
        page.Attach(editor);
        editor.SetLines(task.lines);
        if (page.Save(false) != 0 || page.Compiled().size() != 3U * kFormulas) std::abort();
        Keep(gPage, Seconds(Clock::now() - start));
    }
    state.counters["formulas/s"] = benchmark::Counter(kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CompileDirectly(benchmark::State& state) {
    BenchTask& task = Task();
    for (auto _ : state) {
        const auto start = Clock::now();
        cffx cx;
        cx.LoadTableParameters(1, true);
        if (cx.LoadCodeStructure(true) != 1) std::abort();
        cx.FormulaUse = kPerUnitFormulaUse;
        std::string output;
        std::size_t bytes = 0;
        for (const std::string& condition : task.conditions) {
            std::string source = condition;
            if (!cx.CompileFormula(source, output, kConditionFormula)) std::abort();
            bytes += output.size();
        }
        benchmark::DoNotOptimize(bytes);
        Keep(gDirect, Seconds(Clock::now() - start));
    }
    state.counters["formulas/s"] = benchmark::Counter(kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}

// The page's compilation (words and cells included) without writing its files.
void BM_CompileOnly(benchmark::State& state) {
    BenchTask& task = Task();
    for (auto _ : state) {
        FH_GS page(FormulaBlockKind::BaseAudit);
        page.Load(1, task.table);
        MemoryLines editor;
        page.Attach(editor);
        editor.SetLines(task.lines);
        if (page.CompileAudit() != 0) std::abort();
    }
}
// The conditions in words with their cells, one after another.
void BM_WordsOnly(benchmark::State& state) {
    BenchTask& task = Task();
    std::array<TableParamRecord, 25> tables{};
    tables[0] = task.table;
    for (auto _ : state) {
        std::string words, cells;
        for (const std::string& condition : task.conditions) {
            RenderFormulaWords(1, condition, words, tables, cells);
        }
    }
}
BENCHMARK(BM_WordsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAuditPage)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_CompileDirectly)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (gPage > 0 && gDirect > 0) {
        std::printf("\n%d formulas (best pass):\n", kFormulas);
        std::printf("  audit page saved   %8.1f ms\n", gPage * 1000);
        std::printf("  cffx directly      %8.1f ms\n", gDirect * 1000);
        std::printf("  ratio              %8.2f\n", gPage / gDirect);
    }
    return 0;
}

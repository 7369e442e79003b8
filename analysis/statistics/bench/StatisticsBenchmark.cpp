// A statistics result produced from the 100,000 enterprises of the audit benchmarks' data (400
// value fields), under a condition that about half of them meet, beside a hand-written pass:
// ReadRecords in blocks, the same condition in plain C++, every value field added as stored
// (doubles as they are, 32-bit fields divided by 10^decimals). The two sums are compared value
// for value. The two run in turn, each keeping its best pass. Goal: the run within 1.5 times the
// hand-written pass.
// Run by hand:  qv_statistics_bench  (the files live in a temporary machine root removed after it).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/statistics/StatisticsRun.h"
#include "core/layout/FieldValue.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainFieldValues.h"

namespace qv {
namespace {

constexpr int kStatisticsBenchBlock = 256;

struct StatisticsBenchSetup {
    std::unique_ptr<bench::BenchData> data;
    double median = 0;
    std::string condition;  // compiled: value field 1 above the median
};

StatisticsBenchSetup& StatisticsBenchData() {
    static StatisticsBenchSetup setup = [] {
        StatisticsBenchSetup s;
        s.data = std::make_unique<bench::BenchData>();
        s.data->WriteCurrentPeriod();
        std::vector<double> first;
        for (int i = 1; i <= bench::kEnterprises; ++i) {
            first.push_back(GetFieldValue(bench::kFirstValue, s.data->fields, s.data->Record(i)));
        }
        std::nth_element(first.begin(), first.begin() + first.size() / 2, first.end());
        s.median = first[first.size() / 2];
        s.condition = FormatText("[#1]|[%.2f]|>", s.median);
        return s;
    }();
    return setup;
}

std::vector<double> HandWrittenSums(double median, std::int32_t& units) {
    r_open source(bench::kCurrentName, bench::kFolder, kAccessRead);
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(source.FieldCount()));
    if (source.ReadFields(fields.data()) != source.FieldCount()) std::abort();
    const std::size_t length = source.RecordLength();
    const std::int32_t count = source.RecordCount();
    const int d = source.GetUserInt(2);
    const std::size_t n = fields.size() - static_cast<std::size_t>(d);
    std::vector<double> sums(n, 0.0);
    std::vector<std::uint8_t> block(length * kStatisticsBenchBlock);
    units = 0;
    for (std::int32_t first = 1; first <= count; first += kStatisticsBenchBlock) {
        const std::int32_t got =
            source.ReadRecords(first, block.data(), std::min(kStatisticsBenchBlock, count - first + 1));
        for (std::int32_t k = 0; k < got; ++k) {
            const std::uint8_t* unit = block.data() + length * static_cast<std::size_t>(k);
            if (!(bench::PlainValue(fields[static_cast<std::size_t>(d)], unit) > median)) continue;
            ++units;
            for (std::size_t i = 0; i < n; ++i) sums[i] += bench::PlainValue(fields[static_cast<std::size_t>(d) + i], unit);
        }
    }
    return sums;
}

// The run and the hand-written pass in turn, a pass of each an iteration, each keeping its best
// pass; the first pair's sums are compared value for value.
void BM_StatisticsInTurn(benchmark::State& state) {
    StatisticsBenchSetup& setup = StatisticsBenchData();
    StatisticsProduction run;
    run.Databases = {std::string(bench::kCurrentName)};
    run.DataFolder = std::string(bench::kFolder);
    run.CompiledCondition = setup.condition;
    run.ResultFile = "TJJG03.TJB";
    run.ResultFolder = std::string(bench::kFolder);
    double engine = 1e9, hand = 1e9;
    bool compared = false;
    std::int32_t units = 0;
    for (auto _ : state) {
        NoProgress progress;
        auto start = bench::BenchClock::now();
        const StatisticsOutcome outcome = ProduceStatistics(run, progress);
        engine = std::min(engine, bench::Seconds(bench::BenchClock::now() - start));
        start = bench::BenchClock::now();
        const std::vector<double> sums = HandWrittenSums(setup.median, units);
        hand = std::min(hand, bench::Seconds(bench::BenchClock::now() - start));
        if (compared) continue;
        compared = true;
        if (outcome.Status != StatisticsStatus::Written) {
            state.SkipWithError("the run wrote no result");
            return;
        }
        const StatisticsRead read = ReadStatisticsTotals(run.ResultFile, run.ResultFolder);
        bool same = read.Totals.Units == units && read.Totals.Values.size() == sums.size();
        for (std::size_t i = 0; same && i < sums.size(); ++i) same = read.Totals.Values[i] == sums[i];
        if (!same) state.SkipWithError("the run's sums differ from the hand-written pass");
    }
    state.counters["units"] = units;
    state.counters["run_ms"] = engine * 1000;
    state.counters["hand_ms"] = hand * 1000;
    state.counters["ratio"] = engine / hand;
}

BENCHMARK(BM_StatisticsInTurn)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();

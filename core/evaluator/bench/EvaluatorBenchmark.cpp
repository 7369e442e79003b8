// An audit run: 100,000 enterprise records of 400 value fields checked against 60 typical audit
// formulas (sums, comparisons, IF, ABS, a previous-period operand), by the evaluator over
// formulas decoded once, and by a hand-written loop doing the same arithmetic, in one run.
// Both look every enterprise up in the previous period's database; the time of the formulas
// alone (without the look-ups) is clocked around each enterprise's formulas and shown apart.
// Run by hand:  qv_evaluator_bench  (the data of testing/AuditBenchData.h, in a temporary machine
// root made for the run and removed after it).

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/evaluator/BdsQz.h"
#include "core/layout/FieldValue.h"
#include "core/store/RecordBytes.h"
#include "testing/AuditBenchData.h"

namespace qv {
namespace {

using namespace bench;

// Best seconds of one pass over every enterprise, by benchmark: the whole pass, and the
// formulas alone.
double gEvaluator = 0, gHandWritten = 0, gEvaluatorFormulas = 0, gHandWrittenFormulas = 0;
std::int64_t gEvaluatorFailures = -1, gHandWrittenFailures = -1;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Seconds that reading the clock twice takes, as the benchmarks do around each enterprise's
// formulas.
double ClockPairSeconds() {
    constexpr int kPairs = 1'000'000;
    Clock::duration sum{};
    const auto start = Clock::now();
    for (int i = 0; i < kPairs; ++i) {
        const auto begin = Clock::now();
        sum += Clock::now() - begin;
    }
    benchmark::DoNotOptimize(sum);
    return Seconds(Clock::now() - start) / kPairs;
}

void Keep(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

void BM_Evaluator(benchmark::State& state) {
    BenchData& data = Data();
    const std::vector<FormulaProgram> programs = DecodedFormulas(data);
    for (auto _ : state) {
        const EvaluatorPassTimes pass = EvaluatorPass(data, programs);
        benchmark::DoNotOptimize(pass.failures);
        gEvaluatorFailures = pass.failures;
        Keep(gEvaluator, pass.whole);
        Keep(gEvaluatorFormulas, pass.formulas);
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(kEnterprises) * kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}

// The hand-written audit: the same formulas as C++ over the same records.
void BM_HandWritten(benchmark::State& state) {
    BenchData& data = Data();
    const Audit& audit = *data.audit;
    const std::vector<FieldDescriptor>& fields = data.fields;
    for (auto _ : state) {
        const auto start = Clock::now();
        BdsQz bdsqz;
        bdsqz.OpenPreviousPeriodDatabase(kCurrentName);
        std::int64_t failures = 0;
        Clock::duration formulas{};
        for (int e = 0; e < kEnterprises; ++e) {
            const auto& bytes = data.Record(e);
            const std::uint8_t* record = bytes.data();
            bdsqz.FindEnterpriseRecord(bytes);
            const auto begin = Clock::now();
            const std::uint8_t* previous = bdsqz.Found() ? bdsqz.PreviousRecord().data() : nullptr;
            auto value = [&](const std::uint8_t* bytes, int n) {
                const FieldDescriptor& field = fields[static_cast<std::size_t>(kCodeFields + n - 1)];
                const std::uint8_t* p = bytes + field.First - 1;
                return field.Type == kFieldScaled32 ? le::GetInt32(p) / 100.0 : le::GetDouble(p);
            };
            auto v = [&](int n) { return value(record, n); };
            for (const Check& s : audit.sums) {
                failures += !(std::fabs(v(s.d) - (v(s.a) + v(s.b) + v(s.c))) < 0.005);
            }
            for (const Check& c : audit.comparisons) {
                failures += !(v(c.a) >= v(c.b));
            }
            for (const Check& f : audit.conditions) {
                failures += !(v(f.a) > 0 ? v(f.b) > 0 : std::fabs(v(f.b)) < 0.005);
            }
            for (const Check& d : audit.differences) {
                failures += !(std::fabs(v(d.a) - v(d.b)) <= 50000);
            }
            for (const Check& p : audit.previous) {
                failures += !(v(p.a) >= (previous != nullptr ? value(previous, p.a) : 0.0) * 0.5);
            }
            for (const Check& r : audit.ratios) {
                const double divisor = v(r.b);
                const double ratio = std::fabs(divisor) < 0.00005 ? 0.0 : v(r.a) / divisor;
                failures += !(ratio < 2 && v(r.c) >= 0);
            }
            formulas += Clock::now() - begin;
        }
        benchmark::DoNotOptimize(failures);
        gHandWrittenFailures = failures;
        Keep(gHandWritten, Seconds(Clock::now() - start));
        Keep(gHandWrittenFormulas, Seconds(formulas));
    }
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(kEnterprises) * kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Evaluator)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (gEvaluator > 0 && gHandWritten > 0) {
        const double work = static_cast<double>(kEnterprises) * kFormulas;
        std::printf("\nrecords x formulas per second (best pass, %d x %d):\n", kEnterprises, kFormulas);
        std::printf("  evaluator     %12.0f   (with look-ups)\n", work / gEvaluator);
        std::printf("  hand-written  %12.0f   (with look-ups)\n", work / gHandWritten);
        std::printf("  ratio         %12.2f\n", gEvaluator / gHandWritten);
        // The formulas alone were clocked per enterprise: take the clock's own time out.
        const double clocks = kEnterprises * ClockPairSeconds();
        const double evaluator = gEvaluatorFormulas - clocks;
        const double handWritten = gHandWrittenFormulas - clocks;
        std::printf("  evaluator     %12.0f   (formulas alone)\n", work / evaluator);
        std::printf("  hand-written  %12.0f   (formulas alone)\n", work / handWritten);
        std::printf("  ratio         %12.2f\n", evaluator / handWritten);
        std::printf("  failed checks: evaluator %lld, hand-written %lld%s\n",
                    static_cast<long long>(gEvaluatorFailures), static_cast<long long>(gHandWrittenFailures),
                    gEvaluatorFailures == gHandWrittenFailures ? " (the same)" : " (DIFFERENT)");
    }
    return 0;
}

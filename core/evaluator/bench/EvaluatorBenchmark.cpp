// An audit run: 100,000 enterprise records of 400 value fields (a database of 200 MB, far larger
// than the caches, read from its file block by block as a batch run reads it) checked against 70
// typical audit formulas: sums, comparisons, IF, ABS, ratios, a previous-period operand, and a test
// on a code field. The evaluator runs them three ways: the decoded programs one record at a time
// (as before formulas were bound), the bound formulas one record at a time, and the bound formulas
// by blocks of records (every record's result, or the checks as masks); a hand-written loop does
// the same arithmetic over the same blocks. All look every enterprise up in the previous period's
// database (every fiftieth is not there); the time of the formulas alone (without the reads and
// look-ups) is clocked apart. Before any clock every way's failed checks are set beside the
// hand-written loop's, block by block. The ratios at the end come from rounds that run every way
// in turn, the hand-written loop first in every other round, so that a change of the machine's
// load touches them all alike.
// Run by hand:  qv_evaluator_bench  (the databases live in a temporary machine root made for
// the run and removed after it).

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/evaluator/BdsQz.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainPreviousPeriod.h"

namespace qv {
namespace {

using namespace bench;

constexpr int kKinds = 7;
constexpr int kEvaluatorFormulas = kKinds * kPerKind;
constexpr int kMissingEvery = 50;  // enterprises not in the previous period

// A record of enterprise `e` with random values and a region code.
void FillRecord(std::span<std::uint8_t> record, int e, const std::vector<FieldDescriptor>& fields,
                std::mt19937& random) {
    std::uniform_int_distribution<int> region(11, 65);
    std::fill(record.begin(), record.end(), 0);
    // The main code fills its eight characters; the region starts in the second code field, past
    // the first one's terminator byte (written there, the region's first digit would become part
    // of the main code, and most enterprises would miss their previous record).
    std::memcpy(record.data(), MainCode(e).data(), 8);
    le::PutText(record.data() + fields[1].First - 1, 8, std::to_string(region(random)) + "0102");
    FillValues(record, fields, random);
}

// The audit benchmarks' layout and formulas (with the code checks) in their own machine root, the
// current and the previous period's databases each drawn record by record.
class EvaluatorData {
public:
    EvaluatorData() : fields(Layout()), root_("qv-evaluator-bench") {
        std::mt19937 random(20040301);
        audit = std::make_unique<Audit>(random, true);
        std::string previous(kCurrentName);
        previous.back() = '2';
        WriteBenchDatabase(kCurrentName, fields, [&](int e, std::span<std::uint8_t> record) {
            FillRecord(record, e, fields, random);
            return true;
        });
        WriteBenchDatabase(previous, fields, [&](int e, std::span<std::uint8_t> record) {
            if (e % kMissingEvery == kMissingEvery - 1) return false;
            FillRecord(record, e, fields, random);
            return true;
        });
    }

    std::size_t Length() const { return fields.back().Last; }

    std::vector<FieldDescriptor> fields;
    std::unique_ptr<Audit> audit;

private:
    BenchRoot root_;
};

EvaluatorData& Bench() {
    static EvaluatorData data;
    return data;
}

using Clock = BenchClock;

// Best seconds of one pass over every enterprise: the whole pass, and the formulas alone (with
// how many times the clock was read around them).
struct Figures {
    double Whole = 0;
    double Formulas = 0;
    std::int64_t ClockPairs = 0;
    std::int64_t Failures = -1;
    std::vector<std::int64_t> Blocks;  // the failed checks of each block read, in the last pass
};

enum Way { kPrograms, kBoundRecords, kBoundBlocks, kBoundChecks, kHandWritten, kWays };
const char* const kWayNames[kWays] = {"decoded programs, by record", "bound formulas, by record",
                                      "bound formulas, by block", "bound formulas, block checks",
                                      "hand-written"};
Figures gFigures[kWays];

void Keep(Way way, double whole, double formulas, std::int64_t pairs, std::int64_t failures) {
    Figures& figures = gFigures[way];
    if (figures.Whole == 0 || whole < figures.Whole) figures.Whole = whole;
    if (figures.Formulas == 0 || formulas < figures.Formulas) {
        figures.Formulas = formulas;
        figures.ClockPairs = pairs;
    }
    figures.Failures = failures;
}

// One pass: the current database read block by block; `perBlock` gets each block (its records
// back to back) and adds to the formulas' time and the failed checks.
template <typename PerBlock>
void Pass(Way way, PerBlock&& perBlock) {
    EvaluatorData& data = Bench();
    const std::size_t length = data.Length();
    std::vector<std::uint8_t> block(length * kBlockLanes);
    const auto start = Clock::now();
    r_open file(kCurrentName, kFolder, kAccessRead);
    Clock::duration formulas{};
    std::int64_t pairs = 0;
    std::int64_t failures = 0;
    std::vector<std::int64_t>& blocks = gFigures[way].Blocks;
    blocks.clear();  // its few thousand entries kept from pass to pass
    for (std::int32_t first = 1; first <= kEnterprises; first += kBlockLanes) {
        const std::int32_t count = file.ReadRecords(first, block.data(), kBlockLanes);
        if (count <= 0) std::abort();
        const std::int64_t before = failures;
        perBlock(std::span<const std::uint8_t>(block.data(), length * count), count, formulas, pairs, failures);
        blocks.push_back(failures - before);
    }
    benchmark::DoNotOptimize(failures);
    Keep(way, Seconds(Clock::now() - start), Seconds(formulas), pairs, failures);
}

void Count(benchmark::State& state) {
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(kEnterprises) * kEvaluatorFormulas, benchmark::Counter::kIsIterationInvariantRate);
}

// The decoded programs, and the bound formulas, one record at a time.
void PassByRecord(bool bind) {
    EvaluatorData& data = Bench();
    const int last = static_cast<int>(data.fields.size());
    BdsQz bdsqz;
    bdsqz.OpenPreviousPeriodDatabase(kCurrentName);
    std::vector<FormulaProgram> programs(data.audit->texts.size());
    std::vector<BoundFormula> bound(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        programs[i].Decode(data.audit->texts[i], FormulaDialect::Record);
        bdsqz.Bind(bound[i], programs[i], data.Length(), kFirstValue, last, data.fields);
    }
    FormulaResult result;
    Pass(bind ? kBoundRecords : kPrograms, [&](std::span<const std::uint8_t> records, int count,
                                               Clock::duration& formulas, std::int64_t& pairs,
                                               std::int64_t& failures) {
        for (int k = 0; k < count; ++k) {
            const auto record = records.subspan(static_cast<std::size_t>(k) * data.Length(), data.Length());
            bdsqz.FindEnterpriseRecord(record);
            const auto begin = Clock::now();
            for (std::size_t i = 0; i < programs.size(); ++i) {
                if (bind) {
                    bdsqz.EvaluateFormula(bound[i], record, result, kLogicalMode);
                } else {
                    bdsqz.EvaluateFormula(programs[i], record, result, kLogicalMode, kFirstValue, last,
                                          data.fields);
                }
                failures += result.Integer == 0;
            }
            formulas += Clock::now() - begin;
            ++pairs;
        }
    });
}

// The bound formulas by blocks of records: every record's result (EvaluateBlock), or the checks
// as masks (CheckBlock).
void PassByBlock(bool checks) {
    EvaluatorData& data = Bench();
    const int last = static_cast<int>(data.fields.size());
    BdsQz bdsqz;
    bdsqz.OpenPreviousPeriodDatabase(kCurrentName);
    std::vector<BoundFormula> bound(data.audit->texts.size());
    for (std::size_t i = 0; i < bound.size(); ++i) {
        FormulaProgram program;
        program.Decode(data.audit->texts[i], FormulaDialect::Record);
        bdsqz.Bind(bound[i], program, data.Length(), kFirstValue, last, data.fields);
    }
    FormulaResult results[kBlockLanes];
    int kinds[kBlockLanes];
    Pass(checks ? kBoundChecks : kBoundBlocks, [&](std::span<const std::uint8_t> records, int count,
                                                   Clock::duration& formulas, std::int64_t& pairs,
                                                   std::int64_t& failures) {
        for (int at = 0; at < count;) {
            const int taken =
                bdsqz.PrepareBlock(records.subspan(static_cast<std::size_t>(at) * data.Length()), data.Length(),
                                   data.fields);
            const auto begin = Clock::now();
            if (checks) {
                const std::uint64_t all = taken >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << taken) - 1;
                for (const BoundFormula& formula : bound) {
                    failures += __builtin_popcountll(all & ~bdsqz.CheckBlock(formula).Holds);
                }
            } else {
                for (const BoundFormula& formula : bound) {
                    bdsqz.EvaluateBlock(formula, results, kinds, kLogicalMode);
                    for (int k = 0; k < taken; ++k) failures += results[k].Integer == 0;
                }
            }
            formulas += Clock::now() - begin;
            ++pairs;
            at += taken;
        }
    });
}

// The hand-written audit: the same formulas as C++ over the same records.
void PassHandWritten() {
    EvaluatorData& data = Bench();
    const Audit& audit = *data.audit;
    const std::vector<FieldDescriptor>& fields = data.fields;
    std::string previousName(kCurrentName);
    previousName.back() = '2';
    // Read at the first block, inside the pass's clock, as the engine reads its blocks in the pass.
    std::optional<PlainPreviousPeriod> before;
    Pass(kHandWritten, [&](std::span<const std::uint8_t> records, int count, Clock::duration& formulas,
                           std::int64_t& pairs, std::int64_t& failures) {
        if (!before) before.emplace(previousName, kFolder);
        for (int k = 0; k < count; ++k) {
            const auto bytes = records.subspan(static_cast<std::size_t>(k) * data.Length(), data.Length());
            const std::uint8_t* record = bytes.data();
            const std::uint8_t* previous = before->Find(record);
            const auto begin = Clock::now();
            auto value = [&](const std::uint8_t* at, int n) {
                const FieldDescriptor& field = fields[static_cast<std::size_t>(kCodeFields + n - 1)];
                const std::uint8_t* p = at + field.First - 1;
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
            const bool other = PlainCompareCodes(PlainText(fields[1], record).substr(0, 2), "33") != 0;
            for (const Check& z : audit.codes) {
                failures += !(other || v(z.a) >= 0);
            }
            formulas += Clock::now() - begin;
            ++pairs;
        }
    });
}

// Each benchmark runs passes of one way, and keeps its best pass.
void BM_ByRecord(benchmark::State& state) {
    for (auto _ : state) PassByRecord(state.range(0) != 0);
    Count(state);
}

void BM_ByBlock(benchmark::State& state) {
    for (auto _ : state) PassByBlock(state.range(0) != 0);
    Count(state);
}

void BM_HandWritten(benchmark::State& state) {
    for (auto _ : state) PassHandWritten();
    Count(state);
}

BENCHMARK(BM_ByRecord)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Name("BM_DecodedPrograms");
BENCHMARK(BM_ByRecord)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Name("BM_BoundByRecord");
BENCHMARK(BM_ByBlock)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Name("BM_ByBlock");
BENCHMARK(BM_ByBlock)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Name("BM_BlockChecks");
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    using namespace qv;
    // Every way must do the same work: before any clock, one pass of each, whose failed checks
    // (block by block of the current database) must be the hand-written loop's.
    PassHandWritten();
    const std::vector<std::int64_t> expected = gFigures[kHandWritten].Blocks;
    PassByRecord(false);
    PassByRecord(true);
    PassByBlock(false);
    PassByBlock(true);
    for (int way = 0; way < kWays; ++way) {
        if (gFigures[way].Blocks != expected) {
            std::fprintf(stderr, "%s: failed checks differ from the hand-written loop's\n", kWayNames[way]);
            return 1;
        }
        gFigures[way] = Figures{};
    }
    std::printf("every way gives the hand-written loop's failed checks, block by block\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFigures[kHandWritten].Whole <= 0) {
        return 0;
    }
    // The machine is shared: its load changes between the benchmarks above, which run one after
    // the other. The ratios come from rounds that run one pass of every way that ran, in turn,
    // keeping each way's best pass.
    constexpr int kRounds = 10;
    bool ran[kWays];
    for (int way = 0; way < kWays; ++way) {
        ran[way] = gFigures[way].Whole > 0;
        gFigures[way] = Figures{};
    }
    // The hand-written loop goes first in every other round, so that neither side always meets
    // the caches and the page cache as the other left them.
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 1) PassHandWritten();
        if (ran[kPrograms]) PassByRecord(false);
        if (ran[kBoundRecords]) PassByRecord(true);
        if (ran[kBoundBlocks]) PassByBlock(false);
        if (ran[kBoundChecks]) PassByBlock(true);
        if (round % 2 == 0) PassHandWritten();
    }
    const Figures& hand = gFigures[kHandWritten];
    // The formulas alone were clocked around each record or block: take the clock's own time out.
    const double pair = ClockPairSeconds();
    const auto alone = [&](const Figures& figures) { return figures.Formulas - figures.ClockPairs * pair; };
    const double work = static_cast<double>(kEnterprises) * kEvaluatorFormulas;
    std::printf("\nrecords x formulas per second (best of %d rounds of every way in turn, %d x %d), and the ratio "
                "to hand-written:\n",
                kRounds, kEnterprises, kEvaluatorFormulas);
    std::printf("  %-30s %14s %7s %14s %7s  %s\n", "", "whole pass", "ratio", "formulas alone", "ratio",
                "failed checks");
    for (int way = 0; way < kWays; ++way) {
        const Figures& figures = gFigures[way];
        if (figures.Whole <= 0) continue;
        std::printf("  %-30s %14.0f %7.2f %14.0f %7.2f  %lld%s\n", kWayNames[way], work / figures.Whole,
                    figures.Whole / hand.Whole, work / alone(figures), alone(figures) / alone(hand),
                    static_cast<long long>(figures.Failures), figures.Failures == hand.Failures ? "" : " (DIFFERENT)");
    }
    return 0;
}

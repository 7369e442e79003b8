// An aggregation audit run: 20,000 running units of a 40 x 25 table (a value file of 160 MB, a
// unit's record 1000 doubles) and the previous period's file of the same table, checked against
// 60 audit formulas (sums, comparisons, IF, ABS, ratios, previous-period cells) compiled by the
// aggregation compiler. The evaluator runs them three ways: the decoded programs one unit at a
// time (the previous record read by unit number), the bound formulas one unit at a time, and the
// bound formulas' block checks over the blocks as read (the previous period's block read beside
// each); a hand-written loop does the same checks over the same blocks. Beside them, 20 row and
// column audit rules (H and L) prepared once run on every unit's table against a hand loop.
// Before anything is timed, every formula way is held to fail the same checks of the same units
// as the hand-written loop, and the rules to fail for the same units as theirs. The time of the checks alone (without the reads) is clocked apart; the ratios at the end come
// from rounds that run every way in turn, so that a change of the machine's load touches them all
// alike.
// Run by hand:  qv_agg_audit_bench  (the value files live in a temporary machine root made for
// the run and removed after it).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/rowcol/THLYS.h"
#include "aggregation/core/store/RecordBlock.h"
#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "testing/AuditBenchData.h"

namespace qv {
namespace {

constexpr int kUnits = 20'000;
constexpr int kPreviousUnits = 19'600;  // the last units are new this period
constexpr int kRows = 40;
constexpr int kColumns = 25;
constexpr int kCells = kRows * kColumns;
constexpr std::size_t kLength = kCells * sizeof(double);
constexpr int kPerKind = 10;
constexpr int kFormulas = 6 * kPerKind;
constexpr int kRules = 20;
constexpr const char* kCurrentName = "HZBDATA.03A";   // period 3 of a monthly task
constexpr const char* kPreviousName = "HZBDATA.02A";

// A unit's table: rows 1-30 and columns 1-20 drawn, rows 31-40 the sums of rows k and k + 10,
// columns 21-24 the sums of columns 2k - 1 and 2k, column 25 the sum of columns 1-20. The
// previous period's record is 0.9 of it. A few units break a sum or hold a negative cell, so that
// the rules fail somewhere.
void FillUnit(double* cells, std::mt19937& random, double scale, int unit) {
    std::uniform_int_distribution<int> value(0, 999);
    const auto at = [&](int r, int c) -> double& { return cells[(r - 1) * kColumns + (c - 1)]; };
    for (int r = 1; r <= 30; ++r) {
        for (int c = 1; c <= 20; ++c) at(r, c) = value(random) * scale;
    }
    for (int k = 1; k <= 10; ++k) {
        for (int c = 1; c <= 20; ++c) at(30 + k, c) = at(k, c) + at(k + 10, c);
    }
    for (int r = 1; r <= kRows; ++r) {
        for (int k = 1; k <= 4; ++k) at(r, 20 + k) = at(r, 2 * k - 1) + at(r, 2 * k);
        double sum = 0;
        for (int c = 1; c <= 20; ++c) sum += at(r, c);
        at(r, 25) = sum;
    }
    if (unit % 101 == 0) at(31 + unit % 10, 5 + unit % 20) += 1;
    if (unit % 103 == 0) at(1 + unit % 40, 1 + unit % 5) = -1;
}

void WriteValueFile(const char* name, int units, double scale) {
    std::mt19937 random(20261214);
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(kLength), bench::kFolder);
    std::vector<double> block(static_cast<std::size_t>(kCells) * 100);
    for (int first = 1; first <= units; first += 100) {
        const int count = std::min(100, units - first + 1);
        for (int k = 0; k < count; ++k) {
            FillUnit(block.data() + static_cast<std::size_t>(k) * kCells, random, scale, first + k);
        }
        if (file.WriteRecords(first, block.data(), count) != count) std::abort();
    }
}

// The formulas of one kind, each with its row.
struct Checks {
    std::vector<int> sums, comparisons, conditions, differences, previous, ratios;
    std::vector<std::string> texts;  // compiled, one of each kind in turn
};

std::string Cell(int r, int c, bool previous = false) {
    return std::string(previous ? "A0(" : "A(") + std::to_string(r) + "," + std::to_string(c) + ")";
}

Checks MakeChecks() {
    Checks checks;
    AggFormulaCompiler compiler;
    compiler.Tables[0] = {kRows, kColumns};
    const auto add = [&](std::vector<int>& kind, int row, const std::string& source) {
        kind.push_back(row);
        std::string text = source;
        std::string compiled;
        if (CompileAggFormula(compiler, text, compiled, 1) != 1) std::abort();
        checks.texts.push_back(compiled);
    };
    for (int i = 0; i < kPerKind; ++i) {
        const int r = 1 + i * 3;
        add(checks.sums, r, Cell(r, 21) + "=" + Cell(r, 1) + "+" + Cell(r, 2));
        add(checks.comparisons, r, Cell(r, 25) + ">=" + Cell(r, 3) + "*15");
        add(checks.conditions, r, "IF " + Cell(r, 4) + ">0 THEN " + Cell(r, 25) + ">0 ELSE " + Cell(r, 25) + ">=0");
        add(checks.differences, r, "ABS(" + Cell(r, 5) + "-" + Cell(r, 6) + ")<=500");
        add(checks.previous, r, Cell(r, 7) + ">=" + Cell(r, 7, true) + "*0.5");
        add(checks.ratios, r, Cell(r, 8) + "/" + Cell(r, 25) + "<2 AND " + Cell(r, 9) + ">=0");
    }
    return checks;
}

// The row and column rules: rows 31-40 are sums, columns 21-25 sums, columns 1-5 not negative.
std::vector<std::string> MakeRules() {
    std::vector<std::string> rules;
    for (int k = 1; k <= 10; ++k) rules.push_back("H" + std::to_string(30 + k) + "=" + std::to_string(k) + "+" + std::to_string(k + 10));
    for (int k = 1; k <= 4; ++k) rules.push_back("L" + std::to_string(20 + k) + "=" + std::to_string(2 * k - 1) + "+" + std::to_string(2 * k));
    rules.push_back("L25=1&20");
    for (int c = 1; c <= 5; ++c) rules.push_back("L" + std::to_string(c) + ">=[0]");
    return rules;
}

class AggBench {
public:
    AggBench() : root_("qv-agg-audit-bench") {
        Context().CurrentTask.PeriodKind = kPeriodMonthly;
        WriteValueFile(kCurrentName, kUnits, 1.0);
        WriteValueFile(kPreviousName, kPreviousUnits, 0.9);
        checks = MakeChecks();
        rules = MakeRules();
    }

    Checks checks;
    std::vector<std::string> rules;

private:
    bench::BenchRoot root_;
};

AggBench& Bench() {
    static AggBench data;
    return data;
}

using Clock = bench::BenchClock;
using bench::ClockPairSeconds;
using bench::Seconds;

struct Figures {
    double Whole = 0;
    double Checks = 0;
    std::int64_t ClockPairs = 0;
    std::int64_t Failures = -1;
};

enum Way { kPrograms, kBoundUnits, kBlockChecks, kHandWritten, kRuleCommands, kRuleHand, kWays };
const char* const kWayNames[kWays] = {"decoded programs, by unit", "bound formulas, by unit",
                                      "bound formulas, block checks", "hand-written formulas",
                                      "H and L rules (THLYS)", "hand-written rules"};
Figures gFigures[kWays];

void Keep(Way way, double whole, double checks, std::int64_t pairs, std::int64_t failures) {
    Figures& figures = gFigures[way];
    if (figures.Whole == 0 || whole < figures.Whole) figures.Whole = whole;
    if (figures.Checks == 0 || checks < figures.Checks) {
        figures.Checks = checks;
        figures.ClockPairs = pairs;
    }
    figures.Failures = failures;
}

// One pass over the current file block by block (and, with `previous`, the previous file's
// block of the same units beside it); `perBlock` adds to the checks' time and the failures.
template <typename PerBlock>
void Pass(Way way, bool previous, PerBlock&& perBlock) {
    std::vector<double> block(static_cast<std::size_t>(kCells) * kBlockLanes);
    std::vector<double> previousBlock(previous ? block.size() : 0);
    const auto start = Clock::now();
    r_open file(kCurrentName, bench::kFolder, kAccessRead);
    r_open previousFile;
    if (previous && previousFile.Open(kPreviousName, bench::kFolder, kAccessRead) <= 0) {
        throw std::runtime_error("the previous period's file did not open");
    }
    Clock::duration checks{};
    std::int64_t pairs = 0;
    std::int64_t failures = 0;
    for (std::int32_t first = 1; first <= kUnits; first += kBlockLanes) {
        const std::int32_t count = RecordFileReadBlock(file, first, block.data(), std::min(kBlockLanes, kUnits - first + 1));
        if (count <= 0) std::abort();
        int found = 0;
        if (previous && first <= kPreviousUnits) {
            found = std::max(0, RecordFileReadBlock(previousFile, first, previousBlock.data(), std::min(count, kPreviousUnits - first + 1)));
        }
        perBlock(first, count, block.data(), previousBlock.data(), found, checks, pairs, failures);
    }
    benchmark::DoNotOptimize(failures);
    Keep(way, Seconds(Clock::now() - start), Seconds(checks), pairs, failures);
}

// The formulas decoded, and bound to the records of an evaluator with the previous period open.
struct Formulas {
    std::vector<FormulaProgram> Programs;
    std::vector<BoundFormula> Bound;

    explicit Formulas(sumbrant::BdsQz& qz) : Programs(Bench().checks.texts.size()), Bound(Programs.size()) {
        qz.OpenAggPreviousPeriod(1);
        for (std::size_t i = 0; i < Programs.size(); ++i) {
            Programs[i].Decode(Bench().checks.texts[i], FormulaDialect::Aggregation);
            qz.Bind(Bound[i], Programs[i], kLength);
        }
    }
};

// The decoded programs, and the bound formulas, one unit at a time; the previous record read by
// unit number.
void PassByUnit(bool bind) {
    sumbrant::BdsQz qz;
    Formulas formulas(qz);
    const std::vector<FormulaProgram>& programs = formulas.Programs;
    const std::vector<BoundFormula>& bound = formulas.Bound;
    FormulaResult result;
    Pass(bind ? kBoundUnits : kPrograms, false,
         [&](int first, int count, const double* block, const double*, int, Clock::duration& checks,
             std::int64_t& pairs, std::int64_t& failures) {
             for (int k = 0; k < count; ++k) {
                 qz.ReadAggPreviousPeriodRecord(first + k);
                 const std::span<const double> record(block + static_cast<std::size_t>(k) * kCells, kCells);
                 const auto begin = Clock::now();
                 for (std::size_t i = 0; i < programs.size(); ++i) {
                     if (bind) {
                         qz.EvaluateAggFormula(bound[i], record, result, kLogicalMode);
                     } else {
                         qz.EvaluateAggFormula(programs[i], record, result, kLogicalMode);
                     }
                     failures += result.Integer == 0;
                 }
                 checks += Clock::now() - begin;
                 ++pairs;
             }
         });
}

// The bound formulas' block checks over each block as read.
void PassByBlock() {
    sumbrant::BdsQz qz;
    const Formulas formulas(qz);
    const std::vector<BoundFormula>& bound = formulas.Bound;
    Pass(kBlockChecks, false,
         [&](int first, int count, const double* block, const double*, int, Clock::duration& checks,
             std::int64_t& pairs, std::int64_t& failures) {
             const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(block),
                                                       static_cast<std::size_t>(count) * kLength);
             const int taken = qz.PrepareBlock(bytes, kLength, first);
             const auto begin = Clock::now();
             const std::uint64_t all = taken >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << taken) - 1;
             for (const BoundFormula& formula : bound) {
                 failures += __builtin_popcountll(all & ~qz.CheckBlock(formula).Holds);
             }
             checks += Clock::now() - begin;
             ++pairs;
         });
}

// The checks written by hand over one unit's cells (and its previous record, nullptr when it
// has none); `fail(i, failed)` takes formula i's outcome, i as the compiled texts number them
// (one of each kind in turn).
template <typename Fail>
[[gnu::always_inline]] inline void HandChecks(const Checks& c, const double* cells, const double* previous, Fail&& fail) {
    const auto v = [&](int r, int col) { return cells[(r - 1) * kColumns + (col - 1)]; };
    for (int i = 0; i < kPerKind; ++i) {
        const int r = c.sums[i];
        fail(6 * i, !(std::fabs(v(r, 21) - (v(r, 1) + v(r, 2))) < 0.005));
    }
    for (int i = 0; i < kPerKind; ++i) {
        const int r = c.comparisons[i];
        fail(6 * i + 1, !(v(r, 25) >= v(r, 3) * 15));
    }
    for (int i = 0; i < kPerKind; ++i) {
        const int r = c.conditions[i];
        fail(6 * i + 2, !(v(r, 4) > 0 ? v(r, 25) > 0 : v(r, 25) >= 0));
    }
    for (int i = 0; i < kPerKind; ++i) {
        const int r = c.differences[i];
        fail(6 * i + 3, !(std::fabs(v(r, 5) - v(r, 6)) <= 500));
    }
    for (int i = 0; i < kPerKind; ++i) {
        const int r = c.previous[i];
        const double before = previous != nullptr ? previous[(r - 1) * kColumns + 6] : 0.0;
        fail(6 * i + 4, !(v(r, 7) >= before * 0.5));
    }
    for (int i = 0; i < kPerKind; ++i) {
        const int r = c.ratios[i];
        const double divisor = v(r, 25);
        const double ratio = std::fabs(divisor) < 0.00005 ? 0.0 : v(r, 8) / divisor;
        fail(6 * i + 5, !(ratio < 2 && v(r, 9) >= 0));
    }
}

// The same checks written by hand over the same blocks.
void PassHandWritten() {
    const Checks& c = Bench().checks;
    Pass(kHandWritten, true,
         [&](int, int count, const double* block, const double* previousBlock, int found, Clock::duration& checks,
             std::int64_t& pairs, std::int64_t& failures) {
             const auto begin = Clock::now();
             for (int k = 0; k < count; ++k) {
                 const double* cells = block + static_cast<std::size_t>(k) * kCells;
                 const double* previous = k < found ? previousBlock + static_cast<std::size_t>(k) * kCells : nullptr;
                 HandChecks(c, cells, previous, [&](int, bool failed) { failures += failed; });
             }
             checks += Clock::now() - begin;
             ++pairs;
         });
}

// Before anything is timed: every way fails the same checks of the same units as the hand-written
// one, not only as many. The failures as a mask a formula and block of 64 units.
using FailureMasks = std::vector<std::uint64_t>;

void Compare(const char* way, const FailureMasks& engine, const FailureMasks& hand) {
    if (engine == hand) return;
    std::size_t at = 0;
    while (at < engine.size() && at < hand.size() && engine[at] == hand[at]) ++at;
    std::fprintf(stderr, "%s: the failed checks differ from the hand-written ones (block %zu, formula %zu)\n", way,
                 at / kFormulas, at % kFormulas);
    std::exit(1);
}

void CheckOutputs() {
    AggBench& data = Bench();
    const std::size_t blocks = (kUnits + kBlockLanes - 1) / kBlockLanes;
    FailureMasks hand(blocks * kFormulas, 0), byBlock(hand.size(), 0), byUnit(hand.size(), 0), programs(hand.size(), 0);
    sumbrant::BdsQz qz;
    const Formulas formulas(qz);
    const std::vector<FormulaProgram>& decoded = formulas.Programs;
    const std::vector<BoundFormula>& bound = formulas.Bound;
    Pass(kHandWritten, true,
         [&](int first, int count, const double* block, const double* previousBlock, int found, Clock::duration&,
             std::int64_t&, std::int64_t&) {
             const std::size_t b = static_cast<std::size_t>(first - 1) / kBlockLanes;
             for (int k = 0; k < count; ++k) {
                 const double* cells = block + static_cast<std::size_t>(k) * kCells;
                 const double* previous = k < found ? previousBlock + static_cast<std::size_t>(k) * kCells : nullptr;
                 HandChecks(data.checks, cells, previous, [&](int i, bool failed) {
                     hand[b * kFormulas + static_cast<std::size_t>(i)] |= static_cast<std::uint64_t>(failed) << k;
                 });
                 qz.ReadAggPreviousPeriodRecord(first + k);
                 const std::span<const double> record(cells, kCells);
                 for (std::size_t i = 0; i < bound.size(); ++i) {
                     FormulaResult result;
                     qz.EvaluateAggFormula(bound[i], record, result, kLogicalMode);
                     byUnit[b * kFormulas + i] |= static_cast<std::uint64_t>(result.Integer == 0) << k;
                     qz.EvaluateAggFormula(decoded[i], record, result, kLogicalMode);
                     programs[b * kFormulas + i] |= static_cast<std::uint64_t>(result.Integer == 0) << k;
                 }
             }
             const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(block),
                                                       static_cast<std::size_t>(count) * kLength);
             const int taken = qz.PrepareBlock(bytes, kLength, first);
             const std::uint64_t all = taken >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << taken) - 1;
             for (std::size_t i = 0; i < bound.size(); ++i) byBlock[b * kFormulas + i] = all & ~qz.CheckBlock(bound[i]).Holds;
         });
    Compare(kWayNames[kBlockChecks], byBlock, hand);
    Compare(kWayNames[kBoundUnits], byUnit, hand);
    Compare(kWayNames[kPrograms], programs, hand);
    std::int64_t failed = 0;
    for (const std::uint64_t mask : hand) failed += __builtin_popcountll(mask);
    std::fprintf(stderr, "every way fails the same %lld checks of the same units\n", static_cast<long long>(failed));
    gFigures[kHandWritten] = Figures{};  // the check's pass is not a timed one
}

// The H and L rules prepared once, in their order.
std::vector<std::unique_ptr<sumbrant::THLYS>> PrepareRules() {
    std::vector<std::unique_ptr<sumbrant::THLYS>> rules;
    for (const std::string& rule : Bench().rules) {
        rules.push_back(std::make_unique<sumbrant::THLYS>());
        std::string command = rule;
        std::string out;
        if (sumbrant::PrepareAggRowColOperation(*rules.back(), command, out, kColumns, kRows, 1) != 1) std::abort();
    }
    return rules;
}

// The same rules written by hand over one unit's rows; `fail(i, failed)` takes rule i's outcome.
template <typename Fail>
[[gnu::always_inline]] inline void HandRules(double* const* rows, Fail&& fail) {
    const auto firstFailing = [&](int limit, auto holds) {
        for (int i = 1; i <= limit; ++i) {
            if (!holds(i)) return i;
        }
        return 0;
    };
    for (int j = 1; j <= 10; ++j) {
        fail(j - 1, firstFailing(kColumns, [&](int c) {
                        return std::fabs(rows[29 + j][c - 1] - (rows[j - 1][c - 1] + rows[j + 9][c - 1])) < 0.005;
                    }) != 0);
    }
    for (int j = 1; j <= 4; ++j) {
        fail(9 + j, firstFailing(kRows, [&](int r) {
                        const double* row = rows[r - 1];
                        return std::fabs(row[19 + j] - (row[2 * j - 2] + row[2 * j - 1])) < 0.005;
                    }) != 0);
    }
    fail(14, firstFailing(kRows, [&](int r) {
                 const double* row = rows[r - 1];
                 double sum = row[0];
                 for (int c = 2; c <= 20; ++c) sum += row[c - 1];
                 return std::fabs(row[24] - sum) < 0.005;
             }) != 0);
    for (int j = 1; j <= 5; ++j) {
        fail(14 + j, firstFailing(kRows, [&](int r) { return rows[r - 1][j - 1] >= 0; }) != 0);
    }
}

// The H and L rules, prepared once, run on every unit's table; or the same by hand.
void PassRules(bool hand) {
    const std::vector<std::unique_ptr<sumbrant::THLYS>> rules = PrepareRules();
    double* rows[kRows];
    Pass(hand ? kRuleHand : kRuleCommands, false,
         [&](int, int count, const double* block, const double*, int, Clock::duration& checks, std::int64_t& pairs,
             std::int64_t& failures) {
             const auto begin = Clock::now();
             for (int k = 0; k < count; ++k) {
                 double* cells = const_cast<double*>(block) + static_cast<std::size_t>(k) * kCells;
                 for (int r = 0; r < kRows; ++r) rows[r] = cells + r * kColumns;
                 if (!hand) {
                     for (auto& rule : rules) failures += sumbrant::ExecuteAggRowColOperation(*rule, rows, {}, {}) != 0;
                     continue;
                 }
                 HandRules(rows, [&](int, bool failed) { failures += failed; });
             }
             checks += Clock::now() - begin;
             ++pairs;
         });
}

// Before anything is timed: the rules fail for the same units as the hand-written ones.
void CheckRules() {
    const std::vector<std::unique_ptr<sumbrant::THLYS>> rules = PrepareRules();
    std::vector<std::uint32_t> engine(kUnits, 0), hand(kUnits, 0);
    double* rows[kRows];
    Pass(kRuleHand, false,
         [&](int first, int count, const double* block, const double*, int, Clock::duration&, std::int64_t&,
             std::int64_t&) {
             for (int k = 0; k < count; ++k) {
                 double* cells = const_cast<double*>(block) + static_cast<std::size_t>(k) * kCells;
                 for (int r = 0; r < kRows; ++r) rows[r] = cells + r * kColumns;
                 const std::size_t unit = static_cast<std::size_t>(first - 1 + k);
                 HandRules(rows, [&](int i, bool failed) { hand[unit] |= static_cast<std::uint32_t>(failed) << i; });
                 for (std::size_t i = 0; i < rules.size(); ++i) {
                     const bool failed = sumbrant::ExecuteAggRowColOperation(*rules[i], rows, {}, {}) != 0;
                     engine[unit] |= static_cast<std::uint32_t>(failed) << i;
                 }
             }
         });
    for (std::size_t unit = 0; unit < engine.size(); ++unit) {
        if (engine[unit] != hand[unit]) {
            std::fprintf(stderr, "the H and L rules fail otherwise than the hand-written ones (unit %zu)\n", unit + 1);
            std::exit(1);
        }
    }
    std::int64_t failed = 0;
    for (const std::uint32_t mask : hand) failed += __builtin_popcount(mask);
    std::fprintf(stderr, "both rule ways fail the same %lld rules of the same units\n", static_cast<long long>(failed));
    gFigures[kRuleHand] = Figures{};  // the check's pass is not a timed one
}

void Count(benchmark::State& state, int checks) {
    state.counters["checks/s"] =
        benchmark::Counter(static_cast<double>(kUnits) * checks, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ByUnit(benchmark::State& state) {
    for (auto _ : state) PassByUnit(state.range(0) != 0);
    Count(state, kFormulas);
}
void BM_BlockChecks(benchmark::State& state) {
    for (auto _ : state) PassByBlock();
    Count(state, kFormulas);
}
void BM_HandWritten(benchmark::State& state) {
    for (auto _ : state) PassHandWritten();
    Count(state, kFormulas);
}
void BM_Rules(benchmark::State& state) {
    for (auto _ : state) PassRules(state.range(0) != 0);
    Count(state, kRules);
}

BENCHMARK(BM_ByUnit)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Name("BM_DecodedPrograms");
BENCHMARK(BM_ByUnit)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Name("BM_BoundByUnit");
BENCHMARK(BM_BlockChecks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Rules)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Name("BM_RowColumnRules");
BENCHMARK(BM_Rules)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Name("BM_HandWrittenRules");

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qv::CheckOutputs();
    qv::CheckRules();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (gFigures[kHandWritten].Whole <= 0 && gFigures[kRuleHand].Whole <= 0) {
        return 0;
    }
    constexpr int kRounds = 8;
    bool ran[kWays];
    for (int way = 0; way < kWays; ++way) {
        ran[way] = gFigures[way].Whole > 0;
        gFigures[way] = Figures{};
    }
    for (int round = 0; round < kRounds; ++round) {
        if (ran[kPrograms]) PassByUnit(false);
        if (ran[kBoundUnits]) PassByUnit(true);
        if (ran[kBlockChecks]) PassByBlock();
        if (ran[kHandWritten]) PassHandWritten();
        if (ran[kRuleCommands]) PassRules(false);
        if (ran[kRuleHand]) PassRules(true);
    }
    const double pair = ClockPairSeconds();
    const auto alone = [&](const Figures& figures) { return figures.Checks - figures.ClockPairs * pair; };
    std::printf("\nunits x checks per second (best of %d rounds of every way in turn, %d units of %d x %d), and the "
                "ratio to hand-written:\n",
                kRounds, kUnits, kRows, kColumns);
    std::printf("  %-30s %14s %7s %14s %7s  %s\n", "", "whole pass", "ratio", "checks alone", "ratio", "failed checks");
    for (int way = 0; way < kWays; ++way) {
        const Figures& figures = gFigures[way];
        if (figures.Whole <= 0) continue;
        const bool rule = way >= kRuleCommands;
        const Figures& hand = gFigures[rule ? kRuleHand : kHandWritten];
        const double work = static_cast<double>(kUnits) * (rule ? kRules : kFormulas);
        if (hand.Whole <= 0) continue;
        std::printf("  %-30s %14.0f %7.2f %14.0f %7.2f  %lld%s\n", kWayNames[way], work / figures.Whole,
                    figures.Whole / hand.Whole, work / alone(figures), alone(figures) / alone(hand),
                    static_cast<long long>(figures.Failures), figures.Failures == hand.Failures ? "" : " (DIFFERENT)");
    }
    return 0;
}

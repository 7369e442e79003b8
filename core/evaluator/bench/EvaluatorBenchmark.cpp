// An audit run: 100,000 enterprise records of 400 value fields (a database of 200 MB, far larger
// than the caches, read from its file block by block as a batch run reads it) checked against 70
// typical audit formulas: sums, comparisons, IF, ABS, ratios, a previous-period operand, and a test
// on a code field. The evaluator runs them three ways: the decoded programs one record at a time
// (as before formulas were bound), the bound formulas one record at a time, and the bound formulas
// by blocks of records; a hand-written loop does the same arithmetic over the same blocks. All
// look every enterprise up in the previous period's database (every fiftieth is not there); the
// time of the formulas alone (without the reads and look-ups) is clocked apart.
// Run by hand:  qv_evaluator_bench  (the databases live in a temporary machine root made for
// the run and removed after it).

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaText.h"
#include "core/layout/FieldValue.h"
#include "core/store/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kEnterprises = 100'000;
constexpr int kValueFields = 400;
constexpr int kCodeFields = 2;
constexpr int kFirstValue = kCodeFields + 1;
constexpr int kPerKind = 10;
constexpr int kKinds = 7;
constexpr int kFormulas = kKinds * kPerKind;
constexpr int kMissingEvery = 50;  // enterprises not in the previous period
constexpr std::string_view kFolder = "C:\\BENCH\\";
constexpr std::string_view kCurrentName = "AUDIT.043";

std::vector<FieldDescriptor> Layout() {
    std::vector<FieldDescriptor> fields;
    std::uint16_t next = 1;
    auto add = [&](std::string_view name, std::uint8_t type, int width) {
        FieldDescriptor field;
        field.SetName(name);
        field.Type = type;
        field.Width = static_cast<std::int16_t>(width);
        field.Decimals = type == kFieldText ? 0 : 2;
        field.First = next;
        next = static_cast<std::uint16_t>(next + FieldByteCount(type, width));
        field.Last = static_cast<std::uint16_t>(next - 1);
        fields.push_back(field);
    };
    add("Z1", kFieldText, 8);
    add("Z2", kFieldText, 8);
    for (int i = 1; i <= kValueFields; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d", i);
        add(name, i % 4 == 0 ? kFieldDouble : kFieldScaled32, 12);  // as rows of whole numbers and of doubles
    }
    return fields;
}

std::string MainCode(int enterprise) {
    char code[12];
    std::snprintf(code, sizeof code, "E%07d", enterprise);
    return code;
}

// The formulas, by kind, each with its value numbers.
struct Check {
    int a, b, c, d;
};

struct Audit {
    std::vector<Check> sums, comparisons, conditions, differences, previous, ratios, codes;
    std::vector<std::string> texts;

    explicit Audit(std::mt19937& random) {
        std::uniform_int_distribution<int> value(1, kValueFields);
        auto pick = [&] { return Check{value(random), value(random), value(random), value(random)}; };
        auto ref = [](int n, const char* qualifier = "") { return "[#" + std::to_string(n) + qualifier + "]"; };
        for (int i = 0; i < kPerKind; ++i) {
            // A(t) = A(a) + A(b) + A(c)
            const Check s = pick();
            sums.push_back(s);
            texts.push_back(ref(s.d) + "|" + ref(s.a) + "|" + ref(s.b) + "|+|" + ref(s.c) + "|+|=");
            // A(a) >= A(b)
            const Check c = pick();
            comparisons.push_back(c);
            texts.push_back(ref(c.a) + "|" + ref(c.b) + "|\x05");
            // IF A(a) > 0 THEN A(b) > 0 ELSE A(b) = 0
            const Check f = pick();
            conditions.push_back(f);
            texts.push_back(ref(f.a) + "|[0]|>||\x13|" + ref(f.b) + "|[0]|>|\x14|" + ref(f.b) + "|[0]|=|\x15");
            // ABS(A(a) - A(b)) <= 50000
            const Check d = pick();
            differences.push_back(d);
            texts.push_back(ref(d.a) + "|" + ref(d.b) + "|-|\x11|[50000]|\x06");
            // A(a) >= A-1(a) * 0.5
            const Check p = pick();
            previous.push_back(p);
            texts.push_back(ref(p.a) + "|" + ref(p.a, ".-1") + "|[0.5]|\x01|\x05");
            // A(a) / A(b) < 2 AND A(c) >= 0
            const Check r = pick();
            ratios.push_back(r);
            texts.push_back(ref(r.a) + "|" + ref(r.b) + "|\x02|[2]|<|" + ref(r.c) + "|[0]|\x05|\x0e");
            // L$(Z2,2) <> "33" OR A(a) >= 0: units of region 33 must not report negatives
            const Check z = pick();
            codes.push_back(z);
            texts.push_back("[L$(Z2,2)]|[\"33\"]|\x04|" + ref(z.a) + "|[0]|\x05|\x0f");
        }
    }
};

// A record of enterprise `e` with random values and a region code.
void FillRecord(std::uint8_t* record, int e, const std::vector<FieldDescriptor>& fields, std::mt19937& random) {
    std::uniform_int_distribution<int> cents(-100000, 10000000);
    std::uniform_int_distribution<int> zero(0, 9);
    std::uniform_int_distribution<int> region(11, 65);
    const std::span<std::uint8_t> bytes(record, fields.back().Last);
    std::fill(bytes.begin(), bytes.end(), 0);
    le::PutText(record, 8, MainCode(e));
    le::PutText(record + 8, 8, std::to_string(region(random)) + "0102");
    for (int i = 1; i <= kValueFields; ++i) {
        SetFieldValue(kCodeFields + i, zero(random) == 0 ? 0.0 : cents(random) / 100.0, fields, bytes);
    }
}

// A temporary machine root with the current and the previous period's databases.
class BenchData {
public:
    BenchData() : fields(Layout()) {
        std::string pattern = (fs::temp_directory_path() / "qv-evaluator-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        ::setenv("QV_MACHINE", root_.c_str(), 1);
        fs::create_directories(root_ / "C" / "BENCH");
        files::DriveTable::Instance().Reload();
        Context().DataFolder = std::string(kFolder);
        Context().CurrentYearText = "2004";
        Context().CurrentTask.Year = "2004";
        Context().CurrentPeriod = 3;

        std::mt19937 random(20040301);
        audit = std::make_unique<Audit>(random);
        std::string previous(kCurrentName);
        previous.back() = '2';
        Write(kCurrentName, 0, random);
        Write(previous, kMissingEvery, random);
    }
    ~BenchData() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::size_t Length() const { return fields.back().Last; }

    std::vector<FieldDescriptor> fields;
    std::unique_ptr<Audit> audit;

private:
    // Every enterprise in main-code order; with `missingEvery`, every such one left out.
    void Write(std::string_view name, int missingEvery, std::mt19937& random) {
        const std::size_t length = Length();
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length), kFolder);
        if (!file.IsOpen() || file.WriteFields(static_cast<int>(fields.size()), fields.data()) <= 0) {
            std::abort();
        }
        constexpr int kBlock = 500;
        std::vector<std::uint8_t> block(length * kBlock);
        std::int32_t written = 0;
        int held = 0;
        for (int e = 0; e < kEnterprises; ++e) {
            if (missingEvery > 0 && e % missingEvery == missingEvery - 1) {
                continue;
            }
            FillRecord(block.data() + static_cast<std::size_t>(held) * length, e, fields, random);
            if (++held == kBlock || e == kEnterprises - 1) {
                if (file.WriteRecords(written + 1, block.data(), held) != held) {
                    std::abort();
                }
                written += held;
                held = 0;
            }
        }
        file.Close();
    }

    fs::path root_;
};

BenchData& Data() {
    static BenchData data;
    return data;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Seconds that reading the clock twice takes, as the benchmarks do around the formulas.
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

// Best seconds of one pass over every enterprise: the whole pass, and the formulas alone (with
// how many times the clock was read around them).
struct Figures {
    double Whole = 0;
    double Formulas = 0;
    std::int64_t ClockPairs = 0;
    std::int64_t Failures = -1;
};

enum Way { kPrograms, kBoundRecords, kBoundBlocks, kHandWritten, kWays };
const char* const kWayNames[kWays] = {"decoded programs, by record", "bound formulas, by record",
                                      "bound formulas, by block", "hand-written"};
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
    BenchData& data = Data();
    const std::size_t length = data.Length();
    std::vector<std::uint8_t> block(length * kBlockLanes);
    const auto start = Clock::now();
    r_open file(kCurrentName, kFolder, kAccessRead);
    Clock::duration formulas{};
    std::int64_t pairs = 0;
    std::int64_t failures = 0;
    for (std::int32_t first = 1; first <= kEnterprises; first += kBlockLanes) {
        const std::int32_t count = file.ReadRecords(first, block.data(), kBlockLanes);
        if (count <= 0) std::abort();
        perBlock(std::span<const std::uint8_t>(block.data(), length * count), count, formulas, pairs, failures);
    }
    benchmark::DoNotOptimize(failures);
    Keep(way, Seconds(Clock::now() - start), Seconds(formulas), pairs, failures);
}

void Count(benchmark::State& state) {
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(kEnterprises) * kFormulas, benchmark::Counter::kIsIterationInvariantRate);
}

// The decoded programs, and the bound formulas, one record at a time.
void BM_ByRecord(benchmark::State& state) {
    BenchData& data = Data();
    const bool bind = state.range(0) != 0;
    const int last = static_cast<int>(data.fields.size());
    for (auto _ : state) {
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
    Count(state);
}

// The bound formulas by blocks of records.
void BM_ByBlock(benchmark::State& state) {
    BenchData& data = Data();
    const int last = static_cast<int>(data.fields.size());
    for (auto _ : state) {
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
        Pass(kBoundBlocks, [&](std::span<const std::uint8_t> records, int count, Clock::duration& formulas,
                               std::int64_t& pairs, std::int64_t& failures) {
            for (int at = 0; at < count;) {
                const int taken =
                    bdsqz.PrepareBlock(records.subspan(static_cast<std::size_t>(at) * data.Length()), data.Length(),
                                       data.fields);
                const auto begin = Clock::now();
                for (const BoundFormula& formula : bound) {
                    bdsqz.EvaluateBlock(formula, results, kinds, kLogicalMode);
                    for (int k = 0; k < taken; ++k) failures += results[k].Integer == 0;
                }
                formulas += Clock::now() - begin;
                ++pairs;
                at += taken;
            }
        });
    }
    Count(state);
}

// The hand-written audit: the same formulas as C++ over the same records.
void BM_HandWritten(benchmark::State& state) {
    BenchData& data = Data();
    const Audit& audit = *data.audit;
    const std::vector<FieldDescriptor>& fields = data.fields;
    for (auto _ : state) {
        BdsQz bdsqz;
        bdsqz.OpenPreviousPeriodDatabase(kCurrentName);
        Pass(kHandWritten, [&](std::span<const std::uint8_t> records, int count, Clock::duration& formulas,
                               std::int64_t& pairs, std::int64_t& failures) {
            for (int k = 0; k < count; ++k) {
                const auto bytes = records.subspan(static_cast<std::size_t>(k) * data.Length(), data.Length());
                const std::uint8_t* record = bytes.data();
                bdsqz.FindEnterpriseRecord(bytes);
                const auto begin = Clock::now();
                const std::uint8_t* previous = bdsqz.Found() ? bdsqz.PreviousRecord().data() : nullptr;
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
                std::string_view region;
                RecordText(bytes, fields[1].First, fields[1].Last, region);
                const bool other = CompareNoCase(region.substr(0, 2), "33") != 0;
                for (const Check& z : audit.codes) {
                    failures += !(other || v(z.a) >= 0);
                }
                formulas += Clock::now() - begin;
                ++pairs;
            }
        });
    }
    Count(state);
}

BENCHMARK(BM_ByRecord)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Name("BM_DecodedPrograms");
BENCHMARK(BM_ByRecord)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Name("BM_BoundByRecord");
BENCHMARK(BM_ByBlock)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    const Figures& hand = gFigures[kHandWritten];
    if (hand.Whole <= 0) {
        return 0;
    }
    // The formulas alone were clocked around each record or block: take the clock's own time out.
    const double pair = ClockPairSeconds();
    const auto alone = [&](const Figures& figures) { return figures.Formulas - figures.ClockPairs * pair; };
    const double work = static_cast<double>(kEnterprises) * kFormulas;
    std::printf("\nrecords x formulas per second (best pass, %d x %d), and the ratio to hand-written:\n",
                kEnterprises, kFormulas);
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

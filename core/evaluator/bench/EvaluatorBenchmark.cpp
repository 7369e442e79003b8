// An audit run: 100,000 enterprise records of 400 value fields checked against 60 typical audit
// formulas (sums, comparisons, IF, ABS, a previous-period operand), by the evaluator over
// formulas decoded once, and by a hand-written loop doing the same arithmetic, in one run.
// Both look every enterprise up in the previous period's database; the time of the formulas
// alone (without the look-ups) is clocked around each enterprise's formulas and shown apart.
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
constexpr int kPool = 1024;  // distinct current records, reused with each enterprise's main code
constexpr int kPerKind = 10;
constexpr int kFormulas = 6 * kPerKind;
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
    std::vector<Check> sums, comparisons, conditions, differences, previous, ratios;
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
        }
    }
};

void FillValues(std::vector<std::uint8_t>& record, const std::vector<FieldDescriptor>& fields, std::mt19937& random) {
    std::uniform_int_distribution<int> cents(-100000, 10000000);
    std::uniform_int_distribution<int> zero(0, 9);
    for (int i = 1; i <= kValueFields; ++i) {
        SetFieldValue(kCodeFields + i, zero(random) == 0 ? 0.0 : cents(random) / 100.0, fields, record);
    }
}

// A temporary machine root with the previous period's database of every enterprise.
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
        const std::size_t length = fields.back().Last;
        pool_.assign(kPool, std::vector<std::uint8_t>(length, 0));
        for (auto& record : pool_) {
            FillValues(record, fields, random);
        }
        WritePreviousPeriod();
    }
    ~BenchData() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Reads the record of enterprise i into the one record buffer, as a run reads each record of
    // its database into its buffer.
    const std::vector<std::uint8_t>& Record(int i) {
        const std::vector<std::uint8_t>& stored = pool_[static_cast<std::size_t>(i % kPool)];
        current_.assign(stored.begin(), stored.end());
        le::PutText(current_.data(), 9, MainCode(i));
        return current_;
    }

    std::vector<FieldDescriptor> fields;
    std::unique_ptr<Audit> audit;

private:
    void WritePreviousPeriod() {
        std::string name(kCurrentName);
        name.back() = '2';
        const std::size_t length = fields.back().Last;
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length), kFolder);
        if (!file.IsOpen() || file.WriteFields(static_cast<int>(fields.size()), fields.data()) <= 0) {
            std::abort();
        }
        constexpr int kBlock = 500;
        std::vector<std::uint8_t> block(length * kBlock);
        for (int first = 0; first < kEnterprises; first += kBlock) {
            for (int j = 0; j < kBlock; ++j) {
                std::span<std::uint8_t> record(block.data() + j * length, length);
                std::copy(pool_[static_cast<std::size_t>((first + j + 7) % kPool)].begin(),
                          pool_[static_cast<std::size_t>((first + j + 7) % kPool)].end(), record.begin());
                le::PutText(record.data(), 9, MainCode(first + j));
            }
            if (file.WriteRecords(first + 1, block.data(), kBlock) != kBlock) {
                std::abort();
            }
        }
        file.Close();
    }

    fs::path root_;
    std::vector<std::vector<std::uint8_t>> pool_;
    std::vector<std::uint8_t> current_;
};

BenchData& Data() {
    static BenchData data;
    return data;
}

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
    std::vector<FormulaProgram> programs(data.audit->texts.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        programs[i].Decode(data.audit->texts[i], FormulaDialect::Record);
    }
    const int last = static_cast<int>(data.fields.size());
    for (auto _ : state) {
        const auto start = Clock::now();
        BdsQz bdsqz;
        bdsqz.OpenPreviousPeriodDatabase(kCurrentName);
        FormulaResult result;
        std::int64_t failures = 0;
        Clock::duration formulas{};
        for (int e = 0; e < kEnterprises; ++e) {
            const auto& record = data.Record(e);
            bdsqz.FindEnterpriseRecord(record);
            const auto begin = Clock::now();
            for (const FormulaProgram& program : programs) {
                bdsqz.EvaluateFormula(program, record, result, kLogicalMode, kFirstValue, last, data.fields);
                failures += result.Integer == 0;
            }
            formulas += Clock::now() - begin;
        }
        benchmark::DoNotOptimize(failures);
        gEvaluatorFailures = failures;
        Keep(gEvaluator, Seconds(Clock::now() - start));
        Keep(gEvaluatorFormulas, Seconds(formulas));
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

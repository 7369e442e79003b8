#pragma once
// The audit benchmarks' data, shared by every benchmark that audits it: 100,000 enterprise
// records of 400 value fields (scaled integers and doubles, a tenth of them 0), drawn from a pool
// of 1024 distinct records, each with its own main code; the previous period's database of the
// same enterprises; and 60 typical audit formulas in compiled form (sums, comparisons, IF, ABS, a
// previous-period operand, ratios). Everything lives in a temporary machine root made for the
// run and removed after it. The layout, the formulas, the root and the database writer also serve
// the evaluator benchmark, which draws every enterprise's record apart.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/evaluator/FormulaProgram.h"
#include "core/store/RecordFileFormat.h"

namespace qv::bench {

inline constexpr int kEnterprises = 100'000;
inline constexpr int kValueFields = 400;
inline constexpr int kCodeFields = 2;
inline constexpr int kFirstValue = kCodeFields + 1;
inline constexpr int kPool = 1024;  // distinct current records, reused with each enterprise's main code
inline constexpr int kPerKind = 10;
inline constexpr int kFormulas = 6 * kPerKind;
inline constexpr std::string_view kFolder = "C:\\BENCH\\";
inline constexpr std::string_view kCurrentName = "AUDIT.043";

// A benchmark database's fields back to back from byte 1: the text fields `texts` (name and
// width), then value fields "001".. of width 12 and 2 decimals, field i of type valueType(i).
std::vector<FieldDescriptor> BenchFields(std::initializer_list<std::pair<std::string_view, int>> texts, int values,
                                         std::uint8_t (*valueType)(int));

// Z1 and Z2 (text, 8 wide), then value fields "001".."400": every fourth a double, the others
// scaled integers, 2 decimals.
std::vector<FieldDescriptor> Layout();

// "E0000001": the main code of enterprise i, in the order of the records.
std::string MainCode(int enterprise);

// The formulas, by kind, each with its value numbers.
struct Check {
    int a, b, c, d;
};

struct Audit {
    std::vector<Check> sums, comparisons, conditions, differences, previous, ratios, codes;
    std::vector<std::string> texts;  // compiled, in the order made: one of each kind in turn

    // With `codeChecks`, a seventh kind: L$(Z2,2) <> "33" OR A(a) >= 0.
    explicit Audit(std::mt19937& random, bool codeChecks = false);
};

// Random values into the value fields of `record` (a tenth of them 0).
void FillValues(std::span<std::uint8_t> record, const std::vector<FieldDescriptor>& fields, std::mt19937& random);

// The benchmarks' clock: seconds of a duration, and the seconds that reading the clock twice
// takes (as a benchmark does around the work it clocks apart).
using BenchClock = std::chrono::steady_clock;
double Seconds(BenchClock::duration duration);
double ClockPairSeconds();
// The seconds `work` takes.
template <typename Work>
double Timed(Work work) {
    const auto start = BenchClock::now();
    work();
    return Seconds(BenchClock::now() - start);
}

// A temporary machine root made for a run (current task year 2004, period 3, data and parameter
// folders at kFolder), removed with it.
class BenchRoot {
public:
    explicit BenchRoot(std::string_view prefix);
    ~BenchRoot();
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes database `name` at kFolder in `fields`' layout (header user integer 2 = kCodeFields):
// for every enterprise in order, `fill` makes its record in place, or returns false to leave it out.
void WriteBenchDatabase(std::string_view name, const std::vector<FieldDescriptor>& fields,
                        const std::function<bool(int enterprise, std::span<std::uint8_t> record)>& fill);

// A temporary machine root (current task year 2004, period 3, folders at kFolder) with the
// previous period's database of every enterprise.
class BenchData {
public:
    BenchData();
    ~BenchData();
    BenchData(const BenchData&) = delete;
    BenchData& operator=(const BenchData&) = delete;

    // Reads the record of enterprise i into the one record buffer, as a run reads each record of
    // its database into its buffer.
    const std::vector<std::uint8_t>& Record(int i);

    // Writes the current period's database (kCurrentName): enterprise i's record as Record(i)
    // gives it, header user integer 2 = kCodeFields.
    void WriteCurrentPeriod();

    const std::filesystem::path& Root() const { return root_.Path(); }

    std::vector<FieldDescriptor> fields;
    std::unique_ptr<Audit> audit;

private:
    // Writes `name` with enterprise i's record drawn from pool entry (i + shift) % kPool.
    void WriteDatabase(std::string_view name, int shift);

    BenchRoot root_;
    std::vector<std::vector<std::uint8_t>> pool_;
    std::vector<std::uint8_t> current_;
};

// The one data set of a benchmark program, made at its first use.
BenchData& Data();

// The audit formulas decoded once, as a run over many records uses them.
std::vector<FormulaProgram> DecodedFormulas(const BenchData& data);

// One pass of the evaluator over every enterprise (each looked up in the previous period, then
// its formulas): seconds of the whole pass, seconds of the formulas alone (clocked around each
// enterprise's formulas), and the number of failed checks.
struct EvaluatorPassTimes {
    double whole = 0;
    double formulas = 0;
    std::int64_t failures = 0;
};
EvaluatorPassTimes EvaluatorPass(BenchData& data, const std::vector<FormulaProgram>& programs);

}  // namespace qv::bench

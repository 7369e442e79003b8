#pragma once
// The audit benchmarks' data, shared by every benchmark that audits it: 100,000 enterprise
// records of 400 value fields (scaled integers and doubles, a tenth of them 0), drawn from a pool
// of 1024 distinct records, each with its own main code; the previous period's database of the
// same enterprises; and 60 typical audit formulas in compiled form (sums, comparisons, IF, ABS, a
// previous-period operand, ratios). Everything lives in a temporary machine root made for the
// run and removed after it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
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
    std::vector<Check> sums, comparisons, conditions, differences, previous, ratios;
    std::vector<std::string> texts;  // compiled, in the order made: one of each kind in turn

    explicit Audit(std::mt19937& random);
};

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

    const std::filesystem::path& Root() const { return root_; }

    std::vector<FieldDescriptor> fields;
    std::unique_ptr<Audit> audit;

private:
    // Writes `name` with enterprise i's record drawn from pool entry (i + shift) % kPool.
    void WriteDatabase(std::string_view name, int shift);

    std::filesystem::path root_;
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

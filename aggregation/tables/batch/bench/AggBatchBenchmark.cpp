// The table manager's batch runs beside the same work written by hand: 1,000 running units of a
// 20 x 25 X table (every unit marked) and 60 formulas, 10 of them reading the previous period's
// record;
//   batch audit    the audit rules into the error report, against the same 60 conditions written
//                  in C++ over the units' records and the previous period's, each file read in one
//                  block, the failures (and the rules passed over for want of a previous record)
//                  written to a file (goal 2);
//   batch compute  the compute formulas, rounded and written back, against the same assignments
//                  in C++ over the records read in one block and written back in one (goal 1.5).
// Before anything is timed the engine's computed file is checked against the hand-written one bit
// for bit, and the failures in the engine's report against the hand-written list. Rounds run both
// ways in turn, each keeping its best pass, and the ratios come from them.
// Run by hand:  qv_agg_batch_bench [rounds]  (the files live in a temporary machine root).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/AuditBenchData.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using bench::kFolder;

constexpr int kRows = 20;
constexpr int kColumns = 25;
constexpr int kCells = kRows * kColumns;
constexpr int kUnits = 1000;
constexpr int kFormulas = 60;
constexpr int kPrevious = 10;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::exit(1);
    }
}

std::string Cell(int r, int c, bool previous = false) {
    return std::string(previous ? "A0(" : "A(") + std::to_string(r) + "," + std::to_string(c) + ")";
}

// One rule of each kind: which of the five shapes and the cells it names.
enum class Shape { Sum, Difference, NotEqualOr, Product, Previous };
struct Rule {
    Shape Kind;
    int R, A, B, C;
};

// The rules, the last kPrevious reading the previous period, and their sources: audit conditions
// and compute assignments.
std::vector<Rule> MakeRules(std::mt19937& random, std::vector<std::string>& audit, std::vector<std::string>& compute) {
    std::uniform_int_distribution<int> row(1, kRows);
    std::uniform_int_distribution<int> column(1, kColumns - 1);
    std::vector<Rule> rules;
    for (int k = 0; k < kFormulas; ++k) {
        const int r = row(random);
        const int a = column(random), b = column(random), c = column(random);
        if (k >= kFormulas - kPrevious) {
            rules.push_back({Shape::Previous, r, a, b, c});
            audit.push_back(Cell(r, a) + ">=" + Cell(r, a, true) + "*0.05");
            compute.push_back(Cell(r, kColumns) + "=" + Cell(r, a, true) + "+" + Cell(r, b));
            continue;
        }
        switch (k % 4) {
        case 0:
            rules.push_back({Shape::Sum, r, a, b, c});
            audit.push_back(Cell(r, a) + "+" + Cell(r, b) + ">=" + Cell(r, c) + "-1000000");
            compute.push_back(Cell(r, kColumns) + "=" + Cell(r, a) + "+" + Cell(r, b) + "+" + Cell(r, c));
            break;
        case 1:
            rules.push_back({Shape::Difference, r, a, b, c});
            audit.push_back("ABS(" + Cell(r, a) + "-" + Cell(r, b) + ")<=1000000");
            compute.push_back(Cell(kRows, c) + "=" + Cell(r, a) + "*2-" + Cell(r, b));
            break;
        case 2:
            rules.push_back({Shape::NotEqualOr, r, a, b, c});
            audit.push_back(Cell(r, a) + "<>" + Cell(r, b) + " OR " + Cell(r, c) + ">=0");
            compute.push_back(Cell(r, kColumns) + "=" + Cell(r, a) + "/3");
            break;
        default:
            rules.push_back({Shape::Product, r, a, b, c});
            audit.push_back(Cell(r, a) + "*" + Cell(r, b) + ">=0");
            compute.push_back(Cell(kRows, c) + "=" + Cell(r, a) + "+" + Cell(r, b) + "/7");
            break;
        }
    }
    return rules;
}

std::vector<std::string> CompileAll(const std::vector<std::string>& sources, int kind) {
    AggFormulaCompiler compiler;
    ResetAggFormulaCompiler(compiler);
    LoadAggTableSizes(compiler, 0, true);
    std::vector<std::string> out;
    for (std::string source : sources) {
        std::string compiled;
        Check(CompileAggFormula(compiler, source, compiled, kind) == 1, "formula compiled");
        out.push_back(compiled);
    }
    return out;
}

std::string ReadHostFile(const std::string& name, const std::string& folder = std::string(kFolder)) {
    std::ifstream in(files::ToHostPath(folder + name).path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& name, const std::string& bytes) {
    const auto host = files::ToHostPath(std::string(kFolder) + name).path;
    FILE* file = std::fopen(host.c_str(), "wb");
    Check(file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "rule file written");
    std::fclose(file);
}

void WriteValues(const std::string& name, int units, std::mt19937& random) {
    std::uniform_int_distribution<int> value(0, 99'999);
    Check(AggValueFile::Fit(kRows, kColumns, units, name, kFolder) == 1, "value file fitted");
    AggValueFile file;
    Check(file.Open(name, kFolder, true) == AggValueFile::State::Open, "value file opened");
    std::vector<double> all(static_cast<std::size_t>(units) * kCells);
    for (double& v : all) v = value(random) / 100.0;
    Check(file.WriteUnits(1, units, all), "values written");
    Check(file.Close(), "values closed");
}

// The hand-written program.
constexpr std::size_t At(int r, int c) { return static_cast<std::size_t>((r - 1) * kColumns + c - 1); }

// A file's units read in one block; the number of units it holds.
int ReadWhole(const char* name, std::vector<double>& all) {
    AggValueFile file;
    Check(file.Open(name, kFolder, false) == AggValueFile::State::Open, "plain open");
    const int units = file.Units();
    all.resize(static_cast<std::size_t>(units) * kCells);
    Check(file.ReadUnits(1, units, all) == units, "plain read");
    return units;
}

// The failures, a line each: unit, rule number and F (failed) or P (passed over, no previous
// record); the rules passed over come after the unit's failures, as in the report.
std::string PlainAudit(const std::vector<Rule>& rules) {
    std::vector<double> all, before;
    const int units = ReadWhole("HZBDATA.03A", all);
    const int previousUnits = ReadWhole("HZBDATA.02A", before);
    std::string out;
    std::vector<int> passedOver;
    char line[32];
    for (int u = 1; u <= units; ++u) {
        const double* v = all.data() + static_cast<std::size_t>(u - 1) * kCells;
        const bool loaded = u <= previousUnits;
        const double* p = loaded ? before.data() + static_cast<std::size_t>(u - 1) * kCells : nullptr;
        passedOver.clear();
        for (std::size_t k = 0; k < rules.size(); ++k) {
            const Rule& f = rules[k];
            const double a = v[At(f.R, f.A)], b = v[At(f.R, f.B)], c = v[At(f.R, f.C)];
            bool ok = true;
            switch (f.Kind) {
            case Shape::Sum: ok = a + b >= c - 1000000; break;
            case Shape::Difference: ok = std::fabs(a - b) <= 1000000; break;
            case Shape::NotEqualOr: ok = std::fabs(a - b) > 0.005 || c >= 0; break;
            case Shape::Product: ok = a * b >= 0; break;
            case Shape::Previous:
                if (!loaded) {
                    passedOver.push_back(static_cast<int>(k) + 1);
                    continue;
                }
                ok = a >= p[At(f.R, f.A)] * 0.05;
                break;
            }
            if (!ok) out.append(line, std::snprintf(line, sizeof line, "%d %zu F\n", u, k + 1));
        }
        for (const int k : passedOver) out.append(line, std::snprintf(line, sizeof line, "%d %d P\n", u, k));
    }
    WriteText("PLAIN.PRN", out);
    return out;
}

// The engine's report as the same lines: a unit's block starts with its name (U<n>), a failed
// rule's line ends in its text (R<k>), a rule passed over names its number.
std::string ReportFailures(const std::string& report) {
    const std::string unitMark = "  " + Gb("单位:") + "U";
    const std::string passedMark = Gb("条公式缺上期数据");
    const std::string numberMark = Gb("第");
    std::string out;
    int unit = 0;
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find("\r\n", start);
        if (end == std::string::npos) end = report.size();
        const std::string_view line(report.data() + start, end - start);
        start = end + 2;
        if (line.starts_with(unitMark)) {
            unit = std::atoi(std::string(line.substr(unitMark.size())).c_str());
        } else if (const std::size_t passed = line.find(passedMark); passed != std::string_view::npos) {
            const std::size_t number = line.find(numberMark);
            out += std::to_string(unit) + " " +
                   std::to_string(std::atoi(std::string(line.substr(number + numberMark.size())).c_str())) + " P\n";
        } else if (const std::size_t rule = line.rfind(": R"); rule != std::string_view::npos && !line.starts_with("    ") &&
                                                                line.size() > rule + 3 &&
                                                                line.find_first_not_of("0123456789", rule + 3) ==
                                                                    std::string_view::npos) {
            out += std::to_string(unit) + " " + std::string(line.substr(rule + 3)) + " F\n";
        }
    }
    return out;
}

// Rounded as the table's column keeps it: column c has c % 3 decimals.
double Rounded(double value, int column) {
    static constexpr double kScale[] = {1.0, 10.0, 100.0};
    const double scale = kScale[column % 3];
    return std::floor(value * scale + 0.5001) / scale;
}

void PlainCompute(const std::vector<Rule>& rules) {
    std::vector<double> all, before;
    const int units = ReadWhole("HZBDATA.03A", all);
    const int previousUnits = ReadWhole("HZBDATA.02A", before);
    for (int u = 1; u <= units; ++u) {
        double* v = all.data() + static_cast<std::size_t>(u - 1) * kCells;
        const bool loaded = u <= previousUnits;
        const double* p = loaded ? before.data() + static_cast<std::size_t>(u - 1) * kCells : nullptr;
        for (const Rule& f : rules) {
            switch (f.Kind) {
            case Shape::Sum:
                v[At(f.R, kColumns)] = Rounded(v[At(f.R, f.A)] + v[At(f.R, f.B)] + v[At(f.R, f.C)], kColumns);
                break;
            case Shape::Difference: v[At(kRows, f.C)] = Rounded(v[At(f.R, f.A)] * 2 - v[At(f.R, f.B)], f.C); break;
            case Shape::NotEqualOr: v[At(f.R, kColumns)] = Rounded(v[At(f.R, f.A)] / 3, kColumns); break;
            case Shape::Product: v[At(kRows, f.C)] = Rounded(v[At(f.R, f.A)] + v[At(f.R, f.B)] / 7, f.C); break;
            case Shape::Previous:
                if (loaded) v[At(f.R, kColumns)] = Rounded(p[At(f.R, f.A)] + v[At(f.R, f.B)], kColumns);
                break;
            }
        }
    }
    AggValueFile file;
    Check(file.Open("PLAIN.03A", kFolder, true) == AggValueFile::State::Open, "plain result open");
    Check(file.WriteUnits(1, units, all), "plain result written");
    Check(file.Close(), "plain result closed");
}

template <typename Work>
double Timed(Work work) {
    const auto start = bench::BenchClock::now();
    work();
    return bench::Seconds(bench::BenchClock::now() - start);
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    using namespace qv;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::BenchRoot root("qv-agg-batch-bench");
    TaskContext& context = Context();
    std::filesystem::create_directories(files::ToHostPath(context.TempFolder).path);
    std::mt19937 random(20261214);

    // The table, its headers (column decimals 0 to 2 in turn) and the running units.
    TableParamRecord table;
    table.MainTitle = "BENCH";
    table.Structure = 'N';
    table.Type = 'X';
    table.Rows = kRows;
    table.Columns = kColumns;
    test::WriteItems(kFolder, kAggregationTableDirectory, kTableParamLength, std::vector<TableParamRecord>{table});
    std::vector<HeaderColumnItem> columns{{"W", 1, 0, 'W', 20}};
    for (int c = 1; c <= kColumns; ++c) columns.push_back({"C", 1, static_cast<std::int16_t>(c % 3), 'F', 10});
    test::WriteItems(kFolder, "HZBHBT.04A", kHeaderColumnItemLength, columns);
    std::vector<HeaderRowItem> rows;
    for (int r = 1; r <= kRows; ++r) rows.push_back({"R", std::to_string(r), 0, 0});
    test::WriteItems(kFolder, "HZBZBT.04A", kHeaderRowItemLength, rows);
    std::vector<RunningUnitRecord> units;
    for (int u = 1; u <= kUnits; ++u) units.push_back({"U" + std::to_string(u), "C" + std::to_string(u), 0});
    test::WriteItems(kFolder, "YXDW.QVH", kRunningUnitRecordLength, units);

    std::fprintf(stderr, "writing the files...\n");
    WriteValues("HZBDATA.02A", kUnits - 50, random);  // the last units are new this period

    std::vector<std::string> auditSources, computeSources;
    const std::vector<Rule> rules = MakeRules(random, auditSources, computeSources);
    const std::vector<std::string> audit = CompileAll(auditSources, 1);
    const std::vector<std::string> compute = CompileAll(computeSources, 2);
    std::string auditBytes, computeBytes;
    for (std::size_t k = 0; k < audit.size(); ++k) auditBytes += audit[k] + "\r\nR" + std::to_string(k + 1) + "\r\n\r\n";
    for (const std::string& line : compute) computeBytes += line + "\r\n";
    WriteText("HZBRLTJG.04A", auditBytes);
    WriteText("HZBCMPJG.04A", computeBytes);

    AggBatchChoice choice;
    for (int u = 1; u <= kUnits; ++u) choice.Units.push_back(u);
    choice.Tables = {1};
    NoProgress progress;

    // The outputs agree before anything is timed: the compute from the same values.
    WriteValues("HZBDATA.03A", kUnits, random);
    const std::string values = ReadHostFile("HZBDATA.03A");
    Check(AggValueFile::Fit(kRows, kColumns, kUnits, "PLAIN.03A", kFolder) == 1, "plain result fitted");
    PlainCompute(rules);
    Check(RunAggBatchCompute(choice, progress) == AggBatchOutcome::Done, "engine compute");
    {
        AggValueFile engine, plain;
        Check(engine.Open("HZBDATA.03A", kFolder, false) == AggValueFile::State::Open, "engine result");
        Check(plain.Open("PLAIN.03A", kFolder, false) == AggValueFile::State::Open, "plain result");
        std::vector<double> a(static_cast<std::size_t>(kUnits) * kCells), b(a.size());
        engine.ReadUnits(1, kUnits, a);
        plain.ReadUnits(1, kUnits, b);
        Check(a == b, "computed records bit for bit");
    }
    const std::string failures = PlainAudit(rules);
    Check(RunAggBatchAudit(choice, progress) == AggBatchOutcome::Done, "engine audit");
    Check(ReportFailures(ReadHostFile(context.TempFolder + kAggAuditReportName, "")) == failures,
          "the report's failures are the hand-written list");
    std::fprintf(stderr, "audit: %zu failures and rules passed over\n",
                 static_cast<std::size_t>(std::count(failures.begin(), failures.end(), '\n')));

    double engineAudit = 1e9, plainAudit = 1e9, engineCompute = 1e9, plainCompute = 1e9;
    // The audits first, then the computes, so that no audit runs while a compute's writes are
    // still going to disk.
    for (int round = 0; round < rounds; ++round) {
        engineAudit = std::min(engineAudit, Timed([&] { RunAggBatchAudit(choice, progress); }));
        plainAudit = std::min(plainAudit, Timed([&] { PlainAudit(rules); }));
    }
    for (int round = 0; round < rounds; ++round) {
        WriteText("HZBDATA.03A", values);
        engineCompute = std::min(engineCompute, Timed([&] { RunAggBatchCompute(choice, progress); }));
        plainCompute = std::min(plainCompute, Timed([&] { PlainCompute(rules); }));
    }
    std::printf("%-14s %10s %10s %8s %6s\n", "way", "engine ms", "plain ms", "ratio", "goal");
    std::printf("%-14s %10.2f %10.2f %8.2f %6.1f\n", "batch audit", engineAudit * 1000, plainAudit * 1000,
                engineAudit / plainAudit, 2.0);
    std::printf("%-14s %10.2f %10.2f %8.2f %6.1f\n", "batch compute", engineCompute * 1000, plainCompute * 1000,
                engineCompute / plainCompute, 1.5);
    return 0;
}

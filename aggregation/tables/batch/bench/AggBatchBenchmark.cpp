// The table manager's batch runs beside the same work written by hand, over tasks of 62, 250 and
// 1,000 running units (unless told others) of a 20 x 25 X table (every unit marked) and 60
// formulas, 10 of them reading the previous period's record (the last twentieth of the units are
// new this period);
//   batch audit    the audit rules into the error report, against the same 60 conditions written
//                  in C++ over the units' records and the previous period's, both files read 64
//                  units at a time, the failures (and the rules passed over for want of a previous
//                  record) written to a work file, flushed and renamed over the list, as the
//                  engine puts its report in place (goal 2 at 1,000 units);
//   batch compute  the compute formulas, rounded and written back, every file or none, against
//                  the same assignments in C++ over a copy of the file, computed in a work copy
//                  beside it 64 units at a time, flushed and renamed over it (goal 1.5 at 1,000
//                  units).
// The hand-written program keeps its buffers from pass to pass, as the engine keeps its own. Before
// anything is timed the engine's computed file is checked against the hand-written one bit for
// bit, and the failures in the engine's report against the hand-written list. Rounds run both
// ways in turn, the one going first changing from round to round, each keeping its best pass; the
// page faults of each way's passes are counted (a fresh page costs about 20 us here). The sizes
// run smallest first, so no earlier large run has set the allocator up for a small one.
// Run by hand:  qv_agg_batch_bench [rounds] [units ...]  (the files live in a temporary machine
// root).

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainFileReplace.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using bench::kFolder;

constexpr int kRows = 20;
constexpr int kColumns = 25;
constexpr int kCells = kRows * kColumns;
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

void WriteText(const std::string& name, const std::string& bytes, const std::string& folder = std::string(kFolder)) {
    const auto host = files::ToHostPath(folder + name).path;
    FILE* file = std::fopen(host.c_str(), "wb");
    Check(file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "file written");
    Check(std::fclose(file) == 0, "file closed");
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

// The hand-written program: the files read a block of units at a time into buffers kept between
// passes, as a program that runs again and again keeps them.
constexpr std::size_t At(int r, int c) { return static_cast<std::size_t>((r - 1) * kColumns + c - 1); }
constexpr int kPlainBlock = 64;  // units a read

struct PlainBuffers {
    std::vector<double> Current = std::vector<double>(static_cast<std::size_t>(kPlainBlock) * kCells);
    std::vector<double> Before = std::vector<double>(Current.size());
    std::vector<int> PassedOver;
    std::string Out;
};

// Units first .. first + count - 1 of `previous` into `before` (zeros where it holds none).
void ReadPrevious(AggValueFile& previous, int first, int count, std::vector<double>& before) {
    if (previous.IsOpen() && first <= previous.Units()) {
        const int k = std::min(count, previous.Units() - first + 1);
        Check(previous.ReadUnits(first, k, before) == k, "previous units read");
    }
}

// The failures, a line each: unit, rule number and F (failed) or P (passed over, no previous
// record); the rules passed over come after the unit's failures, as in the report.
const std::string& PlainAudit(const std::vector<Rule>& rules, PlainBuffers& kept) {
    AggValueFile file, previous;
    Check(file.Open("HZBDATA.03A", kFolder, false) == AggValueFile::State::Open, "plain open");
    Check(previous.Open("HZBDATA.02A", kFolder, false) != AggValueFile::State::Damaged, "previous open");
    const int units = file.Units();
    const int previousUnits = previous.IsOpen() ? previous.Units() : 0;
    std::string& out = kept.Out;
    out.clear();
    char line[32];
    for (int first = 1; first <= units; first += kPlainBlock) {
        const int count = std::min(kPlainBlock, units - first + 1);
        Check(file.ReadUnits(first, count, kept.Current) == count, "plain read");
        ReadPrevious(previous, first, count, kept.Before);
        for (int i = 0; i < count; ++i) {
            const int u = first + i;
            const double* v = kept.Current.data() + static_cast<std::size_t>(i) * kCells;
            const bool loaded = u <= previousUnits;
            const double* p = kept.Before.data() + static_cast<std::size_t>(i) * kCells;
            kept.PassedOver.clear();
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
                        kept.PassedOver.push_back(static_cast<int>(k) + 1);
                        continue;
                    }
                    ok = a >= p[At(f.R, f.A)] * 0.05;
                    break;
                }
                if (!ok) out.append(line, std::snprintf(line, sizeof line, "%d %zu F\n", u, k + 1));
            }
            for (const int k : kept.PassedOver) out.append(line, std::snprintf(line, sizeof line, "%d %d P\n", u, k));
        }
    }
    // Written beside its place and put there whole, as the engine's report is.
    WriteText("PLAIN.$$$", out, Context().TempFolder);
    Check(bench::PlainReplaceFile(Context().TempFolder, "PLAIN.$$$", "PLAIN.PRN"), "plain list replaced");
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

// PLAIN.03A (a copy of the engine's file) computed every unit or none, as the engine computes:
// copied to a work file beside it, computed there in place a block at a time, flushed and
// renamed over it.
void PlainCompute(const std::vector<Rule>& rules, PlainBuffers& kept) {
    const auto host = [](const char* name) { return files::ToHostPath(std::string(kFolder) + name).path; };
    std::error_code copied;
    std::filesystem::copy_file(host("PLAIN.03A"), host("PLAIN.$$$"), std::filesystem::copy_options::overwrite_existing,
                               copied);
    Check(!copied, "plain work copy made");
    AggValueFile file, previous;
    Check(file.Open("PLAIN.$$$", kFolder, true) == AggValueFile::State::Open, "plain result open");
    Check(previous.Open("HZBDATA.02A", kFolder, false) != AggValueFile::State::Damaged, "previous open");
    const int units = file.Units();
    const int previousUnits = previous.IsOpen() ? previous.Units() : 0;
    for (int first = 1; first <= units; first += kPlainBlock) {
        const int count = std::min(kPlainBlock, units - first + 1);
        Check(file.ReadUnits(first, count, kept.Current) == count, "plain read");
        ReadPrevious(previous, first, count, kept.Before);
        for (int i = 0; i < count; ++i) {
            double* v = kept.Current.data() + static_cast<std::size_t>(i) * kCells;
            const bool loaded = first + i <= previousUnits;
            const double* p = kept.Before.data() + static_cast<std::size_t>(i) * kCells;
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
        Check(file.WriteUnits(first, count, kept.Current), "plain result written");
    }
    Check(file.Close(), "plain result closed");
    Check(bench::PlainReplaceFile(kFolder, "PLAIN.$$$", "PLAIN.03A"), "plain result replaced");
}

// A pass's wall time and the page faults it took (first touches of fresh memory, 20 us each here).
struct Pass {
    double Seconds = 0;
    long Faults = 0;
};

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

template <typename Work>
Pass Timed(Work work) {
    const long faults = MinorFaults();
    const auto start = bench::BenchClock::now();
    work();
    const double seconds = bench::Seconds(bench::BenchClock::now() - start);
    return {seconds, MinorFaults() - faults};
}

// A way's best pass and its faults over the rounds.
struct Best {
    double Seconds = 1e9;
    long Faults = 0;
    int Passes = 0;
    void Add(const Pass& pass) {
        Seconds = std::min(Seconds, pass.Seconds);
        Faults += pass.Faults;
        ++Passes;
    }
    double Ms() const { return Seconds * 1000; }
    double FaultsAPass() const { return Passes > 0 ? static_cast<double>(Faults) / Passes : 0; }
};

// The running units, the previous period (the last twentieth of the units new this period) and
// the current values of a task of `units` units; the current values' bytes.
std::string WriteTask(int units, std::mt19937& random) {
    std::vector<RunningUnitRecord> list;
    for (int u = 1; u <= units; ++u) list.push_back({"U" + std::to_string(u), "C" + std::to_string(u), 0});
    test::WriteItems(kFolder, "YXDW.QVH", kRunningUnitRecordLength, list);
    WriteValues("HZBDATA.02A", units - units / 20, random);
    WriteValues("HZBDATA.03A", units, random);
    return ReadHostFile("HZBDATA.03A");
}

// The current values back, in the engine's file and in the plain way's copy.
void RestoreValues(const std::string& values) {
    WriteText("HZBDATA.03A", values);
    WriteText("PLAIN.03A", values);
}

struct SizeFigures {
    int Units = 0;
    // The checked passes of each way, the first of their size (and of the program, for the
    // first size: the buffers each way keeps are new then).
    Pass FirstCompute, FirstAudit, FirstPlainCompute, FirstPlainAudit;
    Best EngineAudit, PlainAudit, EngineCompute, PlainCompute;
};

SizeFigures RunSize(int units, int rounds, const std::vector<Rule>& rules, std::mt19937& random, PlainBuffers& kept) {
    const std::string values = WriteTask(units, random);
    AggBatchChoice choice;
    for (int u = 1; u <= units; ++u) choice.Units.push_back(u);
    choice.Tables = {1};
    NoProgress progress;

    // The outputs agree before anything is timed: the compute from the same values, then the
    // audit of the values as they stand.
    SizeFigures figures;
    figures.Units = units;
    RestoreValues(values);
    figures.FirstPlainCompute = Timed([&] { PlainCompute(rules, kept); });
    figures.FirstCompute =
        Timed([&] { Check(RunAggBatchCompute(choice, progress) == AggBatchOutcome::Done, "engine compute"); });
    Check(ReadHostFile("HZBDATA.03A") == ReadHostFile("PLAIN.03A"), "computed records bit for bit");
    RestoreValues(values);
    std::string failures;
    figures.FirstPlainAudit = Timed([&] { failures = PlainAudit(rules, kept); });
    figures.FirstAudit = Timed([&] { Check(RunAggBatchAudit(choice, progress) == AggBatchOutcome::Done, "engine audit"); });
    Check(ReportFailures(ReadHostFile(AuditReportFile::Path(), "")) == failures,
          "the report's failures are the hand-written list");
    std::fprintf(stderr, "%d units: %zu failures and rules passed over\n", units,
                 static_cast<std::size_t>(std::count(failures.begin(), failures.end(), '\n')));

    const auto engineAudit = [&] { figures.EngineAudit.Add(Timed([&] { RunAggBatchAudit(choice, progress); })); };
    const auto plainAudit = [&] { figures.PlainAudit.Add(Timed([&] { PlainAudit(rules, kept); })); };
    const auto engineCompute = [&] { figures.EngineCompute.Add(Timed([&] { RunAggBatchCompute(choice, progress); })); };
    const auto plainCompute = [&] { figures.PlainCompute.Add(Timed([&] { PlainCompute(rules, kept); })); };
    // The ways take turns going first. The audits first, then the computes, so that no audit
    // runs while a compute's writes are still going to disk.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            engineAudit();
            plainAudit();
        } else {
            plainAudit();
            engineAudit();
        }
    }
    for (int round = 0; round < rounds; ++round) {
        RestoreValues(values);
        if (round % 2 == 0) {
            engineCompute();
            plainCompute();
        } else {
            plainCompute();
            engineCompute();
        }
    }
    return figures;
}

}  // namespace
}  // namespace qv

// qv_agg_batch_bench [rounds] [units ...]: 30 rounds and 62, 250 and 1,000 units unless told.
int main(int argc, char** argv) {
    using namespace qv;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {62, 250, 1000};
    bench::BenchRoot root("qv-agg-batch-bench");
    TaskContext& context = Context();
    std::filesystem::create_directories(files::ToHostPath(context.TempFolder).path);
    std::mt19937 random(20261214);

    // The table, its headers (column decimals 0 to 2 in turn), the rules.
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

    std::vector<std::string> auditSources, computeSources;
    const std::vector<Rule> rules = MakeRules(random, auditSources, computeSources);
    const std::vector<std::string> audit = CompileAll(auditSources, 1);
    const std::vector<std::string> compute = CompileAll(computeSources, 2);
    std::string auditBytes, computeBytes;
    for (std::size_t k = 0; k < audit.size(); ++k) auditBytes += audit[k] + "\r\nR" + std::to_string(k + 1) + "\r\n\r\n";
    for (const std::string& line : compute) computeBytes += line + "\r\n";
    WriteText("HZBRLTJG.04A", auditBytes);
    WriteText("HZBCMPJG.04A", computeBytes);

    PlainBuffers kept;
    std::vector<SizeFigures> figures;
    for (const int units : sizes) figures.push_back(RunSize(units, rounds, rules, random, kept));

    // Each way's first pass of a size (the checked one, before the rounds) beside the best.
    std::printf("%-14s %6s %10s %10s %7s %6s %15s %28s\n", "way", "units", "engine ms", "plain ms", "ratio", "goal",
                "faults a pass", "first pass: ms (faults)");
    const auto row = [](const char* way, int units, const Best& engine, const Best& plain, double goal,
                        const Pass& first, const Pass& plainFirst) {
        std::printf("%-14s %6d %10.2f %10.2f %7.2f %6.1f %7.0f / %5.0f %8.2f (%4ld) / %6.2f (%4ld)\n", way, units,
                    engine.Ms(), plain.Ms(), engine.Seconds / plain.Seconds, goal, engine.FaultsAPass(),
                    plain.FaultsAPass(), first.Seconds * 1000, first.Faults, plainFirst.Seconds * 1000,
                    plainFirst.Faults);
    };
    for (const SizeFigures& size : figures) {
        row("batch audit", size.Units, size.EngineAudit, size.PlainAudit, 2.0, size.FirstAudit, size.FirstPlainAudit);
    }
    for (const SizeFigures& size : figures) {
        row("batch compute", size.Units, size.EngineCompute, size.PlainCompute, 1.5, size.FirstCompute,
            size.FirstPlainCompute);
    }
    return 0;
}

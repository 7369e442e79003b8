// The table manager's batch runs beside a plain loop over the same work: 1,000 running units of a
// 20 x 25 X table (every unit marked) and 60 compiled formulas, 10 of them reading the previous
// period's record;
//   batch audit    the audit rules into the error report, against a loop that reads the units'
//                  records in one block and evaluates every condition with EvaluateAggFormula,
//                  the previous record read by unit number (goal 1.5);
//   batch compute  the compute formulas, rounded and written back, against a loop that reads
//                  the records in one block, evaluates and rounds every formula and writes the
//                  block back (goal 1.5).
// The computed records are checked against the loop's bit for bit first. Rounds run both ways in
// turn, each keeping its best pass, and the ratios come from them.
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
#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaResult.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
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

// The rules' sources: audit conditions and compute assignments, the last kPrevious of each
// reading the previous period.
void MakeSources(std::mt19937& random, std::vector<std::string>& audit, std::vector<std::string>& compute) {
    std::uniform_int_distribution<int> row(1, kRows);
    std::uniform_int_distribution<int> column(1, kColumns - 1);
    for (int k = 0; k < kFormulas; ++k) {
        const int r = row(random);
        const int a = column(random), b = column(random), c = column(random);
        if (k >= kFormulas - kPrevious) {
            audit.push_back(Cell(r, a) + ">=" + Cell(r, a, true) + "*0.05");
            compute.push_back(Cell(r, kColumns) + "=" + Cell(r, a, true) + "+" + Cell(r, b));
            continue;
        }
        switch (k % 4) {
        case 0:
            audit.push_back(Cell(r, a) + "+" + Cell(r, b) + ">=" + Cell(r, c) + "-1000000");
            compute.push_back(Cell(r, kColumns) + "=" + Cell(r, a) + "+" + Cell(r, b) + "+" + Cell(r, c));
            break;
        case 1:
            audit.push_back("ABS(" + Cell(r, a) + "-" + Cell(r, b) + ")<=1000000");
            compute.push_back(Cell(kRows, c) + "=" + Cell(r, a) + "*2-" + Cell(r, b));
            break;
        case 2:
            audit.push_back(Cell(r, a) + "<>" + Cell(r, b) + " OR " + Cell(r, c) + ">=0");
            compute.push_back(Cell(r, kColumns) + "=" + Cell(r, a) + "/3");
            break;
        default:
            audit.push_back(Cell(r, a) + "*" + Cell(r, b) + ">=0");
            compute.push_back(Cell(kRows, c) + "=" + Cell(r, a) + "+" + Cell(r, b) + "/7");
            break;
        }
    }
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

std::string ReadHostFile(const std::string& name) {
    std::ifstream in(files::ToHostPath(std::string(kFolder) + name).path, std::ios::binary);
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

// The plain loops.
std::vector<double> ReadBlock() {
    AggValueFile file;
    Check(file.Open("HZBDATA.03A", kFolder, false) == AggValueFile::State::Open, "plain open");
    std::vector<double> all(static_cast<std::size_t>(kUnits) * kCells);
    file.ReadUnits(1, kUnits, all);
    return all;
}

int PlainAudit(const std::vector<FormulaProgram>& programs, const std::vector<bool>& previous) {
    const std::vector<double> all = ReadBlock();
    sumbrant::BdsQz evaluator;
    evaluator.OpenAggPreviousPeriod(1);
    int failed = 0;
    for (int u = 1; u <= kUnits; ++u) {
        const bool loaded = evaluator.ReadAggPreviousPeriodRecord(u) != 0;
        const std::span<const double> record(all.data() + static_cast<std::size_t>(u - 1) * kCells, kCells);
        for (std::size_t f = 0; f < programs.size(); ++f) {
            if (previous[f] && !loaded) continue;
            FormulaResult result;
            if (evaluator.EvaluateAggFormula(programs[f], record, result, kLogicalMode) == kResultInteger &&
                result.Integer == 0) {
                ++failed;
            }
        }
    }
    evaluator.CloseAggPreviousPeriod();
    return failed;
}

void PlainCompute(const std::vector<FormulaProgram>& programs, const std::vector<bool>& previous,
                  const std::vector<std::int8_t>& decimals) {
    std::vector<double> all = ReadBlock();
    sumbrant::BdsQz evaluator;
    evaluator.OpenAggPreviousPeriod(1);
    for (int u = 1; u <= kUnits; ++u) {
        const bool loaded = evaluator.ReadAggPreviousPeriodRecord(u) != 0;
        const std::span<double> record(all.data() + static_cast<std::size_t>(u - 1) * kCells, kCells);
        for (std::size_t f = 0; f < programs.size(); ++f) {
            if (previous[f] && !loaded) continue;
            FormulaResult result;
            if (evaluator.EvaluateAggFormula(programs[f], record, result, 1) != kResultNumber) continue;
            if (result.Target < 0 || result.Target >= kCells) continue;
            record[static_cast<std::size_t>(result.Target)] =
                RoundAggValue(result.Number, decimals[static_cast<std::size_t>(result.Target)]);
        }
    }
    evaluator.CloseAggPreviousPeriod();
    AggValueFile file;
    Check(file.Open("PLAIN.03A", kFolder, true) == AggValueFile::State::Open, "plain result open");
    Check(file.WriteUnits(1, kUnits, all), "plain result written");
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
    MakeSources(random, auditSources, computeSources);
    const std::vector<std::string> audit = CompileAll(auditSources, 1);
    const std::vector<std::string> compute = CompileAll(computeSources, 2);
    std::string auditBytes, computeBytes;
    for (const std::string& line : audit) auditBytes += line + "\r\nRULE\r\n\r\n";
    for (const std::string& line : compute) computeBytes += line + "\r\n";
    WriteText("HZBRLTJG.04A", auditBytes);
    WriteText("HZBCMPJG.04A", computeBytes);

    std::vector<FormulaProgram> auditPrograms(audit.size()), computePrograms(compute.size());
    std::vector<bool> auditPrevious, computePrevious;
    for (std::size_t f = 0; f < audit.size(); ++f) {
        auditPrograms[f].Decode(audit[f], FormulaDialect::Aggregation);
        auditPrevious.push_back(sumbrant::BdsQz::HasPeriodReference(audit[f]));
        computePrograms[f].Decode(compute[f], FormulaDialect::Aggregation);
        computePrevious.push_back(sumbrant::BdsQz::HasPeriodReference(compute[f]));
    }
    std::vector<std::int8_t> decimals;
    Check(BuildAggCellDecimals(kAggTableKind, 1, table, decimals) == 1, "decimals");

    AggBatchChoice choice;
    for (int u = 1; u <= kUnits; ++u) choice.Units.push_back(u);
    choice.Tables = {1};
    NoProgress progress;

    // The outputs agree before anything is timed: the compute from the same values.
    WriteValues("HZBDATA.03A", kUnits, random);
    const std::string values = ReadHostFile("HZBDATA.03A");
    Check(AggValueFile::Fit(kRows, kColumns, kUnits, "PLAIN.03A", kFolder) == 1, "plain result fitted");
    PlainCompute(computePrograms, computePrevious, decimals);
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
    const int failed = PlainAudit(auditPrograms, auditPrevious);
    Check(RunAggBatchAudit(choice, progress) == AggBatchOutcome::Done, "engine audit");
    std::fprintf(stderr, "audit: %d failing checks\n", failed);

    double engineAudit = 1e9, plainAudit = 1e9, engineCompute = 1e9, plainCompute = 1e9;
    // The audits first, then the computes, so that no audit runs while a compute's writes are
    // still going to disk.
    for (int round = 0; round < rounds; ++round) {
        engineAudit = std::min(engineAudit, Timed([&] { RunAggBatchAudit(choice, progress); }));
        plainAudit = std::min(plainAudit, Timed([&] { PlainAudit(auditPrograms, auditPrevious); }));
    }
    for (int round = 0; round < rounds; ++round) {
        WriteText("HZBDATA.03A", values);
        engineCompute = std::min(engineCompute, Timed([&] { RunAggBatchCompute(choice, progress); }));
        plainCompute = std::min(plainCompute, Timed([&] { PlainCompute(computePrograms, computePrevious, decimals); }));
    }
    std::printf("%-14s %10s %10s %8s %6s\n", "way", "engine ms", "plain ms", "ratio", "goal");
    std::printf("%-14s %10.2f %10.2f %8.2f %6.1f\n", "batch audit", engineAudit * 1000, plainAudit * 1000,
                engineAudit / plainAudit, 1.5);
    std::printf("%-14s %10.2f %10.2f %8.2f %6.1f\n", "batch compute", engineCompute * 1000, plainCompute * 1000,
                engineCompute / plainCompute, 1.5);
    return 0;
}

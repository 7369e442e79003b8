// The batch audit of a whole database against the plain code for the same work: the database of
// 100,000 enterprises of the audit benchmarks' data (testing/AuditBenchData.h) with its previous
// period, its 60 formulas as the compiled rule file of one table (short messages, two-item values
// lines on six rules), audited into SHERR.PRN; beside it a hand-written audit that reads the
// database in blocks of 128 records, checks the same 60 rules written out in C++ (the previous
// period's record found by the evaluator's lookup), and writes the same report text: for each
// unit with failures its line, a line for each failed rule and its values line, formatted with
// std::to_chars into a buffer written a megabyte at a time into a work file, flushed and renamed
// over the plain report (the engine puts its report in place so). The two ways run in turn, and the
// first pair's reports are compared (all but the time in the heading). Also the former baseline,
// the evaluator's decoded programs over the same records (no report). Also the list's forty rows
// filled at four places of that database and a code found near its end, which must take the same
// time wherever they are.
// Run by hand:  qv_batch_audit_bench

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/formula/RuleFile.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/TableParamRecord.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/clock/Clock.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "core/database/AuditReportFile.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/UnitOperations.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainFileReplace.h"
#include "testing/PlainPreviousPeriod.h"

namespace qv {
namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void Keep(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

double gAudit = 0, gFormulas = 0, gPlain = 0;
std::int64_t gReportBytes = 0, gRuleLines = 0, gUnitLines = 0, gEvaluatorFailures = 0, gPlainRuleLines = 0,
             gPlainBytes = 0;

// The task's parameters for the bench database: two code fields of 8 and one table of 400 rows
// of one value column; its audit rules are the data's formulas.
void WriteTask(BenchData& data) {
    {
        r_open codes(kCodeStructureFile, kModeCreate, kRecordVersion, kTypePlain, kCodeStructureLength, kFolder);
        std::vector<std::uint8_t> bytes(kCodeStructureLength);
        for (const char* name : {"CODE", "NAME"}) {
            CodeStructureRecord record;
            record.Name = name;
            record.Width = 8;
            record.Encode(bytes.data());
            codes.WriteRecord(codes.RecordCount() + 1, bytes.data());
        }
    }
    {
        r_open tables(kBaseTableDirectory, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, kFolder);
        TableParamRecord table;
        table.MainTitle = "BENCH";
        table.Structure = 'Y';
        table.Rows = kValueFields;
        table.Columns = 1;
        table.ValueA = 1;
        table.ValueB = kFirstValue;
        WriteTableParams(tables, 1, table);
    }
    std::vector<FormulaParts> rules;
    for (std::size_t i = 0; i < data.audit->texts.size(); ++i) {
        char message[32];
        std::snprintf(message, sizeof message, "R%02zu", i + 1);
        rules.push_back({data.audit->texts[i], message, i % 10 == 0 ? "A(1);A(4)" : ""});
    }
    WriteRuleFile("FHBRLTJG.04A", kFolder, rules);
    std::filesystem::create_directories(files::ToHostPath(Context().TempFolder).path);
    data.WriteCurrentPeriod();
}

BenchData& Prepared() {
    static BenchData& data = [] () -> BenchData& {
        BenchData& d = Data();
        WriteTask(d);
        return d;
    }();
    return data;
}

void EngineAudit(BenchData& data) {
    BatchRequest request;
    request.Database = std::string(kCurrentName);
    request.Expected = data.fields;
    request.ExpectedCodeFields = kCodeFields;
    ChosenTable table;
    table.Table = 1;
    r_open directory(kBaseTableDirectory, kFolder, kAccessRead);
    if (!ReadTableParams(directory, 1, table.Params)) std::abort();
    request.Tables = {table};
    NoProgress progress;
    r_open database(kCurrentName, kFolder, kAccessUpdate);
    if (AuditDatabase(database, request, true, progress) != kRunDone) std::abort();
}

std::string TempFile(std::string_view name) {
    std::string bytes;
    if (std::FILE* file = std::fopen(files::ToHostPath(Context().TempFolder + std::string(name)).path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// The report without the time in its heading, which the two ways may take a minute apart.
std::string WithoutTime(std::string report) {
    const std::size_t open = report.find('[');
    const std::size_t close = report.find("]\r\n");
    if (open != std::string::npos && close != std::string::npos && open < close) report.erase(open, close - open);
    return report;
}

void BM_FormulasAlone(benchmark::State& state) {
    BenchData& data = Prepared();
    const std::vector<FormulaProgram> programs = DecodedFormulas(data);
    for (auto _ : state) {
        const EvaluatorPassTimes pass = EvaluatorPass(data, programs);
        gEvaluatorFailures = pass.failures;
        Keep(gFormulas, pass.whole);
    }
}

// The plain audit: block reads, the rules in C++, the report's text formatted into one buffer
// written whenever it holds a megabyte. Returns the failed rules.
std::int64_t PlainAudit(BenchData& data) {
    const Audit& audit = *data.audit;
    const std::vector<FieldDescriptor>& fields = data.fields;
    std::string previousName(kCurrentName);
    previousName.back() = '2';
    PlainPreviousPeriod before(previousName, kFolder);
    r_open file(kCurrentName, kFolder, kAccessRead);
    const std::size_t length = file.RecordLength();
    constexpr std::int32_t kBlock = 128;  // 256 KB: read while the block is in the cache
    std::vector<std::uint8_t> block(length * kBlock);
    // Written beside its place and put there whole, as the engine's report is.
    const std::filesystem::path path = files::ToHostPath(Context().TempFolder + "PLAIN.$$$").path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    constexpr std::size_t kWriteBytes = 1 << 20;
    std::string out;
    out.reserve(kWriteBytes + 4096);
    std::int64_t failures = 0, failingUnits = 0;
    gPlainBytes = 0;
    char number[64];
    const std::string database(kCurrentName);
    const std::string equals(80, '='), dashes(80, '-');
    {
        const DateTime now = Now();
        char when[32];
        std::snprintf(when, sizeof when, " %02d:%02d]\r\n", now.hour, now.minute);
        out += equals + "\r\n" + Gb("  分户数据审核 (") + database + ": " + std::to_string(file.RecordCount()) + Gb("户") +
               ")[" + Gb(std::to_string(now.year) + "年" + std::to_string(now.month) + "月" + std::to_string(now.day) + "日") +
               when + dashes + "\r\n";
    }
    // "%.4f" without the zeros after the point.
    const auto put = [&](double x) {
        char* end = std::to_chars(number, number + sizeof number, x, std::chars_format::fixed, 4).ptr;
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
        out.append(number, end);
    };
    const auto value = [&](const std::uint8_t* record, int n) {
        const FieldDescriptor& field = fields[static_cast<std::size_t>(kCodeFields + n - 1)];
        const std::uint8_t* p = record + field.First - 1;
        return field.Type == kFieldScaled32 ? le::GetInt32(p) / 100.0 : le::GetDouble(p);
    };
    for (std::int32_t first = 1; first <= file.RecordCount(); first += kBlock) {
        const std::int32_t got = file.ReadRecords(first, block.data(), kBlock);
        for (std::int32_t r = 0; r < got; ++r) {
            const std::uint8_t* record = block.data() + length * static_cast<std::size_t>(r);
            const std::uint8_t* previous = before.Find(record);
            const auto v = [&](int n) { return value(record, n); };
            bool unitShown = false;
            for (int i = 0; i < kFormulas; ++i) {
                const int k = i / 6;
                bool holds = true;
                switch (i % 6) {
                case 0: {
                    const Check& c = audit.sums[static_cast<std::size_t>(k)];
                    holds = std::fabs(v(c.d) - (v(c.a) + v(c.b) + v(c.c))) < 0.005;
                    break;
                }
                case 1: {
                    const Check& c = audit.comparisons[static_cast<std::size_t>(k)];
                    holds = v(c.a) >= v(c.b);
                    break;
                }
                case 2: {
                    const Check& c = audit.conditions[static_cast<std::size_t>(k)];
                    holds = v(c.a) > 0 ? v(c.b) > 0 : std::fabs(v(c.b)) < 0.005;
                    break;
                }
                case 3: {
                    const Check& c = audit.differences[static_cast<std::size_t>(k)];
                    holds = std::fabs(v(c.a) - v(c.b)) <= 50000;
                    break;
                }
                case 4: {
                    // Not checked for an enterprise new this period.
                    if (previous == nullptr) continue;
                    const Check& c = audit.previous[static_cast<std::size_t>(k)];
                    holds = v(c.a) >= value(previous, c.a) * 0.5;
                    break;
                }
                default: {
                    const Check& c = audit.ratios[static_cast<std::size_t>(k)];
                    const double divisor = v(c.b);
                    holds = (std::fabs(divisor) < 0.00005 ? 0.0 : v(c.a) / divisor) < 2 && v(c.c) >= 0;
                    break;
                }
                }
                if (holds) continue;
                ++failures;
                if (!unitShown) {
                    unitShown = true;
                    ++failingUnits;
                    const auto* code = reinterpret_cast<const char*>(record + fields[0].First - 1);
                    const auto* name = reinterpret_cast<const char*>(record + fields[1].First - 1);
                    out.append(code, ::strnlen(code, fields[0].Last - fields[0].First + 1U));
                    out += ' ';
                    out.append(name, ::strnlen(name, fields[1].Last - fields[1].First + 1U));
                    out += "\r\n";
                }
                out += "    BENCH: R";
                out += static_cast<char>('0' + (i + 1) / 10);
                out += static_cast<char>('0' + (i + 1) % 10);
                out += "\r\n";
                if (i % 10 == 0) {
                    out += "          A(1)=";
                    put(v(1));
                    out += "  A(4)=";
                    put(v(4));
                    out += "  ";
                }
                out += "\r\n";
            }
            if (out.size() >= kWriteBytes) {
                benchmark::DoNotOptimize(::write(fd, out.data(), out.size()));
                gPlainBytes += static_cast<std::int64_t>(out.size());
                out.clear();
            }
        }
    }
    out += dashes + "\r\n";
    out += failingUnits > 0 ? "  " + database + ": " + std::to_string(failingUnits) + Gb("户有错") : Gb("  全部正确");
    out += "\r\n" + equals + "\r\n";
    benchmark::DoNotOptimize(::write(fd, out.data(), out.size()));
    gPlainBytes += static_cast<std::int64_t>(out.size());
    ::close(fd);
    if (!PlainReplaceFile(Context().TempFolder, "PLAIN.$$$", "PLAIN.PRN")) std::abort();
    return failures;
}

// The batch audit and the plain audit, a pass of each in turn an iteration, each keeping its best
// pass; after the first pair the two reports must be the same text.
void BM_AuditInTurn(benchmark::State& state) {
    BenchData& data = Prepared();
    bool compared = false;
    for (auto _ : state) {
        auto start = Clock::now();
        EngineAudit(data);
        Keep(gAudit, Seconds(Clock::now() - start));
        start = Clock::now();
        gPlainRuleLines = PlainAudit(data);
        Keep(gPlain, Seconds(Clock::now() - start));
        if (!compared) {
            compared = true;
            if (WithoutTime(TempFile(kAuditReportName)) != WithoutTime(TempFile("PLAIN.PRN"))) {
                state.SkipWithError("the plain report is not the batch audit's text");
            }
        }
    }
    const std::string report = TempFile(kAuditReportName);
    gReportBytes = static_cast<std::int64_t>(report.size());
    gRuleLines = gUnitLines = 0;
    for (std::size_t at = 0; at < report.size();) {
        std::size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        const std::string_view line(report.data() + at, end - at);
        if (line.starts_with('E')) ++gUnitLines;
        if (line.starts_with("    BENCH: R")) ++gRuleLines;
        at = end + 1;
    }
}

void BM_ListPage(benchmark::State& state) {
    Prepared();
    r_open database(kCurrentName, kFolder, kAccessUpdate);
    UnitListBytes bytes;
    if (!ReadUnitListBytes(database, bytes)) std::abort();
    const auto top = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadUnitRows(database, bytes, top, 40));
    }
}

void BM_FindNearTheEnd(benchmark::State& state) {
    Prepared();
    r_open database(kCurrentName, kFolder, kAccessUpdate);
    UnitListBytes bytes;
    if (!ReadUnitListBytes(database, bytes)) std::abort();
    const std::string code = MainCode(kEnterprises - 7);
    for (auto _ : state) {
        if (FindUnit(database, bytes, code) != kEnterprises - 6) state.SkipWithError("not found");
    }
}

BENCHMARK(BM_AuditInTurn)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_FormulasAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ListPage)->Arg(1)->Arg(30'000)->Arg(60'000)->Arg(99'961)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNearTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (gAudit > 0 && gFormulas > 0 && gPlain > 0) {
        std::printf("\nbest pass over %d enterprises x %d formulas:\n", bench::kEnterprises, bench::kFormulas);
        std::printf("  batch audit into SHERR.PRN  %8.0f ms\n", gAudit * 1000);
        std::printf("  plain audit and report      %8.0f ms   (%lld failed rules, report %lld bytes)\n", gPlain * 1000,
                    static_cast<long long>(gPlainRuleLines), static_cast<long long>(gPlainBytes));
        std::printf("  decoded programs alone      %8.0f ms\n", gFormulas * 1000);
        std::printf("  ratio to the plain audit    %8.2f   (goal: 2 or less)\n", gAudit / gPlain);
        std::printf("  ratio to decoded programs   %8.2f\n", gAudit / gFormulas);
        std::printf("  failing rules reported %lld (evaluator pass: %lld failed checks), units with failures %lld\n",
                    static_cast<long long>(gRuleLines), static_cast<long long>(gEvaluatorFailures),
                    static_cast<long long>(gUnitLines));
        std::printf("  report size %lld bytes\n", static_cast<long long>(gReportBytes));
    }
    return 0;
}
